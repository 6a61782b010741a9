#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/lock_key_monitor.h"
#include "controls/status_bar.h"
#include "framework/actions.h"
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
  // Windows the library was told to forget only after they were destroyed.
  int WindowsGoneWhenDeregistered() const {
    auto count = reinterpret_cast<int(WINAPI*)()>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module, "KbMonDoubleGoneWhenDeregistered")));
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

  // The box around the pixels of one colour in a panel as the bar last painted it
  // (empty when there are none).
  RECT Ink(int index, COLORREF colour) {
    RECT r = bar->PanelRect(index);
    RECT box{r.right, r.bottom, r.left, r.top};
    HDC dc = ::GetDC(bar->Handle());
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (::GetPixel(dc, x, y) != colour) continue;
        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                   std::max<LONG>(box.bottom, y + 1)};
      }
    }
    ::ReleaseDC(bar->Handle(), dc);
    return box;
  }
  // Paints the bar now, through the system bar's own painting.
  void Repaint() {
    ::InvalidateRect(bar->Handle(), nullptr, TRUE);
    ::UpdateWindow(bar->Handle());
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

// Setting the width of an indeterminate gauge starts it over at the left and repaints
// it, also when the width stays as it is.
TEST_F(StatusBarTest, SettingTheWidthStartsAnIndeterminateGaugeOver) {
  TdfsStatusPanel* gauge = AddPanel(TdfsStatusPanelType::sptGauge, 200);
  gauge->GaugeAttrs().SetStyle(TdfsGaugeStyle::gsIndeterminate);
  gauge->GaugeAttrs().SetColor(clRed);
  gauge->SetEnabled(true);
  ShowForm();
  const LONG left = bar->PanelRect(0).left;
  for (int i = 0; i < 25; ++i) bar->InvalidatePanel(0);  // each drawing moves the circle on
  RECT moved = Ink(0, RGB(255, 0, 0));
  ASSERT_LT(moved.left, moved.right) << "no circle drawn";
  EXPECT_GE(moved.left - left, 80);
  draws.clear();
  gauge->SetWidth(200);
  ASSERT_TRUE(PumpUntil([&] { return draws[gauge] > 0; })) << "not repainted";
  RECT restarted = Ink(0, RGB(255, 0, 0));
  ASSERT_LT(restarted.left, restarted.right) << "no circle drawn";
  EXPECT_LT(restarted.left - left, 30);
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

// A copy goes through the panel's setters in their order: a panel that fits its width to
// its text keeps the fitted width, whatever width the source had.
TEST_F(StatusBarTest, ACopyKeepsTheFittedWidthOfAnAutoFitPanel) {
  TdfsStatusPanel* caps = AddPanel(TdfsStatusPanelType::sptCapsLock);
  ShowForm();
  const int fitted = bar->TextWidth(" CAPS ") + 6;
  ASSERT_EQ(caps->Width(), fitted);
  // A bar without a window fits nothing: its lock panel keeps the width it was given.
  TForm hidden(nullptr);
  auto* unshown = new TdfsStatusBar(&hidden);
  TdfsStatusPanel* source = unshown->Panels().Add();
  source->SetWidth(140);
  source->SetPanelType(TdfsStatusPanelType::sptCapsLock);
  ASSERT_EQ(source->Width(), 140);
  caps->Assign(*source);
  EXPECT_EQ(caps->PanelType(), TdfsStatusPanelType::sptCapsLock);
  EXPECT_TRUE(caps->AutoFit());
  EXPECT_EQ(caps->Width(), fitted);
  // A plain panel takes the width of a plain source.
  TdfsStatusPanel* plain = AddPanel(TdfsStatusPanelType::sptNormal, 90);
  TdfsStatusPanel* wide = AddPanel(TdfsStatusPanelType::sptNormal, 170);
  plain->Assign(*wide);
  EXPECT_EQ(plain->Width(), 170);
}

// A picture panel that fits its width to its picture shows it centred, whatever its
// alignment.
TEST_F(StatusBarTest, AnAutoFitGlyphPanelCentresItsPicture) {
  // A red square on white; the bottom-left pixel (white) is the transparent colour.
  TBitmap glyph;
  glyph.SetSize(12, 11);
  glyph.Canvas().Brush.SetColor(clWhite);
  glyph.Canvas().FillRect(RECT{0, 0, 12, 11});
  glyph.Canvas().Brush.SetColor(clRed);
  glyph.Canvas().FillRect(RECT{2, 2, 10, 9});
  // Between plain panels: the first and the last part of the bar have their own edges.
  AddPanel(TdfsStatusPanelType::sptNormal);
  const TAlignment alignments[] = {TAlignment::taLeftJustify, TAlignment::taCenter, TAlignment::taRightJustify};
  for (TAlignment alignment : alignments) {
    TdfsStatusPanel* panel = AddPanel(TdfsStatusPanelType::sptGlyph);
    panel->Glyph().Assign(glyph);
    // A border leaves the picture less room than its width: where it is placed shows.
    panel->SetBorderWidth(4);
    panel->SetAlignment(alignment);
  }
  AddPanel(TdfsStatusPanelType::sptNormal);
  ShowForm();
  Repaint();
  LONG offsets[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(bar->Panels().Items(i + 1)->AutoFit());
    RECT ink = Ink(i + 1, RGB(255, 0, 0));
    ASSERT_LT(ink.left, ink.right) << "no picture in panel " << i + 1;
    offsets[i] = ink.left - bar->PanelRect(i + 1).left;
  }
  EXPECT_EQ(offsets[0], offsets[1]);
  EXPECT_EQ(offsets[2], offsets[1]);
}

// A panel type decides AutoFit: on for the lock keys and the picture, off for every other.
TEST_F(StatusBarTest, EachPanelTypeSetsAutoFit) {
  using T = TdfsStatusPanelType;
  const std::pair<T, bool> cases[] = {
      {T::sptNormal, false},      {T::sptCapsLock, true},        {T::sptNumLock, true},
      {T::sptScrollLock, true},   {T::sptDate, false},           {T::sptTime, false},
      {T::sptDateTime, false},    {T::sptTimeDate, false},       {T::sptEllipsisText, false},
      {T::sptEllipsisPath, false}, {T::sptGlyph, true},          {T::sptGauge, false},
      {T::sptOwnerDraw, false},
  };
  for (const auto& [type, auto_fit] : cases) {
    for (T before : {T::sptCapsLock, T::sptGlyph}) {
      TdfsStatusPanel* panel = AddPanel(before);
      ASSERT_TRUE(panel->AutoFit());
      panel->SetPanelType(type);
      EXPECT_EQ(panel->AutoFit(), auto_fit) << static_cast<int>(before) << " -> " << static_cast<int>(type);
    }
  }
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

TEST_F(StatusBarTest, ABarFreedWithItsFormLeavesTheMonitorLibraryWhileItsWindowExists) {
  KeyboardMonitorDouble monitor;
  ASSERT_NE(monitor.module, nullptr);
  const int gone_before = monitor.WindowsGoneWhenDeregistered();
  AddPanel(TdfsStatusPanelType::sptScrollLock);
  ShowForm();
  bar->SetUseMonitorDLL(true);
  ASSERT_EQ(monitor.Windows(), 1);
  form.reset();
  EXPECT_EQ(monitor.Windows(), 0);
  EXPECT_EQ(monitor.WindowsGoneWhenDeregistered(), gone_before);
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

// Plain and clock panels draw their text themselves: in the bar's font colour, inside
// their border width, on either side.
TEST_F(StatusBarTest, TextPanelsDrawInTheBarsFontColourInsideTheirBorder) {
  bar->Font().SetColor(clRed);
  bar->SetColor(clYellow);
  for (int i = 0; i < 4; ++i) AddPanel(TdfsStatusPanelType::sptNormal, 110)->SetText("Bereit");
  TdfsStatusPanel* clock = AddPanel(TdfsStatusPanelType::sptTime, 110);
  // An owner-draw panel without its own handler shows nothing but the bar's colour.
  AddPanel(TdfsStatusPanelType::sptOwnerDraw, 80)->SetText("Bereit");
  bar->Panels().Items(1)->SetBorderWidth(10);
  bar->Panels().Items(2)->SetAlignment(TAlignment::taRightJustify);
  bar->Panels().Items(3)->SetAlignment(TAlignment::taRightJustify);
  bar->Panels().Items(3)->SetBorderWidth(10);
  ShowForm();
  Repaint();
  const COLORREF red = RGB(255, 0, 0);
  RECT ink[5];
  for (int i = 0; i < 5; ++i) {
    ink[i] = Ink(i, red);
    ASSERT_LT(ink[i].left, ink[i].right) << "no text in the font colour in panel " << i;
    EXPECT_EQ(Ink(i, ColorToRGB(clBtnText)).left, bar->PanelRect(i).right) << i;
  }
  auto from_left = [&](int i) { return ink[i].left - bar->PanelRect(i).left; };
  auto from_right = [&](int i) { return bar->PanelRect(i).right - ink[i].right; };
  EXPECT_EQ(from_left(1), from_left(0) + 10);
  EXPECT_EQ(from_right(3), from_right(2) + 10);
  EXPECT_EQ(ink[0].right - ink[0].left, ink[1].right - ink[1].left);
  EXPECT_FALSE(clock->Text().empty());
  EXPECT_EQ(Ink(5, red).left, bar->PanelRect(5).right);
  // The panel's own background is the bar's colour.
  RECT r = bar->PanelRect(0);
  HDC dc = ::GetDC(bar->Handle());
  EXPECT_EQ(::GetPixel(dc, r.right - 4, r.top + 3), RGB(255, 255, 0));
  ::ReleaseDC(bar->Handle(), dc);
  // The texts can still be read from the bar.
  wchar_t text[64] = L"";
  LRESULT length = ::SendMessageW(bar->Handle(), SB_GETTEXTLENGTHW, 0, 0);
  EXPECT_EQ(LOWORD(length), 6);
  ::SendMessageW(bar->Handle(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"Bereit");
  char ansi[64] = "";
  ::SendMessageA(bar->Handle(), SB_GETTEXTA, 4, reinterpret_cast<LPARAM>(ansi));
  EXPECT_EQ(std::string(ansi), clock->Text());
}

// A clock's new text is on the bar at once, not at the next paint.
TEST_F(StatusBarTest, AClockTextChangeIsDrawnAtOnce) {
  TdfsStatusPanel* clock = AddPanel(TdfsStatusPanelType::sptTime, 140);
  TdfsStatusPanel* other = AddPanel(TdfsStatusPanelType::sptNormal, 140);
  ShowForm();
  draws.clear();
  clock->SetTimeFormat("'Uhrzeit' hh:nn");
  EXPECT_EQ(clock->Text().substr(0, 8), "Uhrzeit ");
  EXPECT_EQ(draws[clock], 1);
  EXPECT_EQ(draws[other], 0);
  clock->SetTimeFormat("'Uhrzeit' hh:nn");  // same text: nothing to draw
  EXPECT_EQ(draws[clock], 1);
}

// A hint action shows its text on a bar with AutoHint: in the first panel, or in the simple
// panel; then the whole bar is repainted.
TEST_F(StatusBarTest, HintActionsShowOnTheBarWithAutoHint) {
  TdfsStatusPanel* first = AddPanel(TdfsStatusPanelType::sptNormal, 200);
  first->SetText("Bereit");
  AddPanel(TdfsStatusPanelType::sptNormal, 100);
  ShowForm();
  THintAction hint(nullptr);
  hint.SetHint("Startet die Boxen");
  EXPECT_FALSE(bar->ExecuteAction(&hint));
  EXPECT_EQ(first->Text(), "Bereit");
  TBasicAction other(nullptr);
  bar->AutoHint = true;
  EXPECT_FALSE(bar->ExecuteAction(&other));

  ::ValidateRect(bar->Handle(), nullptr);
  EXPECT_TRUE(bar->ExecuteAction(&hint));
  EXPECT_EQ(first->Text(), "Startet die Boxen");
  RECT update{0, 0, 0, 0}, client = bar->ClientRect();
  ASSERT_TRUE(::GetUpdateRect(bar->Handle(), &update, FALSE));
  EXPECT_TRUE(::EqualRect(&update, &client));

  bar->SetSimplePanel(true);
  hint.SetHint("Einfach");
  EXPECT_TRUE(bar->ExecuteAction(&hint));
  EXPECT_EQ(bar->SimpleText(), "Einfach");
  EXPECT_EQ(first->Text(), "Startet die Boxen");
  bar->SetSimplePanel(false);

  // The application's status hint reaches the bar of the active form as such an action.
  SetMainForm(form.get());
  Application->SetHint("Beendet das Programm");
  EXPECT_EQ(first->Text(), "Beendet das Programm");
  Application->SetHint("");
  EXPECT_EQ(first->Text(), "");
  SetMainForm(nullptr);
}

// Each panel has its bevel around what it draws: lowered or raised; without one the ring
// stays the system bar's.
TEST_F(StatusBarTest, PanelsDrawTheirBevels) {
  bar->SetColor(clYellow);
  struct Case {
    TStatusPanelBevel bevel;
    TColor top_left, bottom_right;
  } cases[] = {{TStatusPanelBevel::pbLowered, clBtnShadow, clBtnHighlight},
               {TStatusPanelBevel::pbRaised, clBtnHighlight, clBtnShadow},
               {TStatusPanelBevel::pbNone, clNone, clNone}};
  for (const Case& c : cases) AddPanel(TdfsStatusPanelType::sptNormal, 100)->SetBevel(c.bevel);
  ShowForm();
  Repaint();
  HDC dc = ::GetDC(bar->Handle());
  for (int i = 0; i < 3; ++i) {
    RECT r = bar->PanelRect(i);
    int middle = (r.top + r.bottom) / 2;
    COLORREF left = ::GetPixel(dc, r.left, middle), top = ::GetPixel(dc, r.left + 10, r.top);
    COLORREF right = ::GetPixel(dc, r.right - 1, middle);
    if (cases[i].top_left == clNone) {
      EXPECT_NE(left, ColorToRGB(clBtnShadow));
      EXPECT_NE(top, ColorToRGB(clBtnShadow));
    } else {
      EXPECT_EQ(left, ColorToRGB(cases[i].top_left)) << i;
      EXPECT_EQ(top, ColorToRGB(cases[i].top_left)) << i;
      EXPECT_EQ(right, ColorToRGB(cases[i].bottom_right)) << i;
    }
    EXPECT_EQ(::GetPixel(dc, r.left + 1, middle), RGB(255, 255, 0)) << i;  // the panel's own fill
  }
  ::ReleaseDC(bar->Handle(), dc);
}
