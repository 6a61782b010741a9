/*
 * Tests the HTML hint component and its pop-up window by reading back the real window's rectangle,
 * style and region. The fixture puts a component on a main form. Most tests then pass a hint
 * through the application's handler, which fills in colours and position, and activate a window
 * with the text that comes back. Expected sizes come from the renderer's own measurement plus
 * fixed frame amounts, so they don't depend on exact font metrics. The remaining tests cover
 * construction limits, defaults, the handler's life and a window that has no component to use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/html_draw.h"
#include "controls/html_hint.h"
#include "framework/application.h"
#include "framework/form.h"
#include "tests/engine_support/pump.h"

namespace {

// A main form carrying the HTML hint, as the program's main window does.
class HTMLHintTest : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    SetMainForm(form.get());
    hint = new THTMLHint(form.get());
    // In the Windows convention a negative height means character height, not cell height.
    hint->HintFont().SetHeight(-11);
  }
  void TearDown() override {
    // The window goes while the component and form still exist, and the main form pointer is
    // cleared before the form it points to is freed.
    window.reset();
    SetMainForm(nullptr);
    form.reset();
  }

  // What the application does before it shows a hint at `at`.
  void ShowHintAt(POINT at, const std::string& text, int max_width = 400) {
    THintInfo info;
    info.HintPos = at;
    info.HintMaxWidth = max_width;
    info.HintStr = text;
    bool can_show = true;
    std::string shown = text;
    // A fatal assertion leaves only this helper, so the calling test would still carry on.
    ASSERT_TRUE(Application->OnShowHint);
    Application->OnShowHint(shown, can_show, info);
    if (!window) window = std::make_unique<THTMLHintWindow>(nullptr);
    // The rectangle is empty, so a window found at 100,100 can only have got its place from the
    // HintPos given to the handler.
    window->ActivateHint(RECT{0, 0, 0, 0}, shown);
  }

  // The size the renderer measures for a text in the hint font.
  SIZE Measured(const std::string& text) {
    // 384 is the default maximum width of 400 less the 16 pixels the window adds around its text.
    THTMLDrawResult result = MeasureHTMLText(hint->HintFont(), text, RECT{0, 0, 384, 0});
    return SIZE{result.width, result.height};
  }

  RECT Bounds() const {
    RECT r;
    ::GetWindowRect(window->Handle(), &r);
    return r;
  }

  std::unique_ptr<TForm> form;
  // Owned by the form, so TearDown doesn't delete it; a test that deletes it must not use this
  // pointer afterwards.
  THTMLHint* hint = nullptr;
  std::unique_ptr<THTMLHintWindow> window;
};

}  // namespace

TEST_F(HTMLHintTest, OneInstanceOnAForm) {
  // Taken with the fixture's hint already on the form. The refused second one must leave the count
  // as it was, so a throwing constructor may not stay registered with its owner.
  int before = form->ComponentCount();
  try {
    new THTMLHint(form.get());
    FAIL();
  } catch (const EHTMLHintError& e) {
    EXPECT_EQ(e.Message(), "Only one instance of THTMLHint allowed on form");
  }
  EXPECT_EQ(form->ComponentCount(), before);  // nothing left behind
  TComponent not_a_form(nullptr);
  try {
    new THTMLHint(&not_a_form);
    FAIL();
  } catch (const EHTMLHintError& e) {
    EXPECT_EQ(e.Message(), "Control parent must be a form!");
  }
  EXPECT_EQ(not_a_form.ComponentCount(), 0);
}

TEST_F(HTMLHintTest, DefaultsAndTheApplicationsHandler) {
  EXPECT_EQ(hint->HintColor, clInfoBk);
  EXPECT_EQ(hint->URLColor, clBlue);
  EXPECT_EQ(hint->ShadowColor, clGray);
  EXPECT_EQ(hint->ShadowOffset, 1);
  EXPECT_EQ(hint->HintFont().Name(), "Tahoma");
  EXPECT_EQ(hint->HintFont().Color(), clInfoText);
  EXPECT_EQ(hint->HintStyle, THintStyle::hsRectangle);
  EXPECT_EQ(FindHTMLHint(), hint);
  // The handler colours the hint and may refuse it through the component's event.
  class TRefuser : public TObject {
   public:
    // Only the exact text "no" is refused.
    void ShowHint(std::string& text, bool& can_show, THintInfo&) { can_show = text != "no"; }
  } refuser;
  hint->OnShowHint = TShowHintEvent(&refuser, &TRefuser::ShowHint);
  hint->HintColor = clYellow;
  THintInfo info;
  std::string text = "no";
  bool can_show = true;
  // Refusal and colouring are independent: the info record still receives the yellow although the
  // event turns the hint down.
  Application->OnShowHint(text, can_show, info);
  EXPECT_FALSE(can_show);
  EXPECT_EQ(info.HintColor, clYellow);
  EXPECT_EQ(hint->LastHintInfo().HintColor, clYellow);
  // A hint component that goes leaves no handler behind.
  delete hint;
  EXPECT_FALSE(Application->OnShowHint);
  EXPECT_EQ(FindHTMLHint(), nullptr);
}

TEST_F(HTMLHintTest, AOneLineHintIsItsTextPlusTheFrame) {
  const std::string text = "Start <b>3</b> Boxen";
  ShowHintAt(POINT{100, 100}, text);
  SIZE measured = Measured(text);
  RECT r = Bounds();
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  // The window adds 16 pixels across and 4 down. A text measured at 90 by 13 gives a window of 106
  // by 17.
  EXPECT_EQ(r.right - r.left, measured.cx + 16);
  EXPECT_EQ(r.bottom - r.top, measured.cy + 4);
  EXPECT_TRUE(::IsWindowVisible(window->Handle()));
  EXPECT_EQ(::GetWindowLongW(window->Handle(), GWL_STYLE) & WS_BORDER, 0);
  // Margins widen it on both sides.
  hint->XMargin = 5;
  hint->YMargin = 3;
  ShowHintAt(POINT{100, 100}, text);
  r = Bounds();
  // Each margin counts twice: 2 * 5 = 10 across and 2 * 3 = 6 down, on top of the frame.
  EXPECT_EQ(r.right - r.left, measured.cx + 10 + 16);
  EXPECT_EQ(r.bottom - r.top, measured.cy + 6 + 4);
  // Two lines are twice as high.
  ShowHintAt(POINT{100, 100}, "Start<br><b>3</b> Boxen");
  // TextHeight includes both vertical margins but not the 4 pixels of frame.
  EXPECT_EQ(window->TextHeight(), Measured("Start<br><b>3</b> Boxen").cy + 6);
}

TEST_F(HTMLHintTest, HintsStayInsideTheScreen) {
  int screen_width = ::GetSystemMetrics(SM_CXSCREEN), screen_height = ::GetSystemMetrics(SM_CYSCREEN);
  // On a screen 1920 wide the hint is asked for at 1910 and must end at 1918, moved left with its
  // top unchanged.
  ShowHintAt(POINT{screen_width - 10, 200}, "near the right edge of the screen");
  RECT r = Bounds();
  EXPECT_EQ(r.right, screen_width - 2);
  EXPECT_EQ(r.top, 200);
  ShowHintAt(POINT{200, screen_height - 5}, "near the bottom<br>of the screen");
  r = Bounds();
  EXPECT_EQ(r.bottom, screen_height - 2);
  // The full height remains, so the hint was moved up and not cut short.
  EXPECT_EQ(r.bottom - r.top, window->TextHeight() + 4);
}

TEST_F(HTMLHintTest, RoundedHintsHaveARoundedRegion) {
  hint->HintStyle = THintStyle::hsRounded;
  ShowHintAt(POINT{100, 100}, "rund");
  // GetWindowRgn copies into a region that must already exist, hence the empty one. The caller
  // keeps it and has to delete it.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  // ERROR is also what the call returns for a window that has no region, which the rectangular
  // case below relies on.
  EXPECT_NE(::GetWindowRgn(window->Handle(), region), ERROR);
  RECT box;
  ::GetRgnBox(region, &box);
  EXPECT_NEAR(box.right - box.left, Bounds().right - Bounds().left, 1);
  EXPECT_FALSE(::PtInRegion(region, 0, 0));  // the corner is cut off
  ::DeleteObject(region);
  hint->HintStyle = THintStyle::hsRectangle;
  // The helper reuses the same window, so the region set for the rounded hint has to be removed
  // again.
  ShowHintAt(POINT{100, 100}, "eckig");
  region = ::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(::GetWindowRgn(window->Handle(), region), ERROR);
  ::DeleteObject(region);
}

TEST_F(HTMLHintTest, WithoutTheComponentThePlainHintIsShown) {
  // The component itself stays alive on the form; clearing the main form is what takes it out of
  // the window's reach.
  SetMainForm(nullptr);
  window = std::make_unique<THTMLHintWindow>(nullptr);
  RECT r = window->CalcHintRect(300, "plain <b>text</b>");
  ::OffsetRect(&r, 50, 60);
  window->ActivateHint(r, "plain <b>text</b>");
  RECT shown = Bounds();
  EXPECT_EQ(shown.left, 50);
  EXPECT_EQ(shown.right - shown.left, r.right - r.left);
  // Painting happens in response to messages, so the queue has to run before the drawing code is
  // exercised.
  PumpFor(20);  // painted without the component
}
