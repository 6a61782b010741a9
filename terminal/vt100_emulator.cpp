/*
 * Connects the VT100 logic to a terminal control: it feeds received bytes to the logic, sends keys
 * and replies back, and paints the buffer. The buffer, parser, key map and character sets live in
 * logic_, and the base class's pointers refer into it. Painting goes through PaintLine, which
 * works out the cells on view and has them cut into attribute runs, and PaintRuns, which draws
 * those runs. Blinking cells are listed after a received block that leaves changed cells, and
 * BlinkPaint repaints them from that list.
 */
#include "terminal/vt100_emulator.h"

#include <windows.h>

#include <algorithm>

#include "net/sock_control.h"
#include "terminal/terminal_control.h"

TIpVT100Emulator::TIpVT100Emulator(TComponent* owner) : TIpTerminalEmulator(owner) {
  buffer_ = &logic_.Buffer();
  char_set_mapping_ = &logic_.CharSets();
  keyboard_mapping_ = &logic_.KeyMap();
  parser_ = &logic_.Parser();
  SetTelnetTermType("vt100");
  logic_.SetHost(this);
  RelayCursorMoves();
  logic_.KeyMap().LoadFromRes(::GetModuleHandleW(nullptr), "IPVT100KeyMap");
  logic_.CharSets().LoadFromRes(::GetModuleHandleW(nullptr), "IPVT100CharSet");
  AnnounceToOwner();
}

TIpVT100Emulator::~TIpVT100Emulator() {
  Destroying();
  // The control is let go while logic_ and its buffer still exist; members are destroyed after
  // this body has run.
  SetTerminal(nullptr);
  logic_.SetHost(nullptr);
}

bool TIpVT100Emulator::NeedsUpdate() { return buffer_->HasInvalidRect() || full_repaint_ || buffer_->GetCursorMoved(); }

void TIpVT100Emulator::SetTerminal(TIpCustomTerminal* terminal) { TIpTerminalEmulator::SetTerminal(terminal); }

void TIpVT100Emulator::ClearScreen() { buffer_->EraseScreen(); }
void TIpVT100Emulator::ClearAll() { logic_.ClearAll(); }

bool TIpVT100Emulator::IsMasterTerminal() { return Terminal() && Terminal()->IsMasterTerminal(); }

void TIpVT100Emulator::SendReply(const std::string& bytes) {
  if (TIpCustomTerminal* t = Terminal(); t && t->SockControl() && t->Socket() != INVALID_SOCKET)
    t->SockControl()->PutString(t->Socket(), bytes, false);
}

void TIpVT100Emulator::Beep() { ::MessageBeep(0x40); }

void TIpVT100Emulator::SetColumns(int columns) {
  if (Terminal()) {
    Terminal()->SetColumns(columns);
  } else {
    buffer_->tbSetColCount(columns);
  }
}

void TIpVT100Emulator::RepaintRow(int row) {
  if (Terminal()) Terminal()->InvalidateRow(row);
}

void TIpVT100Emulator::RepaintScreen() {
  full_repaint_ = true;
  if (Terminal() && Terminal()->HandleAllocated()) Terminal()->Invalidate();
}

void TIpVT100Emulator::ProcessBlock(const uint8_t* bytes, size_t count) {
  logic_.ProcessBlock(bytes, count);
  if (buffer_->HasInvalidRect()) BuildBlinkList();
}

void TIpVT100Emulator::BuildBlinkList() {
  blink_runs_.clear();
  const int first = Terminal() ? Terminal()->FirstVisibleRow() : 1;
  for (int row = first; row < first + buffer_->RowCount(); ++row) {
    const uint8_t* attrs = buffer_->GetLineAttrPtr(row);
    if (!attrs) continue;
    int start = 0;
    // The loop runs one column past the end so that a run reaching the edge is closed: with 80
    // columns, blinking cells 78-80 are stored at column 81. The bound is tested before attrs is
    // read.
    for (int col = 1; col <= buffer_->ColCount() + 1; ++col) {
      const bool blink = col <= buffer_->ColCount() && (attrs[col - 1] & kAttrBlink);
      if (blink && start == 0) start = col;
      if (!blink && start != 0) {
        blink_runs_.push_back(TBlinkRun{row, start, col - 1});
        start = 0;
      }
    }
  }
}

void TIpVT100Emulator::BlinkPaint(bool visible) {
  // Runs hold buffer columns, hence line_cols is true. In the off phase visible is false and
  // PaintLine fills the cells without their text.
  for (const TBlinkRun& run : blink_runs_) PaintLine(run.row, run.first_col, true, visible, run.last_col);
}

void TIpVT100Emulator::KeyDown(uint16_t& key, TShiftState shift) {
  const uint16_t plain = static_cast<uint16_t>(key & ~kKeyRepeatBit);
  unsigned modifiers = 0;
  if (shift & ssShift) modifiers |= kKeyShift;
  if (shift & ssAlt) modifiers |= kKeyAlt;
  if (shift & ssCtrl) modifiers |= kKeyCtrl;
  std::vector<TIpKeyByte> bytes;
  if (!logic_.TranslateKey(key, modifiers, bytes)) return;
  for (const TIpKeyByte& b : bytes) SendChar(b.byte, b.echo);
  // A repeat dropped with auto-repeat off sends nothing and leaves the lamp alone.
  if (plain == VK_NUMLOCK && !bytes.empty()) {
    // NumLock used as PF1 leaves the lamp as it was.
    BYTE state[256];
    // Windows has already toggled the lamp state for this press, so flipping bit 0 undoes it;
    // HandleKeyDown reads the same state to tell keypad keys apart.
    if (::GetKeyboardState(state)) {
      state[VK_NUMLOCK] ^= 1;
      ::SetKeyboardState(state);
    }
  }
}

void TIpVT100Emulator::KeyPress(char& ch) {
  SendChar(static_cast<uint8_t>(ch), true);
  if (ch == '\r' && logic_.NewLineMode()) SendChar('\n', true);
}

// Rows and columns count from 1. line_cols tells whether the columns are cells of the line or
// screen columns; the two differ on a double-width line.
void TIpVT100Emulator::PaintLine(int row, int first_col, bool line_cols, bool with_text, int last_col) {
  TIpCustomTerminal* t = Terminal();
  if (!t || row < t->FirstVisibleRow() || row >= t->FirstVisibleRow() + t->VisibleRows()) return;
  const uint8_t size = logic_.LineAttrs().GetLineAttr(row);
  int first_visible = t->FirstVisibleCol(), visible = t->VisibleCols();
  if (size != kLineNormal) {
    // Each cell of the row covers two screen columns.
    if (!line_cols) {
      // Two screen columns fall on one cell: columns 5 and 6 both become cell 3.
      first_col = (first_col - 1) / 2 + 1;
      last_col = (last_col - 1) / 2 + 1;
    }
    first_visible = (first_visible - 1) / 2 + 1;
    visible = (visible + 1) / 2;
  }
  first_col = std::max(first_col, first_visible);
  last_col = std::min({last_col, first_visible + visible - 1, buffer_->ColCount()});
  if (first_col > last_col) return;
  const int w = t->CharWidth() * (size != kLineNormal ? 2 : 1), h = t->CharHeight();
  // An even first column starts in the right half of a wide cell: with column 4 leftmost, cell 2
  // covers columns 3 and 4, so drawing begins one character width left of the edge.
  const int shift_x = size != kLineNormal && t->FirstVisibleCol() % 2 == 0 ? t->CharWidth() : 0;
  if (!with_text) {
    HDC dc = t->PaintCanvas().Handle();
    SplitAttrRuns(row, first_col, last_col, true, runs_);
    for (const TAttrRun& run : runs_) {
      const uint32_t fill = logic_.ReverseScreen() ? run.fore : run.back;
      HBRUSH brush = ::CreateSolidBrush(fill);
      RECT r{(run.first_col - first_visible) * w - shift_x, (row - t->FirstVisibleRow()) * h,
             (run.last_col - first_visible + 1) * w - shift_x, (row - t->FirstVisibleRow() + 1) * h};
      ::FillRect(dc, &r, brush);
      ::DeleteObject(brush);
    }
    return;
  }
  // The bottom half of a double-height pair is drawn from the row above, at its place.
  const int source_row = size == kLineDoubleBottom ? row - 1 : row;
  SplitAttrRuns(source_row, first_col, last_col, true, runs_);
  PaintRuns(source_row, row, runs_, first_visible);
}

void TIpVT100Emulator::PaintRuns(int row, int paint_row, const std::vector<TAttrRun>& runs, int first_visible) {
  TIpCustomTerminal* t = Terminal();
  // Text and attributes come from row, while size and position come from paint_row; the two differ
  // for the bottom half of a double-height line.
  const uint8_t size = logic_.LineAttrs().GetLineAttr(paint_row);
  const bool double_height = size == kLineDoubleTop || size == kLineDoubleBottom;
  const bool double_width = size != kLineNormal;
  const int w = t->CharWidth() * (double_width ? 2 : 1), h = t->CharHeight();
  const int shift_x = double_width && t->FirstVisibleCol() % 2 == 0 ? t->CharWidth() : 0;
  const int top = (paint_row - t->FirstVisibleRow()) * h;
  // The text of a double-height row is twice as high, its top half on the top row.
  const int text_top = size == kLineDoubleBottom ? top - h : top;
  HDC dc = t->PaintCanvas().Handle();
  const int saved = ::SaveDC(dc);
  // Clipping to the painted row leaves one half of double-height text on view. With 12-pixel rows
  // and the bottom row at 36, the text starts at 24, is 24 high and shows from 36 to 48.
  const RECT row_rect{0, top, t->VisibleCols() * t->CharWidth(), top + h};
  ::IntersectClipRect(dc, row_rect.left, row_rect.top, row_rect.right, row_rect.bottom);
  ::SetBkMode(dc, OPAQUE);
  const uint8_t* chars = buffer_->GetLineCharPtr(row);
  std::string font_name, text;
  for (const TAttrRun& run : runs) {
    // Three inversions combine, so two cancel out: a selected cell that is already reversed looks
    // normal on a normal screen.
    const bool reversed = (((run.attrs & kAttrReverse) != 0) != logic_.ReverseScreen()) != ((run.attrs & kAttrSelected) != 0);
    uint32_t fore = run.fore;
    if ((run.attrs & kAttrBold) && !(run.attrs & kAttrInvisible)) fore = BrightenColor(fore);
    uint32_t text_color = reversed ? run.back : fore, fill = reversed ? fore : run.back;
    // Applied after the swap, so that the text vanishes on a reversed cell too.
    if (run.attrs & kAttrInvisible) text_color = fill;
    char_set_mapping_->SplitIntoRuns(CharSetName(run.char_set),
                                     reinterpret_cast<const char*>(chars + run.first_col - 1),
                                     static_cast<size_t>(run.last_col - run.first_col + 1));
    int col = run.first_col;
    // SplitIntoRuns leaves its result in the mapping, and GetNextRun hands it out piece by piece,
    // each with the font to draw it in.
    while (char_set_mapping_->GetNextRun(font_name, text)) {
      const int count = static_cast<int>(text.size());
      RECT r{(col - first_visible) * w - shift_x, text_top, (col - first_visible + count) * w - shift_x,
             text_top + (double_height ? 2 * h : h)};
      ::SetTextColor(dc, text_color);
      ::SetBkColor(dc, fill);
      HGDIOBJ old = ::SelectObject(dc, t->CellFont(font_name, double_height));
      // A fixed advance per character keeps the columns aligned whatever the width of the font's
      // glyphs.
      spacing_.assign(static_cast<size_t>(count), w);
      if (t->DrawsOemAsUnicode(font_name)) {
        std::wstring wide(static_cast<size_t>(count), L' ');
        ::MultiByteToWideChar(437, 0, text.data(), count, wide.data(), count);
        ::ExtTextOutW(dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, wide.data(), static_cast<UINT>(count), spacing_.data());
      } else {
        ::ExtTextOutA(dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, text.data(), static_cast<UINT>(count), spacing_.data());
      }
      ::SelectObject(dc, old);
      DrawTextLines(dc, r, text_color, run.attrs);
      col += count;
    }
  }
  ::RestoreDC(dc, saved);
}
