#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/lock_key_monitor.h"
#include "controls/status_bar.h"
#include "framework/form.h"
#include "framework/hint.h"
#include "framework/strings.h"
#include "tests/engine_support/pump.h"

namespace {

// The keyboard-monitor double beside this test program (DFSKbMon.dll).
struct KeyboardMonitorDouble {
  HMODULE module = ::LoadLibraryW(L"DFSKbMon.dll");
  ~KeyboardMonitorDouble() {
    if (module) ::FreeLibrary(module);
  }
  int Windows() const {
    auto count = reinterpret_cast<int(WINAPI*)()>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module, "KbMonDoubleWindowCount")));
    return count ? count() : -1;
  }
  void Notify(WPARAM key, LPARAM state) const {
    auto notify = reinterpret_cast<void(WINAPI*)(WPARAM, LPARAM)>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module, "KbMonDoubleNotify")));
    if (notify) notify(key, state);
  }
};

class StatusBarTest : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 640, 120);
    bar = new TdfsStatusBar(form.get());
    bar->SetParent(form.get());
    bar->OnDrawPanel = TdfsDrawPanelEvent(this, &StatusBarTest::DrawPanel);
  }
  void TearDown() override {
    form.reset();
    MonitorDLLName = "DFSKbMon.dll";
  }

  // Shown without taking the foreground: driven tests of other programs may be typing.
  void ShowForm() {
    ::ShowWindow(form->Handle(), SW_SHOWNOACTIVATE);
    PumpFor(50);
  }
  void DrawPanel(TObject*, TdfsStatusPanel* panel, RECT) { ++draws[panel]; }
  TdfsStatusPanel* AddPanel(TdfsStatusPanelType type, int width = 80) {
    TdfsStatusPanel* panel = bar->Panels().Add();
    panel->SetWidth(width);
    panel->SetPanelType(type);
    return panel;
  }
  // The colours in a panel as it is drawn now.
  std::map<COLORREF, int> PanelColours(int index) {
    bar->InvalidatePanel(index);
    RECT r = bar->PanelRect(index);
    std::map<COLORREF, int> colours;
    HDC dc = ::GetDC(bar->Handle());
    for (int y = r.top + 2; y < r.bottom - 2; ++y) {
      for (int x = r.left + 2; x < r.right - 2; ++x) ++colours[::GetPixel(dc, x, y)];
    }
    ::ReleaseDC(bar->Handle(), dc);
    return colours;
  }

  std::unique_ptr<TForm> form;
  TdfsStatusBar* bar = nullptr;
  std::map<TdfsStatusPanel*, int> draws;
};

}  // namespace

TEST_F(StatusBarTest, TheMainWindowsFivePanels) {
  for (int width : {263, 75, 75, 75, 75}) bar->Panels().Add()->SetWidth(width);
  form->HandleNeeded();
  int edges[8] = {};
  ASSERT_EQ(::SendMessageW(bar->Handle(), SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)), 5);
  EXPECT_EQ(std::vector<int>(edges, edges + 5), (std::vector<int>{263, 338, 413, 488, -1}));
  bar->Panels().GetItem(1)->SetText(" 3 Mails");
  wchar_t text[64] = L"";
  ::SendMessageW(bar->Handle(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L" 3 Mails");
  EXPECT_EQ(bar->Version(), "TdfsStatusBar v1.24");
}

TEST_F(StatusBarTest, SameTextDoesNotRepaintANewOneRepaintsOnlyItsPanel) {
  TdfsStatusPanel* left = AddPanel(TdfsStatusPanelType::sptEllipsisText, 150);
  TdfsStatusPanel* right = AddPanel(TdfsStatusPanelType::sptEllipsisPath, 150);
  left->SetText("left");
  right->SetText("C:\\Programme\\Parlox\\spool\\m1.msg");
  ShowForm();
  draws.clear();
  left->SetText("left");
  PumpFor(50);
  EXPECT_EQ(draws[left], 0);
  left->SetText("changed");
  PumpFor(50);
  EXPECT_GE(draws[left], 1);
  EXPECT_EQ(draws[right], 0);
}

TEST_F(StatusBarTest, OneTimerForClocksAndIndeterminateGauges) {
  TdfsStatusPanel* date = AddPanel(TdfsStatusPanelType::sptDate);
  form->HandleNeeded();
  EXPECT_EQ(bar->TimerInterval(), 60000u);
  EXPECT_EQ(date->Text(), FormatDateTime(FormatSettings().ShortDateFormat, Now()));
  TdfsStatusPanel* time = AddPanel(TdfsStatusPanelType::sptTime);
  EXPECT_EQ(bar->TimerInterval(), 1000u);
  // A gauge that becomes indeterminate while enabled joins at once; one made a gauge
  // with an indeterminate style starts disabled.
  TdfsStatusPanel* gauge = AddPanel(TdfsStatusPanelType::sptGauge);
  gauge->GaugeAttrs().SetStyle(TdfsGaugeStyle::gsIndeterminate2);
  EXPECT_EQ(bar->TimerInterval(), 50u);
  gauge->SetPanelType(TdfsStatusPanelType::sptNormal);
  gauge->SetPanelType(TdfsStatusPanelType::sptGauge);
  EXPECT_FALSE(gauge->Enabled());
  EXPECT_EQ(bar->TimerInterval(), 1000u);
  gauge->SetEnabled(true);
  EXPECT_EQ(bar->TimerInterval(), 50u);
  EXPECT_EQ(bar->TimerRegistrations(), 3);
  // A disabled bar disables its panels.
  bar->SetEnabled(false);
  EXPECT_EQ(bar->TimerInterval(), 0u);
  bar->SetEnabled(true);
  gauge->SetPanelType(TdfsStatusPanelType::sptNormal);
  date->SetPanelType(TdfsStatusPanelType::sptNormal);
  EXPECT_EQ(bar->TimerInterval(), 1000u);
  time->SetPanelType(TdfsStatusPanelType::sptNormal);
  EXPECT_EQ(bar->TimerInterval(), 0u);  // the timer is freed
  EXPECT_THROW(bar->InvalidatePanel(5), EListError);
}

TEST_F(StatusBarTest, GaugesDrawTheirPartsInTheirColours) {
  TdfsStatusPanel* percent = AddPanel(TdfsStatusPanelType::sptGauge, 120);
  percent->GaugeAttrs().SetColor(clRed);
  TdfsStatusPanel* sweep = AddPanel(TdfsStatusPanelType::sptGauge, 200);
  sweep->GaugeAttrs().SetStyle(TdfsGaugeStyle::gsIndeterminate2);
  sweep->GaugeAttrs().SetColor(clBlue);
  sweep->SetEnabled(true);
  ShowForm();
  // Position 0 without text: "0%" over the bar's colour, nothing filled.
  EXPECT_EQ(percent->GaugeAttrs().Position(), 0);
  std::map<COLORREF, int> empty = PanelColours(0);
  EXPECT_EQ(empty.count(RGB(255, 0, 0)), 0u);
  EXPECT_GT(empty[ColorToRGB(clBtnText)], 0);
  percent->GaugeAttrs().SetPosition(100);
  std::map<COLORREF, int> full = PanelColours(0);
  EXPECT_GT(full[RGB(255, 0, 0)], 100);
  EXPECT_EQ(full.count(ColorToRGB(clBtnText)), 0u);
  // The sweeping block blends from the bar's colour to the gauge's.
  std::map<COLORREF, int> sweeping = PanelColours(1);
  EXPECT_GT(sweeping.size(), 20u);
  percent->GaugeAttrs().SetPosition(250);
  EXPECT_EQ(percent->GaugeAttrs().Position(), 100);
}

TEST_F(StatusBarTest, PanelHintsFollowTheCursor) {
  TdfsStatusPanel* path = AddPanel(TdfsStatusPanelType::sptEllipsisPath, 100);
  path->SetText("C:\\Programme\\Parlox\\spool\\m1.msg");
  TdfsStatusPanel* plain = AddPanel(TdfsStatusPanelType::sptNormal, 100);
  plain->SetHint("Anzahl der Mails");
  TdfsStatusPanel* quiet = AddPanel(TdfsStatusPanelType::sptNormal, 100);
  form->HandleNeeded();
  EXPECT_EQ(path->Hint(), "C:\\Programme\\Parlox\\spool\\m1.msg");
  EXPECT_TRUE(bar->HasHint());
  struct Case {
    int panel;
    const char* hint;
  } cases[] = {{0, "C:\\Programme\\Parlox\\spool\\m1.msg"}, {1, "Anzahl der Mails"}, {2, "bar"}};
  for (const Case& c : cases) {
    RECT r = bar->PanelRect(c.panel);
    THintInfo info;
    info.HintStr = "bar";
    info.CursorPos = POINT{r.left + 5, r.top + 5};
    TMessage message{CM_HINTSHOW, 0, reinterpret_cast<intptr_t>(&info), 0};
    bar->Dispatch(message);
    EXPECT_EQ(message.Result, 0);
    EXPECT_EQ(info.HintStr, c.hint) << c.panel;
    if (c.panel < 2) {
      EXPECT_EQ(info.CursorRect.left, r.left) << c.panel;
    }
  }
  (void)quiet;
}

TEST_F(StatusBarTest, NamesIndexesAndCopies) {
  TdfsStatusPanel* normal = AddPanel(TdfsStatusPanelType::sptNormal);
  TdfsStatusPanel* caps = AddPanel(TdfsStatusPanelType::sptCapsLock);
  TdfsStatusPanel* ellipsis = AddPanel(TdfsStatusPanelType::sptEllipsisText);
  EXPECT_EQ(normal->GetDisplayName(), "TdfsStatusPanel");
  normal->SetText("Bereit");
  EXPECT_EQ(normal->GetDisplayName(), "Bereit");
  EXPECT_EQ(caps->GetDisplayName(), "sptCapsLock");
  EXPECT_EQ(caps->Text(), " CAPS ");
  EXPECT_TRUE(caps->AutoFit());
  ellipsis->SetText("lang");
  EXPECT_EQ(ellipsis->GetDisplayName(), "lang");
  caps->SetIndex(0);
  EXPECT_EQ(bar->Panels().Items(0), caps);
  EXPECT_EQ(bar->Panels().Items(1), normal);
  EXPECT_THROW(caps->SetIndex(3), EListError);
  TdfsStatusPanel* copy = bar->Panels().Add();
  copy->Assign(*ellipsis);
  EXPECT_EQ(copy->PanelType(), TdfsStatusPanelType::sptEllipsisText);
  EXPECT_EQ(copy->Text(), "lang");
  EXPECT_EQ(copy->Hint(), "lang");
}

TEST_F(StatusBarTest, LockPanelsUseTheKeyboardHookWhileTheyExist) {
  form->HandleNeeded();
  SetMainForm(form.get());
  EXPECT_FALSE(LockKeyboardHookInstalled());
  TdfsStatusPanel* caps = AddPanel(TdfsStatusPanelType::sptCapsLock);
  TdfsStatusPanel* num = AddPanel(TdfsStatusPanelType::sptNumLock);
  EXPECT_TRUE(LockKeyboardHookInstalled());
  EXPECT_EQ(LockPanelsOnHook(), 2);
  EXPECT_TRUE(bar->MainWindowHooked());
  num->SetEnabled(false);
  EXPECT_EQ(LockPanelsOnHook(), 1);
  caps->SetPanelType(TdfsStatusPanelType::sptNormal);
  EXPECT_FALSE(LockKeyboardHookInstalled());
  EXPECT_FALSE(bar->MainWindowHooked());
  num->SetEnabled(true);
  EXPECT_TRUE(LockKeyboardHookInstalled());
  bar->Panels().Clear();
  EXPECT_FALSE(LockKeyboardHookInstalled());
  AddPanel(TdfsStatusPanelType::sptScrollLock);
  EXPECT_TRUE(LockKeyboardHookInstalled());
  form.reset();  // a bar that goes takes its panels off the hook
  EXPECT_FALSE(LockKeyboardHookInstalled());
  SetMainForm(nullptr);
}

TEST_F(StatusBarTest, SwitchingTheApplicationRepaintsTheLockPanels) {
  TdfsStatusPanel* caps = AddPanel(TdfsStatusPanelType::sptCapsLock);
  TdfsStatusPanel* plain = AddPanel(TdfsStatusPanelType::sptEllipsisText);
  SetMainForm(form.get());
  ShowForm();
  ASSERT_TRUE(bar->MainWindowHooked());
  draws.clear();
  ::SendMessageW(form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
  PumpFor(50);
  EXPECT_GE(draws[caps], 1);
  // Without the hook the application's switching repaints nothing.
  caps->SetPanelType(TdfsStatusPanelType::sptNormal);
  EXPECT_FALSE(bar->MainWindowHooked());
  PumpFor(50);
  draws.clear();
  ::SendMessageW(form->Handle(), WM_ACTIVATEAPP, TRUE, 0);
  PumpFor(50);
  EXPECT_EQ(draws[plain], 0);
  SetMainForm(nullptr);
}

TEST_F(StatusBarTest, TheMonitorLibraryReportsLockKeys) {
  KeyboardMonitorDouble monitor;
  ASSERT_NE(monitor.module, nullptr);
  TdfsStatusPanel* caps = AddPanel(TdfsStatusPanelType::sptCapsLock);
  TdfsStatusPanel* num = AddPanel(TdfsStatusPanelType::sptNumLock);
  ShowForm();
  bar->SetUseMonitorDLL(true);
  ASSERT_TRUE(bar->UseMonitorDLL());
  EXPECT_FALSE(LockKeyboardHookInstalled());
  EXPECT_EQ(bar->MonitorUsers(), 2);
  EXPECT_NE(bar->MonitorMessage(), 0u);
  EXPECT_EQ(monitor.Windows(), 1);

  monitor.Notify(VK_NUMLOCK, 1);
  EXPECT_TRUE(num->LockState());
  EXPECT_TRUE(num->KeyToggled());
  EXPECT_FALSE(caps->LockState());
  monitor.Notify(300, 0);  // not a key code: no panel changes
  EXPECT_TRUE(num->LockState());
  // Drawn in the font's colour while on, greyed while off.
  monitor.Notify(VK_CAPITAL, 1);
  EXPECT_GT(PanelColours(0)[ColorToRGB(clBtnText)], 0);
  monitor.Notify(VK_CAPITAL, 0);
  std::map<COLORREF, int> off = PanelColours(0);
  EXPECT_EQ(off.count(ColorToRGB(clBtnText)), 0u);
  EXPECT_GT(off[ColorToRGB(clGrayText)], 0);

  bar->SetUseMonitorDLL(false);
  EXPECT_EQ(bar->MonitorUsers(), 0);
  EXPECT_EQ(monitor.Windows(), 0);
  EXPECT_FALSE(MonitorDLLLoaded());
  EXPECT_TRUE(LockKeyboardHookInstalled());
}

TEST_F(StatusBarTest, AMissingOrIncompleteLibraryLeavesThePanelsOnTheHook) {
  AddPanel(TdfsStatusPanelType::sptCapsLock);
  form->HandleNeeded();
  MonitorDLLName = "NoSuchKeyboardMonitor.dll";
  bar->SetUseMonitorDLL(true);
  EXPECT_FALSE(bar->UseMonitorDLL());
  EXPECT_TRUE(LockKeyboardHookInstalled());
  // A library without the entry points loads but registers nothing.
  MonitorDLLName = "version.dll";
  bar->SetUseMonitorDLL(true);
  EXPECT_TRUE(bar->UseMonitorDLL());
  EXPECT_EQ(bar->MonitorMessage(), 0u);
  EXPECT_EQ(RegisterMonitorWindow(bar->Handle()), 0u);
  bar->SetUseMonitorDLL(false);
  EXPECT_FALSE(MonitorDLLLoaded());
}

TEST_F(StatusBarTest, TheSizeGripTakesTheBarsColour) {
  bar->Panels().Add()->SetWidth(100);
  bar->SetColor(clYellow);
  ShowForm();
  RECT client = bar->ClientRect();
  HDC dc = ::GetDC(bar->Handle());
  COLORREF grip_corner = ::GetPixel(dc, client.right - 14, client.bottom - 14);
  ::ReleaseDC(bar->Handle(), dc);
  EXPECT_EQ(grip_corner, RGB(255, 255, 0));
}

TEST_F(StatusBarTest, TheMainWindowsHookGoesWithTheMainWindow) {
  form->HandleNeeded();
  auto main = std::make_unique<TForm>(nullptr);
  main->HandleNeeded();
  SetMainForm(main.get());
  AddPanel(TdfsStatusPanelType::sptCapsLock);
  ASSERT_TRUE(bar->MainWindowHooked());
  main.reset();  // the main window is destroyed first
  EXPECT_FALSE(bar->MainWindowHooked());
  SetMainForm(nullptr);
  form.reset();
  EXPECT_FALSE(LockKeyboardHookInstalled());
}
