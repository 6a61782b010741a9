// Menu animation: the frame plans as numbers, and animated popup menus that end at their
// final rectangle, stop on a key, survive being closed mid-way and leak nothing.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "bars/button_control.h"
#include "bars/menu_animation.h"
#include "popup_menu_fixture.h"
#include "tests/engine_support/pump.h"

namespace {

using Kind = TdxBarMenuAnimations;

struct PlanCase {
  const char* name;
  Kind kind;
  int width, height;
  int frames;
  SIZE first, last;
};

TEST(MenuAnimationPlan, FrameCountsAndSizes) {
  const PlanCase cases[] = {
      // Taller than wide: the width grows by 8, the height keeps its surplus of 80.
      {"unfold 120x200", Kind::maUnfold, 120, 200, 15, {8, 88}, {120, 200}},
      // Wider than tall: the height grows by 8, the width keeps its surplus of 80.
      {"unfold 200x120", Kind::maUnfold, 200, 120, 15, {88, 8}, {200, 120}},
      // Square: 12 frames end at 96 x 96; the final size is set afterwards.
      {"unfold 100x100", Kind::maUnfold, 100, 100, 12, {8, 8}, {96, 96}},
      // A slide keeps the width and grows by 17.
      {"slide 100 high", Kind::maSlide, 150, 100, 5, {150, 17}, {150, 85}},
      // Smaller than one step: no frame at all.
      {"slide 10 high", Kind::maSlide, 150, 10, 0, {0, 0}, {0, 0}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    TdxBarAnimationPlan plan = dxBarMenuAnimationPlan(c.kind, c.width, c.height);
    ASSERT_EQ(plan.frames, c.frames);
    if (c.frames == 0) continue;
    SIZE first = dxBarMenuAnimationFrameSize(c.kind, plan, c.width, c.height, 1);
    SIZE last = dxBarMenuAnimationFrameSize(c.kind, plan, c.width, c.height, c.frames);
    EXPECT_EQ(first.cx, c.first.cx);
    EXPECT_EQ(first.cy, c.first.cy);
    EXPECT_EQ(last.cx, c.last.cx);
    EXPECT_EQ(last.cy, c.last.cy);
  }
}

TEST(MenuAnimationPlan, SlideHeightsOfAHundredPixelMenu) {
  TdxBarAnimationPlan plan = dxBarMenuAnimationPlan(Kind::maSlide, 90, 100);
  std::vector<int> heights;
  for (int i = 1; i <= plan.frames; ++i) heights.push_back(dxBarMenuAnimationFrameSize(Kind::maSlide, plan, 90, 100, i).cy);
  EXPECT_EQ(heights, (std::vector<int>{17, 34, 51, 68, 85}));
}

TEST(MenuAnimationPlan, AnchoredEdgeStaysAndThePictureSlidesOut) {
  POINT start{300, 200};
  SIZE full{120, 200}, part{40, 120};
  struct Case {
    bool left, up;
    POINT position, origin;
  } cases[] = {
      {false, false, {300, 200}, {0, 80}},  // down-right: bottom part of the picture first
      {true, false, {380, 200}, {80, 80}},  // left: the right edge stays at 420
      {false, true, {300, 280}, {0, 0}},    // up: the bottom edge stays at 400, top part first
      {true, true, {380, 280}, {0, 0}},     // up and left: the picture anchored at the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + std::to_string(c.up));
    POINT p = dxBarMenuAnimationFramePosition(start, full, part, c.left, c.up);
    POINT o = dxBarMenuAnimationPictureOrigin(full, part, c.left, c.up);
    EXPECT_EQ(p.x, c.position.x);
    EXPECT_EQ(p.y, c.position.y);
    EXPECT_EQ(o.x, c.origin.x);
    EXPECT_EQ(o.y, c.origin.y);
  }
}

TEST(MenuAnimationPlan, RandomPicksSlideFromFiftyOn) {
  EXPECT_EQ(dxBarResolveMenuAnimation(Kind::maRandom, 49), Kind::maUnfold);
  EXPECT_EQ(dxBarResolveMenuAnimation(Kind::maRandom, 50), Kind::maSlide);
  EXPECT_EQ(dxBarResolveMenuAnimation(Kind::maUnfold, 99), Kind::maUnfold);
}

// Popup menus with a few entries, shown without a message loop of their own.
class AnimatedMenus : public PopupMenuTest {
 protected:
  void SetUp() override {
    PopupMenuTest::SetUp();
    for (const char* caption : {"Eins", "Zwei", "Drei", "Vier", "F\xfcnf", "Sechs", "Sieben", "Acht"}) {
      Link(popup->ItemLinks(), Button(caption));
    }
  }

  TdxBarSubMenuControl* Open() {
    popup->Popup(200, 150);
    return Menu();
  }
  void Close() { CloseMenu(); }
  // The rectangle the menu has when it opens without animation.
  RECT FinalRect() {
    manager->SetMenuAnimations(Kind::maNone);
    RECT r = WindowRect(Open());
    Close();
    PumpFor(20);
    return r;
  }
};

TEST_F(AnimatedMenus, NoAnimationWhenSwitchedOff) {
  RECT final_rect = FinalRect();
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(dxBarMenuAnimating(menu));
  EXPECT_FALSE(dxBarMenuAnimationThreadExists());
  RECT now = WindowRect(menu);
  EXPECT_TRUE(::EqualRect(&final_rect, &now));
  Close();
}

TEST_F(AnimatedMenus, EachKindEndsAtTheFinalRectangle) {
  RECT final_rect = FinalRect();
  for (Kind kind : {Kind::maUnfold, Kind::maSlide, Kind::maRandom}) {
    SCOPED_TRACE(static_cast<int>(kind));
    manager->SetMenuAnimations(kind);
    TdxBarSubMenuControl* menu = Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(dxBarMenuAnimationThreadExists());
    ASSERT_TRUE(PumpUntil([&] { return !dxBarMenuAnimating(menu); }, 3000));
    RECT now = WindowRect(menu);
    EXPECT_TRUE(::EqualRect(&final_rect, &now)) << now.left << "," << now.top << " " << now.right << "," << now.bottom;
    EXPECT_TRUE(::IsWindowVisible(menu->Handle()));
    Close();
    EXPECT_FALSE(dxBarMenuAnimationThreadExists());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(AnimatedMenus, AKeyEndsTheAnimationAtOnceWithTheFinalRectangle) {
  RECT final_rect = FinalRect();
  manager->SetMenuAnimations(Kind::maSlide);
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  ::SendMessageW(menu->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_FALSE(dxBarMenuAnimating(menu));
  EXPECT_FALSE(dxBarMenuAnimationThreadExists());
  RECT now = WindowRect(menu);
  EXPECT_TRUE(::EqualRect(&final_rect, &now));
  Close();
  EXPECT_TRUE(errors.empty());
}

// Stopped, the animation lets the paint of the menu at its final size through at once:
// nothing is left to paint when the stop returns.
TEST_F(AnimatedMenus, AStoppedAnimationLeavesNoPaintPending) {
  for (Kind kind : {Kind::maUnfold, Kind::maSlide}) {
    SCOPED_TRACE(static_cast<int>(kind));
    manager->SetMenuAnimations(kind);
    TdxBarSubMenuControl* menu = Open();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(dxBarMenuAnimationThreadExists());
    dxBarStopMenuAnimation(menu);
    EXPECT_FALSE(dxBarMenuAnimating(menu));
    EXPECT_FALSE(::GetUpdateRect(menu->Handle(), nullptr, FALSE));
    MSG paint;
    EXPECT_FALSE(::PeekMessageW(&paint, menu->Handle(), WM_PAINT, WM_PAINT, PM_NOREMOVE));
    Close();
  }
  EXPECT_TRUE(errors.empty());
}

// A drop-down menu of another manager, opened from a button on this manager's bar,
// animates as this manager says, not as its own.
TEST_F(AnimatedMenus, AMenuAnimatesAsTheManagerOfTheBarItHangsFrom) {
  TForm other_form(nullptr);
  auto* other = new TdxBarManager(&other_form);
  auto* drop_down = new TdxBarPopupMenu(&other_form);
  drop_down->NoWait = true;
  for (const char* caption : {"Eins", "Zwei", "Drei"}) {
    auto* entry = new TdxBarButton(&other_form);
    entry->SetCaption(caption);
    drop_down->ItemLinks().Add()->SetItem(entry);
  }
  TdxBarButton* button = Button("Mehr");
  button->SetButtonStyle(TdxBarButtonStyle::bsDropDown);
  button->SetDropDownMenu(drop_down);
  TdxBar* bar = AddBar("Leiste");
  Link(bar->ItemLinks(), button);
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  PumpFor(20);
  auto* control = dynamic_cast<TdxBarButtonControl*>(bar->ItemLinks().Items(0)->Control());
  ASSERT_NE(control, nullptr);
  for (bool here_animates : {true, false}) {
    manager->SetMenuAnimations(here_animates ? Kind::maSlide : Kind::maNone);
    other->SetMenuAnimations(here_animates ? Kind::maNone : Kind::maSlide);
    int started = dxBarMenuAnimationsStarted();
    control->DropDown(false);
    auto* menu = static_cast<TdxBarSubMenuControl*>(drop_down->ItemLinks().BarControl());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(dxBarMenuAnimationsStarted() - started, here_animates ? 1 : 0);
    menu->CloseMenu();
    PumpFor(20);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(AnimatedMenus, AMenuClosedWhileItAnimatesGoesQuietly) {
  manager->SetMenuAnimations(Kind::maUnfold);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(Open(), nullptr);
    Close();
    EXPECT_FALSE(dxBarMenuAnimationThreadExists());
  }
  PumpFor(20);
  EXPECT_EQ(popup->ItemLinks().BarControl(), nullptr);
  EXPECT_TRUE(errors.empty());
}

int ThreadCount() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  int count = 0;
  DWORD self = ::GetCurrentProcessId();
  for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == self) ++count;
  }
  ::CloseHandle(snapshot);
  return count;
}

TEST_F(AnimatedMenus, AHundredAnimatedMenusLeakNothing) {
  manager->SetMenuAnimations(Kind::maRandom);
  auto round = [&](bool wait_for_end) {
    TdxBarSubMenuControl* menu = Open();
    if (!menu) return;
    if (wait_for_end) PumpUntil([&] { return !dxBarMenuAnimating(menu); }, 2000);
    Close();
    PumpFor(2);
  };
  for (int i = 0; i < 3; ++i) round(true);  // the first menus load what stays loaded
  PumpFor(200);
  HANDLE process = ::GetCurrentProcess();
  DWORD gdi = ::GetGuiResources(process, GR_GDIOBJECTS);
  DWORD user = ::GetGuiResources(process, GR_USEROBJECTS);
  DWORD handles = 0;
  ::GetProcessHandleCount(process, &handles);
  int threads = ThreadCount();
  // Most of them closed mid-way, some after the last frame.
  for (int i = 0; i < 100; ++i) round(i % 4 == 0);
  PumpFor(200);
  DWORD handles_after = 0;
  ::GetProcessHandleCount(process, &handles_after);
  EXPECT_EQ(::GetGuiResources(process, GR_GDIOBJECTS), gdi);
  EXPECT_EQ(::GetGuiResources(process, GR_USEROBJECTS), user);
  EXPECT_LE(handles_after, handles + 2) << "before " << handles;
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_FALSE(dxBarMenuAnimationThreadExists());
  // Wine counts no GUI objects or handles: the animation's own count of its pictures.
  EXPECT_EQ(dxBarMenuAnimationDrawingObjects(), 0);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
