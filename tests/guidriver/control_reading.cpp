/*
 * Reads texts, rectangles and selections from controls by sending them messages. Edit, list box
 * and combo box messages are given local buffers. For list views, headers, trees, status bars and
 * tabs, a RemoteMemory block is allocated in the control's process: a structure is put there if
 * the message needs one, the message is sent with the block's address, and the answer is read
 * back. Wide texts pass through FromWide on their way out. Most failures give an empty or zero
 * result, but RemoteMemory throws when the other process cannot be opened or accessed.
 */
#include "control_reading.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/strings.h"
#include "remote_memory.h"
#include "window_search.h"

namespace guidriver {

namespace {
// Counts wchar_t units, not bytes. Where it is passed as cchTextMax it includes the terminator, so
// at most 1023 characters of a text come back.
constexpr size_t kTextChars = 1024;

DWORD ProcessOf(HWND window) {
  // Stays 0 for an invalid window; OpenProcess refuses that id, so the RemoteMemory built from it
  // throws.
  DWORD id = 0;
  ::GetWindowThreadProcessId(window, &id);
  return id;
}

// The item texts of a list or combo box (the system copies them between processes).
std::vector<std::string> StringItems(HWND box, UINT count_message, UINT length_message, UINT text_message,
                                     LRESULT error) {
  // An error comes back as -1, so the loop does not run and the result is empty.
  int count = static_cast<int>(::SendMessageW(box, count_message, 0, 0));
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    LRESULT length = ::SendMessageW(box, length_message, static_cast<WPARAM>(i), 0);
    // An item may have gone since the count was taken; the texts read so far are still returned.
    if (length == error) break;
    // One unit more than the length, for the terminator the control writes. For "abc" the buffer
    // holds 4 units and the resize below cuts it back to 3.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    length = ::SendMessageW(box, text_message, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length == error ? 0 : static_cast<size_t>(length));
    texts.push_back(FromWide(text));
  }
  return texts;
}
}  // namespace

std::string EditText(HWND edit) {
  DWORD_PTR length = 0;
  // A target that does not answer costs at most about 2 seconds here and yields "", where a plain
  // SendMessageW would block the caller with it.
  if (!::SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return std::string();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             2000, &copied))
    return std::string();
  // The text can change between the two messages, so the reported count is capped by the buffer: a
  // first length of 5 gives 6 units, of which at most 5 are kept.
  text.resize(std::min(static_cast<size_t>(copied), text.size() - 1));
  return FromWide(text);
}

std::vector<ColumnInfo> ListViewColumns(HWND list_view) {
  auto header = reinterpret_cast<HWND>(::SendMessageW(list_view, LVM_GETHEADER, 0, 0));
  // A list view without a header gives a count of 0 and so an empty result.
  int count = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  RemoteMemory memory(ProcessOf(list_view), sizeof(HDITEMW) + kTextChars * sizeof(wchar_t));
  std::vector<ColumnInfo> columns;
  for (int i = 0; i < count; ++i) {
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    // This address is valid in the other process, not here. The text buffer starts right behind
    // the structure in the same block.
    item.pszText = static_cast<wchar_t*>(memory.Address(sizeof(HDITEMW)));
    item.cchTextMax = kTextChars;
    memory.Put(item);
    // Empties the buffer first, so a column whose text is not delivered reads as "" and not as the
    // caption of the column before it.
    memory.Put(L'\0', sizeof(HDITEMW));
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), memory.Param());
    item = memory.Get<HDITEMW>();
    // HDM_GETITEMW does not report a text length, so the whole buffer is fetched and FromWide
    // stops at the terminator. The last unit is overwritten with one, which keeps that search
    // inside the vector.
    std::vector<wchar_t> text(kTextChars);
    memory.Read(sizeof(HDITEMW), text.data(), kTextChars * sizeof(wchar_t));
    text.back() = L'\0';
    columns.push_back({FromWide(text.data()), item.cxy});
  }
  return columns;
}

std::vector<std::vector<std::string>> ListViewRows(HWND list_view) {
  size_t columns = ListViewColumns(list_view).size();
  // Without header columns the item text itself is still read, as a single cell for each row.
  if (columns == 0) columns = 1;
  int count = static_cast<int>(::SendMessageW(list_view, LVM_GETITEMCOUNT, 0, 0));
  RemoteMemory memory(ProcessOf(list_view), sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
  std::vector<std::vector<std::string>> rows;
  for (int row = 0; row < count; ++row) {
    std::vector<std::string> cells;
    for (size_t column = 0; column < columns; ++column) {
      LVITEMW item{};
      // Sub-item 0 is the item's own text; the further columns follow from 1.
      item.iSubItem = static_cast<int>(column);
      item.pszText = static_cast<wchar_t*>(memory.Address(sizeof(LVITEMW)));
      item.cchTextMax = kTextChars;
      memory.Put(item);
      auto length = static_cast<size_t>(
          ::SendMessageW(list_view, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), memory.Param()));
      // The message returns the number of characters, so no terminator has to be searched for.
      cells.push_back(memory.Text(sizeof(LVITEMW), std::min(length, kTextChars)));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::vector<std::string> StatusBarTexts(HWND status_bar) {
  int count = static_cast<int>(::SendMessageW(status_bar, SB_GETPARTS, 0, 0));
  RemoteMemory memory(ProcessOf(status_bar), kTextChars * sizeof(wchar_t));
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    // The length is in the low word; the high word holds the part's drawing style and must be cut
    // off.
    auto length = static_cast<size_t>(LOWORD(::SendMessageW(status_bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(i), 0)));
    if (length >= kTextChars) length = kTextChars - 1;
    ::SendMessageW(status_bar, SB_GETTEXTW, static_cast<WPARAM>(i), memory.Param());
    texts.push_back(memory.Text(0, length));
  }
  return texts;
}

std::vector<RECT> StatusBarRects(HWND status_bar) {
  int count = static_cast<int>(::SendMessageW(status_bar, SB_GETPARTS, 0, 0));
  RemoteMemory memory(ProcessOf(status_bar), sizeof(RECT));
  std::vector<RECT> rects;
  for (int i = 0; i < count; ++i) {
    // Cleared for each panel, so a failed message gives an empty rectangle and not the one of the
    // panel before.
    memory.Put(RECT{0, 0, 0, 0});
    ::SendMessageW(status_bar, SB_GETRECT, static_cast<WPARAM>(i), memory.Param());
    rects.push_back(memory.Get<RECT>());
  }
  return rects;
}

std::vector<std::string> ListBoxTexts(HWND list_box) {
  return StringItems(list_box, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_ERR);
}

int ListBoxCount(HWND list_box) { return static_cast<int>(::SendMessageW(list_box, LB_GETCOUNT, 0, 0)); }

std::string ListBoxItemText(HWND list_box, int index) {
  LRESULT length = ::SendMessageW(list_box, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return std::string();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  length = ::SendMessageW(list_box, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(length == LB_ERR ? 0 : static_cast<size_t>(length));
  return FromWide(text);
}

// Returns -1 (LB_ERR) when nothing is selected.
int ListBoxSelection(HWND list_box) { return static_cast<int>(::SendMessageW(list_box, LB_GETCURSEL, 0, 0)); }

RECT ListBoxItemRect(HWND list_box, int index) {
  RECT rect{0, 0, 0, 0};
  ::SendMessageW(list_box, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

std::vector<std::string> ComboBoxTexts(HWND combo_box) {
  return StringItems(combo_box, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_ERR);
}

// Returns -1 (CB_ERR) when nothing is selected.
int ComboBoxSelection(HWND combo_box) { return static_cast<int>(::SendMessageW(combo_box, CB_GETCURSEL, 0, 0)); }

HTREEITEM TreeSelection(HWND tree) {
  // The caret item is the tree's selected item; the result is null when there is none.
  return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

namespace {
// Shared by the text and the state readers: `mask` picks what the tree fills in, and a null `text`
// skips fetching the characters. The pszText of the returned structure points into the other
// process, into a block already freed on return, so it must not be followed.
TVITEMW TreeItem(HWND tree, HTREEITEM item, UINT mask, std::string* text) {
  RemoteMemory memory(ProcessOf(tree), sizeof(TVITEMW) + kTextChars * sizeof(wchar_t));
  TVITEMW data{};
  data.mask = mask | TVIF_HANDLE;
  data.hItem = item;
  data.stateMask = TVIS_STATEIMAGEMASK;
  data.pszText = static_cast<wchar_t*>(memory.Address(sizeof(TVITEMW)));
  data.cchTextMax = kTextChars;
  memory.Put(data);
  memory.Put(L'\0', sizeof(TVITEMW));
  ::SendMessageW(tree, TVM_GETITEMW, 0, memory.Param());
  data = memory.Get<TVITEMW>();
  if (text) {
    std::vector<wchar_t> chars(kTextChars);
    memory.Read(sizeof(TVITEMW), chars.data(), kTextChars * sizeof(wchar_t));
    chars.back() = L'\0';
    *text = FromWide(chars.data());
  }
  return data;
}
}  // namespace

std::string TreeItemText(HWND tree, HTREEITEM item) {
  std::string text;
  TreeItem(tree, item, TVIF_TEXT, &text);
  return text;
}

int TreeItemStateImage(HWND tree, HTREEITEM item) {
  // The state image index sits in bits 12 to 15: a state of 0x2000 gives 2.
  return static_cast<int>((TreeItem(tree, item, TVIF_STATE, nullptr).state & TVIS_STATEIMAGEMASK) >> 12);
}

RECT TreeItemRect(HWND tree, HTREEITEM item) {
  // The block carries the handle in and the rectangle out, so the larger of the two, RECT, sets
  // its size.
  RemoteMemory memory(ProcessOf(tree), sizeof(RECT));
  // The message reads the item's handle from the start of the rectangle.
  memory.Put(item);
  // TRUE asks for the text part only. The message fails for an item that is not visible, such as
  // one under a collapsed parent, and the result is then all zeros.
  if (!::SendMessageW(tree, TVM_GETITEMRECT, TRUE, memory.Param())) return RECT{0, 0, 0, 0};
  return memory.Get<RECT>();
}

std::string ClipboardText() {
  std::string text;
  // A clipboard held open by another program also gives "", just as one without text does.
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* chars = static_cast<const char*>(::GlobalLock(data))) {
      // The characters are copied before the unlock and the close, because the memory belongs to
      // the clipboard and may go away afterwards.
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

void EmptyTheClipboard() {
  // While another program holds the clipboard open, its contents stay as they are.
  if (!::OpenClipboard(nullptr)) return;
  ::EmptyClipboard();
  ::CloseClipboard();
}

RECT TabItemRect(HWND tab_control, int index) {
  RemoteMemory memory(ProcessOf(tab_control), sizeof(RECT));
  if (!::SendMessageW(tab_control, TCM_GETITEMRECT, static_cast<WPARAM>(index), memory.Param())) return RECT{0, 0, 0, 0};
  return memory.Get<RECT>();
}

HWND ListBoxWith(HWND parent, const std::string& text) {
  for (HWND list : Children(parent, "ListBox")) {
    std::vector<std::string> texts = ListBoxTexts(list);
    // The whole item must match, case included: "Open" does not find "Open file". A hidden list
    // box with the same text is passed over.
    if (std::find(texts.begin(), texts.end(), text) != texts.end() && ::IsWindowVisible(list)) return list;
  }
  return nullptr;
}

}  // namespace guidriver
