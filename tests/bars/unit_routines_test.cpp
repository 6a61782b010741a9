/*
 * Checks the free routines of the bars unit and its counted start-up and shut-down, mostly against
 * the real message queue, system font and mouse cursor. The start-up count belongs to the whole
 * process, so a test that runs it down to zero must call start-up as often again before it ends,
 * because other tests expect a filled registry. The pump tests post messages to their own thread
 * and then look at what is left in its queue. The leave tests place the real cursor and count what
 * a small window receives while Pump dispatches.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <typeindex>

#include "bars/hooks.h"
#include "bars/unit_routines.h"
#include "bars_fixture.h"
#include "framework/cursors.h"
#include "framework/form_reader_registry.h"

TEST(UnitRoutines, ClampItemWidthKeepsEditorsBetween20And600) {
  struct Case {
    int in, out;
  } cases[] = {{19, 20}, {20, 20}, {600, 600}, {601, 600}, {-5, 20}};
  for (const Case& c : cases) {
    // The routine changes its argument in place, so each width is copied out of the const case
    // first.
    int width = c.in;
    ClampItemWidth(width);
    EXPECT_EQ(width, c.out) << c.in;
  }
}

// An ampersand is dropped and the character after it kept. In "&&&x" the first pair leaves one
// ampersand and the third goes before the x, giving "&x". A last ampersand has nothing after it
// and stays.
TEST(UnitRoutines, StripAmpersandsKeepsOneOfTwoAndALastOne) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"&Datei", "Datei"}, {"A&&B", "A&B"}, {"Ende&", "Ende&"}, {"&&&x", "&x"}, {"", ""}, {"&", "&"}};
  for (const Case& c : cases) EXPECT_EQ(dxBarStripAmpersands(c.in), c.out) << c.in;
}

TEST(UnitRoutines, RegistryOffersSevenPublicKindsOfTen) {
  EXPECT_EQ(dxBarItemControlEntries().size(), 10u);
  EXPECT_EQ(dxBarItemClassCount(), 7);
  ASSERT_NE(dxBarGetItemClass(0), nullptr);
  EXPECT_EQ(dxBarGetItemClass(0)->item_class_name, "TdxBarButton");
  ASSERT_NE(dxBarGetItemClass(6), nullptr);
  EXPECT_EQ(dxBarGetItemClass(6)->item_class_name, "TdxBarContainerItem");
  // Seven classes make 6 the last index. The next index gives null although the table holds ten
  // entries.
  EXPECT_EQ(dxBarGetItemClass(7), nullptr);
  EXPECT_EQ(dxBarGetItemClass(-1), nullptr);
}

// Adds nothing but a type of its own, so a null entry for it shows that the lookup goes by exact
// type, not by base class.
class DerivedButton : public TdxBarButton {
 public:
  using TdxBarButton::TdxBarButton;
};

TEST_F(BarsTest, ADerivedItemClassGetsNoControl) {
  TdxBarButton plain(form.get());
  DerivedButton derived(form.get());
  ASSERT_NE(dxBarItemControlEntryOf(plain), nullptr);
  EXPECT_EQ(dxBarItemControlEntryOf(derived), nullptr);
}

TEST(Startup, RunsOnceHoweverOftenItIsCalled) {
  // The count found here is the one to restore at the end. It must be at least 1, or the single
  // shut-down below would already be the last.
  int before = dxBarStartupCount();
  ASSERT_GE(before, 1);
  dxBarStartup();
  EXPECT_EQ(dxBarItemControlEntries().size(), 10u);
  dxBarShutdown();
  EXPECT_EQ(dxBarItemControlEntries().size(), 10u);
  EXPECT_NE(TClassRegistry::Get().FindClass("TdxBarButton"), nullptr);
  // The last shut-down frees the registry and unregisters the classes; start-up makes them again.
  while (dxBarStartupCount() > 0) dxBarShutdown();
  EXPECT_TRUE(dxBarItemControlEntries().empty());
  EXPECT_EQ(TClassRegistry::Get().FindClass("TdxBarButton"), nullptr);
  dxBarShutdown();  // one too many does nothing
  EXPECT_EQ(dxBarStartupCount(), 0);
  for (int i = 0; i < before; ++i) dxBarStartup();
  EXPECT_EQ(dxBarItemControlEntries().size(), 10u);
  EXPECT_NE(TClassRegistry::Get().FindClass("TdxBarButton"), nullptr);
}

// The last shut-down frees a manager whose form is still there, and with it the hooks.
TEST(Startup, TheLastShutDownFreesTheManagersStillThere) {
  int before = dxBarStartupCount();
  auto form = std::make_unique<TForm>(nullptr);
  // The form owns the manager. Shut-down must also take it off the form's component list, or the
  // form's destructor would free it a second time.
  new TdxBarManager(form.get());
  ASSERT_EQ(form->ComponentCount(), 1);
  while (dxBarStartupCount() > 0) dxBarShutdown();
  EXPECT_EQ(TdxBarManagerList::Count(), 0);
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_EQ(dxBarInstalledHookCount(), 0);
  for (int i = 0; i < before; ++i) dxBarStartup();
}

TEST(Startup, TheFourDragCursorsAreInTheCursorTable) {
  for (TCursor cursor : {crdxBarDrag, crdxBarDragCopy, crdxBarDragNoDrop, crdxBarEditSizing}) {
    EXPECT_TRUE(HasScreenCursor(cursor)) << cursor;
    EXPECT_NE(ScreenCursor(cursor), nullptr) << cursor;
  }
  EXPECT_TRUE(dxBarHasTrackMouseEvent());
}

TEST(UnitRoutines, MenuFontTakesTheIconTitleHeightButNeverAboveMinus11) {
  LOGFONTW title{};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(title), &title, 0));
  TFont font;
  font.SetHeight(-20);
  HFONT handle = nullptr;
  dxBarCreateMenuFont(font, handle, true);
  LOGFONTW made{};
  ::GetObjectW(handle, sizeof(made), &made);
  // Font heights are negative here, so the smaller number is the larger font: a title height of -9
  // gives -11, while -16 stays -16.
  EXPECT_EQ(made.lfHeight, std::min<LONG>(title.lfHeight, -11));
  dxBarCreateMenuFont(font, handle, false);
  ::GetObjectW(handle, sizeof(made), &made);
  EXPECT_EQ(made.lfHeight, -20);
  ::DeleteObject(handle);
}

TEST(UnitRoutines, PumpsPostQuitAgain) {
  ::PostQuitMessage(7);
  // PeekMessage returns WM_QUIT whatever message range it is given, so a pump for paint messages
  // can take it out. The 7 read back below shows that the exit code survives too.
  DispatchPendingPaintMessages();
  MSG msg;
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

// The mouse pump takes the mouse messages up to the wheel and leaves the later ones.
TEST(UnitRoutines, MousePumpTakesTheMessagesUpToTheWheel) {
  MSG msg;
  // Mouse messages queued earlier would upset both checks below, so they are removed first.
  while (::PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, 0x20E, PM_REMOVE)) {
  }
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_MOUSEMOVE, 0, 0);
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_MOUSEWHEEL, 0, 0);
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_XBUTTONDOWN, 0, 0);
  DispatchPendingMouseMessages();
  EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSEWHEEL, PM_NOREMOVE));
  EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_XBUTTONDOWN, WM_XBUTTONDOWN, PM_REMOVE));
}

TEST(UnitRoutines, MenuSoundsAreRequestedByAlias) {
  std::vector<std::string> aliases;
  dxBarSetMenuSoundObserver([&](const char* alias) { aliases.push_back(alias); });
  PlayMenuSound(TdxBarMenuSound::msMenuPopup);
  PlayMenuSound(TdxBarMenuSound::msMenuCommand);
  // The observer holds a reference to the local vector and must be gone before the vector is.
  dxBarSetMenuSoundObserver(nullptr);
  EXPECT_EQ(aliases, (std::vector<std::string>{"MenuPopup", "MenuCommand"}));
}

namespace {

// A visible window that records the WM_MOUSELEAVE messages it receives.
class LeaveWindow : public TCustomControl {
 public:
  LeaveWindow() : TCustomControl(nullptr) {}
  int leaves = 0;
  void Dispatch(TMessage& message) override {
    if (message.Msg == WM_MOUSELEAVE) ++leaves;
    TCustomControl::Dispatch(message);
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    // Replaces the style the base class chose. A visible popup needs no parent and shows as soon
    // as its handle is created; being topmost keeps ordinary windows from covering it under the
    // cursor.
    params.style = WS_POPUP | WS_VISIBLE;
    params.ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  }
};

// Dispatches for the whole time given, even when the queue is empty, so that timers and late
// messages get their turn.
void Pump(DWORD ms) {
  DWORD end = ::GetTickCount() + ms;
  MSG msg;
  while (::GetTickCount() < end) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::Sleep(5);
  }
}

}  // namespace

TEST(MouseLeave, WithoutTrackMouseEventAPollSendsTheLeave) {
  dxBarForceMouseLeavePolling(true);
  LeaveWindow a, b;
  // Window a spans 10 to 60 across and b 100 to 150, so the cursor at 30, 30 is over a alone.
  a.SetBounds(10, 10, 50, 50);
  b.SetBounds(100, 10, 50, 50);
  a.HandleNeeded();
  b.HandleNeeded();
  ::SetCursorPos(30, 30);
  TrackMouseLeave(a.Handle());
  EXPECT_TRUE(dxBarIsTrackingMouse(a.Handle()));
  // Tracking a second window first ends the first, with its leave sent at once.
  TrackMouseLeave(b.Handle());
  EXPECT_EQ(a.leaves, 1);
  EXPECT_FALSE(dxBarIsTrackingMouse(a.Handle()));
  EXPECT_TRUE(dxBarIsTrackingMouse(b.Handle()));
  // The cursor is not over b: the next tick ends the tracking.
  Pump(200);
  EXPECT_EQ(b.leaves, 1);
  EXPECT_FALSE(dxBarIsTrackingMouse(b.Handle()));
  // The switch outlives the test, and the next one needs the system's own tracking.
  dxBarForceMouseLeavePolling(false);
}

TEST(MouseLeave, TrackMouseEventDeliversTheLeave) {
  LeaveWindow a;
  a.SetBounds(200, 200, 60, 60);
  a.HandleNeeded();
  ::SetCursorPos(230, 230);
  // The system tracks the leave only of a window the cursor stands over when asked; it
  // reads the cursor from its own record for a moment after a move, from the display after
  // that: the cursor over the window as read from the display.
  bool over = false;
  for (DWORD end = ::GetTickCount() + 10000; !over && ::GetTickCount() < end;) {
    Pump(150);
    POINT at;
    // WindowFromPoint also rules out another window lying on top at that place.
    over = ::GetCursorPos(&at) && ::WindowFromPoint(at) == a.Handle();
  }
  ASSERT_TRUE(over) << "the cursor does not come over the window";
  TrackMouseLeave(a.Handle());
  ASSERT_TRUE(dxBarIsTrackingMouse(a.Handle()));
  ::SetCursorPos(400, 400);
  // The leave arrives through the queue, so the wait has to pump. It ends at the first leave, or
  // after ten seconds.
  DWORD end = ::GetTickCount() + 10000;
  while (a.leaves == 0 && ::GetTickCount() < end) Pump(20);
  EXPECT_EQ(a.leaves, 1);
}
