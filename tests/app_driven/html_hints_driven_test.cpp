#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/html_draw.h"
#include "framework/picture.h"
#include "parlox_program.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

const char kEventLogHint[] =
    "Parlox erstellt eine Datei <b> zizozodu.log</b>,<br>in der alle wichtigen Ereignisse aufgezeichnet werden.<br>";

// The text area of a hint as the markup renderer draws it with the main window's hint
// settings, on the hint colour: what the program's hint window must show.
void RenderHint(TBitmap& bitmap, const std::string& text, int width, int height, int text_height) {
  bitmap.SetSize(width, height);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.SetColor(clInfoBk);
  canvas.FillRect(RECT{0, 0, width, height});
  canvas.Font.SetName("Tahoma");
  canvas.Font.SetHeight(-11);
  canvas.Font.SetColor(clInfoText);
  THTMLCanvas target(canvas);
  THTMLDrawParams params;
  params.shadow_offset = 0;
  params.link_color = clBlack;
  params.shadow_color = clBlack;
  THTMLDrawResult drawn;
  int top = (height - text_height) / 2;
  DrawHTMLText(target, text, RECT{4, top, width - 4, top + text_height + 8}, params, drawn);
}

}  // namespace

// A check box of the options dialog carries a hint with bold text and line breaks: resting
// the mouse on it shows the program's HTML hint window, sized to the laid-out markup and
// drawn as the renderer draws it.
TEST_F(ParloxProgram, ControlHintsAreDrawnAsMarkup) {
  Start();
  Press(VK_F5);
  HWND dialog = WaitForTopLevel(program->Id(), "ParloxForm", "Parlox Konfiguration");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(BringToFront(dialog));
  HWND check_box = ChildWithText(dialog, "Button", "kurze Ereignis-Logdatei");
  ASSERT_NE(check_box, nullptr);
  MoveMouseToClient(check_box, POINT{80, 8});

  HWND hint = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::vector<HWND> shown = TopLevelWindows(program->Id(), "ParloxHint");
        hint = shown.empty() ? nullptr : shown.front();
        return hint != nullptr;
      },
      6000))
      << "no hint shown";
  ::Sleep(300);  // painted
  EXPECT_EQ(WindowText(hint), kEventLogHint);
  EXPECT_EQ(::GetWindowLongW(hint, GWL_STYLE) & WS_BORDER, 0);

  // The tags take no room and "<br>" breaks the line: two lines of the stripped text.
  TFont font;
  font.SetName("Tahoma");
  font.SetHeight(-11);
  RECT room{0, 0, ::GetSystemMetrics(SM_CXSCREEN) - 16, 0};
  THTMLDrawResult measured = MeasureHTMLText(font, kEventLogHint, room);
  EXPECT_EQ(measured.stripped, "Parlox erstellt eine Datei  zizozodu.log,\rin der alle wichtigen Ereignisse aufgezeichnet werden.\r");
  RECT r;
  ::GetWindowRect(hint, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  EXPECT_EQ(width, measured.width + 16);
  EXPECT_EQ(height, measured.height + 4);

  // Pixel for pixel inside the frame, as the renderer draws the markup (bold included).
  ScreenImage shown(nullptr, r);
  TBitmap expected;
  RenderHint(expected, kEventLogHint, width, height, measured.height);
  int differing = 0;
  for (int y = 1; y < height - 1; ++y) {
    for (int x = 1; x < width - 1; ++x) {
      if (shown.Pixel(r.left + x, r.top + y) != expected.Canvas().Pixel(x, y)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  RECT dialog_rect;
  ::GetWindowRect(dialog, &dialog_rect);
  RECT around{std::min(dialog_rect.left, r.left), std::min(dialog_rect.top, r.top),
              std::max(dialog_rect.right, r.right), std::max(dialog_rect.bottom, r.bottom)};
  SaveScreenshot("options_dialog_hint", nullptr, around);
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }));
}
