// The edit-control library's small routines: sorted lists, highlighted texts, columns,
// the folder dialog's tables and preselection, dropped files, broadcasts.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

#include "controls/dc_class_registry.h"
#include "controls/dc_consts.h"
#include "controls/dc_dropped_files.h"
#include "controls/dc_free_notifiers.h"
#include "controls/dc_highlight.h"
#include "controls/dc_path_dialog.h"
#include "controls/dc_routines.h"
#include "controls/dc_sorted_list.h"
#include "dc_test_support.h"
#include "framework/files.h"
#include "framework/form_reader_registry.h"
#include "framework/graphics.h"

namespace {

// Turns small numbers into list items. The lists compare the pointer values themselves, so these
// addresses need not point at anything.
void* P(uintptr_t v) { return reinterpret_cast<void*>(v); }

// On a miss, Find still sets the index to the place where the key would keep the order: 25 falls
// between 20 at index 1 and 30 at index 2, so it gives 2, and 40 gives 3, the count.
TEST(SortedList, FindGivesTheMatchOrTheInsertionPoint) {
  TCustomSortedList list;
  for (uintptr_t v : {10, 20, 30}) list.Add(P(v));
  struct Case {
    uintptr_t key;
    bool found;
    int index;
  } cases[] = {{5, false, 0}, {10, true, 0}, {25, false, 2}, {30, true, 2}, {40, false, 3}};
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a Find that leaves the index alone is noticed.
    int index = -1;
    EXPECT_EQ(list.Find(P(c.key), index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  // Unlike Find, IndexOfKey gives -1 for a missing key and no insertion point.
  EXPECT_EQ(list.IndexOfKey(P(25)), -1);
  // Remove returns the index the item had, or -1 when it is not in the list, as the second removal
  // shows.
  EXPECT_EQ(list.Remove(P(20)), 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Remove(P(20)), -1);
}

TEST(SortedList, DuplicatesRules) {
  TCustomSortedList accept;
  accept.Duplicates = TDuplicates::dupAccept;
  // The list is 10, 20, 20, 20, 30. A binary search would probe index 2 first, so Find has to go
  // on to the first equal item at index 1.
  for (uintptr_t v : {10, 20, 20, 20, 30}) accept.Add(P(v));
  int index = -1;
  ASSERT_TRUE(accept.Find(P(20), index));
  EXPECT_EQ(index, 1);  // the first of the equal items

  // Duplicates is not set here: ignoring them is the default, and a refused Add returns -1 instead
  // of an index.
  TCustomSortedList ignore;
  EXPECT_EQ(ignore.Add(P(7)), 0);
  EXPECT_EQ(ignore.Add(P(7)), -1);
  EXPECT_EQ(ignore.Count(), 1);

  TCustomSortedList error;
  error.Duplicates = TDuplicates::dupError;
  error.Add(P(7));
  EXPECT_THROW(error.Add(P(7)), EListError);
}

TEST(SortedList, UnsortedListScansInOrder) {
  TCustomSortedList list;
  // Sorting is switched off before the first Add, so the items keep the order in which they came:
  // 30, 10, 20, 10. Find then returns the first match, index 1, and not the later one at 3.
  list.Sorted = false;
  for (uintptr_t v : {30, 10, 20, 10}) list.Add(P(v));
  int index = -1;
  ASSERT_TRUE(list.Find(P(10), index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.IndexOf(P(20)), 2);
}

TEST(FreeNotifiers, EveryNotifierOfTheBlockHearsOnceEvenWhenOneLeaves) {
  TFreeNotifiersList list;
  int block = 0, other = 0;
  std::vector<std::string> heard;
  TFreeNotifyEvent second;
  // The callback captures its own variable by reference, so it can take itself off the list while
  // the list is notifying. The loop over the notifiers must neither skip the second one nor call
  // the first again.
  TFreeNotifyEvent first = TFreeNotifyEvent::FromCallable([&](void*) {
    heard.push_back("first");
    list.RemoveNotifier(&block, first);
  });
  second = TFreeNotifyEvent::FromCallable([&](void* p) {
    heard.push_back(p == &block ? "second" : "wrong block");
  });
  list.AddNotifier(&block, first);
  list.AddNotifier(&block, second);
  // The same notifier also watches another block; it must not be called for that one, and its
  // entry must survive.
  list.AddNotifier(&other, second);
  list.NotifyBlockFreed(&block);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
  // Notifying also drops the block's entry, so a second call for the same address reaches nobody.
  EXPECT_EQ(list.FindEntry(&block), nullptr);
  EXPECT_NE(list.FindEntry(&other), nullptr);
  list.NotifyBlockFreed(&block);  // nothing watches it any more
  EXPECT_EQ(heard.size(), 2u);
}

// PosFrom counts from 1 and returns 0 when nothing is found. In "abcb" the letter b stands at 2
// and 4, so a search from 3 gives 4 and one from 1 gives 2. The result is a position in the whole
// text, not one relative to the start.
TEST(Routines, PosFromAndMinMax) {
  EXPECT_EQ(dc::PosFrom("b", "abcb", 3), 4);
  EXPECT_EQ(dc::PosFrom("b", "abcb", 5), 0);
  EXPECT_EQ(dc::PosFrom("b", "abcb", 1), 2);
  EXPECT_EQ(dc::PosFrom("", "abc", 1), 0);
  EXPECT_EQ(dc::PosFrom("abcd", "abc", 1), 0);
  EXPECT_EQ(dc::PosFrom("bc", "abc", 3), 0);  // one character left, two needed
  EXPECT_EQ(dc::Min(-3, 2), -3);
  EXPECT_EQ(dc::Max(-3, 2), 2);
  EXPECT_EQ(dc::IncludeSlash("C:\\x"), "C:\\x\\");
  // An empty path stays empty; a lone backslash would name the root of the current drive.
  EXPECT_EQ(dc::IncludeSlash(""), "");
  EXPECT_EQ(dc::WindowsDirectory().back(), '\\');
  // The expected folder is built from the drive of the Windows directory, its first two characters
  // such as "C:".
  EXPECT_EQ(dc::ProgramFilesDirectory(), dc::WindowsDirectory().substr(0, 2) + "\\Program Files\\");
}

// The start counts from 1 in the text without markers: in "ab~cd~ef" the run "cd" begins at 3 and
// is 2 long. With one marker the run goes to the end of the text, and with none both numbers are
// 0. A third marker is ordinary text, so "~x~y~z" keeps its last tilde.
TEST(Highlight, SplitAtTheFirstTwoMarkers) {
  struct Case {
    const char* text;
    const char* plain;
    int start, length;
  } cases[] = {{"ab~cd~ef", "abcdef", 3, 2}, {"ab~cdef", "abcdef", 3, 4}, {"abc", "abc", 0, 0},
               {"~x~y~z", "xy~z", 1, 1},     {"", "", 0, 0}};
  for (const Case& c : cases) {
    int start = -1, length = -1;
    std::string plain;
    SplitHighlight(c.text, start, length, plain);
    EXPECT_EQ(plain, c.plain) << c.text;
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
}

TEST(Highlight, ColumnsAreCutAtBars) {
  std::string text = "one|two||four";
  int position = 1;
  std::vector<std::string> parts;
  std::string part;
  // The loop ends because each call moves the position past the column and its bar. In the 13
  // characters of "one|two||four" the columns begin at 1, 5, 9 and 10, and the one at 9 is empty
  // because a bar stands there.
  while (position <= static_cast<int>(text.size())) {
    ExtractColumn(text, position, part);
    parts.push_back(part);
  }
  EXPECT_EQ(parts, (std::vector<std::string>{"one", "two", "", "four"}));
}

TEST(Highlight, ExtentAddsTheRunsWithTheMiddleOneBold) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // A new memory device context has a bitmap of a single pixel, so a real one is selected to draw
  // on. The old one is put back at the end, because a bitmap cannot be deleted while it is
  // selected.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 400, 20);
  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  TFont normal, bold;
  bold.SetStyle(fsBold);
  SIZE plain{0, 0}, marked{0, 0}, empty{5, 5};
  ::SelectObject(dc, normal.Handle());
  // Measures with the font selected in the device context, hence the SelectObject just before.
  // With the normal font for both runs the marked text must come out equally wide.
  TextExtent(dc, "abcdefgh", plain);
  HighlightedTextExtent(dc, normal.Handle(), normal.Handle(), marked, "ab~cdef~gh");
  EXPECT_EQ(marked.cx, plain.cx);  // the markers take no room
  HighlightedTextExtent(dc, normal.Handle(), bold.Handle(), marked, "ab~cdef~gh");
  EXPECT_GT(marked.cx, plain.cx);
  // The size starts at 5 by 5, so the zeros below prove that empty text sets both fields.
  TextExtent(dc, "", empty);
  EXPECT_EQ(empty.cx, 0);
  EXPECT_EQ(empty.cy, 0);

  // Drawing moves the rectangle's edge by the runs' widths, from the left or the right.
  RECT r{0, 0, 400, 20};
  // Start 3 and length 4 mark "cdef", the same run as in "ab~cdef~gh", so the width measured above
  // can be compared with the moved edge. The flag picks the side: false moves the left edge
  // rightwards, true moves the right edge leftwards.
  DrawHighlightedText(dc, normal.Handle(), bold.Handle(), false, 3, 4, "abcdefgh", r);
  EXPECT_EQ(r.left, marked.cx);
  RECT right{0, 0, 400, 20};
  DrawHighlightedText(dc, normal.Handle(), bold.Handle(), true, 3, 4, "abcdefgh", right);
  EXPECT_EQ(right.right, 400 - marked.cx);
  ::SelectObject(dc, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
}

TEST(PathDialog, RootAndFlagTables) {
  struct Case {
    TDCPathDialogRoot root;
    int folder;
  } roots[] = {{TDCPathDialogRoot::pdrNone, CSIDL_DESKTOP},       {TDCPathDialogRoot::pdrBitBucket, CSIDL_BITBUCKET},
               {TDCPathDialogRoot::pdrControls, CSIDL_CONTROLS},  {TDCPathDialogRoot::pdrDrives, CSIDL_DRIVES},
               {TDCPathDialogRoot::pdrPersonal, CSIDL_PERSONAL},  {TDCPathDialogRoot::pdrStartup, CSIDL_STARTUP},
               {TDCPathDialogRoot::pdrTemplates, CSIDL_TEMPLATES}};
  for (const Case& c : roots) EXPECT_EQ(PathDialogRootFolder(c.root), c.folder) << static_cast<int>(c.root);
  EXPECT_EQ(PathDialogBrowseFlags(pdfReturnOnlyFSDirs), static_cast<UINT>(BIF_RETURNONLYFSDIRS));
  // Flags combine bit by bit, and each one is translated to its shell counterpart separately.
  EXPECT_EQ(PathDialogBrowseFlags(pdfBrowseForComputer | pdfDontGoBelowDomain),
            static_cast<UINT>(BIF_BROWSEFORCOMPUTER | BIF_DONTGOBELOWDOMAIN));
  TDCPathDialog dialog(nullptr);
  EXPECT_EQ(dialog.Flags, pdfReturnOnlyFSDirs);
  EXPECT_EQ(dialog.Root, TDCPathDialogRoot::pdrNone);
}

// A drive root keeps its backslash because "C:" alone means the current folder on that drive, not
// its root.
TEST(PathDialog, SelectedItemDropsOneTrailingBackslashButKeepsADriveRoot) {
  TDCPathDialog dialog(nullptr);
  struct Case {
    const char* value;
    const char* stored;
  } cases[] = {{"C:\\Temp\\", "C:\\Temp"}, {"C:\\Temp", "C:\\Temp"}, {"C:\\", "C:\\"}, {"D:\\a\\b\\", "D:\\a\\b"}};
  for (const Case& c : cases) {
    dialog.SetSelectedItem(c.value);
    EXPECT_EQ(dialog.SelectedItem(), c.stored) << c.value;
  }
  // An empty value is not stored as such: the current directory takes its place.
  dialog.SetSelectedItem("");
  EXPECT_EQ(dialog.SelectedItem(), GetCurrentDir());
}

TEST(DroppedFiles, DirectoriesOnlyAndMultiple) {
  TempFolder temp;
  std::string a = temp.Folder("a"), b = temp.Folder("b"), file = temp.File("c.txt", "x");
  std::vector<std::string> names = {a, file, b};

  // The result starts at 1, so the 0 checked below shows that the message was marked as handled.
  TMessage message{WM_DROPFILES, reinterpret_cast<uintptr_t>(MakeDropBlock(names)), 0, 1};
  std::string text;
  GetDroppedFiles(true, true, ";", text, message);
  // With directories wanted, a dropped file is replaced by its folder, which keeps its trailing
  // backslash, while dropped folders stay as they are.
  EXPECT_EQ(text, a + ";" + ExtractFilePath(file) + ";" + b);
  EXPECT_EQ(message.Result, 0);

  // Each message gets a new block, since a drop's handle is freed when the drop is finished.
  TMessage only_first{WM_DROPFILES, reinterpret_cast<uintptr_t>(MakeDropBlock(names)), 0, 1};
  GetDroppedFiles(true, false, ";", text, only_first);
  // Without the multiple flag the first name alone is taken. The text still held the earlier list,
  // so it is replaced and not added to.
  EXPECT_EQ(text, a);

  TMessage as_files{WM_DROPFILES, reinterpret_cast<uintptr_t>(MakeDropBlock({file, a})), 0, 1};
  GetDroppedFiles(false, true, "|", text, as_files);
  // With directories not asked for, the names pass unchanged and in order, folders included.
  EXPECT_EQ(text, file + "|" + a);
}

// Names longer than the 255 characters a fixed buffer would take come through whole.
TEST(DroppedFiles, LongNamesAreReadAtTheirFullLength) {
  TempFolder temp;
  std::string deep = temp.Path();
  // Six parts of 41 characters add 246 to the temporary path; the assertion makes sure that the
  // sum really passes 255. The folders are never created, since the name in the block is enough.
  for (int i = 0; i < 6; ++i) deep += "\\" + std::string(40, static_cast<char>('a' + i));
  ASSERT_GT(deep.size(), 255u);
  TMessage message{WM_DROPFILES, reinterpret_cast<uintptr_t>(MakeDropBlock({deep})), 0, 1};
  std::string text;
  GetDroppedFiles(true, false, ";", text, message);
  EXPECT_EQ(text, deep);
}

// A listener object recording what it hears; it may leave the list while hearing.
class Listener : public TObject {
 public:
  Listener(std::vector<std::string>& log, std::string name, bool leave, intptr_t result)
      : log_(log), name_(std::move(name)), leave_(leave), result_(result) {}
  void Dispatch(TMessage& message) override {
    log_.push_back(name_);
    message.Result = result_;
    // Leaving in the middle of a broadcast shortens the list that is being walked, which the walk
    // has to survive.
    if (leave_) RemoveListener(this);
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  bool leave_;
  intptr_t result_;
};

TEST(Broadcast, ListenersHearFromTheLastToTheFirstAndMayLeave) {
  std::vector<std::string> log;
  Listener a(log, "a", false, 0), b(log, "b", true, 0), c(log, "c", false, 0);
  AddListener(&a);
  AddListener(&b);
  AddListener(&c);
  // The order is now b, c, a. Walking from the last to the first gives a, c, b, and b leaves the
  // list while it is being called.
  AddListener(&a);  // moved to the end, not listed twice
  EXPECT_EQ(ListenerCount(), 3);
  EXPECT_TRUE(Broadcast(WM_USER, 0, 0, false));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(ListenerCount(), 2);  // b left
  log.clear();
  Listener stopper(log, "stop", false, 1);
  AddListener(&stopper);
  // The listener answers 1, and with the stop flag a result other than 0 ends the walk and makes
  // Broadcast return false. It was added last and hears first, so a and c are not reached.
  EXPECT_FALSE(Broadcast(WM_USER, 0, 0, true));
  EXPECT_EQ(log, (std::vector<std::string>{"stop"}));
  log.clear();
  EXPECT_TRUE(Broadcast(WM_USER, 0, 0, false));  // without the stop flag everyone hears
  EXPECT_EQ(log.size(), 3u);
  // The listeners are local objects, so they must leave the global list before the test returns.
  for (TObject* o : std::initializer_list<TObject*>{&a, &c, &stopper}) RemoveListener(o);
}

TEST(ClassRegistries, LibraryClassesAreListedOnceWithTheirFlagsAndFirstPage) {
  TClassRegistry& registry = TClassRegistry::Get();
  const TClassInfo* form = registry.FindClass("TForm");
  const TClassInfo* panel = registry.FindClass("TPanel");
  std::vector<std::string> log;
  Listener listener(log, "listener", false, 0);
  AddListener(&listener);
  // Items may already be registered, so the checks below count from here.
  int before = ClassItems().Count();
  RegisterLibraryClasses("Erste", {form, panel}, 8);
  // TForm is registered a second time: no new item appears, its flags are joined to 8 | 4 = 12,
  // and the page of the first registration stays. Hence two new items, not three.
  RegisterLibraryClasses("Zweite", {form}, 4);
  RemoveListener(&listener);
  EXPECT_EQ(log.size(), 2u);  // one broadcast per registration
  ASSERT_EQ(ClassItems().Count(), before + 2);
  auto* item = static_cast<TClassItem*>(ClassItems().Items(before));
  EXPECT_EQ(item->ClassRef, form);
  EXPECT_EQ(item->Flags, 8 | 4);
  EXPECT_EQ(item->Page, "Erste");
  EXPECT_EQ(item->Instance, ::GetModuleHandleW(nullptr));
  // Clears everything this executable registered, including items from before the test, as the
  // count of 0 shows. Tests that run later in the same process start from the emptied list.
  RemoveModuleItems(ClassItems(), ::GetModuleHandleW(nullptr));
  EXPECT_EQ(ClassItems().Count(), 0);
  // Compares addresses: the class list itself must be among the collections, not a copy of it.
  EXPECT_NE(std::find(PackagedCollections().begin(), PackagedCollections().end(), &ClassItems()),
            PackagedCollections().end());
}

TEST(LibraryTexts, TheTwelveResourceStrings) {
  EXPECT_EQ(DCResString(SDCErrorUpdatingResource), "Error updating resource");
  // The texts come back with their placeholders unfilled; formatting is left to the caller.
  EXPECT_EQ(DCResString(SDCCantDeleteFile), "Can't delete file %S");
  EXPECT_EQ(DCResString(SDCErrorCode), "\r\nError code : %d");
  EXPECT_EQ(DCResString(SDCResourceNotFound), "Resource not found");
  EXPECT_EQ(DCResString(SDCSelectDirectory), "Select Directory");
  // The ids 64898 to 64909 are the twelve texts, and each must be present in the program's
  // resources.
  for (unsigned id = 64898; id <= 64909; ++id) EXPECT_FALSE(DCResString(id).empty()) << id;
}

TEST(CheckBox, CellOfTheSystemBitmap) {
  EXPECT_GT(CheckBoxSize(), 8);
  EXPECT_GT(CheckBoxWidth(), 8);
}

}  // namespace
