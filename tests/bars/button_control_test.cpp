// Button controls in a tool bar: their sizes in each paint style and manager style, from
// the measured caption and the manager's button metrics.
#include <gtest/gtest.h>

#include "framework/imagelist.h"
#include "toolbar_window_fixture.h"

namespace {

struct TextMetrics {
  int caption_width;  // "Konfiguration..." without its "&"
  int row_height;     // height of "0" + 6
  int point_size;
};

TextMetrics Measure(TdxBarControl* window) {
  HDC dc = ::GetDC(window->Handle());
  HGDIOBJ old = ::SelectObject(dc, window->FontHandle());
  SIZE caption{}, zero{};
  ::GetTextExtentPoint32W(dc, L"Konfiguration...", 16, &caption);
  ::GetTextExtentPoint32W(dc, L"0", 1, &zero);
  LOGFONTW font{};
  ::GetObjectW(window->FontHandle(), sizeof(font), &font);
  int points = ::MulDiv(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 72, ::GetDeviceCaps(dc, LOGPIXELSY));
  ::SelectObject(dc, old);
  ::ReleaseDC(window->Handle(), dc);
  return TextMetrics{caption.cx, zero.cy + 6, points};
}

}  // namespace

// psCaptionGlyph: caption + button width + 4; psCaption: caption + the font's point size;
// psStandard: one button, or as psCaption without a glyph. A drop-down button adds the
// arrow: 9 pixels, 8 in the flat style.
TEST_F(BarWindowTest, ButtonSizesFollowTheirPaintStyleAndTheMeasuredCaption) {
  TImageList images(form.get());
  images.SetSize(16, 16);
  images.LoadStripResource("MAINBARIMAGES");
  ASSERT_GT(images.Count(), 0);
  manager->SetImages(&images);
  struct Case {
    TdxBarPaintStyle paint;
    bool glyph;
    bool drop_down;
  } cases[] = {{TdxBarPaintStyle::psCaptionGlyph, true, false}, {TdxBarPaintStyle::psCaption, true, false},
               {TdxBarPaintStyle::psStandard, true, false},     {TdxBarPaintStyle::psStandard, false, false},
               {TdxBarPaintStyle::psCaptionGlyph, true, true},  {TdxBarPaintStyle::psStandard, true, true}};
  for (TdxBarManagerStyle style :
       {TdxBarManagerStyle::bmsStandard, TdxBarManagerStyle::bmsEnhanced, TdxBarManagerStyle::bmsFlat}) {
    manager->SetStyle(style);
    for (const Case& c : cases) {
      TdxBar* bar = AddBar("buttons");
      TdxBarButton* button = Button("&Konfiguration...");
      button->SetPaintStyle(c.paint);
      button->SetImageIndex(c.glyph ? 0 : -1);
      if (c.drop_down) button->SetButtonStyle(TdxBarButtonStyle::bsDropDown);
      Link(bar->ItemLinks(), button);
      bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
      bar->SetVisible(true);
      TdxBarControl* window = Window(bar);
      ASSERT_NE(window, nullptr);
      TdxBarItemControl* control = bar->ItemLinks().Items(0)->Control();
      if (!control) bar->ItemLinks().Items(0)->CreateControl();
      control = bar->ItemLinks().Items(0)->Control();
      ASSERT_NE(control, nullptr);
      TextMetrics text = Measure(window);
      int width, height;
      bool captioned = c.paint != TdxBarPaintStyle::psStandard || !c.glyph;
      if (c.paint == TdxBarPaintStyle::psCaptionGlyph) {
        width = text.caption_width + 23 + 4;
      } else if (captioned) {
        width = text.caption_width + text.point_size;
      } else {
        width = 23;
      }
      height = captioned ? std::max(text.row_height, 22) : 22;
      if (c.drop_down) width += style == TdxBarManagerStyle::bmsFlat ? 8 : 9;
      std::string where = std::to_string(static_cast<int>(style)) + "/" + std::to_string(static_cast<int>(c.paint)) +
                          (c.glyph ? " glyph" : "") + (c.drop_down ? " drop-down" : "");
      EXPECT_EQ(control->Width(), width) << where;
      EXPECT_EQ(control->Height(), height) << where;
      delete bar;
      delete button;
    }
  }
  manager->SetImages(nullptr);
}

// A selected button whose link is given another item loses its control while the link
// stays shown: the bar ends the selection as any selection ends, so the status hint the
// button showed goes and the manager no longer names a current control.
TEST_F(BarWindowTest, ADyingSelectedControlEndsTheSelection) {
  TdxBar* bar = AddBar("bar");
  TdxBarButton* first = Button("Eins");
  first->Hint = "Eins|Der erste Knopf";
  TdxBarItemLink* link = Link(bar->ItemLinks(), first);
  Link(bar->ItemLinks(), Button("Zwei"));
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  form->Show();
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  window->SetSelected(link->Control());
  ASSERT_EQ(window->StatusHint(), "Der erste Knopf");
  ASSERT_EQ(manager->SelectedItem(), link->Control());
  link->SetItem(Button("Drei"));
  EXPECT_EQ(window->SelectedControl(), nullptr);
  EXPECT_EQ(manager->SelectedItem(), nullptr);
  EXPECT_EQ(window->StatusHint(), "");
  ASSERT_NE(link->Control(), nullptr);
}
