// The directory edit field and the edit control with buttons driven with real input
// (SendInput) on a form of this process: typing, focus keys, the drop-down and how it
// closes, the folder dialog behind the browse button, dropped files.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "controls/dc_dir_edit.h"
#include "controls/dc_popup_list.h"
#include "controls/dc_routines.h"
#include "controls/dc_popup_variants.h"
#include "controls/dc_value_drawing.h"
#include "controls/dc_value_editors.h"
#include "dc_test_support.h"
#include "framework/files.h"
#include "framework/form.h"
#include "framework/stdctrls.h"
#include "framework/strings.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/window_search.h"

using guidriver::PressKey;

namespace {

// The client rectangle starts at 0,0, so halving right and bottom gives its midpoint in client
// coordinates: a client area of 16 by 18 gives 8,9. Browse pairs the point with the same window
// when it clicks.
POINT Center(HWND window) {
  RECT r;
  ::GetClientRect(window, &r);
  return POINT{r.right / 2, r.bottom / 2};
}

// The fixture stacks two plain edits around the two fields under test, so focus can enter and
// leave them from both sides. The tests address the controls through raw pointers, which stay
// valid until TearDown destroys the form that owns them.
class DrivenEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetCaption("Verzeichnisse");
    form->SetBounds(60, 60, 440, 200);
    // The controls are made from top to bottom, and the order before, dir, list, after is the one
    // the Tab and arrow key test walks through. Inserting a control in between changes what that
    // test reaches.
    before = Add<TEdit>(10);
    dir = Add<TDCDirectoryEdit>(40);
    dir->SetWidth(320);
    list = Add<TCustomDCEdit>(70);
    // The cast holds because Add has already given the field its parent, which is when the
    // placeholder popup gives way to a TPopupListBox. A test that sets another popup class must
    // not go on using this pointer.
    popup = static_cast<TPopupListBox*>(list->Popup());
    // The tests count on these positions: Mail 0, News 1, Spool 2, Attachments 3.
    for (const char* item : {"Mail", "News", "Spool", "Attachments"}) popup->Items().Add(item);
    after = Add<TEdit>(100);
    form->Show();
    // SendInput delivers to whatever has the foreground, so no key or click would reach the form
    // without this step.
    ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
    PumpFor(50);
  }

  void TearDown() override {
    // The open drop-down is recorded in a static of the class and would outlive this test. It is
    // closed without accepting while its field still exists, before the form goes.
    if (TCustomDCEdit* open = TCustomDCEdit::CurrentDropDown()) open->CloseUp(false);
    form.reset();
    PumpFor(20);
  }

  // The form becomes both owner and parent, so it deletes the control and callers must not. The
  // parent is set before the bounds because the fields create their editor and popup when they get
  // one.
  template <class T>
  T* Add(int top) {
    auto* control = new T(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, top, 200, 21);
    return control;
  }

  // The fields hold an inner editor window that takes the real focus, so a focused child counts as
  // well. A failed ASSERT here returns from this helper only; the calling test carries on with a
  // recorded failure.
  void Focus(TWinControl* control) {
    control->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() && (::GetFocus() == control->Handle() || ::IsChild(control->Handle(), ::GetFocus())); }));
  }

  // HandleAllocated is asked before Handle, so a control without a window yields false and its
  // handle is not requested.
  static bool Holds(TWinControl* control) {
    HWND focus = ::GetFocus();
    return focus && control->HandleAllocated() && (focus == control->Handle() || ::IsChild(control->Handle(), focus));
  }

  void Key(WORD key, std::initializer_list<WORD> modifiers = {}) { TypeKey(key, modifiers); }

  std::unique_ptr<TForm> form;
  TEdit* before = nullptr;
  TDCDirectoryEdit* dir = nullptr;
  TCustomDCEdit* list = nullptr;
  TPopupListBox* popup = nullptr;
  TEdit* after = nullptr;
};

// The text runs through "c", "c:", "c:x", then "c:" after Backspace and ":" after Delete, which
// makes five changes. Virtual key codes typed without Shift give lower-case letters.
TEST_F(DrivenEdit, TypingGivesOneChangePerKeystrokeAndTheSameTextNone) {
  Focus(dir);
  int changes = 0;
  dir->OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
  Key('C');
  Key(VK_OEM_1, {VK_SHIFT});  // ":" on the US layout
  Key('X');
  ASSERT_TRUE(PumpUntil([&] { return changes == 3; })) << changes;
  EXPECT_EQ(dir->Text(), "c:x");
  Key(VK_BACK);
  ASSERT_TRUE(PumpUntil([&] { return changes == 4; })) << changes;
  // The caret stands behind "c:" at position 2 and moves to 1, so that Shift+Home then selects
  // just the "c".
  Key(VK_LEFT);  // moves the caret only
  Key(VK_HOME, {VK_SHIFT});
  ASSERT_TRUE(PumpUntil([&] { return dir->Editor() && static_cast<TCustomEdit*>(dir->Editor())->SelLength() == 1; }));
  // Moving the caret and selecting text are not edits, so the count must still be 4 when the
  // selection has visibly arrived.
  EXPECT_EQ(changes, 4);
  Key(VK_DELETE);
  ASSERT_TRUE(PumpUntil([&] { return changes == 5; })) << changes;
  // A second notification for the same keystroke could arrive late; pumping a little longer gives
  // it time to show up in the count.
  PumpFor(50);
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(dir->Text(), ":");
  // Setting the text that is already there raises nothing, while a different text raises exactly
  // one change. Both counts are read without pumping, so the event has to come from within
  // SetText.
  dir->SetText(":");
  EXPECT_EQ(changes, 5);
  dir->SetText("C:\\");
  EXPECT_EQ(changes, 6);
  PumpFor(100);  // painted
  SaveScreenshot("dc_typed");
}

TEST_F(DrivenEdit, TabAndTheArrowKeysMoveTheFocusOn) {
  Focus(dir);
  int exits = 0, enters = 0;
  dir->OnExit = TNotifyEvent::FromCallable([&](TObject*) { ++exits; });
  list->OnEnter = TNotifyEvent::FromCallable([&](TObject*) { ++enters; });
  Key(VK_TAB);
  EXPECT_TRUE(PumpUntil([&] { return Holds(list); }));
  // The focus really moves between two inner editor windows, yet each field reports it once: one
  // exit for the field left and one enter for the field reached.
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(enters, 1);
  Key(VK_TAB, {VK_SHIFT});
  EXPECT_TRUE(PumpUntil([&] { return Holds(dir); }));
  // While no list is open, plain Down and Up move between controls as Tab and Shift+Tab do. Only
  // together with Alt does Down open the list.
  Key(VK_DOWN);
  EXPECT_TRUE(PumpUntil([&] { return Holds(list); }));
  Key(VK_DOWN);
  EXPECT_TRUE(PumpUntil([&] { return Holds(after); }));
  Focus(list);
  Key(VK_UP);
  EXPECT_TRUE(PumpUntil([&] { return Holds(dir); }));
  EXPECT_FALSE(list->DroppedDown());
}

TEST_F(DrivenEdit, AltDownOpensTheListEscapeClosesItEnterAccepts) {
  Focus(list);
  // The text is a prefix of one item only, so opening the list has to preselect index 2 and leave
  // the text alone.
  list->SetText("Sp");
  int drops = 0;
  list->OnDropDown = TNotifyEvent::FromCallable([&](TObject*) { ++drops; });
  Key(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  EXPECT_EQ(drops, 1);
  EXPECT_TRUE(::IsWindowVisible(popup->Handle()));
  EXPECT_EQ(popup->ItemIndex(), 2);  // "Spool" starts with the text
  EXPECT_TRUE(Holds(list));          // the list never takes the focus
  RECT edit_rect, popup_rect;
  ::GetWindowRect(list->Handle(), &edit_rect);
  ::GetWindowRect(popup->Handle(), &popup_rect);
  // Both rectangles are in screen coordinates. The sunken edge is 2 pixels thick: a field 21 high
  // has its client area from 2 to 19, so the list begins at 21 - 2 = 19 and covers the lower edge.
  EXPECT_EQ(popup_rect.top, edit_rect.bottom - 2);  // under the control's client area
  EXPECT_EQ(popup_rect.right - popup_rect.left, list->ClientWidth());
  SaveScreenshot("dc_dropdown");

  // "Spool" is highlighted at this point, so a text that is still "Sp" proves that Escape discards
  // the selection.
  Key(VK_ESCAPE);
  EXPECT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
  EXPECT_FALSE(::IsWindowVisible(popup->Handle()));
  EXPECT_EQ(list->Text(), "Sp");
  EXPECT_EQ(TCustomDCEdit::CurrentDropDown(), nullptr);

  // The text is still "Sp", so the list opens at index 2 again and one Down leads to 3.
  Key(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  Key(VK_DOWN);  // reaches the list
  EXPECT_TRUE(PumpUntil([&] { return popup->ItemIndex() == 3; })) << popup->ItemIndex();
  Key(VK_RETURN);
  EXPECT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
  EXPECT_EQ(list->Text(), "Attachments");
  EXPECT_TRUE(Holds(list));

  // Alt+Up closes accepting.
  Key(VK_DOWN, {VK_MENU});
  // The accepted "Attachments" now preselects index 3, and Up goes to 2 before Alt+Up takes
  // "Spool".
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  Key(VK_UP);
  ASSERT_TRUE(PumpUntil([&] { return popup->ItemIndex() == 2; })) << popup->ItemIndex();
  Key(VK_UP, {VK_MENU});
  EXPECT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
  EXPECT_EQ(list->Text(), "Spool");
}

TEST_F(DrivenEdit, AltDownWithTheButtonHiddenDoesNothing) {
  list->Button1().SetVisible(false);
  Focus(list);
  Key(VK_DOWN, {VK_MENU});
  // Nothing observable happens when the key is ignored, so there is no condition to wait for. The
  // fixed pumping gives a wrongly opened list time to appear.
  PumpFor(100);
  EXPECT_FALSE(list->DroppedDown());
  EXPECT_TRUE(Holds(list));
}

TEST_F(DrivenEdit, AClickOutsideClosesWithoutAcceptingAndLeavesNoHook) {
  Focus(list);
  list->SetText("Mail");
  Key(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  // This moves the selection from "Mail" to "News". Without it, accepting and discarding would
  // leave the same text and the check below would prove nothing.
  Key(VK_DOWN);
  // The point lies to the right of the controls, the widest of which ends at x = 330, and outside
  // the list, which is as wide as the field's client area.
  ClickAt(form->Handle(), POINT{400, 150});
  EXPECT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
  EXPECT_EQ(list->Text(), "Mail");
  EXPECT_EQ(TCustomDCEdit::CurrentDropDown(), nullptr);
  // A click into the field's own editor closes it as well.
  Key(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  ClickAt(list->Editor()->Handle(), POINT{5, 5});
  EXPECT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
}

TEST_F(DrivenEdit, ClickingAnItemAcceptsIt) {
  Focus(list);
  Key(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  // ItemRect gives the item in the list's client coordinates, which suits a click aimed at the
  // popup's own window. Item 1 is "News".
  RECT item = popup->ItemRect(1);
  ClickAt(popup->Handle(), POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  EXPECT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
  EXPECT_EQ(list->Text(), "News");
}

// With the button held below the list, the selection moves one item per mouse move and
// per scroll tick, and stops at the last; released outside, nothing is taken.
TEST_F(DrivenEdit, DraggingBelowTheListScrollsToTheLastItem) {
  // Ten more items make 14, twice the seven that fit in the window, so the drag has something to
  // scroll through and the last index is 13.
  for (int i = 0; i < 10; ++i) popup->Items().Add("Ordner " + std::to_string(i));
  Focus(list);
  list->SetText("Mail");
  Key(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  EXPECT_EQ(popup->ClientHeight(), 7 * static_cast<int>(::SendMessageW(popup->Handle(), LB_GETITEMHEIGHT, 0, 0)));
  RECT first = popup->ItemRect(0);
  // MouseMoveTo works in screen coordinates, so the middle of the first item has to be converted
  // before the mouse goes there.
  POINT p{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
  ::ClientToScreen(popup->Handle(), &p);
  MouseMoveTo(p);
  MouseButton(true);
  // The press must have arrived and the list must hold the mouse capture before the pointer leaves
  // it. Without capture the moves below the window would not reach the list.
  EXPECT_TRUE(PumpUntil([&] { return popup->ItemIndex() == 0 && ::GetCapture() == popup->Handle(); }));
  RECT window;
  ::GetWindowRect(popup->Handle(), &window);
  MouseMoveTo(POINT{p.x, window.bottom + 10});
  EXPECT_TRUE(PumpUntil([&] { return popup->ItemIndex() >= 1; }));
  // The selection advances one item at a time, so getting to index 13 takes many ticks and the
  // wait is given three seconds.
  EXPECT_TRUE(PumpUntil([&] { return popup->ItemIndex() == popup->Items().Count() - 1; }, 3000)) << popup->ItemIndex();
  // Further scroll ticks may fire in this time; the index has to stay at the last item and must
  // not wrap or turn to -1.
  PumpFor(100);
  EXPECT_EQ(popup->ItemIndex(), popup->Items().Count() - 1);
  MouseButton(false);
  EXPECT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
  // Index 13 was selected when the button came up outside the list, yet the text set before
  // opening is kept.
  EXPECT_EQ(list->Text(), "Mail");
  EXPECT_EQ(::GetCapture(), nullptr);
}

// A window belonging to a second thread stands in for another program. Each thread has its own
// input queue, so clicking that window takes the activation and focus away from the form's thread.
TEST_F(DrivenEdit, TheApplicationLosingTheFocusClosesTheList) {
  // Both values are written by the second thread and read here. The id is stored before the window
  // handle, so once the handle is seen the id is valid too.
  std::atomic<HWND> other{nullptr};
  std::atomic<DWORD> thread_id{0};
  std::thread thread([&] {
    thread_id = ::GetCurrentThreadId();
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = ::DefWindowProcW;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.hbrBackground = ::GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = L"DCTestOtherWindow";
    ::RegisterClassW(&window_class);
    HWND window = ::CreateWindowExW(0, L"DCTestOtherWindow", L"Anderes Programm", WS_POPUP | WS_VISIBLE | WS_BORDER,
                                    500, 300, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // Creating the window has also given the thread its message queue, so the WM_QUIT posted to it
    // later has somewhere to go.
    other = window;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    ::DestroyWindow(window);
  });
  ASSERT_TRUE(PumpUntil([&] { return other.load() != nullptr; }));
  // The new window appears visible and may have come to the front, so the form is brought back
  // before any key is typed.
  ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
  Focus(list);
  Key(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  ClickAt(other.load(), POINT{50, 50});
  EXPECT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
  EXPECT_EQ(TCustomDCEdit::CurrentDropDown(), nullptr);
  ::PostThreadMessageW(thread_id, WM_QUIT, 0, 0);
  // WM_QUIT ends the message loop, and the thread destroys its own window, as Windows demands of
  // the creating thread. The join has to come before the captured locals go out of scope.
  thread.join();
}

TEST_F(DrivenEdit, NearTheBottomOfTheWorkAreaTheListOpensAbove) {
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  form->SetTop(work.bottom - 100);  // the list field ends below the work area
  PumpFor(30);
  Focus(list);
  Key(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  RECT edit_rect, popup_rect;
  ::GetWindowRect(list->Handle(), &edit_rect);
  ::GetWindowRect(popup->Handle(), &popup_rect);
  // Opened upwards, the list ends exactly at the field's outer top edge. There is no 2-pixel
  // overlap here as there is when it opens below.
  EXPECT_EQ(popup_rect.bottom, edit_rect.top);
  EXPECT_GE(popup_rect.top, work.top);
  EXPECT_LE(popup_rect.bottom, work.bottom);
  Key(VK_ESCAPE);
}

// The folder dialog is worked from a second thread with real keys while this thread
// runs the dialog.
class FolderDialogDriver {
 public:
  // The driver waits until the tree's selection shows `expected` (the preselected folder,
  // in any case); with to_parent the parent of that folder is then clicked in the tree;
  // the dialog is closed with `close_key`.
  FolderDialogDriver(std::string expected, bool to_parent, WORD close_key)
      : expected_(LowerCase(expected)), to_parent_(to_parent), close_key_(close_key),
        thread_([this] { Run(); }) {}
  // Joining keeps the members alive until Run is finished. The tests put each driver in a scope of
  // its own, so one has ended before the next looks for a dialog.
  ~FolderDialogDriver() { thread_.join(); }
  // This is the flag to poll from the other thread. The texts are plain strings, written before
  // done_ is set, so they may be read only after Done has returned true.
  bool Done() const { return done_; }
  const std::string& Selected() const { return selected_; }
  const std::string& Title() const { return title_; }
  bool Found() const { return found_; }

 private:
  // The work runs in a fixed order: find the dialog, wait for a settled selection, note the texts,
  // click if asked, press the closing key. If no dialog appears within 8 seconds, done_ is still
  // set, so Browse stops waiting and fails on Found instead.
  void Run() {
    HWND dialog = guidriver::WaitForTopLevel(::GetCurrentProcessId(), "#32770", "", 8000);
    found_ = dialog != nullptr;
    if (dialog) {
      // The tree is filled and the folder selected after the dialog shows, slowly on a
      // loaded machine: wait until the selection shows the expected folder and stays.
      HWND tree = nullptr;
      std::string last;
      // Each change of the selected text restarts this clock. The loop ends early only when the
      // text contains the expected name and has stood for more than 300 ms, about six polls of 50
      // ms.
      DWORD stable_since = ::GetTickCount(), start = stable_since;
      // After 20 seconds the driver goes on with the last text it saw. The dialog is still closed,
      // and the test's check of Selected shows what was wrong.
      while (::GetTickCount() - start < 20000) {
        // The tree can come later than the dialog's own window, so it is looked up again on each
        // round until it is found.
        if (!tree) tree = guidriver::Child(dialog, "SysTreeView32");
        std::string now = SelectedText(tree);
        if (now != last) {
          last = now;
          stable_since = ::GetTickCount();
        } else if (!now.empty() && LowerCase(now).find(expected_) != std::string::npos &&
                   ::GetTickCount() - stable_since > 300) {
          break;
        }
        ::Sleep(50);
      }
      selected_ = last;
      for (HWND child : guidriver::Children(dialog, "Static")) {
        std::string text = guidriver::WindowText(child);
        // The first static control with a text supplies the title; later ones do not overwrite it.
        if (!text.empty() && title_.empty()) title_ = text;
      }
      // The counter is shared by all drivers of the process, so successive dialogs get screenshots
      // with different numbers.
      static int shot = 0;
      SaveScreenshot("dc_folder_dialog" + std::to_string(++shot));
      if (to_parent_) ClickParent(tree);
      PressKey(close_key_);
    }
    // This is set last, after the texts are written and the closing key is sent, because the test
    // thread reads them as soon as it sees the flag.
    done_ = true;
  }

  static void ClickParent(HWND tree) {
    auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    auto parent = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
    RECT r{};
    std::memcpy(&r, &parent, sizeof(parent));  // TVM_GETITEMRECT takes the item in the rectangle
    // An item at the top of the tree has no parent, and an item that is not visible has no
    // rectangle; in both cases nothing is clicked. TRUE asks for the rectangle of the label alone,
    // so the click lands on the text.
    if (!parent || !::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return;
    guidriver::ClickClient(tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // The closing key must not overtake the click, or the dialog would return the folder that was
    // selected before.
    guidriver::WaitUntil([&] { return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(parent); }, 3000);
  }

  // A missing tree or a tree without a selection gives an empty text, which Run treats as not
  // ready yet. The buffer can be passed by pointer because the dialog belongs to this same
  // process.
  static std::string SelectedText(HWND tree) {
    if (!tree) return {};
    auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return {};
    wchar_t text[MAX_PATH] = L"";
    TVITEMW info{};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = MAX_PATH;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
    return FromWide(text);
  }

  std::string expected_;
  bool to_parent_;
  WORD close_key_;
  std::atomic<bool> done_{false}, found_{false};
  std::string selected_, title_;
  // Members are initialised in the order of declaration and the thread starts at once with Run,
  // which uses all the others. It therefore has to remain the last member.
  std::thread thread_;
};

class FolderDialog : public DrivenEdit {
 protected:
  void SetUp() override {
    DrivenEdit::SetUp();
    // The trailing backslash is removed so that the paths built from it contain single separators
    // and compare equal to what the field returns.
    windows = ExcludeTrailingPathDelimiter(dc::WindowsDirectory());
    system = windows + "\\system32";
    drivers = system + "\\drivers";
    ASSERT_TRUE(DirectoryExists(drivers));
  }
  // Clicks the browse button and lets the driver work the dialog.
  void Browse(FolderDialogDriver& driver) {
    // The click is only input; the dialog starts when the pumping below handles it. The driver
    // must already exist by then, since its thread is the one that closes the dialog.
    ClickAt(dir->Button1().Button().Handle(), Center(dir->Button1().Button().Handle()));
    // The limit is longer than the driver's own waits of 8 and 20 seconds, so the driver normally
    // gives up first.
    ASSERT_TRUE(PumpUntil([&] { return driver.Done(); }, 30000));
    // Done is set once the closing key has been sent. The extra pumping lets the dialog close and
    // the choice reach the field before the test reads it.
    PumpFor(100);
    ASSERT_TRUE(driver.Found());
  }
  // Folders of the system that stand unchanged while the tests run: the dialog's tree
  // under Wine finds a folder by comparing each parent with its date and size, so a
  // folder made or changed a moment before is sometimes not found.
  std::string windows, system, drivers;
};

TEST_F(FolderDialog, OpensAtTheFieldsFolderAndOkWritesTheChoiceBack) {
  dir->SetText(drivers + "\\");
  int changes = 0;
  dir->OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
  {
    FolderDialogDriver driver("drivers", false, VK_RETURN);
    Browse(driver);
    EXPECT_TRUE(SameText(driver.Selected(), "drivers")) << driver.Selected();
    EXPECT_EQ(driver.Title(), "Select Directory");
  }
  EXPECT_TRUE(SameText(dir->Text(), drivers)) << dir->Text();
  // The folder is the same, but the text went from a path with a trailing backslash to one
  // without, so it differs and counts as one change.
  EXPECT_EQ(changes, 1);
  {
    // The field now holds the drivers folder. The driver moves one level up before Return, so the
    // system folder comes back as the second change.
    FolderDialogDriver driver("drivers", true, VK_RETURN);  // the parent folder
    Browse(driver);
    EXPECT_TRUE(SameText(driver.Selected(), "drivers")) << driver.Selected();
  }
  EXPECT_TRUE(SameText(dir->Text(), system)) << dir->Text();
  EXPECT_EQ(changes, 2);
}

TEST_F(FolderDialog, CancelLeavesTheTextAndRaisesNoChange) {
  dir->SetText(drivers);
  int changes = 0;
  dir->OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
  // The driver selects the parent before it presses Escape, so a choice wrongly taken over would
  // show as the system folder in the text.
  FolderDialogDriver driver("drivers", true, VK_ESCAPE);
  Browse(driver);
  EXPECT_EQ(dir->Text(), drivers);
  EXPECT_EQ(changes, 0);
}

TEST_F(FolderDialog, MultipleDirsOpensAtTheLastFolderAndAppendsTheChoice) {
  dir->MultipleDirs = true;
  // Only the part behind the last semicolon decides where the dialog opens: the driver waits for
  // "drivers", not for the Windows folder.
  dir->SetText(windows + ";" + drivers);
  {
    FolderDialogDriver driver("drivers", true, VK_RETURN);
    Browse(driver);
    EXPECT_TRUE(SameText(driver.Selected(), "drivers")) << driver.Selected();
  }
  EXPECT_TRUE(SameText(dir->Text(), windows + ";" + drivers + ";" + system)) << dir->Text();
  // Without MultipleDirs the choice replaces the text.
  dir->MultipleDirs = false;
  dir->SetText(windows + ";" + drivers);
  {
    FolderDialogDriver driver("drivers", false, VK_RETURN);
    Browse(driver);
  }
  // With MultipleDirs off, both old entries are gone. The dialog still started at the last of
  // them, since Return without a move gives "drivers".
  EXPECT_TRUE(SameText(dir->Text(), drivers)) << dir->Text();
}

// A drive root keeps its backslash on the way into the dialog and back.
TEST_F(FolderDialog, ADriveRootStaysADriveRoot) {
  dir->SetText("C:\\");
  FolderDialogDriver driver("C:", false, VK_RETURN);
  Browse(driver);
  // The tree's label for a drive can hold more than its letter, so "C:" is looked for within the
  // label instead of being compared with it.
  EXPECT_NE(driver.Selected().find("C:"), std::string::npos) << driver.Selected();
  EXPECT_EQ(dir->Text(), "C:\\");
}

TEST_F(FolderDialog, AnEmptyFieldOpensAtInitialDir) {
  // The initial folder counts only because the field is empty, and accepting it unchanged writes
  // it into the field.
  dir->InitialDir = system;
  FolderDialogDriver driver("system32", false, VK_RETURN);
  Browse(driver);
  EXPECT_TRUE(SameText(driver.Selected(), "system32")) << driver.Selected();
  EXPECT_TRUE(SameText(dir->Text(), system)) << dir->Text();
}

TEST_F(DrivenEdit, TheSpaceKeyTogglesACheckEditUnlessReadOnly) {
  // Both parts are replaced: the editor by a check box and the list by the placeholder that never
  // drops. The fixture's popup pointer does not belong to this field's drop-down any more.
  list->SetEditClassName("TCheckEdit");
  list->SetPopupClassName("TDummyPopup");
  int changes = 0;
  list->OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
  Focus(list);
  // No text has been set, and the check editor reports its unchecked state as "False".
  EXPECT_EQ(list->Text(), "False");
  Key(VK_SPACE);
  ASSERT_TRUE(PumpUntil([&] { return list->Text() == "True"; }));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(list->Modified());
  list->SetReadOnly(true);
  Key(VK_SPACE);
  PumpFor(50);
  EXPECT_EQ(list->Text(), "True");
  EXPECT_EQ(changes, 1);
  list->SetReadOnly(false);
  // The mouse toggles as the space key does. The point lies near the left end at half height.
  ClickAt(list->Editor()->Handle(), POINT{5, list->Editor()->ClientHeight() / 2});
  EXPECT_TRUE(PumpUntil([&] { return list->Text() == "False"; }));
  Key(VK_DOWN, {VK_MENU});  // no drop-down for a check box
  PumpFor(50);
  EXPECT_FALSE(list->DroppedDown());
}

TEST_F(DrivenEdit, AColourIsPickedFromTheColourList) {
  list->SetEditClassName("TColorEdit");
  list->SetPopupClassName("TPopupColorBox");
  // The list is fetched after the class name was set, so the cast sees the colour list and not the
  // one made in SetUp.
  auto* colors = static_cast<TPopupColorBox*>(list->Popup());
  list->SetText("clTeal");
  Focus(list);
  Key(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown(); }));
  EXPECT_EQ(colors->ItemIndex(), 6);
  EXPECT_EQ(colors->ClientHeight(), 7 * colors->ItemHeight());
  PumpFor(50);
  SaveScreenshot("dc_colour_list");
  // The row is counted from the first visible one, so the click hits a visible item however far
  // the list has scrolled to show the current colour. The same sum then indexes kDropDownColors
  // for the expected value.
  RECT item = colors->ItemRect(colors->TopIndex() + 2);
  ClickAt(colors->Handle(), POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  EXPECT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
  std::string chosen = ColorToText(kDropDownColors[static_cast<size_t>(colors->TopIndex() + 2)]);
  EXPECT_EQ(list->Text(), chosen);
  EXPECT_EQ(colors->CurrentValue(), kDropDownColors[static_cast<size_t>(colors->TopIndex() + 2)]);
}

// A flat field shows its frame while the mouse is over it or it has the focus.
TEST_F(DrivenEdit, AFlatFieldShowsItsFrameUnderTheMouse) {
  list->SetFlat(true);
  // The focus alone would keep the frame visible, so it is parked in another control while the
  // effect of the mouse is tested.
  Focus(before);
  RECT r;
  ::GetWindowRect(list->Handle(), &r);
  MouseMoveTo(POINT{r.right + 60, r.bottom + 40});
  PumpFor(50);
  // FlatState is true while the frame is hidden, so the expectations turn around when the mouse
  // enters.
  EXPECT_TRUE(list->FlatState());
  MouseMoveTo(POINT{r.left + 20, (r.top + r.bottom) / 2});
  EXPECT_TRUE(PumpUntil([&] { return !list->FlatState(); }));
  SaveScreenshot("dc_flat_hover");
  MouseMoveTo(POINT{r.right + 60, r.bottom + 40});
  EXPECT_TRUE(PumpUntil([&] { return list->FlatState(); }));
  Focus(list);
  EXPECT_FALSE(list->FlatState());
}

// The accelerator letter of a field's caption brings the focus to its editor and clicks
// the field, whose click is passed on to the editor.
TEST_F(DrivenEdit, TheCaptionsAcceleratorFocusesTheFieldAndClicksItsEditor) {
  dir->SetCaption("&Spool");
  int field_clicks = 0, editor_clicks = 0;
  dir->OnClick = TNotifyEvent::FromCallable([&](TObject*) { ++field_clicks; });
  dir->Editor()->OnClick = TNotifyEvent::FromCallable([&](TObject*) { ++editor_clicks; });
  Focus(before);
  Key('S', {VK_MENU});
  EXPECT_TRUE(PumpUntil([&] { return Holds(dir); }));
  // Holds would also be satisfied with the focus on the outer window; this demands the inner
  // editor itself.
  EXPECT_EQ(::GetFocus(), dir->Editor()->Handle());
  EXPECT_EQ(field_clicks, 1);
  EXPECT_EQ(editor_clicks, 1);
}

// Alt+Down in a folder field drops nothing: the focus and the text stay.
TEST_F(DrivenEdit, AltDownInAFolderFieldDropsNothing) {
  dir->SetText("C:\\");
  Focus(dir);
  Key(VK_DOWN, {VK_MENU});
  PumpFor(200);
  EXPECT_FALSE(dir->DroppedDown());
  // The field does have a popup with a window; it just must not become visible.
  EXPECT_FALSE(::IsWindowVisible(dir->Popup()->Handle()));
  EXPECT_TRUE(Holds(dir));
  EXPECT_EQ(dir->Text(), "C:\\");
}

TEST_F(DrivenEdit, ADroppedFileListFillsTheField) {
  TempFolder temp;
  std::string file = temp.File("brief.txt", "x"), folder = temp.Folder("ordner");
  int drops = 0;
  dir->OnDropFiles = TNotifyEvent::FromCallable([&](TObject*) { ++drops; });
  // Not accepting files: a drop changes nothing.
  ::PostMessageW(dir->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropBlock({folder})), 0);
  PumpFor(50);
  EXPECT_EQ(dir->Text(), "");
  EXPECT_EQ(drops, 0);

  dir->SetAcceptFiles(true);
  EXPECT_NE(::GetWindowLongW(dir->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  dir->SetText("C:\\alt");
  ::PostMessageW(dir->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropBlock({file, folder})), 0);
  ASSERT_TRUE(PumpUntil([&] { return drops == 1; }));
  // The file comes first in the block and the folder is ignored, since without MultipleDirs a drop
  // gives a single entry. A file stands for the folder that contains it.
  EXPECT_EQ(dir->Text(), ExtractFilePath(file));  // only the first, as its folder

  dir->MultipleDirs = true;
  ::PostMessageW(dir->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropBlock({folder, file})), 0);
  ASSERT_TRUE(PumpUntil([&] { return drops == 2; }));
  // With MultipleDirs each dropped entry is taken in the order of the block. The drop replaces the
  // previous text, whereas the browse button appends to it.
  EXPECT_EQ(dir->Text(), folder + ";" + ExtractFilePath(file));
  dir->SetAcceptFiles(false);
  EXPECT_EQ(::GetWindowLongW(dir->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

}  // namespace
