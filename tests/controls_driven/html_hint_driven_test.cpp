/*
 * Rests the real mouse on controls of a form and checks the hint window that appears: its text,
 * size, place on the screen and painted pixels. Hints are driven by the application's timing, so
 * each test moves the mouse, then pumps messages until a visible hint window is found, and only
 * then measures it. The expected size comes from measuring the same markup with the hint's own
 * font. The hint pause and the main form are shared by the whole process, so the fixture sets them
 * up before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/html_draw.h"
#include "controls/html_hint.h"
#include "controls/status_bar.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/stdctrls.h"
#include "framework/strings.h"
#include "screenshots.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"

namespace {

const char kConfigHint[] =
    "Parlox erstellt eine Datei <b> zizozodu.log</b>,<br>in der alle wichtigen Ereignisse aufgezeichnet werden.<br>";

// Walks the top-level windows of the calling thread, so it finds a hint only when called from the
// thread that created it. The callback captures nothing, as a Windows callback must, and hands its
// result back through the LPARAM. Returning FALSE ends the walk at the first visible match; the
// result is null if there is none.
HWND VisibleHintWindow() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        wchar_t name[64] = L"";
        ::GetClassNameW(window, name, 64);
        if (std::wstring(name) == L"ParloxHint" && ::IsWindowVisible(window)) {
          *reinterpret_cast<HWND*>(param) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The buffer starts out empty, so a null window gives an empty string. This lets the last test
// call it while no hint is showing. Texts beyond 511 characters are cut.
std::string WindowText(HWND window) {
  wchar_t text[512] = L"";
  ::GetWindowTextW(window, text, 512);
  return FromWide(text);
}

// A main window with the HTML hint, a button with the configuration editor's hint text
// and a status bar whose panels have hints of their own.
class HintHover : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    SetMainForm(form.get());
    hint = new THTMLHint(form.get());
    hint->HintFont().SetName("Tahoma");
    hint->HintFont().SetHeight(-11);
    hint->ShadowColor = clBlack;
    hint->URLColor = clBlack;
    form->SetBounds(100, 100, 420, 160);
    button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(20, 20, 160, 30);
    button->SetCaption("Ereignis-Log");
    button->SetHint(kConfigHint);
    button->SetShowHint(true);
    bar = new TdfsStatusBar(form.get());
    bar->SetParent(form.get());
    bar->SetShowHint(true);
    for (const char* text : {"<b>3</b> Mails", "Byte-Zahl"}) {
      TdfsStatusPanel* panel = bar->Panels().Add();
      panel->SetWidth(150);
      panel->SetText(text);
      panel->SetHint(std::string("Panel: ") + text);
    }
    // Milliseconds: a short pause keeps the tests quick. TearDown sets it back to 500 because the
    // Application object outlives the fixture.
    Application->HintPause = 150;
    form->Show();
    ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
    // The mouse is parked outside the form, which starts at (100, 100), so that the move made by
    // the test is what begins the hovering.
    guidriver::MoveMouseTo(POINT{5, 5});
    PumpFor(100);
  }
  // The order matters: a showing or pending hint is cancelled while its control still exists, and
  // the main form is unset before the form is destroyed, so that no pointer to it is left behind.
  void TearDown() override {
    CancelApplicationHint();
    Application->HintPause = 500;
    SetMainForm(nullptr);
    form.reset();
  }

  // Gives null if no hint shows within three seconds, so callers assert on the result before using
  // it.
  HWND WaitForHint() {
    HWND window = nullptr;
    PumpUntil([&] { return (window = VisibleHintWindow()) != nullptr; }, 3000);
    PumpFor(100);  // painted
    return window;
  }

  // The size the hint's text should take. The room is the screen's width less 16, the same 16
  // pixels by which the hint window is wider than its text.
  SIZE Measured(const std::string& text) {
    RECT room{0, 0, ::GetSystemMetrics(SM_CXSCREEN) - 16, 0};
    THTMLDrawResult result = MeasureHTMLText(hint->HintFont(), text, room);
    return SIZE{result.width, result.height};
  }

  std::unique_ptr<TForm> form;
  THTMLHint* hint = nullptr;
  TButton* button = nullptr;
  TdfsStatusBar* bar = nullptr;
};

}  // namespace

TEST_F(HintHover, RestingOnAButtonShowsItsMarkupHint) {
  guidriver::MoveMouseToClient(button->Handle(), POINT{30, 12});
  HWND window = WaitForHint();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), kConfigHint);
  EXPECT_EQ(::GetWindowLongW(window, GWL_STYLE) & WS_BORDER, 0);
  RECT r;
  ::GetWindowRect(window, &r);
  SIZE text = Measured(kConfigHint);
  EXPECT_EQ(r.right - r.left, text.cx + 16);
  EXPECT_EQ(r.bottom - r.top, text.cy + 4);
  // Two lines of text (the closing "<br>" opens no third), each with ink.
  int line = text.cy / 2;
  guidriver::ScreenImage image(nullptr, r);
  EXPECT_TRUE(image.Ink(r.left + 4, r.top + 2, r.right - 4, r.top + 2 + line));
  EXPECT_TRUE(image.Ink(r.left + 4, r.top + 2 + line, r.right - 4, r.top + 2 + 2 * line));
  // Two pixels from the left edge is still margin, as the ink was looked for from the fourth pixel
  // on, so the plain background must show here.
  EXPECT_EQ(image.Pixel(r.left + 2, r.top + 2 + line), ColorToRGB(clInfoBk));
  RECT shot = r;
  // The picture is stretched to the form's top left corner so that it shows the button along with
  // the hint.
  shot.left = 100;
  shot.top = 100;
  SaveScreenshot("hint_on_button", shot);
}

TEST_F(HintHover, AHintAtTheScreensRightEdgeEndsTwoPixelsInside) {
  int screen_width = ::GetSystemMetrics(SM_CXSCREEN);
  // The form ends at the screen's right edge, so the mouse point 150 pixels into the button lies
  // some 30 pixels from that edge, far too near for the hint to fit to its right.
  form->SetBounds(screen_width - 200, 300, 200, 160);
  PumpFor(50);
  guidriver::MoveMouseToClient(button->Handle(), POINT{150, 12});
  HWND window = WaitForHint();
  ASSERT_NE(window, nullptr);
  RECT r;
  ::GetWindowRect(window, &r);
  EXPECT_EQ(r.right, screen_width - 2);
  SaveScreenshot("hint_at_right_edge", RECT{screen_width - 420, 280, screen_width, 420});
}

TEST_F(HintHover, StatusPanelsShowTheirOwnHints) {
  RECT first = bar->PanelRect(0), second = bar->PanelRect(1);
  guidriver::MoveMouseToClient(bar->Handle(), POINT{first.left + 20, first.top + 5});
  HWND window = WaitForHint();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), "Panel: <b>3</b> Mails");
  // The next panel shows its hint at once.
  guidriver::MoveMouseToClient(bar->Handle(), POINT{second.left + 20, second.top + 5});
  // The hint window is looked up again on each pass, because there may be none for a moment
  // between the two panels; the text is then empty and the wait goes on.
  EXPECT_TRUE(PumpUntil([&] { return WindowText(VisibleHintWindow()) == "Panel: Byte-Zahl"; }, 2000));
}
