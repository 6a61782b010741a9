/*
 * Shows a status bar holding panels of many kinds, lets it run briefly and saves a picture of it
 * for the eye. The one thing checked by pixel is the percent gauge, whose fill must end where its
 * position says.
 */
#include <gtest/gtest.h>

#include <memory>

#include "controls/status_bar.h"
#include "framework/form.h"
#include "screenshots.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"

// One bar with a panel of every kind, as the user sees it.
TEST(StatusPanels, EveryKindIsDrawn) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(20, 600, 1200, 80);
  auto* bar = new TdfsStatusBar(form.get());
  bar->SetParent(form.get());
  // Adds a panel at the end of the bar, so the order of the calls sets the panel indexes. An empty
  // text is not set at all, which leaves kinds such as date, time and gauge to what they show by
  // themselves.
  auto add = [&](TdfsStatusPanelType type, int width, const std::string& text = "") {
    TdfsStatusPanel* panel = bar->Panels().Add();
    panel->SetWidth(width);
    panel->SetPanelType(type);
    if (!text.empty()) panel->SetText(text);
    return panel;
  };
  add(TdfsStatusPanelType::sptNormal, 80, "Bereit");
  add(TdfsStatusPanelType::sptEllipsisText, 110, "Ein langer Text, der nicht hineinpasst");
  add(TdfsStatusPanelType::sptEllipsisPath, 130, "C:\\Programme\\CrossPoint\\Parlox\\spool\\m12.msg");
  add(TdfsStatusPanelType::sptDate, 80);
  add(TdfsStatusPanelType::sptTime, 70);
  // The sixth panel added, hence index 5 when its rectangle is fetched below.
  TdfsStatusPanel* percent = add(TdfsStatusPanelType::sptGauge, 120);
  percent->GaugeAttrs().SetPosition(60);
  TdfsStatusPanel* sweep = add(TdfsStatusPanelType::sptGauge, 180);
  sweep->GaugeAttrs().SetStyle(TdfsGaugeStyle::gsIndeterminate2);
  sweep->SetEnabled(true);
  TdfsStatusPanel* glyph = add(TdfsStatusPanelType::sptGlyph, 90, "Bild");
  glyph->Glyph().Bitmap().SetSize(16, 16);
  glyph->Glyph().Bitmap().Canvas().Brush.SetColor(clRed);
  // FillRect leaves out the right and bottom edges, so this paints a 12 by 12 square with a border
  // of two pixels left around it.
  glyph->Glyph().Bitmap().Canvas().FillRect(RECT{2, 2, 14, 14});
  add(TdfsStatusPanelType::sptCapsLock, 60);
  add(TdfsStatusPanelType::sptNormal, 60, "Ende");
  bar->SetColor(clSilver);
  form->Show();
  ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
  PumpFor(400);  // the sweeping gauge has moved

  RECT r = bar->PanelRect(5);
  guidriver::ScreenImage image(bar->Handle(), r);
  // The left 60 % of the percent gauge is filled with the highlight colour.
  int filled = r.left + 2 + (r.right - r.left - 4) * 60 / 100;
  EXPECT_EQ(image.Pixel(r.left + 4, r.bottom - 4), ColorToRGB(clHighlight));
  EXPECT_EQ(image.Pixel(filled - 3, r.bottom - 4), ColorToRGB(clHighlight));
  EXPECT_EQ(image.Pixel(filled + 3, r.bottom - 4), ColorToRGB(clSilver));
  RECT window;
  ::GetWindowRect(bar->Handle(), &window);
  SaveScreenshot("status_panels", window);
}
