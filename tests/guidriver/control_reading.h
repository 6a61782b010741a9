// Reading the contents of another process's controls. The system copies the list box's
// texts and rectangles between processes; the common controls' structures are placed
// in the other process's memory.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace guidriver {

struct ColumnInfo {
  std::string caption;
  int width = 0;
};

// The text of an edit control (WM_GETTEXT: the system copies it between processes).
std::string EditText(HWND edit);

// The columns of a report-style list view, from its header.
std::vector<ColumnInfo> ListViewColumns(HWND list_view);
// Every row of a list view: the item text followed by its sub-item texts.
std::vector<std::vector<std::string>> ListViewRows(HWND list_view);

// The texts of a status bar's panels.
std::vector<std::string> StatusBarTexts(HWND status_bar);
// The rectangles of a status bar's panels, in its client coordinates.
std::vector<RECT> StatusBarRects(HWND status_bar);

// The item texts of a list box that keeps strings.
std::vector<std::string> ListBoxTexts(HWND list_box);
// The number of items, and one item's text ("" for an index outside them): for long lists.
int ListBoxCount(HWND list_box);
std::string ListBoxItemText(HWND list_box, int index);
int ListBoxSelection(HWND list_box);
// An item's rectangle in the list box's client coordinates.
RECT ListBoxItemRect(HWND list_box, int index);
// The visible list box (a child at any level) of `parent` that holds this text; nullptr
// when there is none.
HWND ListBoxWith(HWND parent, const std::string& text);

// A tab's rectangle in the tab control's client coordinates.
RECT TabItemRect(HWND tab_control, int index);

// The clipboard's text (CF_TEXT); "" when it holds none.
std::string ClipboardText();
void EmptyTheClipboard();

// The item texts of a combo box.
std::vector<std::string> ComboBoxTexts(HWND combo_box);
int ComboBoxSelection(HWND combo_box);

// Tree views: the selected item, an item's text and its rectangle in client coordinates
// (the text part only).
HTREEITEM TreeSelection(HWND tree);
std::string TreeItemText(HWND tree, HTREEITEM item);
RECT TreeItemRect(HWND tree, HTREEITEM item);
// The state image index of an item (0 for none).
int TreeItemStateImage(HWND tree, HTREEITEM item);

}  // namespace guidriver
