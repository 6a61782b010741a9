// The bar window base: double clicks by style, the focus while customizing, the frame of
// a sub-item selected in a menu while customizing, and a floating window lost with its
// form's old window.
#include <gtest/gtest.h>

#include "bars/customizing_form.h"
#include "bars/customizing_mode.h"
#include "bars/item_links.h"
#include "bars/subitem_control.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "bars_fixture.h"
#include "tests/engine_support/pump.h"

namespace {

class BarWindowBaseTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    form->SetBounds(100, 100, 500, 260);
  }
  void TearDown() override {
    SetCustomizing(manager, false);
    BarsTest::TearDown();
  }

  TdxBar* FloatingBar(int left, int top) {
    TdxBar* bar = AddBar("Schwebend");
    Link(bar->ItemLinks(), Button("Eins"));
    bar->SetDockingStyle(TdxBarDockingStyle::dsNone);
    bar->SetFloatLeft(left);
    bar->SetFloatTop(top);
    return bar;
  }

  void Activate() {
    form->Show();
    ::SetForegroundWindow(form->Handle());
    ::SetActiveWindow(form->Handle());
    PumpFor(30);
  }
};

COLORREF PixelOf(HWND window, POINT client) {
  HDC dc = ::GetDC(window);
  COLORREF c = ::GetPixel(dc, client.x, client.y);
  ::ReleaseDC(window, dc);
  return c;
}

}  // namespace

// Double clicks count as such in the enhanced and flat styles and while customizing; in
// the standard style a double click is a second press.
TEST_F(BarWindowBaseTest, DoubleClicksFollowTheStyleAndTheMode) {
  TdxBar* bar = AddBar("Leiste");
  Link(bar->ItemLinks(), Button("Eins"));
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  form->Show();
  struct Case {
    TdxBarManagerStyle style;
    bool customizing;
    bool double_clicks;
  } cases[] = {
      {TdxBarManagerStyle::bmsStandard, false, false}, {TdxBarManagerStyle::bmsStandard, true, true},
      {TdxBarManagerStyle::bmsEnhanced, false, true},  {TdxBarManagerStyle::bmsFlat, false, true},
      {TdxBarManagerStyle::bmsFlat, true, true},
  };
  for (const Case& c : cases) {
    manager->SetStyle(c.style);
    SetCustomizing(manager, c.customizing);
    ASSERT_NE(bar->Control(), nullptr);
    EXPECT_EQ(bar->Control()->TakesDoubleClicks(), c.double_clicks)
        << static_cast<int>(c.style) << (c.customizing ? " customizing" : "");
    TMessage message{WM_LBUTTONDBLCLK, 0, 0, 0};
    bar->Control()->DoubleClickAsPress(message);
    EXPECT_EQ(message.Msg, c.double_clicks ? static_cast<UINT>(WM_LBUTTONDBLCLK) : static_cast<UINT>(WM_LBUTTONDOWN));
  }
}

// A double click on a selected button, which makes nothing of double clicks, is a second
// press: its release runs the button.
TEST_F(BarWindowBaseTest, ADoubleClickOnASelectedButtonIsASecondPress) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = AddBar("Leiste");
  TdxBarButton* button = Button("Eins");
  int clicks = 0;
  button->OnClick = TNotifyEvent::FromCallable([&clicks](TObject*) { ++clicks; });
  TdxBarItemLink* link = Link(bar->ItemLinks(), button);
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  Activate();
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->TakesDoubleClicks());
  window->HotTrack(link->Control());
  ASSERT_EQ(window->SelectedControl(), link->Control());
  RECT r = link->ItemRect;
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ::SendMessageW(window->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::SendMessageW(window->Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(errors.empty());
}

// A real mouse move that starts the window's mouse-leave tracking repaints the selected
// button under the mouse (here over a colour drawn on it meanwhile); a move while the
// tracking runs does not.
TEST_F(BarWindowBaseTest, StartingTheMouseLeaveTrackingRepaintsTheSelectedButtonUnderTheMouse) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = AddBar("Leiste");
  TdxBarItemLink* link = Link(bar->ItemLinks(), Button("Eins"));
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  Activate();
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  RECT r = link->ItemRect;
  POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  POINT screen = middle;
  ::ClientToScreen(window->Handle(), &screen);
  ::SetCursorPos(screen.x, screen.y);
  PumpFor(50);
  window->HotTrack(link->Control());
  ASSERT_EQ(window->SelectedControl(), link->Control());
  const COLORREF smear = RGB(255, 0, 255);
  auto smear_button = [&] {
    HDC dc = ::GetDC(window->Handle());
    HBRUSH brush = ::CreateSolidBrush(smear);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    ::ReleaseDC(window->Handle(), dc);
  };
  struct Case {
    bool tracking;
    bool repainted;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tracking ? "tracking already" : "tracking starts");
    if (c.tracking) {
      TrackMouseLeave(window->Handle());
    } else {
      dxBarCancelTrackMouseLeave(window->Handle());
    }
    ASSERT_EQ(dxBarIsTrackingMouse(window->Handle()), c.tracking);
    smear_button();
    ASSERT_EQ(PixelOf(window->Handle(), middle), smear);
    // Each move lands somewhere else in the button, so it counts as a real move.
    middle.x += c.tracking ? -1 : 1;
    ::SendMessageW(window->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(middle.x, middle.y));
    EXPECT_TRUE(dxBarIsTrackingMouse(window->Handle()));
    EXPECT_EQ(PixelOf(window->Handle(), POINT{r.left + 2, middle.y}) != smear, c.repainted);
    EXPECT_EQ(window->SelectedControl(), link->Control());
  }
  EXPECT_TRUE(errors.empty());
}

// While customizing, a bar window that gets the focus hands it to the Customize dialog.
TEST_F(BarWindowBaseTest, TheFocusGoesOnToTheCustomizeDialog) {
  TdxBar* bar = FloatingBar(520, 140);
  Activate();
  bar->SetVisible(true);
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(bar->Control(), nullptr);
  ::SetFocus(nullptr);
  ::SetFocus(bar->Control()->Handle());
  HWND focus = ::GetFocus();
  EXPECT_TRUE(focus == dialog->Handle() || ::IsChild(dialog->Handle(), focus));
  EXPECT_EQ(::GetWindowLongW(dialog->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "topmost only around the call";
}

// While customizing, a sub-item selected in a menu gets an inverted double outline (its
// picture stays readable); other entries get the plain dark frame.
TEST_F(BarWindowBaseTest, ASubItemSelectedInAMenuIsOutlinedInverted) {
  manager->SetStyle(TdxBarManagerStyle::bmsEnhanced);
  TdxBar* bar = AddBar("Leiste");
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  TdxBarSubItem* file = SubItem("Datei");
  TdxBarSubItem* more = SubItem("Weitere");
  TdxBarButton* open = Button("Oeffnen");
  Link(more->ItemLinks(), Button("Zuletzt"));
  Link(file->ItemLinks(), open);
  Link(file->ItemLinks(), more);
  Link(bar->ItemLinks(), file);
  bar->SetVisible(true);
  Activate();
  SetCustomizing(manager, true);
  auto* title = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks().Items(0)->Control());
  ASSERT_NE(title, nullptr);
  title->ControlActivate(true);
  TdxBarSubMenuControl* menu = title->SubMenuControl();
  ASSERT_NE(menu, nullptr);
  PumpFor(50);
  HWND window = menu->Handle();
  ::UpdateWindow(window);
  auto corner = [&](int index, int inset) {
    RECT r = file->ItemLinks().Items(index)->ItemRect;
    return POINT{r.left + inset, r.top + inset};
  };
  COLORREF plain[3], plain_open = PixelOf(window, corner(0, 0));
  for (int inset = 0; inset < 3; ++inset) plain[inset] = PixelOf(window, corner(1, inset));

  SetCustomizingSelection(file->ItemLinks().Items(1)->Control());
  ::UpdateWindow(window);
  for (int inset = 0; inset < 2; ++inset) {
    EXPECT_EQ(PixelOf(window, corner(1, inset)), plain[inset] ^ 0xFFFFFF) << inset;
  }
  EXPECT_EQ(PixelOf(window, corner(1, 2)), plain[2]);

  SetCustomizingSelection(file->ItemLinks().Items(0)->Control());
  ::UpdateWindow(window);
  EXPECT_EQ(PixelOf(window, corner(0, 0)), ::GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_NE(plain_open, ::GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(PixelOf(window, corner(1, 0)), plain[0]) << "the outline went with the selection";
  EXPECT_TRUE(errors.empty());
}

// A floating bar's window destroyed with its form's old window makes the bar invisible;
// when the form's new window is made, the bar is visible again in a new window of its own.
TEST_F(BarWindowBaseTest, AFloatingBarLostWithItsFormsWindowComesBack) {
  TdxBar* bar = FloatingBar(520, 140);
  Activate();
  bar->SetVisible(true);
  ASSERT_NE(bar->Control(), nullptr);
  HWND old_window = bar->Control()->Handle();
  ASSERT_TRUE(::IsWindowVisible(old_window));
  int changes = 0;
  manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::FromCallable([&](TObject*, TdxBar*) { ++changes; });
  form->RecreateWnd();
  manager->OnBarVisibleChange = nullptr;
  EXPECT_FALSE(::IsWindow(old_window));
  EXPECT_EQ(changes, 2) << "hidden with the old window, shown with the new one";
  ASSERT_TRUE(bar->Visible());
  ASSERT_NE(bar->Control(), nullptr);
  HWND new_window = bar->Control()->Handle();
  EXPECT_NE(new_window, old_window);
  EXPECT_EQ(::GetWindow(new_window, GW_OWNER), form->Handle());
  EXPECT_TRUE(errors.empty());
}
