// Tool-bar buttons clicked with the real mouse, whose handlers change the bar under their
// own feet: they rename their button, free their item or hide the whole bar.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/sub_items.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "framework/application.h"
#include "framework/form.h"
#include "tests/engine_support/pump.h"
#include "tests/bars_driven/bar_test_form.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"

namespace {

class ToolBarClicks : public BarTestForm {
 protected:
  void SetUp() override {
    MakeForm(500, 200);
    bar = AddTopBar("Test");
  }

  TdxBarButton* AddButton(const std::string& caption, std::function<void(TdxBarButton*)> handler) {
    auto* button = new TdxBarButton(form.get());
    button->SetCaption(caption);
    button->SetPaintStyle(TdxBarPaintStyle::psCaption);
    button->OnClick = TNotifyEvent::FromCallable([this, button, handler](TObject*) {
      clicks.push_back(button->Caption());
      handler(button);
    });
    TdxBarItemLink* link = bar->ItemLinks().Add();
    link->SetItem(button);
    return button;
  }

  void Show() { ShowWith(bar); }

  // The bar floats with its window at (left, top) on the screen.
  void FloatAt(int left, int top) {
    bar->SetDockingStyle(TdxBarDockingStyle::dsNone);
    bar->SetFloatLeft(left);
    bar->SetFloatTop(top);
  }
  // Clicks the middle of a floating bar window's close button.
  static void ClickCloseButton(TdxBarControl* window) {
    RECT close = window->CloseButtonRect();
    guidriver::ClickClient(window->Handle(), POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2});
  }
  // Clicks the middle of the link's button in the bar window.
  void ClickLink(int index) {
    TdxBarControl* window = bar->Control();
    ASSERT_NE(window, nullptr);
    RECT r = bar->ItemLinks().Items(index)->ItemRect;
    ASSERT_FALSE(::IsRectEmpty(&r)) << index;
    guidriver::ClickClient(window->Handle(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  TdxBar* bar = nullptr;
  std::vector<std::string> clicks;
};

}  // namespace

// A handler renaming its own button re-lays out the bar while the click is still running;
// the bar goes on working with the new caption.
TEST_F(ToolBarClicks, AHandlerRenamingItsButtonLeavesAWorkingBar) {
  AddButton("Kurz", [](TdxBarButton* self) { self->SetCaption("Ein viel l\xe4ngerer Name"); });
  AddButton("Zweiter", [](TdxBarButton*) {});
  Show();
  ClickLink(0);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 1; }, 3000));
  PumpFor(50);
  EXPECT_EQ(bar->ItemLinks().Items(0)->Item()->Caption(), "Ein viel l\xe4ngerer Name");
  ClickLink(1);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 2; }, 3000));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Kurz", "Zweiter"}));
  ClickLink(0);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 3; }, 3000));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A handler freeing its own item takes its link and control with it; the rest of the bar
// moves up and still answers clicks.
TEST_F(ToolBarClicks, AHandlerFreeingItsItemLeavesAWorkingBar) {
  AddButton("Weg", [](TdxBarButton* self) { delete self; });
  AddButton("Bleibt", [](TdxBarButton*) {});
  Show();
  ClickLink(0);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 1; }, 3000));
  PumpFor(50);
  ASSERT_EQ(bar->ItemLinks().Count(), 1);
  ClickLink(0);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 2; }, 3000));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Weg", "Bleibt"}));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A handler hiding the bar frees the window whose click it runs in.
TEST_F(ToolBarClicks, AHandlerHidingTheBarFreesItsWindowSafely) {
  TdxBarButton* hide = AddButton("Zu", [this](TdxBarButton*) { bar->SetVisible(false); });
  Show();
  ClickLink(0);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 1; }, 3000));
  PumpFor(50);
  EXPECT_EQ(bar->Control(), nullptr);
  EXPECT_FALSE(bar->Visible());
  bar->SetVisible(true);
  PumpFor(50);
  ASSERT_NE(bar->Control(), nullptr);
  hide->OnClick = TNotifyEvent::FromCallable([this](TObject*) { clicks.push_back("again"); });
  ClickLink(0);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 2; }, 3000));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A disabled button runs nothing when clicked.
TEST_F(ToolBarClicks, ADisabledButtonRunsNothing) {
  TdxBarButton* off = AddButton("Aus", [](TdxBarButton*) {});
  AddButton("An", [](TdxBarButton*) {});
  off->SetEnabled(false);
  Show();
  ClickLink(0);
  ClickLink(1);
  ASSERT_TRUE(PumpUntil([&] { return !clicks.empty(); }, 3000));
  PumpFor(100);
  EXPECT_EQ(clicks, (std::vector<std::string>{"An"}));
}

// Pressed on one button and released on another, the mouse runs neither.
TEST_F(ToolBarClicks, ReleasingAwayFromThePressedButtonRunsNothing) {
  AddButton("Erster", [](TdxBarButton*) {});
  AddButton("Zweiter", [](TdxBarButton*) {});
  Show();
  TdxBarControl* window = bar->Control();
  RECT a = bar->ItemLinks().Items(0)->ItemRect, b = bar->ItemLinks().Items(1)->ItemRect;
  POINT from{(a.left + a.right) / 2, (a.top + a.bottom) / 2}, to{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  ::ClientToScreen(window->Handle(), &from);
  ::ClientToScreen(window->Handle(), &to);
  guidriver::DragMouse(from, to, 4, [] { PumpFor(50); });
  PumpFor(150);
  EXPECT_TRUE(clicks.empty());
  ClickLink(1);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 1; }, 3000));
}

// A button counts the mouse as down on it by the messages handled so far: a press that
// still waits in the queue is not down on it yet; handled, it is.
TEST_F(ToolBarClicks, APressStillInTheQueueIsNotYetDownOnTheButton) {
  AddButton("Eins", [](TdxBarButton*) {});
  Show();
  TdxBarControl* window = bar->Control();
  TdxBarItemControl* control = bar->ItemLinks().Items(0)->Control();
  ASSERT_NE(control, nullptr);
  RECT r = bar->ItemLinks().Items(0)->ItemRect;
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(window->Handle(), &centre);
  guidriver::MoveMouseTo(centre);
  PumpFor(50);
  INPUT press{};
  press.type = INPUT_MOUSE;
  press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  ::SendInput(1, &press, sizeof(press));
  // The system has the button down; this thread has taken no message since.
  DWORD start = ::GetTickCount();
  while (::GetAsyncKeyState(VK_LBUTTON) >= 0 && ::GetTickCount() - start < 2000) ::Sleep(5);
  ASSERT_LT(::GetAsyncKeyState(VK_LBUTTON), 0);
  EXPECT_FALSE(control->IsMouseDownOn());
  ASSERT_TRUE(PumpUntil([] { return ::GetKeyState(VK_LBUTTON) < 0; }, 2000));
  ASSERT_EQ(bar->ItemLinks().Items(0)->Control(), control);
  EXPECT_TRUE(control->IsMouseDownOn());
  INPUT release{};
  release.type = INPUT_MOUSE;
  release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &release, sizeof(release));
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 1; }, 3000));
  EXPECT_TRUE(errors.empty());
}

// The close button of a floating flat bar hides the bar and tells the manager.
TEST_F(ToolBarClicks, FloatingCloseButtonHidesTheBar) {
  AddButton("Eins", [](TdxBarButton*) {});
  FloatAt(300, 250);
  form->Show();
  ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
  PumpFor(50);
  TdxBar* closed = nullptr;
  manager->OnBarClose = TdxBarEvent::FromCallable([&](TObject*, TdxBar* b) { closed = b; });
  bar->SetVisible(true);
  PumpFor(50);
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(::IsWindowVisible(window->Handle()));
  ClickCloseButton(window);
  ASSERT_TRUE(PumpUntil([&] { return !bar->Visible(); }, 3000));
  EXPECT_EQ(closed, bar);
  EXPECT_EQ(bar->Control(), nullptr);
}

// Closed by its close button while the manager's lock is held (as an open dialog may hold
// it), a floating bar shown again after the unlock lays itself out: a button hidden then
// leaves no gap and the window narrows.
TEST_F(ToolBarClicks, AFloatingBarClosedUnderTheLockLaysItselfOutWhenShownAgain) {
  for (const char* caption : {"Eins", "Zwei", "Drei"}) AddButton(caption, [](TdxBarButton*) {});
  FloatAt(300, 250);
  form->Show();
  ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
  bar->SetVisible(true);
  PumpFor(50);
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  manager->SetLockUpdate(true);
  ClickCloseButton(window);
  ASSERT_TRUE(PumpUntil([&] { return !bar->Visible(); }, 3000)) << "the close button did not hide the bar";
  manager->SetLockUpdate(false);
  bar->SetVisible(true);
  PumpFor(50);
  window = bar->Control();
  ASSERT_NE(window, nullptr);
  RECT first = bar->ItemLinks().Items(0)->ItemRect;
  int width = window->ClientWidth();
  bar->ItemLinks().Items(0)->SetVisible(false);
  PumpFor(100);
  EXPECT_EQ(bar->ItemLinks().Items(1)->ItemRect.left, first.left) << "a gap where the hidden button was";
  EXPECT_LT(window->ClientWidth(), width) << "the window kept its width";
  RECT shown;
  ::GetWindowRect(window->Handle(), &shown);
  guidriver::SaveScreenshot("floating_bar_closed_under_the_lock", nullptr,
                            RECT{shown.left - 4, shown.top - 4, shown.right + 4, shown.bottom + 4});
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A floating bar goes with its form's window when that window is made again, and comes
// back with the new one: visible, owned by it, and its buttons answer the real mouse.
TEST_F(ToolBarClicks, AFloatingBarComesBackWithItsFormsNewWindow) {
  AddButton("Schwimmt", [](TdxBarButton*) {});
  FloatAt(300, 250);
  form->Show();
  ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
  bar->SetVisible(true);
  auto shown = [this] {
    TdxBarControl* window = bar->Control();
    return window && window->HandleAllocated() && ::IsWindowVisible(window->Handle());
  };
  ASSERT_TRUE(PumpUntil(shown, 3000));
  HWND old_window = bar->Control()->Handle();
  form->RecreateWnd();
  ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
  ASSERT_TRUE(PumpUntil(shown, 3000));
  EXPECT_TRUE(bar->Visible());
  EXPECT_FALSE(::IsWindow(old_window));
  EXPECT_EQ(::GetWindow(bar->Control()->Handle(), GW_OWNER), form->Handle());
  RECT r;
  ::GetWindowRect(bar->Control()->Handle(), &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 250);
  EXPECT_TRUE(manager->PendingVisibleBars().empty());
  ClickLink(0);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 1; }, 3000));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// An entry of a list item's menu on a tool bar is taken when clicked: the list item's
// index moves to it and its click runs, though closing the menu took the entry's link.
TEST_F(ToolBarClicks, AListEntryClickedInItsMenuRunsTheListItem) {
  auto* list = new TdxBarListItem(form.get());
  list->SetCaption("Liste");
  list->Items().Add("Erster");
  list->Items().Add("Zweiter");
  list->Items().Add("Dritter");
  std::vector<int> taken;
  list->OnClick = TNotifyEvent::FromCallable([&](TObject*) { taken.push_back(list->ItemIndex()); });
  int clicked_items = 0;
  manager->OnClickItem = TdxBarClickItemEvent::FromCallable([&](TObject*, TdxBarItem* item) {
    if (item == list) ++clicked_items;
  });
  bar->ItemLinks().Add()->SetItem(list);
  Show();
  for (int entry : {1, 2}) {
    ClickLink(0);
    TdxBarSubMenuControl* menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      menu = dynamic_cast<TdxBarSubMenuControl*>(list->ItemLinks().BarControl());
      return menu && menu->HandleAllocated() && ::IsWindowVisible(menu->Handle());
    }, 3000));
    PumpFor(50);
    TdxBarItemLink* row = list->ItemLinks().Items(entry);
    ASSERT_NE(row, nullptr);
    RECT r = row->ItemRect;
    guidriver::ClickClient(menu->Handle(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ASSERT_TRUE(PumpUntil([&] { return static_cast<int>(taken.size()) == entry; }, 3000)) << entry;
    PumpFor(50);
    EXPECT_EQ(list->ItemIndex(), entry);
  }
  EXPECT_EQ(taken, (std::vector<int>{1, 2}));
  EXPECT_EQ(clicked_items, 2);
  EXPECT_EQ(list->ItemLinks().BarControl(), nullptr);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A floating bar dragged by its caption with the real mouse moves; one that may dock on no
// side at all (every docking style in NotDocking) stays where it is.
TEST_F(ToolBarClicks, ABarThatMayDockNowhereCannotBeDragged) {
  AddButton("Eins", [](TdxBarButton*) {});
  FloatAt(650, 150);
  const TdxBarDockingStyles everywhere = (1u << 5) - 1;
  struct Case {
    TdxBarDockingStyles not_docking;
    bool moves;
  } cases[] = {{0, true}, {everywhere, false}, {0, true}};
  for (const Case& c : cases) {
    bar->NotDocking = c.not_docking;
    Show();
    TdxBarControl* window = bar->Control();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsFloating());
    RECT before;
    ::GetWindowRect(window->Handle(), &before);
    RECT caption = window->FloatCaptionRect();
    ASSERT_FALSE(::IsRectEmpty(&caption));
    POINT from{caption.left + 6, (caption.top + caption.bottom) / 2};
    ::ClientToScreen(window->Handle(), &from);
    POINT to{from.x + 60, from.y + 200};
    std::atomic<bool> done{false};
    std::thread input([&] {
      guidriver::DragMouse(from, to, 10);
      done = true;
    });
    PumpUntil([&] { return done.load(); }, 10000);
    input.join();
    PumpFor(100);
    ASSERT_EQ(bar->Control(), window) << c.not_docking;
    RECT after;
    ::GetWindowRect(window->Handle(), &after);
    EXPECT_EQ(after.left != before.left || after.top != before.top, c.moves) << c.not_docking;
    EXPECT_TRUE(window->IsFloating());
    EXPECT_FALSE(manager->Bars().Dragging);
    bar->SetVisible(false);
    bar->SetFloatLeft(650);
    bar->SetFloatTop(150);
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}
