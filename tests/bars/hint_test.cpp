// The bars' tool-tip: their own hint window whatever the application's hint window is,
// placed at the hint point on the work area, and the texts an item's action and the
// application's shortcut setting make of a hint.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bars/hint_window.h"
#include "bars/hints.h"
#include "bars/item_links.h"
#include "bars/toolbar_control.h"
#include "bars_fixture.h"
#include "toolbar_window_fixture.h"
#include "framework/actions.h"
#include "framework/application.h"
#include "framework/hint.h"
#include "framework/menus.h"
#include "framework/strings.h"
#include "tests/engine_support/pump.h"

namespace {

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return FromWide(name);
}

// The application's hint windows are counted; the bars must not make one.
int g_application_hint_windows = 0;

class HintTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    SetHintWindowClass([] {
      ++g_application_hint_windows;
      return std::make_unique<THintWindow>(nullptr);
    });
    g_application_hint_windows = 0;
    form->SetBounds(120, 120, 500, 200);
    bar = AddBar("Werkzeuge");
    bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    save = Button("&Speichern", static_cast<TShortCut>('S' | scCtrl));
    save->Hint = "Speichern|Speichert die Konfiguration";
    Link(bar->ItemLinks(), save);
    bar->SetVisible(true);
    form->Show();
  }
  void TearDown() override {
    RequestHint(manager, false, "");
    Application->HintShortCuts = false;
    SetHintWindowClass([] { return std::make_unique<THintWindow>(nullptr); });
    BarsTest::TearDown();
  }

  // The mouse rests on the button: it is the manager's selected control, its hint shown.
  void RestOnSave() {
    TdxBarControl* window = bar->Control();
    ASSERT_NE(window, nullptr);
    TdxBarItemLink* link = bar->ItemLinks().Items(0);
    RECT r = link->ItemRect;
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(window->Handle(), &centre);
    ::SetCursorPos(centre.x, centre.y);
    cursor = centre;
    window->HotTrack(link->Control());
    ASSERT_EQ(manager->SelectedItem(), link->Control());
    ShowHintNow(manager);
  }

  TdxBar* bar = nullptr;
  TdxBarButton* save = nullptr;
  POINT cursor{0, 0};
};

}  // namespace

// Below the point, moved back onto the work area where it would pass its right or bottom
// edge (the top then 50 pixels above the point), and never left of or above it.
TEST(HintPlacement, TheWindowStaysOnTheWorkArea) {
  const RECT area{0, 0, 800, 600};
  const SIZE size{100, 20};
  struct Case {
    POINT point;
    POINT expected;
  } cases[] = {
      {{200, 300}, {200, 300}},  // room enough
      {{750, 300}, {700, 300}},  // right edge
      {{200, 590}, {200, 540}},  // bottom: 50 above the point
      {{790, 595}, {700, 545}},  // both
      {{-30, 300}, {0, 300}},    // left of the area
      {{200, -10}, {200, 0}},    // above it
      {{200, 30}, {200, 30}},
  };
  for (const Case& c : cases) {
    RECT r = TdxBarHintWindow::PlaceOnWorkArea(c.point, size, area);
    EXPECT_EQ(r.left, c.expected.x) << c.point.x << "," << c.point.y;
    EXPECT_EQ(r.top, c.expected.y) << c.point.x << "," << c.point.y;
    EXPECT_EQ(r.right - r.left, size.cx);
    EXPECT_EQ(r.bottom - r.top, size.cy);
  }
}

// Whatever hint window class the application installed, the bars show theirs: a disabled
// topmost pop-up at the cursor moved 20 pixels down, sized to its text plus 6.
TEST_F(HintTest, TheBarsShowTheirOwnHintWindowAtTheHintPoint) {
  RestOnSave();
  HWND hint = dxBarHintWindowHandle();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(::IsWindowVisible(hint));
  EXPECT_EQ(ClassOf(hint), "ParloxBarHint");
  EXPECT_EQ(dxBarHintText(), "Speichern");
  LONG style = ::GetWindowLongW(hint, GWL_STYLE);
  EXPECT_EQ(style & (WS_POPUP | WS_DISABLED | WS_BORDER | WS_CHILD), WS_POPUP | WS_DISABLED);
  LONG ex_style = ::GetWindowLongW(hint, GWL_EXSTYLE);
  EXPECT_EQ(ex_style & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
  EXPECT_NE(::GetClassLongPtrW(hint, GCL_STYLE) & CS_SAVEBITS, 0u);
  RECT r;
  ::GetWindowRect(hint, &r);
  EXPECT_EQ(r.left, cursor.x);
  EXPECT_EQ(r.top, cursor.y + 20);

  // Sized as the status font measures the text, plus 6 each way.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  HFONT font = ::CreateFontIndirectW(&metrics.lfStatusFont);
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT text{0, 0, 2000, 0};
  ::DrawTextW(dc, L"Speichern", -1, &text, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
  EXPECT_EQ(r.right - r.left, text.right + 6);
  EXPECT_EQ(r.bottom - r.top, text.bottom + 6);
  EXPECT_EQ(g_application_hint_windows, 0);
}

// The item's action may change the text or decline it; the application's own shortcut
// setting adds the shortcut as the manager's does.
TEST_F(HintTest, TheActionAndTheApplicationShapeTheText) {
  auto* action = new TCustomAction(form.get());
  action->SetCaption("&Speichern");
  action->SetHint("Speichern");
  action->SetShortCut(static_cast<TShortCut>('S' | scCtrl));
  bool decline = false;
  action->OnHint = THintEvent::FromCallable([&decline](TObject*, std::string& text, bool& can_show) {
    text = "Sichern: " + text;
    can_show = !decline;
  });
  save->SetAction(action);

  RestOnSave();
  EXPECT_EQ(dxBarHintText(), "Sichern: Speichern");
  Application->HintShortCuts = true;
  ShowHintNow(manager);
  EXPECT_EQ(dxBarHintText(), "Sichern: Speichern (" + ShortCutToText(static_cast<TShortCut>('S' | scCtrl)) + ")");
  decline = true;
  ShowHintNow(manager);
  EXPECT_FALSE(dxBarHintShowing());
  EXPECT_TRUE(errors.empty());
}

// Only a shown hint left by moving off its item lets the next item's hint come at once:
// crossing the gap to the next button before any hint showed waits the whole delay.
TEST_F(HintTest, OnlyAHintJustHiddenLetsTheNextComeAtOnce) {
  TdxBarButton* load = Button("&Laden");
  load->Hint = "Laden";
  Link(bar->ItemLinks(), load);
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  auto rest_on = [&](int index) {
    TdxBarItemLink* link = bar->ItemLinks().Items(index);
    RECT r = link->ItemRect;
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(window->Handle(), &centre);
    ::SetCursorPos(centre.x, centre.y);
    window->HotTrack(link->Control());
  };
  PumpFor(450);  // a grace period of an earlier test is over

  rest_on(0);
  window->HotTrack(nullptr);  // the gap, no hint shown yet
  rest_on(1);
  EXPECT_FALSE(dxBarHintShowing()) << "the hint came without its delay";
  ShowHintNow(manager);  // the delay is over
  ASSERT_TRUE(dxBarHintShowing());

  window->HotTrack(nullptr);
  EXPECT_FALSE(dxBarHintShowing());
  rest_on(0);
  EXPECT_TRUE(dxBarHintShowing()) << "the next hint waited";
  EXPECT_EQ(dxBarHintText(), "Speichern");
}

namespace {

class RowHintTest : public BarWindowTest {
 protected:
  void TearDown() override {
    RequestHint(manager, false, "");
    BarWindowTest::TearDown();
  }
};

}  // namespace

// A short control in a taller row highlights under the mouse anywhere in the row's
// height; its hint shows there too.
TEST_F(RowHintTest, AShortControlInATallRowShowsItsHintAcrossTheRow) {
  TdxBar* bar = ShowBar({{23, 22}, {23, 60}});
  form->Show();
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  TdxBarItemLink* short_link = bar->ItemLinks().Items(0);
  short_link->Item()->Hint = "Kurz";
  RECT r = short_link->ItemRect;
  ASSERT_LT(r.bottom - r.top, 60);
  POINT below{(r.left + r.right) / 2, r.bottom + 5};  // in the row, under the control
  ASSERT_EQ(window->ControlAtPos(below).control, short_link->Control());
  ASSERT_EQ(window->ControlAt(below), nullptr);
  POINT screen = below;
  ::ClientToScreen(window->Handle(), &screen);
  ::SetCursorPos(screen.x, screen.y);
  window->HotTrack(short_link->Control());
  ASSERT_EQ(manager->SelectedItem(), short_link->Control());
  ShowHintNow(manager);
  EXPECT_TRUE(dxBarHintShowing());
  EXPECT_EQ(dxBarHintText(), "Kurz");
}
