// The emulator base, the link list between controls and emulators, and the TTY emulator.
#include "terminal/terminal_emulator.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "net/sock_control.h"
#include "terminal/terminal_control.h"

namespace {

// The process-wide list of (control, emulator) pairs; a control has at most one.
std::vector<std::pair<TIpCustomTerminal*, TIpTerminalEmulator*>>& Links() {
  // A function-local static is built on first use, so the list exists however early a control or
  // emulator links itself.
  static std::vector<std::pair<TIpCustomTerminal*, TIpTerminalEmulator*>> links;
  return links;
}

auto FindLink(TIpCustomTerminal* terminal) {
  return std::find_if(Links().begin(), Links().end(), [terminal](const auto& l) { return l.first == terminal; });
}

}  // namespace

// The pair goes into the list before either side is told. SetTerminal calls back into this
// function, and the entry already present makes that nested call return at once instead of
// recursing.
void LinkTerminalEmulator(TIpCustomTerminal* terminal, TIpTerminalEmulator* emulator) {
  if (!terminal || !emulator || FindLink(terminal) != Links().end()) return;
  Links().emplace_back(terminal, emulator);
  terminal->SetEmulator(emulator);
  emulator->SetTerminal(terminal);
}

void UnlinkTerminalEmulator(TIpCustomTerminal* terminal, bool detach) {
  auto link = FindLink(terminal);
  if (link == Links().end()) return;
  // The emulator is copied out first because erasing the entry invalidates the iterator.
  TIpTerminalEmulator* emulator = link->second;
  // Erasing comes before the detach calls: SetTerminal(nullptr) may unlink again, and that nested
  // call must find no entry so that it ends here.
  Links().erase(link);
  if (detach) {
    terminal->SetEmulator(nullptr);
    emulator->SetTerminal(nullptr);
  }
}

void DrawTextLines(HDC dc, const RECT& r, uint32_t color, uint8_t attrs) {
  // Runs with neither attribute leave before a pen is created, which spares plain text the GDI
  // work.
  if (!(attrs & (kAttrUnderline | kAttrStrikeThrough))) return;
  HPEN pen = ::CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = ::SelectObject(dc, pen);
  if (attrs & kAttrUnderline) {
    ::MoveToEx(dc, r.left, r.bottom - 2, nullptr);
    ::LineTo(dc, r.right, r.bottom - 2);
  }
  if (attrs & kAttrStrikeThrough) {
    ::MoveToEx(dc, r.left, (r.top + r.bottom) / 2, nullptr);
    ::LineTo(dc, r.right, (r.top + r.bottom) / 2);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

// Each channel is clamped on its own, so an overflow cannot carry into the next one. For example
// 0xC01000 becomes 0xFF9080: 0x00 gives 0x80, 0x10 gives 0x90, and 0xC0 + 128 = 320 is cut to 255.
// Bits above the low 24 are dropped.
uint32_t BrightenColor(uint32_t color) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= std::min<uint32_t>(((color >> shift) & 0xFF) + 128, 255) << shift;
  return out;
}

TIpTerminalEmulator::TIpTerminalEmulator(TComponent* owner) : TIpBaseComponent(owner) {}

TIpTerminalEmulator::~TIpTerminalEmulator() {
  Destroying();
  // An internal emulator never entered itself in the link list through SetTerminal, so it has
  // nothing to undo. Called from a destructor, this runs the base version of SetTerminal, whatever
  // a descendant overrides.
  if (!internal_) SetTerminal(nullptr);
}

bool TIpTerminalEmulator::NeedsUpdate() {
  if (!buffer_) return false;
  return buffer_->HasInvalidRect() || buffer_->GetCursorMoved();
}

// Moves the emulator from one control to another and keeps the link list in step. An internal
// emulator only stores the pointer: it neither links itself nor asks for free notifications.
void TIpTerminalEmulator::SetTerminal(TIpCustomTerminal* terminal) {
  // Besides saving work, this ends the recursion when LinkTerminalEmulator calls back with the
  // terminal just stored.
  if (terminal == terminal_) return;
  if (terminal_ && !internal_) {
    TIpCustomTerminal* old = terminal_;
    // Cleared before unlinking, so the SetTerminal(nullptr) that the detach makes sees no change
    // and returns.
    terminal_ = nullptr;
    old->RemoveFreeNotification(this);
    UnlinkTerminalEmulator(old, true);
  }
  terminal_ = terminal;
  if (terminal && !internal_) {
    terminal->FreeNotification(this);
    // A control's first link wins, so another emulator still attached has to be detached before
    // this one can be linked.
    if (TIpTerminalEmulator* other = terminal->GetEmulator(); other && other != this) UnlinkTerminalEmulator(terminal, true);
    LinkTerminalEmulator(terminal, this);
  }
  // The new control has shown nothing of this buffer yet, so the next lazy paint has to cover the
  // whole view.
  full_repaint_ = true;
}

void TIpTerminalEmulator::Notification(TComponent* component, TOperation operation) {
  TIpBaseComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == terminal_) {
    // The control is being removed, so only the list entry goes; with detach false it is not
    // called back.
    UnlinkTerminalEmulator(terminal_, false);
    terminal_ = nullptr;
  } else if (operation == TOperation::opInsert && !terminal_ && !internal_ && !IsDestroying()) {
    // A terminal placed on the form while this emulator has none takes it.
    if (auto* terminal = dynamic_cast<TIpTerminal*>(component); terminal && terminal->Owner() == Owner() &&
                                                               !terminal->GetEmulator())
      SetTerminal(terminal);
  }
}

void TIpTerminalEmulator::RelayCursorMoves() {
  if (!buffer_) return;
  // The handler looks up terminal_ at each move, so it can be installed before a control is
  // attached and stays valid when the control changes.
  buffer_->OnCursorMoved = TIpBufferCursorMovedEvent::FromCallable([this](TIpTerminalBuffer* sender, int row, int col) {
    if (terminal_ && terminal_->OnCursorMoved) terminal_->OnCursorMoved(sender, row, col);
  });
}

void TIpTerminalEmulator::SendChar(uint8_t ch, bool echo) {
  if (!terminal_) return;
  // The echo takes the same path as received bytes, and it happens even when no socket is
  // connected. The byte is then simply not sent.
  if (echo && terminal_->HalfDuplex) ProcessBlock(&ch, 1);
  TIpSockControl* sock = terminal_->SockControl();
  if (sock && terminal_->Socket() != INVALID_SOCKET) sock->PutBlock(terminal_->Socket(), &ch, 1, false);
}

void TIpTerminalEmulator::FollowTerminalColours() {
  if (!terminal_ || !buffer_) return;
  const uint32_t back = ColorToRGB(terminal_->Color());
  const uint32_t fore = ColorToRGB(terminal_->Font().Color());
  // Unchanged colours must leave full_repaint_ alone, or every paint would ask for a complete
  // repaint.
  if (back == buffer_->BackColor() && fore == buffer_->ForeColor()) return;
  buffer_->SetDefaultBackColor(back);
  buffer_->SetDefaultForeColor(fore);
  buffer_->SetBackColor(back);
  buffer_->SetForeColor(fore);
  full_repaint_ = true;
}

// The terminal must be set; LazyPaint and Paint both test it before they call this.
void TIpTerminalEmulator::ShiftPaintRows(int& first_row, int& last_row) const {
  if (terminal_->FreezeScrollBack) return;
  const int shift = terminal_->VertScrollShift();
  first_row += shift;
  last_row += shift + 1;
}

void TIpTerminalEmulator::LazyPaint() {
  if (!terminal_ || !buffer_) return;
  if (full_repaint_) {
    // The whole view is painted below, so the flag is cleared and a pending change rectangle is
    // taken from the buffer unused.
    full_repaint_ = false;
    TIpTerminalRect ignored;
    buffer_->GetInvalidRect(ignored);
    const int first = terminal_->FirstVisibleRow();
    for (int row = first; row < first + terminal_->VisibleRows(); ++row)
      PaintLine(row, 1, true, true, buffer_->ColCount());
    return;
  }
  // The changed cells are the buffer's own: line columns.
  TIpTerminalRect r;
  // Each call has to use up the rectangle it returns, since the loop ends only when the buffer
  // reports none left.
  while (buffer_->GetInvalidRect(r)) {
    int first_row = r.top, last_row = r.bottom;
    ShiftPaintRows(first_row, last_row);
    for (int row = first_row; row <= last_row; ++row) PaintLine(row, r.left, true, true, r.right);
  }
}

void TIpTerminalEmulator::Paint() {
  if (!terminal_ || !buffer_) return;
  RECT clip{};
  ::GetClipBox(terminal_->PaintCanvas().Handle(), &clip);
  const int w = terminal_->CharWidth(), h = terminal_->CharHeight();
  const int first_col = clip.left / w + terminal_->FirstVisibleCol();
  // The right and bottom edges of the clip are exclusive, hence the - 1. With cells 8 wide, first
  // visible column 1 and a clip from 16 to 40, the columns are 16 / 8 + 1 = 3 to 39 / 8 + 1 = 5;
  // without it column 6 would be painted too.
  const int last_col = (clip.right - 1) / w + terminal_->FirstVisibleCol();
  int first_row = clip.top / h + terminal_->FirstVisibleRow();
  int last_row = (clip.bottom - 1) / h + terminal_->FirstVisibleRow();
  ShiftPaintRows(first_row, last_row);
  // The clip rectangle gives screen columns.
  for (int row = first_row; row <= last_row; ++row) PaintLine(row, first_col, false, true, last_col);
}

// Joins neighbouring cells that look alike, so that one output call can draw them. Columns 1 to 5
// with attributes A A B B B give the runs 1-2 and 3-5. The list is emptied first, so a row without
// attributes or an empty column range yields no runs.
void TIpTerminalEmulator::SplitAttrRuns(int row, int first_col, int last_col, bool with_char_sets,
                                        std::vector<TAttrRun>& runs) {
  runs.clear();
  const uint8_t* attrs = buffer_->GetLineAttrPtr(row);
  const uint8_t* sets = buffer_->GetLineCharSetPtr(row);
  const uint32_t* fore = buffer_->GetLineForeColorPtr(row);
  const uint32_t* back = buffer_->GetLineBackColorPtr(row);
  if (!attrs || first_col > last_col) return;
  for (int col = first_col; col <= last_col; ++col) {
    const int i = col - 1;
    // With character sets ignored every cell counts as set 0, so a change of set does not split a
    // run.
    const uint8_t set = with_char_sets ? sets[i] : 0;
    if (!runs.empty()) {
      TAttrRun& run = runs.back();
      if (run.fore == fore[i] && run.back == back[i] && run.attrs == attrs[i] && run.char_set == set) {
        run.last_col = col;
        continue;
      }
    }
    runs.push_back(TAttrRun{col, col, fore[i], back[i], attrs[i], set});
  }
}

// The TTY emulator.

TIpTTYEmulator::TIpTTYEmulator(TComponent* owner)
    : TIpTerminalEmulator(owner), own_buffer_(std::make_unique<TIpTerminalBuffer>(false)) {
  // Must precede RelayCursorMoves, which does nothing while buffer_ is null. own_buffer_ keeps the
  // ownership.
  buffer_ = own_buffer_.get();
  SetTelnetTermType("dumb");
  RelayCursorMoves();
}

TIpTTYEmulator::~TIpTTYEmulator() = default;

bool TIpTTYEmulator::NeedsUpdate() {
  // full_repaint_ counts here as well, so a new control or changed colours cause a paint even when
  // no cell changed.
  return buffer_->HasInvalidRect() || full_repaint_ || buffer_->GetCursorMoved();
}

void TIpTTYEmulator::ClearScreen() { buffer_->EraseScreen(); }
void TIpTTYEmulator::ClearAll() { buffer_->ClearAll(); }

void TIpTTYEmulator::KeyPress(char& ch) {
  uint8_t byte = static_cast<uint8_t>(ch);
  // Backspace goes to the host as DEL (127).
  if (byte == 8) byte = 127;
  SendChar(byte, true);
}

// No state is kept between bytes, so a block may be split anywhere. Escape sequences are not
// interpreted: for ESC [ 2 J the ESC is dropped as an unhandled control and "[2J" is written as
// text.
void TIpTTYEmulator::ProcessBlock(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] < 0x20) {
      ExecuteControl(bytes[i]);
    } else {
      buffer_->WriteChar(bytes[i]);
    }
  }
}

void TIpTTYEmulator::ExecuteControl(uint8_t ch) {
  switch (ch) {
    case 7: ::MessageBeep(0x40); break;
    case 8: buffer_->DoBackspace(); break;
    case 9: buffer_->DoHorzTab(); break;
    case 10: buffer_->DoLineFeed(); break;
    case 13: buffer_->DoCarriageReturn(); break;
    default: break;
  }
}

void TIpTTYEmulator::LazyPaint() {
  // Colours come first because a change sets full_repaint_, which the base LazyPaint tests right
  // away.
  FollowTerminalColours();
  TIpTerminalEmulator::LazyPaint();
}

void TIpTTYEmulator::Paint() {
  FollowTerminalColours();
  TIpTerminalEmulator::Paint();
}

void TIpTTYEmulator::PaintLine(int row, int first_col, bool line_cols, bool with_text, int last_col) {
  (void)line_cols;  // no line sizes: screen and line columns are the same
  (void)with_text;
  TIpCustomTerminal* t = Terminal();
  // Callers may pass rows outside the view; they are dropped here.
  if (!t || row < t->FirstVisibleRow() || row >= t->FirstVisibleRow() + t->VisibleRows()) return;
  first_col = std::max(first_col, t->FirstVisibleCol());
  // The limit to ColCount also keeps the reads from the row's arrays inside the row.
  last_col = std::min({last_col, t->FirstVisibleCol() + t->VisibleCols() - 1, buffer_->ColCount()});
  if (first_col > last_col) return;
  const int w = t->CharWidth(), h = t->CharHeight();
  std::vector<TAttrRun> runs;
  SplitAttrRuns(row, first_col, last_col, false, runs);
  const uint8_t* chars = buffer_->GetLineCharPtr(row);
  TCanvas& canvas = t->PaintCanvas();
  HDC dc = canvas.Handle();
  // The control owns the font, so it is only selected here and the previous one is put back at the
  // end.
  HFONT old_font = static_cast<HFONT>(::SelectObject(dc, t->CellFont(t->Font().Name(), false)));
  for (const TAttrRun& run : runs) {
    // The two flags cancel out, so a selected cell that is already reversed is drawn normally and
    // still stands out from its neighbours.
    const bool reversed = ((run.attrs & kAttrReverse) != 0) != ((run.attrs & kAttrSelected) != 0);
    uint32_t fore = run.fore, back = run.back;
    // Brightening precedes the swap, so on a reversed bold run the bright colour becomes the
    // background.
    if (run.attrs & kAttrBold) fore = BrightenColor(fore);
    uint32_t text = reversed ? back : fore, fill = reversed ? fore : back;
    // Underline and strike-through use the same text colour, so they vanish too.
    if (run.attrs & kAttrInvisible) text = fill;
    const int count = run.last_col - run.first_col + 1;
    // A fixed advance for each character keeps the text on the cell grid whatever widths the
    // font's glyphs have.
    spacing_.assign(static_cast<size_t>(count), w);
    // With 8 by 16 cells and a view starting at column 1, row 1, a run over columns 3 to 5 of row
    // 2 covers x 16 to 40 and y 16 to 32.
    RECT r{(run.first_col - t->FirstVisibleCol()) * w, (row - t->FirstVisibleRow()) * h,
           (run.last_col - t->FirstVisibleCol() + 1) * w, (row - t->FirstVisibleRow() + 1) * h};
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, fill);
    ::SetBkMode(dc, OPAQUE);
    ::ExtTextOutA(dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r,
                  reinterpret_cast<const char*>(chars + run.first_col - 1), static_cast<UINT>(count), spacing_.data());
    // Drawn after the text, whose opaque background would otherwise cover the lines.
    DrawTextLines(dc, r, text, run.attrs);
  }
  ::SelectObject(dc, old_font);
}
