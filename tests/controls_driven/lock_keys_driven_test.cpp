/*
 * Presses real lock keys and checks that a status bar's lock panels follow them, each repainting
 * once and only for its own key. The keys reach the bar through a keyboard hook, and its draw
 * event feeds a count for each panel, which the tests clear just before the key they are
 * interested in. Whether a panel shows as on is read from the screen's pixels and compared with
 * the panel's own key state. The tests start from whatever state the keyboard is in and press each
 * key a second time to restore it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "controls/lock_key_monitor.h"
#include "controls/status_bar.h"
#include "framework/form.h"
#include "screenshots.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"

namespace {

class LockKeys : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    SetMainForm(form.get());
    form->SetBounds(100, 100, 400, 80);
    bar = new TdfsStatusBar(form.get());
    bar->SetParent(form.get());
    // DrawnOn looks for exactly this black, so changing the colour here means changing it there.
    bar->Font().SetColor(clBlack);
    bar->OnDrawPanel = TdfsDrawPanelEvent(this, &LockKeys::DrawPanel);
    // An ordinary panel comes first, so the lock panels have the indexes 1 to 3.
    bar->Panels().Add()->SetWidth(100);
    caps = bar->Panels().Add();
    caps->SetPanelType(TdfsStatusPanelType::sptCapsLock);
    num = bar->Panels().Add();
    num->SetPanelType(TdfsStatusPanelType::sptNumLock);
    scroll = bar->Panels().Add();
    scroll->SetPanelType(TdfsStatusPanelType::sptScrollLock);
    form->Show();
    ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
    PumpFor(100);
    // A key event first: the application was switched to, and the first key repaints
    // every lock panel.
    guidriver::PressKey(VK_SHIFT);
    PumpFor(80);
  }
  void TearDown() override {
    SetMainForm(nullptr);
    form.reset();
  }
  // A panel not yet in the map starts at 0, so reading the count of one that was never drawn also
  // gives 0.
  void DrawPanel(TObject*, TdfsStatusPanel* panel, RECT) { ++draws[panel]; }
  // Whether the panel's text shows in the font's colour (else greyed).
  bool DrawnOn(TdfsStatusPanel* panel) {
    RECT r = bar->PanelRect(panel->Index());
    HDC dc = ::GetDC(bar->Handle());
    bool dark = false;
    for (int y = r.top + 2; y < r.bottom - 2 && !dark; ++y) {
      for (int x = r.left + 2; x < r.right - 2 && !dark; ++x) dark = ::GetPixel(dc, x, y) == RGB(0, 0, 0);
    }
    ::ReleaseDC(bar->Handle(), dc);
    return dark;
  }
  void Screenshot(const char* name) {
    RECT r;
    ::GetWindowRect(bar->Handle(), &r);
    SaveScreenshot(name, r);
  }

  std::unique_ptr<TForm> form;
  TdfsStatusBar* bar = nullptr;
  TdfsStatusPanel* caps = nullptr;
  TdfsStatusPanel* num = nullptr;
  TdfsStatusPanel* scroll = nullptr;
  std::map<TdfsStatusPanel*, int> draws;
};

}  // namespace

TEST_F(LockKeys, PressingCapsLockRepaintsItsPanelOnce) {
  ASSERT_TRUE(LockKeyboardHookInstalled());
  bool was_on = caps->KeyToggled();
  EXPECT_EQ(DrawnOn(caps), was_on);
  Screenshot(was_on ? "caps_on_before" : "caps_off_before");
  draws.clear();
  // Only the press is sent: the one repaint must come from the key going down, before it is
  // released.
  guidriver::KeyDown(VK_CAPITAL);
  PumpFor(80);
  EXPECT_EQ(draws[caps], 1);
  EXPECT_EQ(draws[num], 0);
  // Held down: the repeats repaint nothing.
  guidriver::KeyDown(VK_CAPITAL);
  PumpFor(80);
  guidriver::KeyDown(VK_CAPITAL);
  PumpFor(80);
  EXPECT_EQ(draws[caps], 1);
  guidriver::KeyUp(VK_CAPITAL);
  PumpFor(80);
  EXPECT_NE(caps->KeyToggled(), was_on);
  EXPECT_EQ(DrawnOn(caps), !was_on);
  Screenshot(was_on ? "caps_off_after" : "caps_on_after");
  // Back as it was.
  guidriver::PressKey(VK_CAPITAL);
  PumpFor(80);
  EXPECT_EQ(caps->KeyToggled(), was_on);
  EXPECT_EQ(DrawnOn(caps), was_on);
}

TEST_F(LockKeys, OtherKeysLeaveTheLockPanelsAlone) {
  // Drops the draws made while the form was shown and by the first key in SetUp.
  draws.clear();
  guidriver::PressKey('A');
  guidriver::PressKey(VK_SHIFT);
  PumpFor(80);
  EXPECT_EQ(draws[caps], 0);
  EXPECT_EQ(draws[num], 0);
}

TEST_F(LockKeys, EachLockKeyRepaintsOnlyItsOwnPanelAndItsStateShows) {
  struct Case {
    WORD key;
    TdfsStatusPanel* panel;
    const char* name;
  };
  for (const Case& c : {Case{VK_CAPITAL, caps, "caps"}, Case{VK_NUMLOCK, num, "num"}, Case{VK_SCROLL, scroll, "scroll"}}) {
    SCOPED_TRACE(c.name);
    bool was_on = c.panel->KeyToggled();
    draws.clear();
    guidriver::PressKey(c.key);
    ASSERT_TRUE(PumpUntil([&] { return c.panel->KeyToggled() != was_on; }, 2000));
    // The state may change before the painting is done. The extra time lets the repaint arrive,
    // and also any surplus one, which the exact counts below would then show.
    PumpFor(80);
    // The key's own panel must have been drawn once and the other two not at all.
    for (TdfsStatusPanel* other : {caps, num, scroll}) EXPECT_EQ(draws[other], other == c.panel ? 1 : 0);
    EXPECT_EQ(DrawnOn(c.panel), !was_on);
    Screenshot((std::string(c.name) + (was_on ? "_switched_off" : "_switched_on")).c_str());
    guidriver::PressKey(c.key);
    ASSERT_TRUE(PumpUntil([&] { return c.panel->KeyToggled() == was_on; }, 2000));
    PumpFor(80);
    EXPECT_EQ(DrawnOn(c.panel), was_on);
  }
}
