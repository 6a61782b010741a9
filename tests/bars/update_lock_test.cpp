// The manager's update lock and the floating bars that keep it: each bar that took it
// gives it back on unlock, whatever became of the bar meanwhile, and lays itself out again.
#include <functional>

#include "toolbar_window_fixture.h"

namespace {

using S = BarWindowTest::Spec;

// What happens to a floating bar while the manager's lock is held.
struct UnderLock {
  const char* what;
  std::function<void(TdxBar*)> change;
};

}  // namespace

// Docked, hidden or floated anew under the lock, the bar gives the lock back with the
// manager: a button hidden afterwards leaves no gap, the next one moves into its place.
TEST_F(BarWindowTest, ABarThatTookTheLockWhileFloatingLaysItselfOutAfterTheUnlock) {
  const UnderLock cases[] = {
      {"docked", [](TdxBar* bar) { bar->SetDockingStyle(TdxBarDockingStyle::dsTop); }},
      {"hidden", [](TdxBar* bar) { bar->SetVisible(false); }},
      {"hidden and shown",
       [](TdxBar* bar) {
         bar->SetVisible(false);
         bar->SetVisible(true);
       }},
      {"floated again",
       [](TdxBar* bar) {
         bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
         bar->SetDockingStyle(TdxBarDockingStyle::dsNone);
       }},
  };
  form->Show();
  for (const UnderLock& c : cases) {
    SCOPED_TRACE(c.what);
    TdxBar* bar = ShowBar({S{30}, S{40}, S{50}}, TdxBarDockingStyle::dsNone, c.what);
    ASSERT_NE(Window(bar), nullptr);
    manager->SetLockUpdate(true);
    ASSERT_TRUE(bar->LockUpdate());
    c.change(bar);
    manager->SetLockUpdate(false);
    EXPECT_FALSE(bar->LockUpdate());
    bar->SetVisible(true);
    TdxBarControl* window = Window(bar);
    ASSERT_NE(window, nullptr);
    RECT first = bar->ItemLinks().Items(0)->ItemRect;
    bar->ItemLinks().Items(0)->SetVisible(false);
    EXPECT_EQ(bar->ItemLinks().Items(1)->ItemRect.left, first.left) << "the second button stayed where it was";
    delete bar;
  }
}

// A bar's own lock, taken before the manager's, is the bar's to give back: the manager's
// unlock leaves it.
TEST_F(BarWindowTest, TheManagersUnlockLeavesABarsOwnLock) {
  form->Show();
  TdxBar* bar = ShowBar({S{30}, S{40}}, TdxBarDockingStyle::dsNone);
  bar->SetLockUpdate(true);
  manager->SetLockUpdate(true);
  manager->SetLockUpdate(false);
  EXPECT_TRUE(bar->LockUpdate());
  bar->SetLockUpdate(false);
  RECT first = bar->ItemLinks().Items(0)->ItemRect;
  bar->ItemLinks().Items(0)->SetVisible(false);
  EXPECT_EQ(bar->ItemLinks().Items(1)->ItemRect.left, first.left);
}
