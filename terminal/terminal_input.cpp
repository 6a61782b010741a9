// The terminal control's input: keys to the emulator, mouse selection and copying.
#include <windows.h>

#include <algorithm>

#include "terminal/terminal_control.h"
#include "terminal/terminal_emulator.h"

namespace {

// Keys of the cursor block that are keypad keys while NumLock is off.
uint16_t KeypadKey(uint16_t key) {
  // The keypad sends navigation codes while NumLock is off: keypad 7 arrives as VK_HOME and leaves
  // here as VK_NUMPAD7.
  switch (key) {
    case VK_CLEAR: return VK_NUMPAD5;
    case VK_PRIOR: return VK_NUMPAD9;
    case VK_NEXT: return VK_NUMPAD3;
    case VK_END: return VK_NUMPAD1;
    case VK_HOME: return VK_NUMPAD7;
    case VK_LEFT: return VK_NUMPAD4;
    case VK_UP: return VK_NUMPAD8;
    case VK_RIGHT: return VK_NUMPAD6;
    case VK_DOWN: return VK_NUMPAD2;
    case VK_INSERT: return VK_NUMPAD0;
    case VK_DELETE: return VK_DECIMAL;
    default: return key;
  }
}

}  // namespace

bool TIpCustomTerminal::HandleKeyDown(TMessage& message) {
  uint16_t key = static_cast<uint16_t>(message.WParam);
  const TShiftState shift = KeyboardShiftState();
  const bool ctrl_alone = (shift & (ssCtrl | ssShift | ssAlt)) == ssCtrl;
  if (key == VK_ESCAPE && selecting_) {
    Perform(WM_CANCELMODE, 0, 0);
    return true;
  }
  if (has_selection_ && ctrl_alone && (key == 'C' || key == VK_INSERT)) {
    CopyToClipboard();
    // The key press also makes a character message, character 3 for Ctrl+C. Taking it off the
    // queue keeps the copy from sending that character to the emulator as well.
    MSG pending;
    ::PeekMessageW(&pending, hwnd_, WM_CHAR, WM_CHAR, PM_REMOVE);
    return true;
  }
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return false;
  const bool extended = (message.LParam & (1 << 24)) != 0;
  // A keypad key comes without the extended flag, the separate cursor block with it, so the flag
  // and not the code tells keypad 7 from Home.
  if (!extended && (::GetKeyState(VK_NUMLOCK) & 1) == 0) key = KeypadKey(key);
  if (extended && key == VK_RETURN) key = VK_EXECUTE;
  // Bit 30 of lParam is set when the key was already down, so an auto-repeat reaches the emulator
  // with the top bit of its code set.
  if (message.LParam & (1 << 30)) key |= 0x8000;
  const uint16_t original = key;
  // KeyDown takes the code by reference: zero afterwards means the emulator used the key up, and
  // the inherited dispatch is skipped.
  CurrentEmulator()->KeyDown(key, shift);
  if (key == 0) {
    // The character the key would also make is not sent a second time.
    MSG pending;
    ::PeekMessageW(&pending, hwnd_, WM_CHAR, WM_CHAR, PM_REMOVE);
    ::PeekMessageW(&pending, hwnd_, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE);
    message.Result = 0;
    return true;
  }
  TIpBaseWinControl::Dispatch(message);
  if (!WantAllKeys) {
    key = original;
    CurrentEmulator()->KeyDown(key, shift);
  }
  return true;
}

void TIpCustomTerminal::KeyPress(char& key) {
  TIpBaseWinControl::KeyPress(key);
  if (key != 0) CurrentEmulator()->KeyPress(key);
}

// Turns a client point into a 1-based buffer cell. With clamp_to_buffer false the point is first
// pulled into the text area; with true it may lie outside the window, as in a drag, and the cell
// is limited to the buffer, scrollback included.
POINT TIpCustomTerminal::CellAt(int x, int y, bool clamp_to_buffer) const {
  if (!clamp_to_buffer) {
    x = std::clamp(x, 0, std::max(0, static_cast<int>(text_area_.right) - 1));
    y = std::clamp(y, 0, std::max(0, static_cast<int>(text_area_.bottom) - 1));
  }
  // Floor division: points left of or above the window give cells before the first.
  auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // With cells 8 wide, x = -1 gives -((1 + 7) / 8) = -1, the column before first_col_; plain
  // division would give 0 and so first_col_ itself.
  POINT cell{floor_div(x, CharWidth()) + first_col_, floor_div(y, CharHeight()) + first_row_};
  if (clamp_to_buffer) {
    cell.x = std::clamp(static_cast<int>(cell.x), 1, Columns());
    // Scrollback rows lie at 0 and below: 24 rows with a scrollback count of 100 allow rows -75 to
    // 24.
    cell.y = std::clamp(static_cast<int>(cell.y), Rows() - ScrollbackRows() + 1, Rows());
  }
  return cell;
}

void TIpCustomTerminal::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TIpBaseWinControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  SetFocus();
  ClearSelection();
  selecting_ = true;
  ::SetCapture(hwnd_);
  // The press marks nothing yet: has_selection_ stays false until ExtendSelection sees another
  // cell, so a plain click just clears the old selection.
  anchor_ = CellAt(x, y, false);
  sel_start_ = sel_end_ = anchor_;
}

void TIpCustomTerminal::MouseMove(TShiftState shift, int x, int y) {
  TIpBaseWinControl::MouseMove(shift, x, y);
  if (!selecting_) return;
  const POINT cell = CellAt(x, y, true);
  ExtendSelection(cell.x, cell.y);
}

void TIpCustomTerminal::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TIpBaseWinControl::MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbLeft && selecting_) {
    selecting_ = false;
    ::ReleaseCapture();
  }
}

// Sets or clears the selected bit over a stream of text, not a rectangle: from column 5 of row 2
// to column 3 of row 4, with 80 columns, it covers 5-80, 1-80 and 1-3. The ends must be in reading
// order.
void TIpCustomTerminal::MarkSelection(int from_col, int from_row, int to_col, int to_row, bool selected) {
  TIpTerminalBuffer& b = Buffer();
  const int cols = b.ColCount();
  for (int row = from_row; row <= to_row; ++row) {
    uint8_t* attrs = b.GetLineAttrPtr(row);
    if (!attrs) continue;
    const int first = row == from_row ? from_col : 1, last = row == to_row ? to_col : cols;
    for (int col = std::max(first, 1); col <= std::min(last, cols); ++col) {
      if (selected) {
        attrs[col - 1] |= kAttrSelected;
      } else {
        attrs[col - 1] &= static_cast<uint8_t>(~kAttrSelected);
      }
    }
    InvalidateRow(row);
  }
}

void TIpCustomTerminal::ExtendSelection(int col, int row) {
  const int cols = Columns();
  // Cells are numbered in reading order so that ranges can be compared as integers; with 80
  // columns, column 5 of row 2 is 164. Rows below 0 give negative numbers, which is why point()
  // rounds down.
  auto linear = [cols](POINT p) { return static_cast<int64_t>(p.y) * cols + (p.x - 1); };
  auto point = [cols](int64_t at) {
    const int64_t row = at >= 0 ? at / cols : -((-at + cols - 1) / cols);
    return POINT{static_cast<LONG>(at - row * cols + 1), static_cast<LONG>(row)};
  };
  const POINT cell{col, row};
  POINT start = anchor_, end = cell;
  if (linear(end) < linear(start)) std::swap(start, end);
  if (has_selection_ && linear(start) == linear(sel_start_) && linear(end) == linear(sel_end_)) return;
  if (!has_selection_ && linear(cell) == linear(anchor_)) return;
  const int64_t old_start = has_selection_ ? linear(sel_start_) : 0, old_end = has_selection_ ? linear(sel_end_) : -1;
  const int64_t new_start = linear(start), new_end = linear(end);
  // Cells leaving the stream, then cells entering it.
  auto apply = [&](int64_t from, int64_t to, bool selected) {
    if (from > to) return;
    const POINT a = point(from), b = point(to);
    MarkSelection(a.x, a.y, b.x, b.y, selected);
  };
  if (has_selection_) {
    // These four calls touch just the cells that differ. Shrinking 164-168 to 164-166 clears
    // 167-168 through the second call, while the other three get empty ranges, which apply
    // ignores.
    apply(old_start, std::min(old_end, new_start - 1), false);
    apply(std::max(old_start, new_end + 1), old_end, false);
    apply(new_start, std::min(new_end, old_start - 1), true);
    apply(std::max(new_start, old_end + 1), new_end, true);
  } else {
    apply(new_start, new_end, true);
  }
  sel_start_ = start;
  sel_end_ = end;
  has_selection_ = true;
}

void TIpCustomTerminal::ClearSelection() {
  if (!has_selection_) return;
  // Works from the stored ends, so it must run before sel_start_ and sel_end_ are overwritten, as
  // in MouseDown, or the old cells stay marked.
  MarkSelection(sel_start_.x, sel_start_.y, sel_end_.x, sel_end_.y, false);
  has_selection_ = false;
}

std::string TIpCustomTerminal::SelectedText() const {
  std::string text;
  if (!has_selection_) return text;
  TIpTerminalBuffer& b = Buffer();
  for (int row = sel_start_.y; row <= sel_end_.y; ++row) {
    const uint8_t* chars = b.GetLineCharPtr(row);
    if (!chars) continue;
    const int first = row == sel_start_.y ? sel_start_.x : 1;
    // The columns may have become fewer since the selection was made.
    const int last = row == sel_end_.y ? std::min(static_cast<int>(sel_end_.x), b.ColCount()) : b.ColCount();
    for (int col = first; col <= last; ++col) text += static_cast<char>(chars[col - 1]);
    text += "\r\n";
  }
  return text;
}

void TIpCustomTerminal::CopyToClipboard() {
  if (!has_selection_) return;  // nothing selected: the clipboard keeps what it has
  const std::string text = SelectedText();
  if (!::OpenClipboard(hwnd_)) return;
  ::EmptyClipboard();
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    char* target = static_cast<char*>(::GlobalLock(memory));
    std::copy(text.begin(), text.end(), target);
    target[text.size()] = '\0';
    ::GlobalUnlock(memory);
    // On success the system owns the memory and it must not be freed here; after a failure it is
    // still ours.
    if (!::SetClipboardData(CF_TEXT, memory)) ::GlobalFree(memory);
  }
  ::CloseClipboard();
}
