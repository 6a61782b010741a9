// The main window's bars customized with the real mouse and keyboard: the Customize dialog
// opened from the tool-bars popup and from the dock site, a new tool bar named, filled by
// dragging a command, renamed, the designed tool bar reset, the new bar deleted; item
// drags that are cancelled, copied with Ctrl or dropped off every bar, that carry a group
// start along, that go between menus, and menu titles and sub-items that never end up in
// their own menus.
//
// The test thread runs the windows; the input comes from a second thread, which waits for
// the windows it works on (modal dialogs and message boxes run inside the first).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/main_form.h"
#include "bars/bar.h"
#include "bars/customizing_form.h"
#include "bars/customizing_mode.h"
#include "bars/customizing_popup.h"
#include "bars/button_items.h"
#include "bars/dock_control.h"
#include "bars/hints.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/menu_animation.h"
#include "bars/popup_menu.h"
#include "bars/quick_customizing.h"
#include "bars/startup.h"
#include "bars/sub_items.h"
#include "bars/subitem_control.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/cursors.h"
#include "framework/stdctrls.h"
#include "framework/strings.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

// A visible top-level window of this process with exactly this caption.
HWND FindTopLevel(const std::string& caption) {
  struct Search {
    std::wstring caption;
    HWND found = nullptr;
  } search{ToWide(caption), nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(window, &pid);
        if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
        wchar_t text[256] = {};
        ::GetWindowTextW(window, text, 256);
        if (s->caption == text) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls (without pumping: the other thread pumps) until done() holds.
bool WaitFor(const std::function<bool()>& done, DWORD timeout_ms = 5000) {
  DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeout_ms) return false;
    ::Sleep(20);
  }
  return true;
}

HWND WaitForTopLevel(const std::string& caption) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindTopLevel(caption)) != nullptr; });
  return found;
}

// A visible window of this process of the class, other than `except`.
HWND FindVisibleOfClass(const wchar_t* class_name, HWND except = nullptr) {
  HWND found = nullptr;
  for (HWND w = ::FindWindowExW(nullptr, nullptr, class_name, nullptr); w;
       w = ::FindWindowExW(nullptr, w, class_name, nullptr)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(w) && w != except) found = w;
  }
  return found;
}

void SaveScreen(const std::string& name) {
  if (!ScreenshotsWanted()) return;
  PumpFor(150);
  SaveScreenshot(name);
}

POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

POINT ScreenCenterOf(HWND window, const RECT& client_rect) {
  POINT p = Center(client_rect);
  ::ClientToScreen(window, &p);
  return p;
}

class Customizing : public testing::Test {
 protected:
  void SetUp() override {
    Application->OnException = TExceptionEvent::FromCallable([this](TObject*, const Exception& e) {
      errors.push_back(e.Message());
    });
    RegisterAppClasses();
    TFormMain::ProgramArguments.clear();
    form = std::make_unique<TFormMain>(nullptr);
    form->SetBounds(40, 40, 640, 480);
    form->Show();
    ASSERT_TRUE(BringToFront(form->Handle()));
    manager = form->dxBarManager;
    ASSERT_NE(manager, nullptr);
    toolbar = manager->BarByCaption("Toolbar");
    ASSERT_NE(toolbar, nullptr);
    PumpFor(100);
  }
  void TearDown() override {
    SetCustomizing(manager, false);
    form.reset();
    Application->OnException = nullptr;
    EXPECT_TRUE(errors.empty()) << errors.front();
  }

  // Runs the input script on a second thread while this one handles the windows. A menu
  // or box that a failed step left open runs its own loop inside this one's pumping:
  // once the script has ended, Escape is pressed until the pumping comes back, so the
  // test fails instead of waiting there.
  void Drive(const std::function<void()>& script) {
    std::atomic<bool> done{false}, returned{false};
    std::thread input([&] {
      script();
      done = true;
      for (int i = 0; i < 20 && !returned; ++i) {
        if (WaitFor([&] { return returned.load(); }, 3000)) break;
        PressKey(VK_ESCAPE);
      }
    });
    bool finished = false;
    try {
      finished = PumpUntil([&] { return done.load(); }, 30000);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "while driving: " << e.what();
      PumpUntil([&] { return done.load(); }, 30000);
    }
    returned = true;
    input.join();
    PumpFor(50);
    ASSERT_TRUE(finished);
  }

  void OpenCustomize() {
    SetCustomizing(manager, true);
    ASSERT_NE(CustomizingForm(), nullptr);
    PumpFor(100);
  }

  // Gives the "Online" menu 80 more entries, places the form near the foot of the work
  // area (so the menu is taller than the room below its title) and starts customizing.
  void CustomizeWithATallOnlineMenu(TdxBarSubItem*& online, RECT& work) {
    online = dynamic_cast<TdxBarSubItem*>(form->FindComponent("Tools1"));
    ASSERT_NE(online, nullptr);
    for (int i = 0; i < 80; ++i) {
      auto* button = new TdxBarButton(form.get());
      button->SetCaption("Eintrag " + std::to_string(i));
      online->ItemLinks().Add()->SetItem(button);
    }
    work = dxBarGetWorkArea(POINT{300, 300});
    form->SetBounds(40, work.bottom - 200, 640, 190);
    PumpFor(100);
    OpenCustomize();
  }

  // Clicks the dialog's button with this caption.
  static void ClickButton(HWND dialog, const std::string& caption) {
    HWND button = nullptr;
    WaitFor([&] {
      struct Search {
        std::wstring caption;
        HWND found = nullptr;
      } search{ToWide(caption), nullptr};
      ::EnumChildWindows(
          dialog,
          [](HWND w, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t text[256] = {};
            ::GetWindowTextW(w, text, 256);
            if (s->caption == text && ::IsWindowVisible(w)) {
              s->found = w;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&search));
      button = search.found;
      return button != nullptr;
    });
    ASSERT_NE(button, nullptr) << caption;
    RECT r;
    ::GetClientRect(button, &r);
    ClickClient(button, Center(r));
  }

  static void TypeText(const std::string& text) {
    for (char c : text) {
      if (c >= 'A' && c <= 'Z') {
        PressKey(static_cast<WORD>(c), {VK_SHIFT});
      } else if (c >= 'a' && c <= 'z') {
        PressKey(static_cast<WORD>(c - 'a' + 'A'));
      } else if (c == ' ') {
        PressKey(VK_SPACE);
      } else if (c >= '0' && c <= '9') {
        PressKey(static_cast<WORD>(c));
      }
    }
  }

  // The screen centre of a link of a bar.
  static POINT LinkCenter(TdxBar* bar, int index) {
    TdxBarControl* window = bar->Control();
    return ScreenCenterOf(window->Handle(), bar->ItemLinks().Items(index)->ItemRect);
  }

  static std::string Names(TdxBar* bar) {
    std::string text;
    for (int i = 0; i < bar->ItemLinks().Count(); ++i) {
      TdxBarItemLink* link = bar->ItemLinks().Items(i);
      text += (link->Item() ? link->Item()->Name() : "?") + (link->OwnBeginGroup() ? std::string("|") : "") + ";";
    }
    return text;
  }

  void SaveShot(const std::string& name) {
    TdxBarCustomizingForm* dialog = CustomizingForm();
    if (!ScreenshotsWanted() || !dialog) return;
    PumpFor(150);
    RECT r;
    ::GetClientRect(dialog->Handle(), &r);
    SaveScreenshot(name, dialog->Handle(), r);
  }

  // The window of the open customizing menu (polled from the input thread).
  static HWND CustomizingPopupWindow() {
    TdxBarPopupMenu* popup = OpenCustomizingPopup();
    TCustomdxBarControl* menu = popup ? popup->ItemLinks().BarControl() : nullptr;
    return menu && menu->HandleAllocated() && ::IsWindowVisible(menu->Handle()) ? menu->Handle() : nullptr;
  }
  // Right-clicks the tool bar's link and waits for its customizing menu (clicked again
  // when a click was lost on a busy machine).
  HWND OpenLinkPopup(int index) {
    HWND menu = nullptr;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
      ClickAt(LinkCenter(toolbar, index), MouseButton::Right);
      WaitFor([&] { return (menu = CustomizingPopupWindow()) != nullptr; }, 4000);
    }
    ::Sleep(100);
    return menu;
  }
  // Clicks a row of the open customizing menu and waits until the menu is gone.
  static void ClickRow(HWND menu, int row, int from_right = 0) {
    TdxBarPopupMenu* popup = OpenCustomizingPopup();
    ASSERT_NE(popup, nullptr);
    RECT r = popup->ItemLinks().Items(row)->ItemRect;
    POINT at = from_right ? POINT{r.right - from_right, (r.top + r.bottom) / 2} : Center(r);
    ClickClient(menu, at);
  }
  static TdxBarItem* RowItem(int row) {
    TdxBarPopupMenu* popup = OpenCustomizingPopup();
    return popup && row < popup->ItemLinks().Count() ? popup->ItemLinks().Items(row)->Item() : nullptr;
  }
  static bool RowEnabled(int row) {
    TdxBarItem* item = RowItem(row);
    return item && item->Enabled();
  }
  static bool RowDown(int row) {
    auto* button = dynamic_cast<TdxBarButton*>(RowItem(row));
    return button && button->Down();
  }
  void SaveWindowShot(HWND window, const std::string& name) {
    if (!window) return;
    RECT r;
    ::GetClientRect(window, &r);
    SaveScreenshot(name, window, r);
  }

  std::unique_ptr<TFormMain> form;
  TdxBarManager* manager = nullptr;
  TdxBar* toolbar = nullptr;
  std::vector<std::string> errors;
};

}  // namespace

TEST_F(Customizing, TheToolbarsPopupListsTheToolbarAndOpensTheCustomizeDialog) {
  HWND bar_window = toolbar->Control()->Handle();
  POINT first = LinkCenter(toolbar, 0);
  ::ScreenToClient(bar_window, &first);
  Drive([&] {
    ClickClient(bar_window, first, MouseButton::Right);
    // The popup: "Toolbar", then "&Customize..." as the last row.
    HWND popup = nullptr;
    WaitFor([&] { return (popup = FindVisibleOfClass(L"ParloxBarMenu")) != nullptr; });
    ASSERT_NE(popup, nullptr);
    RECT r;
    ::GetClientRect(popup, &r);
    ClickClient(popup, POINT{(r.left + r.right) / 2, r.bottom - 8});
    // A lost click leaves the popup's loop running: it is ended, so the test fails
    // instead of waiting in it.
    if (!WaitForTopLevel("Customize")) PressKey(VK_ESCAPE);
  });
  ASSERT_NE(CustomizingForm(), nullptr);
  EXPECT_TRUE(manager->IsCustomizing());
  EXPECT_FALSE(::IsWindowEnabled(form->Handle()));
  HWND dialog = CustomizingForm()->Handle();
  Drive([&] {
    ClickButton(dialog, "Close");
    WaitFor([&] { return FindTopLevel("Customize") == nullptr; });
  });
  EXPECT_EQ(CustomizingForm(), nullptr);
  EXPECT_FALSE(manager->IsCustomizing());
  EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
}

TEST_F(Customizing, ADoubleClickOnTheDockSiteOpensTheCustomizeDialog) {
  TdxDockControl* site = toolbar->CurrentDockControl();
  ASSERT_NE(site, nullptr);
  RECT bar_rect, site_rect;
  ::GetWindowRect(toolbar->Control()->Handle(), &bar_rect);
  ::GetWindowRect(site->Handle(), &site_rect);
  // Right of the tool bar, in the site's empty part.
  POINT empty{(bar_rect.right + site_rect.right) / 2, (bar_rect.top + bar_rect.bottom) / 2};
  ASSERT_LT(bar_rect.right + 20, site_rect.right);
  Drive([&] {
    DoubleClickAt(empty);
    WaitForTopLevel("Customize");
  });
  EXPECT_NE(CustomizingForm(), nullptr);
}

TEST_F(Customizing, ANewToolbarIsNamedFilledRenamedAndDeletedAndTheToolbarReset) {
  OpenCustomize();
  TdxBarCustomizingForm* dialog = CustomizingForm();
  HWND dialog_window = dialog->Handle();
  SaveShot("customize_toolbars");

  // New: the proposed name is taken with Enter.
  Drive([&] {
    ClickButton(dialog_window, "&New...");
    HWND name_dialog = WaitForTopLevel("Custom ");
    ASSERT_NE(name_dialog, nullptr);
    PressKey(VK_RETURN);
    WaitFor([&] { return FindTopLevel("Custom ") == nullptr; });
  });
  TdxBar* custom = manager->BarByCaption("Custom 1");
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(custom->Visible());
  EXPECT_EQ(custom->DockingStyle(), TdxBarDockingStyle::dsNone);
  EXPECT_EQ(dialog->SelectedBar(), custom);
  ASSERT_NE(custom->Control(), nullptr);

  // A command dragged from the Commands page onto the empty bar.
  dialog->PageControl->SetActivePage(dialog->TabSheet2);
  int category = -1;
  for (int i = 0; i < dialog->LCategories->Items().Count(); ++i) {
    if (dialog->LCategories->Items()[i] == "Konfiguration") category = i;
  }
  ASSERT_GE(category, 0);
  dialog->LCategories->SetItemIndex(category);
  dialog->CategoryClick(dialog->LCategories);
  PumpFor(100);
  SaveShot("customize_commands");
  ASSERT_GT(dialog->CommandsList->Items().Count(), 0);
  TdxBarItem* command = dialog->CommandsList->Item(0);
  POINT from = ScreenCenterOf(dialog->CommandsList->Handle(), dialog->CommandsList->ItemRect(0));
  // The new bar floats left of the dialog, partly under it: its client area's left end.
  RECT client;
  ::GetClientRect(custom->Control()->Handle(), &client);
  POINT to{client.left + 4, (client.top + client.bottom) / 2};
  ::ClientToScreen(custom->Control()->Handle(), &to);
  Drive([&] { DragMouse(from, to, 12); });
  ASSERT_EQ(custom->ItemLinks().Count(), 1);
  EXPECT_EQ(custom->ItemLinks().Items(0)->Item(), command);

  // Rename: a name another bar has keeps the dialog open with the message.
  dialog->PageControl->SetActivePage(dialog->TabSheet1);
  PumpFor(50);
  Drive([&] {
    ClickButton(dialog_window, "R&ename...");
    ASSERT_NE(WaitForTopLevel("Rename Toolbar"), nullptr);
    PressKey(VK_HOME);
    PressKey(VK_END, {VK_SHIFT});
    TypeText("Toolbar");
    PressKey(VK_RETURN);
    // The message box about the taken name, under the application's title.
    ASSERT_TRUE(WaitFor([&] {
      HWND box = ::GetForegroundWindow();
      wchar_t text[256] = {};
      ::GetWindowTextW(box, text, 256);
      return box && FromWide(text) != "Rename Toolbar" && FromWide(text) != "Customize" && FindTopLevel("Rename Toolbar");
    }));
    PressKey(VK_RETURN);
    WaitFor([&] { return ::GetForegroundWindow() == FindTopLevel("Rename Toolbar"); });
    PressKey(VK_HOME);
    PressKey(VK_END, {VK_SHIFT});
    TypeText("Eigene");
    PressKey(VK_RETURN);
    WaitFor([&] { return FindTopLevel("Rename Toolbar") == nullptr; });
  });
  EXPECT_EQ(custom->Caption(), "Eigene");
  EXPECT_EQ(dialog->BarsList->Items()[dialog->BarsList->ItemIndex()], "Eigene");

  // The designed tool bar loses its first button (dragged off every bar) and is reset.
  dialog->PageControl->SetActivePage(dialog->TabSheet1);
  std::string designed = Names(toolbar);
  POINT button = LinkCenter(toolbar, 0);
  RECT form_rect;
  ::GetWindowRect(form->Handle(), &form_rect);
  POINT off{form_rect.left + 200, form_rect.bottom - 60};
  Drive([&] { DragMouse(button, off, 12); });
  EXPECT_EQ(toolbar->ItemLinks().Count(), 5);
  dialog->SelectBar(toolbar);
  PumpFor(50);
  Drive([&] {
    ClickButton(dialog_window, "&Reset...");
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() != dialog_window; }));
    PressKey(VK_RETURN);  // OK
    WaitFor([&] { return ::GetForegroundWindow() == dialog_window; });
  });
  EXPECT_EQ(Names(toolbar), designed);

  // Delete the new bar.
  dialog->SelectBar(custom);
  PumpFor(50);
  Drive([&] {
    ClickButton(dialog_window, "&Delete");
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() != dialog_window; }));
    PressKey(VK_RETURN);
    WaitFor([&] { return ::GetForegroundWindow() == dialog_window; });
  });
  EXPECT_EQ(manager->BarByCaption("Eigene"), nullptr);
  dialog->PageControl->SetActivePage(dialog->TabSheet3);
  SaveShot("customize_options");
}

namespace {

// A drag with Ctrl held from before the press to after the release; before the release
// the held key repeats `repeats` times, each repeat followed by `pause_ms`.
void DragWithCtrlHeld(POINT from, POINT to, int steps, int repeats, DWORD pause_ms) {
  INPUT ctrl{};
  ctrl.type = INPUT_KEYBOARD;
  ctrl.ki.wVk = VK_CONTROL;
  ::SendInput(1, &ctrl, sizeof(INPUT));
  ::Sleep(50);
  DragMouse(from, to, steps, [&] {
    for (int i = 0; i < repeats; ++i) {
      ::SendInput(1, &ctrl, sizeof(INPUT));  // a repeat of the held key
      ::Sleep(pause_ms);
    }
  });
  INPUT up = ctrl;
  up.ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(1, &up, sizeof(INPUT));
}

}  // namespace

TEST_F(Customizing, ItemDragsAreCancelledByEscapeOnlyAndCopiedWhileCtrlIsHeld) {
  OpenCustomize();
  std::string designed = Names(toolbar);
  HWND capture = CustomizingForm()->Handle();
  POINT first = LinkCenter(toolbar, 0);
  POINT third = LinkCenter(toolbar, 2);
  // Escape cancels, after a mouse move whose key flags are 27 and a timer message 27.
  Drive([&] {
    DragMouse(first, third, 8, [&] {
      ::PostMessageW(capture, WM_MOUSEMOVE, 27, MAKELPARAM(5, 5));
      ::PostMessageW(capture, WM_TIMER, 27, 0);
      ::Sleep(50);
      PressKey(VK_ESCAPE);
    });
  });
  EXPECT_EQ(Names(toolbar), designed);
  EXPECT_EQ(::GetCapture(), nullptr);

  // Escape with Alt held (a system key) cancels too.
  Drive([&] {
    DragMouse(first, third, 8, [&] {
      ::Sleep(50);
      PressKey(VK_ESCAPE, {VK_MENU});
    });
  });
  EXPECT_EQ(Names(toolbar), designed) << "Alt+Escape did not cancel the drag";
  EXPECT_EQ(::GetCapture(), nullptr);

  // Ctrl held from before the press, with its auto-repeat during the drag, copies: the
  // first button also lands after the third.
  Drive([&] { DragWithCtrlHeld(first, POINT{third.x + 4, third.y}, 8, 3, 30); });
  ASSERT_EQ(toolbar->ItemLinks().Count(), 7) << Names(toolbar);
  EXPECT_EQ(toolbar->ItemLinks().Items(0)->Item(), toolbar->ItemLinks().Items(3)->Item());
}

namespace {

// Whether a window shows what it paints afresh: its client pixels on the screen before
// and after a full repaint.
testing::AssertionResult ShowsNothingStale(HWND window) {
  RECT client;
  ::GetClientRect(window, &client);
  PumpFor(100);
  ScreenImage before(window, client);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpFor(100);
  ScreenImage after(window, client);
  int changed = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < before.Height(); ++y) {
    for (int x = 0; x < before.Width(); ++x) {
      if (before.Pixel(x, y) == after.Pixel(x, y)) continue;
      if (changed++ == 0) first_x = x, first_y = y;
    }
  }
  if (changed == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << changed << " pixels changed by a repaint, the first at " << first_x << ","
                                     << first_y;
}

}  // namespace

// A finished item drag leaves nothing of itself drawn on the bar: cancelled after passing
// over other buttons, or copied off every bar with Ctrl (the dragged button stays), the
// bar shows what it paints afresh (only the customizing selection framed).
TEST_F(Customizing, AFinishedDragLeavesNoFramesBehind) {
  OpenCustomize();
  HWND bar = toolbar->Control()->Handle();
  std::string designed = Names(toolbar);
  POINT first = LinkCenter(toolbar, 0), fourth = LinkCenter(toolbar, 3);
  Drive([&] {
    DragMouse(first, fourth, 12, [&] {
      ::Sleep(50);
      PressKey(VK_ESCAPE);
    });
  });
  EXPECT_EQ(Names(toolbar), designed);
  SaveScreen("drag_cancelled_over_buttons");
  EXPECT_TRUE(ShowsNothingStale(bar)) << "cancelled";

  RECT form_rect;
  ::GetWindowRect(form->Handle(), &form_rect);
  POINT off{form_rect.left + 200, form_rect.bottom - 60};
  Drive([&] { DragWithCtrlHeld(first, off, 12, 1, 50); });
  EXPECT_EQ(Names(toolbar), designed) << "the copy dropped off every bar changed the bar";
  SaveScreen("drag_copied_off_the_bars");
  EXPECT_TRUE(ShowsNothingStale(bar)) << "copied off the bars";
}

// The customizing menu of a link: its rows follow the link; a style, a group start, a
// new name, a reset and a deletion reach the link; a blank name is refused.
TEST_F(Customizing, TheLinksCustomizingMenuChangesTheLink) {
  OpenCustomize();
  TdxBarItemLink* link = toolbar->ItemLinks().Items(1);
  std::string caption = link->Caption();
  int count = toolbar->ItemLinks().Count();

  // The rows of the second link; a style chosen.
  struct Rows {
    int count = 0;
    std::vector<std::string> captions;
    bool styles_enabled = false, style_down = false, group_enabled = false;
  } rows;
  Drive([&] {
    HWND menu = OpenLinkPopup(1);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(OpenCustomizingPopup(), nullptr);
    TdxBarItemLinks& links = OpenCustomizingPopup()->ItemLinks();
    rows.count = links.Count();
    for (int i = 0; i < links.Count(); ++i) rows.captions.push_back(links.Items(i)->Item()->Caption());
    rows.styles_enabled = RowEnabled(crImageAndText);
    rows.style_down = RowDown(crDefaultStyle + static_cast<int>(link->PaintStyle()));
    rows.group_enabled = RowEnabled(crBeginGroup);
    SaveWindowShot(menu, "customizing_popup");
    ClickRow(menu, crImageAndText);
    WaitFor([&] { return CustomizingPopupWindow() == nullptr; });
  });
  EXPECT_EQ(rows.count, 8);
  EXPECT_EQ(rows.captions, (std::vector<std::string>{"&Reset", "&Delete", "&Name:", "Defa&ult style",
                                                     "&Text Only (Always)", "Text &Only (in Menus)", "Image &and Text",
                                                     "Begin a &Group"}));
  EXPECT_TRUE(rows.styles_enabled);
  EXPECT_TRUE(rows.style_down);
  EXPECT_TRUE(rows.group_enabled);
  EXPECT_EQ(link->UserPaintStyle(), TdxBarPaintStyle::psCaptionGlyph);
  EXPECT_EQ(CustomizedLink(), nullptr);

  // A new name typed into the name row; the group start toggled.
  bool style_down = false;
  Drive([&] {
    HWND menu = OpenLinkPopup(1);
    ASSERT_NE(menu, nullptr);
    style_down = RowDown(crImageAndText);
    ClickRow(menu, crName, 20);
    ::Sleep(200);
    PressKey(VK_HOME);
    PressKey(VK_END, {VK_SHIFT});
    TypeText("Neu");
    PressKey(VK_RETURN);
    WaitFor([&] { return CustomizingPopupWindow() == nullptr; });
    menu = OpenLinkPopup(1);
    ASSERT_NE(menu, nullptr);
    ClickRow(menu, crBeginGroup);
    WaitFor([&] { return CustomizingPopupWindow() == nullptr; });
  });
  EXPECT_TRUE(style_down);
  EXPECT_EQ(link->Caption(), "Neu");
  EXPECT_TRUE(link->BeginGroup());

  // A blank name: the message, the menu closed, the name kept.
  bool message_seen = false;
  Drive([&] {
    HWND menu = OpenLinkPopup(1);
    ASSERT_NE(menu, nullptr);
    ClickRow(menu, crName, 20);
    ::Sleep(200);
    PressKey(VK_HOME);
    PressKey(VK_END, {VK_SHIFT});
    PressKey(VK_DELETE);
    PressKey(VK_RETURN);
    message_seen = WaitFor([&] {
      HWND box = ::GetForegroundWindow();
      wchar_t text[64] = {};
      ::GetWindowTextW(box, text, 64);
      return box && FromWide(text) == Application->Title && CustomizingPopupWindow() == nullptr;
    });
    SaveWindowShot(::GetForegroundWindow(), "customizing_blank_name");
    // Return closes the message; a key lost on a busy machine is sent again, and a box still
    // open at the end is closed so that the test fails instead of waiting in its loop.
    const std::wstring title = ToWide(Application->Title);
    for (int attempt = 0; attempt < 10; ++attempt) {
      HWND box = ::FindWindowW(L"#32770", title.c_str());
      if (!box && message_seen) break;
      if (!box) {
        ::Sleep(500);
        continue;
      }
      if (::GetForegroundWindow() == box) PressKey(VK_RETURN);
      WaitFor([&] { return !::IsWindow(box); }, 1000);
    }
    if (HWND box = ::FindWindowW(L"#32770", title.c_str())) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return ::GetForegroundWindow() == CustomizingForm()->Handle(); });
  });
  EXPECT_TRUE(message_seen);
  EXPECT_EQ(link->Caption(), "Neu");

  // Reset drops every override; the first link's menu has no group start to choose.
  bool first_group_enabled = true;
  Drive([&] {
    HWND menu = OpenLinkPopup(1);
    ASSERT_NE(menu, nullptr);
    ClickRow(menu, crReset);
    WaitFor([&] { return CustomizingPopupWindow() == nullptr; });
    menu = OpenLinkPopup(0);
    ASSERT_NE(menu, nullptr);
    first_group_enabled = RowEnabled(crBeginGroup);
    PressKey(VK_ESCAPE);  // the menu's keys work while customizing
    EXPECT_TRUE(WaitFor([&] { return CustomizingPopupWindow() == nullptr; }));
  });
  EXPECT_EQ(link->UserDefine(), 0u);
  EXPECT_EQ(link->Caption(), caption);
  EXPECT_EQ(link->UserPaintStyle(), TdxBarPaintStyle::psStandard);
  EXPECT_FALSE(first_group_enabled);

  // Delete frees the link.
  Drive([&] {
    HWND menu = OpenLinkPopup(1);
    ASSERT_NE(menu, nullptr);
    ClickRow(menu, crDelete);
    WaitFor([&] { return CustomizingPopupWindow() == nullptr; });
  });
  EXPECT_EQ(toolbar->ItemLinks().Count(), count - 1);
  EXPECT_TRUE(manager->IsCustomizing());
}

// The menu animation chosen on the Options page opens the main window's menus animated.
TEST_F(Customizing, TheChosenMenuAnimationOpensTheMainMenusAnimated) {
  OpenCustomize();
  TdxBarCustomizingForm* dialog = CustomizingForm();
  dialog->PageControl->SetActivePage(dialog->TabSheet3);
  PumpFor(100);
  TComboBox* choice = dialog->ComboBoxMenuAnimationsEx;
  ASSERT_TRUE(choice->Visible());
  HWND dialog_window = dialog->Handle();
  HWND choice_window = choice->Handle();
  Drive([&] {
    RECT r;
    ::GetClientRect(choice_window, &r);
    // The list open (clicked again when a click was lost on a busy machine).
    for (int attempt = 0; attempt < 3; ++attempt) {
      ClickClient(choice_window, Center(r));
      if (WaitFor([&] { return ::SendMessageW(choice_window, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 3000)) break;
    }
    PressKey('U');
    PressKey(VK_RETURN);
    WaitFor([&] { return manager->MenuAnimations() == TdxBarMenuAnimations::maUnfold; });
    // Enter in the closed list is the dialog's default button, Close (clicked when the
    // dialog is still open after a while).
    if (!WaitFor([&] { return FindTopLevel("Customize") == nullptr; }, 2000)) ClickButton(dialog_window, "Close");
    WaitFor([&] { return FindTopLevel("Customize") == nullptr; });
  });
  ASSERT_EQ(manager->MenuAnimations(), TdxBarMenuAnimations::maUnfold);
  ASSERT_EQ(CustomizingForm(), nullptr);
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  int before = dxBarMenuAnimationsStarted();
  POINT title = LinkCenter(main_menu, 0);
  Drive([&] {
    for (int attempt = 0; attempt < 3; ++attempt) {
      ClickAt(title);
      if (WaitFor([&] { return dxBarMenuAnimationsStarted() > before; }, 4000)) break;
      // A lost click: the next one must not make a double click with it.
      if (FindVisibleOfClass(L"ParloxBarMenu")) break;
      ::Sleep(::GetDoubleClickTime() + 50);
    }
    PressKey(VK_ESCAPE);
    PressKey(VK_ESCAPE);
  });
  EXPECT_GT(dxBarMenuAnimationsStarted(), before);
  PumpUntil([] { return !dxBarMenuAnimationThreadExists(); }, 3000);
}

// The tool bar's mark opens the quick window; "&Add or Remove Buttons" lists the bar's
// buttons; clicking a row hides that button and clicking it again shows it, with the menu
// kept open; a second press on the mark closes the window.
TEST_F(Customizing, QuickCustomizationHidesAndShowsAButton) {
  TdxBarControl* bar_window = toolbar->Control();
  ASSERT_TRUE(bar_window->MarkExists());
  RECT mark = bar_window->MarkRect();
  POINT mark_point = ScreenCenterOf(bar_window->Handle(), mark);
  int links = toolbar->ItemLinks().Count();
  ASSERT_GE(links, 2);
  int bars = manager->Bars().Count();
  Drive([&] {
    ClickAt(mark_point);
    WaitFor([] { return FindVisibleOfClass(L"ParloxBarQuickControl") != nullptr; });
  });
  TdxBarQuickControl* quick = dxBarQuickControl();
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(bar_window->MarkState(), 2);
  // Every button has room on the bar: the window holds the sub-item alone, below the mark.
  ASSERT_EQ(quick->ItemLinks()->Count(), 1);
  RECT quick_rect;
  ::GetWindowRect(quick->Handle(), &quick_rect);
  RECT mark_screen = mark;
  ::MapWindowPoints(bar_window->Handle(), nullptr, reinterpret_cast<POINT*>(&mark_screen), 2);
  EXPECT_EQ(quick_rect.top, mark_screen.bottom);
  EXPECT_EQ(quick_rect.right, mark_screen.right);

  HWND quick_window = quick->Handle();
  POINT sub_point = ScreenCenterOf(quick_window, quick->ItemLinks()->Items(0)->ItemRect);
  Drive([&] {
    ClickAt(sub_point);
    WaitFor([] { return FindVisibleOfClass(L"ParloxBarMenu") != nullptr; });
  });
  TdxBarItemLinks& rows = quick->AddRemoveItem()->ItemLinks();
  // One row per button, "&Reset Toolbar", "&Customize...".
  ASSERT_EQ(rows.Count(), links + 2);
  EXPECT_EQ(rows.Items(links)->Item()->Caption(), "&Reset Toolbar");
  EXPECT_EQ(rows.Items(links + 1)->Item()->Caption(), "&Customize...");
  TCustomdxBarControl* menu = rows.BarControl();
  ASSERT_NE(menu, nullptr);
  // The reset row is wider and taller than a plain entry by the check area.
  auto height = [&](int row) { return rows.Items(row)->ItemRect.bottom - rows.Items(row)->ItemRect.top; };
  EXPECT_GT(height(links), height(links + 1));
  EXPECT_EQ(height(0), height(links + 1)) << "the button rows are as tall as plain entries";
  HWND menu_window = menu->Handle();
  POINT row_point = ScreenCenterOf(menu_window, rows.Items(1)->ItemRect);
  TdxBarItemLink* second = toolbar->ItemLinks().Items(1);
  ASSERT_TRUE(second->Visible());
  Drive([&] { ClickAt(row_point); });
  PumpUntil([&] { return !second->Visible(); }, 3000);
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(second->Control(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(menu_window)) << "the menu stays open";
  SaveScreen("quick_customizing_hidden");

  Drive([&] { ClickAt(row_point); });
  PumpUntil([&] { return second->Visible(); }, 3000);
  EXPECT_TRUE(second->Visible());
  EXPECT_NE(second->Control(), nullptr);

  // A click on the mark ends the menus and closes the window; the mark is normal again.
  Drive([&] {
    ClickAt(mark_point);
    WaitFor([] { return FindVisibleOfClass(L"ParloxBarQuickControl") == nullptr; });
  });
  PumpUntil([] { return dxBarQuickControl() == nullptr; }, 3000);
  EXPECT_EQ(dxBarQuickControl(), nullptr);
  EXPECT_NE(bar_window->MarkState(), 2);
  EXPECT_EQ(manager->Bars().Count(), bars) << "the window's own bar went with it";
}

// A bar too short for its buttons: the quick window shows the buttons that found no room,
// then the sub-item; a click elsewhere closes it.
TEST_F(Customizing, QuickWindowShowsTheButtonsWithoutRoom) {
  // A long caption on the first button leaves no room for the last ones.
  toolbar->ItemLinks().Items(0)->SetUserCaption(std::string(30, 'W'));
  toolbar->SetVisible(false);
  toolbar->SetVisible(true);
  PumpFor(200);
  TdxBarControl* bar_window = toolbar->Control();
  ASSERT_NE(bar_window, nullptr);
  int cut = 0;
  for (int i = 0; i < toolbar->ItemLinks().Count(); ++i) {
    TdxBarItemLink* link = toolbar->ItemLinks().Items(i);
    if (link->Control() && ::IsRectEmpty(&link->ItemRect)) ++cut;
  }
  ASSERT_GT(cut, 0);
  POINT mark_point = ScreenCenterOf(bar_window->Handle(), bar_window->MarkRect());
  Drive([&] {
    ClickAt(mark_point);
    WaitFor([] { return FindVisibleOfClass(L"ParloxBarQuickControl") != nullptr; });
  });
  TdxBarQuickControl* quick = dxBarQuickControl();
  ASSERT_NE(quick, nullptr);
  ASSERT_EQ(quick->ItemLinks()->Count(), cut + 1);
  EXPECT_EQ(quick->ItemLinks()->Items(cut)->Item(), quick->AddRemoveItem());
  EXPECT_TRUE(quick->ItemLinks()->Items(cut)->BeginGroup());
  SaveScreen("quick_customizing_cut");
  RECT form_rect;
  ::GetWindowRect(form->Handle(), &form_rect);
  Drive([&] {
    ClickAt(POINT{form_rect.left + 100, form_rect.bottom - 40});
    WaitFor([] { return FindVisibleOfClass(L"ParloxBarQuickControl") == nullptr; });
  });
  PumpUntil([] { return dxBarQuickControl() == nullptr; }, 3000);
  EXPECT_EQ(dxBarQuickControl(), nullptr);
  EXPECT_EQ(bar_window->MarkState(), 0);
}

// A button dragged over a menu title opens that menu; the drop inside it puts the button
// into the menu; the other menus stay closed.
TEST_F(Customizing, ADragOverAMenuTitleOpensTheMenuForTheDrop) {
  OpenCustomize();
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  ASSERT_NE(main_menu->Control(), nullptr);
  auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(main_menu->ItemLinks().Items(0)->Item());
  ASSERT_NE(sub_item, nullptr);
  int entries = sub_item->ItemLinks().Count();
  ASSERT_GE(entries, 1);
  int buttons = toolbar->ItemLinks().Count();
  TdxBarItem* dragged = toolbar->ItemLinks().Items(0)->Item();
  POINT from = LinkCenter(toolbar, 0);
  POINT title = LinkCenter(main_menu, 0);
  Drive([&] {
    DragMouse(from, title, 10, [&] {
      HWND menu = nullptr;
      WaitFor([&] { return (menu = FindVisibleOfClass(L"ParloxBarMenu")) != nullptr; });
      ASSERT_NE(menu, nullptr);
      TCustomdxBarControl* window = sub_item->ItemLinks().BarControl();
      ASSERT_NE(window, nullptr);
      // The lower part of the first entry: the button goes after it.
      RECT first = sub_item->ItemLinks().Items(0)->ItemRect;
      POINT inside{(first.left + first.right) / 2, first.bottom - 3};
      ::ClientToScreen(menu, &inside);
      MoveMouseTo(POINT{inside.x, inside.y - 6});
      MoveMouseTo(inside);
      ::Sleep(100);
      SaveScreen("drag_into_menu");
    });
  });
  ASSERT_EQ(sub_item->ItemLinks().Count(), entries + 1);
  EXPECT_EQ(sub_item->ItemLinks().Items(1)->Item(), dragged);
  EXPECT_EQ(toolbar->ItemLinks().Count(), buttons - 1);
  EXPECT_EQ(FindVisibleOfClass(L"ParloxBarMenu"), sub_item->ItemLinks().BarControl()->Handle())
      << "the menu the button went into stays open, no other";
  EXPECT_EQ(dxBarActiveBarControl(), sub_item->ItemLinks().BarControl()) << "and is in menu mode again";
}

namespace {

// An entry dragged out of one open menu over the title of another goes into that menu,
// which stays open in menu mode. The first menu closes while its entry is dragged: its
// window is hidden then and goes only when the drag has ended.
TEST_F(Customizing, AnEntryDraggedFromOneMenuIntoAnotherLeavesThatMenuInMenuMode) {
  OpenCustomize();
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  ASSERT_GE(main_menu->ItemLinks().Count(), 2);
  auto* source = dynamic_cast<TCustomdxBarSubItem*>(main_menu->ItemLinks().Items(0)->Item());
  auto* target = dynamic_cast<TCustomdxBarSubItem*>(main_menu->ItemLinks().Items(1)->Item());
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  ASSERT_GE(source->ItemLinks().Count(), 2);
  ASSERT_GE(target->ItemLinks().Count(), 1);
  int source_entries = source->ItemLinks().Count(), target_entries = target->ItemLinks().Count();
  TdxBarItem* dragged = source->ItemLinks().Items(0)->Item();
  POINT second_title = LinkCenter(main_menu, 1);
  // The first menu opens as a drag over its title would open it.
  auto* title = dynamic_cast<TdxBarSubItemControl*>(main_menu->ItemLinks().Items(0)->Control());
  ASSERT_NE(title, nullptr);
  main_menu->Control()->SelectControl(title);
  title->Activate(true);
  PumpUntil([&] { return source->ItemLinks().BarControl() != nullptr; }, 3000);
  TCustomdxBarControl* source_menu = source->ItemLinks().BarControl();
  ASSERT_NE(source_menu, nullptr) << "menu window shown: " << (FindVisibleOfClass(L"ParloxBarMenu") != nullptr);
  POINT from = ScreenCenterOf(source_menu->Handle(), source->ItemLinks().Items(0)->ItemRect);
  HWND source_window = source_menu->Handle();
  bool kept_hidden = false;
  Drive([&] {
    DragMouse(from, second_title, 10, [&] {
      WaitFor([&] { return target->ItemLinks().BarControl() != nullptr; });
      TCustomdxBarControl* window = target->ItemLinks().BarControl();
      ASSERT_NE(window, nullptr);
      kept_hidden = source->ItemLinks().BarControl() == nullptr && ::IsWindow(source_window) &&
                    !::IsWindowVisible(source_window);
      RECT first = target->ItemLinks().Items(0)->ItemRect;
      POINT inside{(first.left + first.right) / 2, first.bottom - 3};
      ::ClientToScreen(window->Handle(), &inside);
      MoveMouseTo(POINT{inside.x, inside.y - 6});
      MoveMouseTo(inside);
      ::Sleep(100);
    });
  });
  EXPECT_TRUE(kept_hidden) << "the closed menu's window did not last hidden while its entry was dragged";
  EXPECT_FALSE(::IsWindow(source_window)) << "the window is kept after the drag";
  ASSERT_EQ(target->ItemLinks().Count(), target_entries + 1);
  EXPECT_EQ(target->ItemLinks().Items(1)->Item(), dragged);
  EXPECT_EQ(source->ItemLinks().Count(), source_entries - 1);
  ASSERT_NE(target->ItemLinks().BarControl(), nullptr);
  EXPECT_EQ(dxBarActiveBarControl(), target->ItemLinks().BarControl());
  SaveScreen("drag_between_menus");
}

}  // namespace

TEST_F(Customizing, AClickOnAMenuTitleOpensItsMenuAndASecondClickClosesIt) {
  OpenCustomize();
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  POINT title = LinkCenter(main_menu, 0);
  HWND opened = nullptr;
  bool closed = false;
  Drive([&] {
    ClickAt(title);
    WaitFor([&] { return (opened = FindVisibleOfClass(L"ParloxBarMenu")) != nullptr; });
    if (opened && ScreenshotsWanted()) SaveScreenshot("customizing_menu_open");
    ::Sleep(::GetDoubleClickTime() + 50);  // a second click, not the second half of a double click
    ClickAt(title);
    closed = WaitFor([] { return FindVisibleOfClass(L"ParloxBarMenu") == nullptr; });
  });
  ASSERT_NE(opened, nullptr) << "the menu opens on a click while customizing";
  EXPECT_TRUE(closed) << "a second click on the title closes it";
  EXPECT_NE(CustomizingForm(), nullptr) << "customizing goes on";
}

// A link dragged off its bar leaves the group boundary where it was: a group-starting link
// passes its separator to the next; the first link gone, the next loses the flag it no
// longer needs.
TEST_F(Customizing, ALinkDraggedOffLeavesTheGroupBoundaryWhereItWas) {
  toolbar->ItemLinks().Items(2)->SetBeginGroup(true);  // Laden Konfiguration | Start MultiStart ...
  OpenCustomize();
  ASSERT_EQ(Names(toolbar), "Laden1;Editieren1;BarButtonStart|;BarButtonMultiStart;BarButtonOrderNews;BarButtonExit;");
  RECT form_rect;
  ::GetWindowRect(form->Handle(), &form_rect);
  POINT off{form_rect.left + 200, form_rect.bottom - 60};
  POINT start = LinkCenter(toolbar, 2);
  Drive([&] { DragMouse(start, off, 12); });
  EXPECT_EQ(Names(toolbar), "Laden1;Editieren1;BarButtonMultiStart|;BarButtonOrderNews;BarButtonExit;");
  EXPECT_TRUE(toolbar->ItemLinks().Items(2)->BeginGroup());

  toolbar->ItemLinks().Items(1)->SetBeginGroup(true);  // Laden | Konfiguration | MultiStart ...
  PumpFor(50);
  POINT first = LinkCenter(toolbar, 0);
  Drive([&] { DragMouse(first, off, 12); });
  EXPECT_EQ(Names(toolbar), "Editieren1;BarButtonMultiStart|;BarButtonOrderNews;BarButtonExit;");
  if (ScreenshotsWanted()) {
    PumpFor(150);
    SaveWindowShot(toolbar->Control()->Handle(), "customize_group_kept");
  }
}

// A menu entry's long hint is the menu's status hint; it becomes the application's hint
// only in the menu of a popup whose caller waits for it (the tool-bars popup here).
TEST_F(Customizing, AMenuEntrysHintReachesTheApplicationOnlyFromAWaitingPopup) {
  Application->SetHint("");
  std::vector<std::string> application_hints;
  std::atomic<bool> popup_hint{false};
  Application->OnHint = TNotifyEvent::FromCallable([&](TObject*) {
    application_hints.push_back(Application->Hint());
    if (Application->Hint() == "Zeigt oder verbirgt die Leiste") popup_hint = true;
  });
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  TdxBarItem* options = manager->ItemByName("ButtonOptionen");
  ASSERT_NE(options, nullptr);
  options->Hint = "Optionen|Stellt das Programm ein";
  auto* parlox = dynamic_cast<TdxBarSubItem*>(main_menu->ItemLinks().Items(0)->Item());
  ASSERT_NE(parlox, nullptr);
  POINT title = LinkCenter(main_menu, 0);
  Drive([&] {
    ClickAt(title);
    WaitFor([] { return FindVisibleOfClass(L"ParloxBarMenu") != nullptr; });
  });
  TCustomdxBarControl* menu = parlox->ItemLinks().BarControl();
  ASSERT_NE(menu, nullptr);
  POINT entry = ScreenCenterOf(menu->Handle(), parlox->ItemLinks().Items(0)->ItemRect);
  Drive([&] { MoveMouseTo(entry); });
  EXPECT_TRUE(PumpUntil([&] { return menu->StatusHint() == "Stellt das Programm ein"; }, 3000));
  EXPECT_TRUE(application_hints.empty()) << "a main-menu entry's hint went to the application: " << application_hints.front();
  Drive([&] {
    PressKey(VK_ESCAPE);
    PressKey(VK_ESCAPE);
    WaitFor([] { return FindVisibleOfClass(L"ParloxBarMenu") == nullptr; });
  });

  // The tool-bars popup: its caller waits in the popup's loop.
  manager->OnShowToolbarsPopup = TdxBarShowPopupEvent::FromCallable([](TObject*, TdxBarItemLinks* links) {
    links->Items(0)->Item()->Hint = "Toolbar|Zeigt oder verbirgt die Leiste";
  });
  POINT on_bar = LinkCenter(toolbar, 0);
  Drive([&] {
    ClickAt(on_bar, MouseButton::Right);
    HWND popup = nullptr;
    WaitFor([&] { return (popup = FindVisibleOfClass(L"ParloxBarMenu")) != nullptr; });
    if (!popup) return;
    ::Sleep(100);
    MoveMouseToClient(popup, POINT{40, 10});
    WaitFor([&] { return popup_hint.load(); });
    PressKey(VK_ESCAPE);
    WaitFor([] { return FindVisibleOfClass(L"ParloxBarMenu") == nullptr; });
  });
  manager->OnShowToolbarsPopup = nullptr;
  Application->OnHint = nullptr;
  EXPECT_TRUE(popup_hint.load()) << "the popup entry's hint did not reach the application";
}

namespace {

HCURSOR CurrentCursor() {
  CURSORINFO info{};
  info.cbSize = sizeof(info);
  return ::GetCursorInfo(&info) ? info.hCursor : nullptr;
}

}  // namespace

// While customizing, a combo link on the tool bar is made wider by dragging its right edge
// and narrower by its left: the edge shows the sizing cursor, the drag an inverted frame,
// the release sets the link's width; a drag whose capture is lost changes nothing.
TEST_F(Customizing, AComboLinkIsSizedByItsEdge) {
  form->SetBounds(40, 40, 1100, 480);  // room for the combo at every width tried
  auto* combo = new TdxBarCombo(form.get());
  combo->SetCaption("Box");
  combo->SetWidth(100);
  for (const char* entry : {"eins", "zwei"}) combo->Items().Add(entry);
  TdxBarItemLink* link = toolbar->ItemLinks().Add();
  link->SetItem(combo);
  PumpFor(50);
  OpenCustomize();
  TdxBarControl* window = toolbar->Control();
  ASSERT_NE(window, nullptr);
  HWND bar = window->Handle();
  int index = toolbar->ItemLinks().Count() - 1;
  ASSERT_EQ(toolbar->ItemLinks().Items(index), link);
  RECT r = link->ItemRect;
  ASSERT_FALSE(::IsRectEmpty(&r));
  int middle = (r.top + r.bottom) / 2;
  HCURSOR sizing = ScreenCursor(crdxBarEditSizing);
  ASSERT_NE(sizing, nullptr);

  // Selected by a click; its right edge takes the sizing cursor.
  POINT inside{(r.left + r.right) / 2, middle};
  ::ClientToScreen(bar, &inside);
  POINT right_edge{r.right - 3, middle};
  ::ClientToScreen(bar, &right_edge);
  HCURSOR at_edge = nullptr;
  Drive([&] {
    ClickAt(inside);
    ::Sleep(150);
    MoveMouseTo(POINT{right_edge.x - 20, right_edge.y});
    ::Sleep(50);
    MoveMouseTo(right_edge);
    WaitFor([&] { return CurrentCursor() == sizing; }, 3000);
    at_edge = CurrentCursor();
    ::Sleep(::GetDoubleClickTime() + 50);  // the next press is no double click
  });
  ASSERT_EQ(window->SelectedControl(), link->Control());
  EXPECT_EQ(at_edge, sizing);
  SaveScreen("combo_selected");

  // Forty pixels to the right: the frame shows while the button is held.
  bool sizing_seen = false;
  Drive([&] {
    DragMouse(right_edge, POINT{right_edge.x + 40, right_edge.y}, 8, [&] {
      ::Sleep(100);
      sizing_seen = window->EditSizing();
      if (ScreenshotsWanted()) SaveScreenshot("combo_width_sizing");
    });
  });
  EXPECT_TRUE(sizing_seen);
  EXPECT_FALSE(window->EditSizing());
  EXPECT_EQ(link->UserWidth(), 140);
  EXPECT_NE(link->UserDefine() & udWidth, 0u);
  PumpFor(100);
  r = link->ItemRect;
  EXPECT_EQ(::GetCapture(), nullptr);
  ASSERT_FALSE(::IsRectEmpty(&r));

  // The left edge dragged 30 to the left: wider by 30 again; the width stops at 600.
  POINT left_edge{r.left + 2, middle};
  ::ClientToScreen(bar, &left_edge);
  Drive([&] { DragMouse(left_edge, POINT{left_edge.x - 30, left_edge.y}, 6); });
  EXPECT_EQ(link->UserWidth(), 170);

  // A drag that loses the capture is cancelled.
  r = link->ItemRect;
  right_edge = POINT{r.right - 3, middle};
  ::ClientToScreen(bar, &right_edge);
  Drive([&] {
    DragMouse(right_edge, POINT{right_edge.x + 50, right_edge.y}, 6, [&] {
      WaitFor([&] { return window->EditSizing(); }, 2000);
      ::SendMessageW(bar, WM_CANCELMODE, 0, 0);
    });
  });
  EXPECT_FALSE(window->EditSizing());
  EXPECT_EQ(link->UserWidth(), 170);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// In customizing mode, a menu of the main window taller than the work area, opened from
// its title near the bottom of the screen, opens above it, cut to the work area. One of
// its links, chosen by its customizing menu and given a group start there, lays the menu
// out again: it stays where it is, the link still chosen and in view.
TEST_F(Customizing, ATallMenuChangedThroughALinksMenuKeepsItsPlaceAndChoice) {
  TdxBarSubItem* online = nullptr;
  RECT work{};
  ASSERT_NO_FATAL_FAILURE(CustomizeWithATallOnlineMenu(online, work));
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  POINT title = LinkCenter(main_menu, 2);
  auto menu_of = [&] { return dynamic_cast<TdxBarSubMenuControl*>(online->ItemLinks().BarControl()); };
  Drive([&] {
    ClickAt(title);
    WaitFor([&] { return FindVisibleOfClass(L"ParloxBarMenu") != nullptr; });
  });
  TdxBarSubMenuControl* menu = menu_of();
  ASSERT_NE(menu, nullptr) << "the menu did not open";
  RECT opened;
  ::GetWindowRect(menu->Handle(), &opened);
  EXPECT_EQ(opened.top, work.top);
  EXPECT_TRUE(menu->CanScrollDown());
  SaveScreen("customizing_tall_menu_opened");
  TdxBarItemLink* chosen = online->ItemLinks().Items(25);
  ASSERT_FALSE(chosen->BeginGroup());
  POINT at = ScreenCenterOf(menu->Handle(), chosen->ItemRect);
  Drive([&] {
    HWND popup = nullptr;
    for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
      ClickAt(at, MouseButton::Right);
      WaitFor([&] { return (popup = CustomizingPopupWindow()) != nullptr; }, 4000);
    }
    if (!popup) return;
    ::Sleep(100);
    ClickRow(popup, crBeginGroup);
    WaitFor([&] { return CustomizingPopupWindow() == nullptr; });
  });
  EXPECT_TRUE(chosen->BeginGroup());
  ASSERT_EQ(menu_of(), menu);
  RECT after;
  ::GetWindowRect(menu->Handle(), &after);
  SaveScreen("customizing_tall_menu_relaid");
  EXPECT_EQ(after.top, opened.top);
  EXPECT_EQ(after.bottom, opened.bottom);
  EXPECT_EQ(after.left, opened.left);
  ASSERT_NE(menu->SelectedControl(), nullptr);
  EXPECT_EQ(menu->SelectedControl()->ItemLink(), chosen);
  RECT client;
  ::GetClientRect(menu->Handle(), &client);
  EXPECT_FALSE(::IsRectEmpty(&chosen->ItemRect));
  EXPECT_LE(chosen->ItemRect.bottom, client.bottom);
}

// In customizing mode too, a tall menu opened by a click on its title scrolls while the
// mouse rests on its scroll area.
TEST_F(Customizing, ATallMenuScrollsUnderTheMouseInCustomizingMode) {
  TdxBarSubItem* online = nullptr;
  RECT work{};
  ASSERT_NO_FATAL_FAILURE(CustomizeWithATallOnlineMenu(online, work));
  POINT title = LinkCenter(manager->MainMenuBar(), 2);
  auto menu_of = [&] { return dynamic_cast<TdxBarSubMenuControl*>(online->ItemLinks().BarControl()); };
  bool scrolled = false;
  Drive([&] {
    ClickAt(title);
    if (!WaitFor([&] { return menu_of() && menu_of()->CanScrollDown(); })) return;
    TdxBarSubMenuControl* menu = menu_of();
    POINT on_slot = ScreenCenterOf(menu->Handle(), menu->ScrollDownRect());
    MoveMouseTo(POINT{on_slot.x, on_slot.y - 30});
    ::Sleep(50);
    MoveMouseTo(on_slot);
    scrolled = WaitFor([&] { return menu->TopIndex() >= 3; }, 5000);
    MoveMouseTo(POINT{on_slot.x, on_slot.y - 60});
    ::Sleep(200);
  });
  ASSERT_NE(menu_of(), nullptr) << "the click opened no menu";
  EXPECT_TRUE(scrolled) << "the menu did not scroll under the mouse";
}

// A tool-bar button dragged over a menu title opens its tall menu; resting on the scroll
// area at the menu's foot scrolls the menu on during the drag, so that the button is
// dropped among entries that were out of view when the menu opened.
TEST_F(Customizing, ADragRestingOnATallMenusScrollAreaScrollsItOn) {
  TdxBarSubItem* online = nullptr;
  RECT work{};
  ASSERT_NO_FATAL_FAILURE(CustomizeWithATallOnlineMenu(online, work));
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  ASSERT_EQ(main_menu->ItemLinks().Items(2)->Item(), online);
  TdxBarItem* dragged = toolbar->ItemLinks().Items(0)->Item();
  int entries = online->ItemLinks().Count();
  POINT from = LinkCenter(toolbar, 0);
  POINT title = LinkCenter(main_menu, 2);
  POINT below_title{title.x, from.y};  // along the tool bar first, then up over the title
  auto menu_of = [&] { return dynamic_cast<TdxBarSubMenuControl*>(online->ItemLinks().BarControl()); };
  auto move_in_steps = [](POINT a, POINT b, int steps) {
    for (int i = 1; i <= steps; ++i) {
      MoveMouseTo(POINT{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
      ::Sleep(20);
    }
  };
  bool opened = false;
  int last_in_view = -1, top_at_drop = 0;
  Drive([&] {
    DragMouse(from, below_title, 8, [&] {
      move_in_steps(below_title, title, 4);
      opened = WaitFor([&] {
        TdxBarSubMenuControl* menu = menu_of();
        return menu && ::IsWindowVisible(menu->Handle()) && menu->CanScrollDown();
      });
      if (!opened) return;
      TdxBarSubMenuControl* menu = menu_of();
      for (int i = 0; i < entries; ++i) {
        if (!::IsRectEmpty(&online->ItemLinks().Items(i)->ItemRect)) last_in_view = i;
      }
      RECT slot = menu->ScrollDownRect();
      POINT on_slot = ScreenCenterOf(menu->Handle(), slot);
      move_in_steps(title, on_slot, 6);
      WaitFor([&] { return menu->TopIndex() >= 3; }, 8000);
      // The entry just above the scroll area.
      move_in_steps(on_slot, POINT{on_slot.x, on_slot.y - (slot.bottom - slot.top)}, 2);
      ::Sleep(300);
      top_at_drop = menu->TopIndex();
      SaveScreen("customizing_tall_menu_scrolled_by_a_drag");
    });
  });
  ASSERT_TRUE(opened) << "the drag over the title opened no scrolling menu";
  EXPECT_GE(top_at_drop, 3) << "the menu did not scroll while the drag rested on its scroll area";
  ASSERT_EQ(online->ItemLinks().Count(), entries + 1);
  int at = -1;
  for (int i = 0; i < online->ItemLinks().Count(); ++i) {
    if (online->ItemLinks().Items(i)->Item() == dragged) at = i;
  }
  EXPECT_GT(at, last_in_view) << "dropped among the entries in view at the start";
}

// A menu title whose menu a customizing click opened is dragged down into that menu: the
// menu closes as the drag starts (it is no place for its own title), and the drop leaves
// no link in it and shows no error.
TEST_F(Customizing, AMenuTitleDraggedFromItsOpenMenuClosesItFirst) {
  OpenCustomize();
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  ASSERT_GE(main_menu->ItemLinks().Count(), 3);
  auto* online = dynamic_cast<TCustomdxBarSubItem*>(main_menu->ItemLinks().Items(2)->Item());
  ASSERT_NE(online, nullptr);
  ASSERT_EQ(online->Caption(), "&Online");
  int entries = online->ItemLinks().Count();
  ASSERT_GE(entries, 2);
  POINT title = LinkCenter(main_menu, 2);
  HWND opened = nullptr;
  bool closed_at_start = false;
  Drive([&] {
    ClickAt(title);
    WaitFor([&] { return (opened = FindVisibleOfClass(L"ParloxBarMenu")) != nullptr; });
    if (!opened) return;
    ::Sleep(::GetDoubleClickTime() + 50);  // a press of its own, not the end of a double click
    TCustomdxBarControl* menu = online->ItemLinks().BarControl();
    if (!menu) return;
    POINT into = ScreenCenterOf(menu->Handle(), online->ItemLinks().Items(entries - 1)->ItemRect);
    DragMouse(title, into, 10, [&] {
      closed_at_start = WaitFor([] { return FindVisibleOfClass(L"ParloxBarMenu") == nullptr; }, 2000);
      SaveScreen("menu_title_dragged_menu_closed");
    });
  });
  ASSERT_NE(opened, nullptr) << "the click opened no menu";
  EXPECT_TRUE(closed_at_start) << "the title's menu stayed open while the title was dragged";
  EXPECT_EQ(online->ItemLinks().Count(), entries) << "a link was left in the title's menu";
  for (int i = 0; i < online->ItemLinks().Count(); ++i) {
    EXPECT_NE(online->ItemLinks().Items(i)->Item(), nullptr) << "an empty link at " << i;
  }
}

// A sub-menu never takes an item that would contain it: a second link of "Online" dragged
// into Online's menu (opened from the first) is refused there, leaves no link behind and
// shows no error.
TEST_F(Customizing, ASubItemDroppedIntoItsOwnMenuLeavesNoLink) {
  form->SetBounds(40, 40, 840, 480);
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  auto* online = dynamic_cast<TCustomdxBarSubItem*>(main_menu->ItemLinks().Items(2)->Item());
  ASSERT_NE(online, nullptr);
  ASSERT_EQ(online->Caption(), "&Online");
  int opener = toolbar->ItemLinks().Count();
  toolbar->ItemLinks().Add()->SetItem(online);
  toolbar->ItemLinks().Add()->SetItem(online);
  PumpFor(100);
  OpenCustomize();
  std::string buttons = Names(toolbar);
  int entries = online->ItemLinks().Count();
  ASSERT_FALSE(::IsRectEmpty(&toolbar->ItemLinks().Items(opener + 1)->ItemRect)) << "no room for the links";
  POINT first = LinkCenter(toolbar, opener), second = LinkCenter(toolbar, opener + 1);
  bool dropped_inside = false;
  Drive([&] {
    ClickAt(first);
    WaitFor([&] { return FindVisibleOfClass(L"ParloxBarMenu") != nullptr; });
    TCustomdxBarControl* menu = online->ItemLinks().BarControl();
    if (!menu) return;
    ::Sleep(::GetDoubleClickTime() + 50);
    RECT shown;
    ::GetWindowRect(menu->Handle(), &shown);
    POINT into = ScreenCenterOf(menu->Handle(), online->ItemLinks().Items(entries - 1)->ItemRect);
    into.x = std::min(std::max(second.x, static_cast<LONG>(shown.left + 8)), static_cast<LONG>(shown.right - 8));
    DragMouse(second, into, 10, [&] {
      ::Sleep(100);
      dropped_inside = ::IsWindowVisible(menu->Handle()) && ::WindowFromPoint(into) == menu->Handle();
      SaveScreen("sub_item_over_its_own_menu");
    });
  });
  EXPECT_TRUE(dropped_inside) << "the drop was not inside the open menu";
  EXPECT_EQ(online->ItemLinks().Count(), entries) << "a link was left in the menu";
  for (int i = 0; i < online->ItemLinks().Count(); ++i) {
    EXPECT_NE(online->ItemLinks().Items(i)->Item(), nullptr) << "an empty link at " << i;
  }
  EXPECT_EQ(Names(toolbar), buttons);
}

// A group-starting button dragged to another place on its bar starts a group there:
// moved, its place's next button takes the group it leaves; copied with Ctrl, both start
// one.
TEST_F(Customizing, AGroupStartingButtonDraggedKeepsItsGroup) {
  struct Case {
    bool copy;
    const char* after;
  } cases[] = {
      // The copy first: the bar is made as designed again by taking the copy away.
      {true, "Laden1;Editieren1;BarButtonStart|;BarButtonMultiStart;BarButtonOrderNews;BarButtonStart|;BarButtonExit;"},
      {false, "Laden1;Editieren1;BarButtonMultiStart|;BarButtonOrderNews;BarButtonStart|;BarButtonExit;"},
  };
  OpenCustomize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy ? "copied" : "moved");
    while (toolbar->ItemLinks().Count() > 6) delete toolbar->ItemLinks().Items(5);
    for (int i = 0; i < toolbar->ItemLinks().Count(); ++i) toolbar->ItemLinks().Items(i)->SetBeginGroup(i == 2);
    PumpFor(100);
    ASSERT_EQ(Names(toolbar), "Laden1;Editieren1;BarButtonStart|;BarButtonMultiStart;BarButtonOrderNews;BarButtonExit;");
    POINT start = LinkCenter(toolbar, 2);
    RECT news = toolbar->ItemLinks().Items(4)->ItemRect;
    POINT behind_news{news.right - 4, (news.top + news.bottom) / 2};  // its end: after it
    ::ClientToScreen(toolbar->Control()->Handle(), &behind_news);
    Drive([&] {
      if (c.copy) {
        DragWithCtrlHeld(start, behind_news, 10, 1, 50);
      } else {
        DragMouse(start, behind_news, 10, [] { ::Sleep(50); });
      }
    });
    PumpFor(100);
    EXPECT_EQ(Names(toolbar), c.after);
    SaveScreen(c.copy ? "group_start_copied" : "group_start_moved");
  }
}

// While customizing, a click on a bar beside its links (here the main-menu bar right of
// its titles) selects none of them: the frame of the tool-bar button selected before goes.
TEST_F(Customizing, AClickBesideTheLinksEndsTheSelection) {
  OpenCustomize();
  TdxBar* main_menu = manager->MainMenuBar();
  ASSERT_NE(main_menu, nullptr);
  TdxBarControl* menu_window = main_menu->Control();
  ASSERT_NE(menu_window, nullptr);
  const RECT& last = main_menu->ItemLinks().Items(main_menu->ItemLinks().Count() - 1)->ItemRect;
  POINT beside{last.right + 40, (last.top + last.bottom) / 2};
  ASSERT_LT(beside.x, menu_window->ClientWidth());
  ::ClientToScreen(menu_window->Handle(), &beside);
  TdxBarItemLink* button = toolbar->ItemLinks().Items(0);
  Drive([&] {
    ClickAt(LinkCenter(toolbar, 0));
    WaitFor([&] { return CustomizingSelection() != nullptr; });
  });
  ASSERT_NE(CustomizingSelection(), nullptr);
  ASSERT_EQ(CustomizingSelection(), button->Control());
  SaveScreen("customizing_button_selected");
  Drive([&] {
    ::Sleep(::GetDoubleClickTime() + 50);
    ClickAt(beside);
    WaitFor([&] { return CustomizingSelection() == nullptr; }, 2000);
  });
  EXPECT_EQ(CustomizingSelection(), nullptr);
  SaveScreen("customizing_selection_gone");
  EXPECT_NE(CustomizingForm(), nullptr) << "customizing goes on";
}
