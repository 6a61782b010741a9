// The terminal control: properties, the received bytes and the socket coupling.
#include "terminal/terminal_control.h"

#include <algorithm>

#include "framework/form.h"
#include "framework/handles.h"
#include "net/sock_control.h"
#include "terminal/terminal_emulator.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
// Milliseconds. This one timer drives scrolling during a selection, blinking and the lazy display,
// so none of them can be timed more finely than this.
constexpr UINT kTimerInterval = 100;

}  // namespace

// The built-in emulator exists from the start and takes over whenever emulator_ is null, so
// CurrentEmulator always has one to return.
TIpCustomTerminal::TIpCustomTerminal(TComponent* owner)
    : TIpBaseWinControl(owner), builtin_(std::make_unique<TIpTTYEmulator>(nullptr)) {
  SetBounds(0, 0, 300, 200);
  Font().SetName("Terminal");
  Font().SetSize(9);
  Font().SetColor(clSilver);
  SetColor(clBlack);
  SetParentFont(false);
  SetTabStop(true);
  // Notification passes over internal emulators, so this one is not adopted as an outside
  // emulator.
  builtin_->SetInternal(true);
  builtin_->SetTerminal(this);
}

TIpCustomTerminal::~TIpCustomTerminal() {
  // Comes first so that IsDestroying holds and Notification adopts no further emulator or socket
  // control during the teardown.
  Destroying();
  // Freed while its window still exists (not with its form): the socket forgets the
  // window and the blocks still posted to it are freed.
  if (HandleAllocated()) {
    // Leaving the socket before emptying the message queue keeps it from posting further blocks
    // behind the sweep.
    LeaveSocket();
    FreeQueuedBlocks();
  }
  if (emulator_) UnlinkTerminalEmulator(this, true);
  CloseCapture();
  DropFonts();
}

TIpTerminal::TIpTerminal(TComponent* owner) : TIpCustomTerminal(owner) { AnnounceToOwner(); }

TIpTerminalBuffer& TIpCustomTerminal::Buffer() const { return *CurrentEmulator()->Buffer(); }

TIpTerminalEmulator* TIpCustomTerminal::CurrentEmulator() const {
  return emulator_ ? emulator_ : static_cast<TIpTerminalEmulator*>(builtin_.get());
}

// Swaps the emulator and with it the buffer, since each emulator brings its own. The timer is
// stopped for the swap because its tick works on the current emulator. The text of the old buffer
// is not copied, only its size.
void TIpCustomTerminal::SetEmulator(TIpTerminalEmulator* value) {
  if (value == emulator_) return;
  const bool timer = timer_running_;
  if (timer) {
    ::KillTimer(hwnd_, kTimerId);
    timer_running_ = false;
  }
  TIpTerminalBuffer& old_buffer = Buffer();
  const int sv_rows = old_buffer.SVRowCount(), rows = old_buffer.RowCount(), cols = old_buffer.ColCount();
  if (emulator_) {
    TIpTerminalEmulator* old = emulator_;
    // Cleared before the old emulator is told, so a call back into SetEmulator(nullptr) during the
    // unlinking returns at once.
    emulator_ = nullptr;
    old->RemoveFreeNotification(this);
    UnlinkTerminalEmulator(this, false);
    if (old->Terminal() == this) old->SetTerminal(nullptr);
  }
  emulator_ = value;
  if (value) {
    value->FreeNotification(this);
    LinkTerminalEmulator(this, value);
  }
  // The size carries over, also back to the built-in emulator.
  if (TIpTerminalBuffer* b = CurrentEmulator()->Buffer()) {
    // The total goes first because tbSetRowCount ignores a screen larger than the total. Carrying
    // 300 rows into a buffer of 200 would otherwise have no effect.
    b->tbSetSVRowCount(std::max(sv_rows, rows));
    b->tbSetRowCount(rows);
    b->tbSetColCount(cols);
  }
  // The cell size and layout are worked out again for the new emulator. Without a window there is
  // nothing to measure, and InitializeWnd does this and starts the timer later.
  if (HandleAllocated()) {
    MeasureCell();
    Layout();
    Invalidate();
    timer_running_ = ::SetTimer(hwnd_, kTimerId, kTimerInterval, nullptr) != 0;
  }
}

// On removal the pointers to the dying component are dropped without a call into it. On insertion
// the terminal adopts an emulator or socket control that has the same owner, but only while it has
// none.
void TIpCustomTerminal::Notification(TComponent* component, TOperation operation) {
  TIpBaseWinControl::Notification(component, operation);
  if (operation == TOperation::opRemove) {
    if (component == emulator_) {
      emulator_ = nullptr;
      UnlinkTerminalEmulator(this, false);
      if (HandleAllocated()) Invalidate();
    }
    if (component == sock_control_) {
      active_ = false;
      sock_control_ = nullptr;
      socket_ = INVALID_SOCKET;
    }
  } else if (operation == TOperation::opInsert && !IsDestroying()) {
    if (!emulator_ && component != builtin_.get()) {
      if (auto* e = dynamic_cast<TIpTerminalEmulator*>(component); e && !e->Internal() && e->Owner() == Owner())
        SetEmulator(e);
    }
    if (!sock_control_) {
      if (auto* s = dynamic_cast<TIpSockControl*>(component); s && s->Owner() == Owner()) SetSockControl(s);
    }
  }
}

void TIpCustomTerminal::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  // Without a socket or a window the flag is only remembered; StatusMessage or InitializeWnd
  // registers later.
  if (sock_control_ && socket_ != INVALID_SOCKET && HandleAllocated()) {
    if (value) {
      Register();
    } else {
      Deregister();
    }
  }
}

void TIpCustomTerminal::SetBlinkTime(int value) {
  // Anything below 1 switches blinking off, and 1 to 249 are raised to 250. TimerTick compares
  // with "greater than" in steps of 100, so 250 flips the phase at 300 ms.
  blink_time_ = value < 1 ? 0 : std::max(value, 250);
}

void TIpCustomTerminal::SetBorderStyle(TIpTerminalBorderStyle value) {
  if (value == border_style_) return;
  border_style_ = value;
  if (HandleAllocated()) RecreateWnd();
}

int TIpCustomTerminal::Columns() const { return Buffer().ColCount(); }
int TIpCustomTerminal::Rows() const { return Buffer().RowCount(); }
int TIpCustomTerminal::ScrollbackRows() const { return Buffer().SVRowCount(); }

void TIpCustomTerminal::SetColumns(int value) {
  // Zero and negative values are ignored here, but 1 goes through to the buffer, which raises its
  // "too small" error.
  if (value <= 0 || value == Columns()) return;
  Buffer().tbSetColCount(value);
  // The view returns to the first column and row, as the old scroll position may lie beyond the
  // new width.
  first_col_ = first_row_ = 1;
  if (HandleAllocated()) {
    Layout();
    Invalidate();
  }
  ResizeNotice();
}

void TIpCustomTerminal::SetRows(int value) {
  if (value <= 0 || value == Rows()) return;
  Buffer().tbSetRowCount(value);
  if (HandleAllocated()) {
    Layout();
    Invalidate();
  }
  ResizeNotice();
}

// The value counts the screen as well: 200 with a 24-row screen leaves 176 rows of scroll-back. A
// value below the screen's rows shrinks the screen.
void TIpCustomTerminal::SetScrollbackRows(int value) {
  if (value <= 0) return;
  Buffer().tbSetSVRowCount(value);
  if (HandleAllocated()) {
    Layout();
    Invalidate();
  }
}

// Posted, not sent, so the setter returns before the socket control deals with the new size.
// Without a socket there is nobody to tell.
void TIpCustomTerminal::ResizeNotice() {
  if (sock_control_ && socket_ != INVALID_SOCKET)
    ::PostMessageW(sock_control_->WindowHandle(), kIpMsgTerminalResized, static_cast<WPARAM>(socket_), 0);
}

void TIpCustomTerminal::SetCursorType(TIpCursorType value) {
  if (value == cursor_type_) return;
  cursor_type_ = value;
  // Windows fixes a caret's shape when it is created, so an existing one has to be made again.
  if (caret_created_) {
    DestroyCaret();
    CreateCaret();
  }
}

void TIpCustomTerminal::SetLazyByteDelay(int value) {
  // A value out of range is ignored, not clamped, and the former delay stays.
  if (value >= 1 && value <= 1024) lazy_byte_delay_ = value;
}

void TIpCustomTerminal::SetLazyTimeDelay(int value) {
  if (value >= 1 && value <= 1000) lazy_time_delay_ = value;
}

void TIpCustomTerminal::SetScrollback(bool value) {
  if (value == scrollback_) return;
  scrollback_ = value;
  if (HandleAllocated()) UpdateScrollBars();
}

bool TIpCustomTerminal::IsMasterTerminal() const {
  if (!sock_control_ || socket_ == INVALID_SOCKET) return false;
  return sock_control_->GetMasterTerminal(socket_) == static_cast<const IIpTelnetTerminal*>(this);
}

// The old control is left while sock_control_ still points to it, because Deregister works through
// that pointer. The socket belonged to the old control and is forgotten; StatusMessage supplies
// the next one.
void TIpCustomTerminal::SetSockControl(TIpSockControl* value) {
  if (value == sock_control_) return;
  if (sock_control_) {
    if (HandleAllocated()) {
      Deregister();
      sock_control_->RemoveTerminalWindow(hwnd_);
    }
    sock_control_->RemoveFreeNotification(this);
  }
  sock_control_ = value;
  socket_ = INVALID_SOCKET;
  if (value) {
    value->FreeNotification(this);
    if (HandleAllocated()) value->AddTerminalWindow(hwnd_);
  }
}

void TIpCustomTerminal::Register() {
  if (!sock_control_ || socket_ == INVALID_SOCKET || !HandleAllocated()) return;
  if (!sock_control_->RegisterTerminal(socket_, hwnd_)) {
    // A refused registration forgets the socket, so the terminal is free to take the next one
    // announced.
    socket_ = INVALID_SOCKET;
    return;
  }
  // The first terminal to register on a socket becomes its master; later ones leave that role
  // alone.
  if (!sock_control_->GetMasterTerminal(socket_)) {
    sock_control_->SetMasterTerminal(socket_, this);
    // The host may have asked for the window size before this terminal took the socket.
    ResizeNotice();
  }
}

// Gives up the master role only if this terminal holds it. socket_ is kept, so SetActive(true) can
// register on the same connection again.
void TIpCustomTerminal::Deregister() {
  if (!sock_control_ || socket_ == INVALID_SOCKET || !HandleAllocated()) return;
  if (IsMasterTerminal()) sock_control_->SetMasterTerminal(socket_, nullptr);
  sock_control_->DeregisterTerminal(socket_, hwnd_);
}

// The low word of status is the event and the socket comes in the other parameter. Event 1 is
// taken only while the terminal has no socket and the high word is 1; event 2 counts only for the
// terminal's own socket. Other connections of the same control therefore do not disturb it.
void TIpCustomTerminal::StatusMessage(WPARAM socket, LPARAM status) {
  const int event = LOWORD(status);
  if (event == 1 && socket_ == INVALID_SOCKET && HIWORD(status) == 1) {
    socket_ = static_cast<SOCKET>(socket);
    if (active_) Register();
  } else if (event == 2 && static_cast<SOCKET>(socket) == socket_) {
    socket_ = INVALID_SOCKET;
  }
}

std::string TIpCustomTerminal::TelnetTermType() const {
  return emulator_ ? emulator_->TelnetTermType() : std::string();
}

// Appends four bytes, columns before rows and the high byte first: 80 by 24 gives 00 50 00 18 in
// hexadecimal.
void TIpCustomTerminal::GetTelnetWindowSize(std::string& text) const {
  const int cols = Columns(), rows = Rows();
  text += static_cast<char>((cols >> 8) & 0xFF);
  text += static_cast<char>(cols & 0xFF);
  text += static_cast<char>((rows >> 8) & 0xFF);
  text += static_cast<char>(rows & 0xFF);
}

void TIpCustomTerminal::ClearAll() { CurrentEmulator()->ClearAll(); }

// Only queues the text; it is shown when the posted message reaches Drain. Without a window it
// waits in queue_, and InitializeWnd posts the message.
void TIpCustomTerminal::WriteString(const std::string& text) {
  queue_.Append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (HandleAllocated()) ::PostMessageW(hwnd_, kIpMsgDrainTerminal, 0, 0);
}

void TIpCustomTerminal::ReceiveBlock(WPARAM block, LPARAM length) {
  QueueBlock(block, length);
  ::PostMessageW(hwnd_, kIpMsgDrainTerminal, 0, 0);
}

// Takes ownership of the block: it is freed once its bytes are copied, and also when the copy
// fails.
void TIpCustomTerminal::QueueBlock(WPARAM block, LPARAM length) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(block);
  try {
    if (length > 0) queue_.Append(bytes, static_cast<size_t>(length));
  } catch (...) {
    IpFreeReceivedCopy(block);
    throw;
  }
  IpFreeReceivedCopy(block);
}

// Empties the queue through capture, emulator and, unless the display is lazy, painting. The loop
// asks for the count again each time, so bytes that arrive during processing are handled in the
// same call.
void TIpCustomTerminal::Drain() {
  if (draining_) return;  // a nested pump inside the emulator: the outer drain takes the rest
  draining_ = true;
  std::exception_ptr capture_error;
  try {
    while (const size_t count = queue_.Count()) {
      // Taken out of the queue first: a receive nested in the emulator may move the queue.
      const uint8_t* queued = queue_.Peek(count);
      const std::vector<uint8_t> block(queued, queued + count);
      queue_.Remove(count);
      const uint8_t* bytes = block.data();
      if (std::exception_ptr error = CaptureBlock(bytes, count)) capture_error = error;
      CurrentEmulator()->ProcessBlock(bytes, count);
      if (!UseLazyDisplay && CurrentEmulator()->NeedsUpdate()) PaintChanges();
      // Capped at 2^30 so that the int counter cannot overflow when nothing resets it for a long
      // time.
      bytes_since_paint_ = static_cast<int>(std::min<size_t>(static_cast<size_t>(bytes_since_paint_) + count, 1u << 30));
    }
  } catch (...) {
    // The flag must be released or no later drain would run. The bytes still queued are dropped.
    draining_ = false;
    queue_.Clear();
    throw;
  }
  draining_ = false;
  // The block is shown; then the capture's failure is reported, once (capture is off now).
  if (capture_error) std::rethrow_exception(capture_error);
}

// Each posted message carries a block that its receiver has to free; discarding the messages alone
// would leak them.
void TIpCustomTerminal::FreeQueuedBlocks() {
  MSG msg;
  while (::PeekMessageW(&msg, hwnd_, kIpMsgReceivedBytes, kIpMsgReceivedBytes, PM_REMOVE))
    IpFreeReceivedCopy(msg.wParam);
}

// Moves blocks out of the message queue into queue_ in their order of arrival. No drain is posted,
// because the window is about to go.
void TIpCustomTerminal::KeepQueuedBlocks() {
  MSG msg;
  while (::PeekMessageW(&msg, hwnd_, kIpMsgReceivedBytes, kIpMsgReceivedBytes, PM_REMOVE))
    QueueBlock(msg.wParam, msg.lParam);
}

void TIpCustomTerminal::TimerTick() {
  if (selecting_) {
    POINT p;
    ::GetCursorPos(&p);
    ::ScreenToClient(hwnd_, &p);
    RECT client;
    ::GetClientRect(hwnd_, &client);
    // A pointer held outside the window during a selection scrolls the view by one column or row
    // per tick, sideways only when the horizontal bar is needed. The selection then grows to the
    // cell under the pointer.
    int col = first_col_, row = first_row_;
    if (horz_bar_needed_) {
      if (p.x < 0) --col;
      if (p.x >= client.right) ++col;
    }
    if (p.y < 0) --row;
    if (p.y >= client.bottom) ++row;
    if (col != first_col_ || row != first_row_) ScrollTo(col, row);
    const POINT cell = CellAt(p.x, p.y, true);
    ExtendSelection(cell.x, cell.y);
  }
  if (blink_time_ > 0) {
    blink_elapsed_ += kTimerInterval;
    if (blink_elapsed_ > blink_time_) {
      blink_phase_ = !blink_phase_;
      blink_elapsed_ = 0;
      if (CurrentEmulator()->HasBlinkingText()) {
        const bool phase = blink_phase_;
        PaintInTextArea([&] { CurrentEmulator()->BlinkPaint(phase); });
      }
    }
  }
  if (UseLazyDisplay) {
    ms_since_paint_ = std::min(ms_since_paint_ + static_cast<int>(kTimerInterval), 1 << 30);
    // Paints once enough bytes have come in or enough time has passed. With a time delay of 200
    // the third tick paints, as 300 is the first value above it. Both counters go on growing until
    // something is painted.
    if ((bytes_since_paint_ > lazy_byte_delay_ || ms_since_paint_ > lazy_time_delay_) && CurrentEmulator()->NeedsUpdate()) {
      PaintChanges();
      bytes_since_paint_ = 0;
      ms_since_paint_ = 0;
    }
  }
}

void TIpCustomTerminal::InitializeWnd() {
  TIpBaseWinControl::InitializeWnd();
  // A terminal still without a socket control takes the first one found on its form.
  if (!sock_control_ && ParentForm()) {
    TCustomForm* form = ParentForm();
    for (int i = 0; i < form->ComponentCount(); ++i) {
      if (auto* s = dynamic_cast<TIpSockControl*>(form->Components(i))) {
        SetSockControl(s);
        break;
      }
    }
  }
  if (sock_control_) sock_control_->AddTerminalWindow(hwnd_);
  // After the window is recreated socket_ is still set, so this registers the new handle on the
  // same connection.
  if (active_) Register();
  MeasureCell();
  Layout();
  timer_running_ = ::SetTimer(hwnd_, kTimerId, kTimerInterval, nullptr) != 0;
  // Bytes kept from the window this one replaces.
  if (queue_.Count() > 0) ::PostMessageW(hwnd_, kIpMsgDrainTerminal, 0, 0);
}

// Needs the window still to exist, since both calls identify the terminal by its handle.
void TIpCustomTerminal::LeaveSocket() {
  Deregister();
  if (sock_control_) sock_control_->RemoveTerminalWindow(hwnd_);
}

void TIpCustomTerminal::DestroyWnd() {
  // The socket is left first, while hwnd_ is valid, so that new blocks stop before the queued ones
  // are saved. That saving has to come before the base class destroys the window, because Windows
  // discards the messages posted to a destroyed window.
  LeaveSocket();
  if (timer_running_) ::KillTimer(hwnd_, kTimerId);
  timer_running_ = false;
  if (caret_created_) DestroyCaret();
  // The window may be made again (new scroll bars): what was received stays to be shown.
  KeepQueuedBlocks();
  TIpBaseWinControl::DestroyWnd();
}

// Cases that return have dealt with the message completely; those that break fall through to the
// base class at the end.
void TIpCustomTerminal::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case kIpMsgReceivedBytes:
      ReceiveBlock(message.WParam, message.LParam);
      return;
    case kIpMsgDrainTerminal:
      Drain();
      return;
    case kIpMsgConnectionStatus:
      StatusMessage(message.WParam, message.LParam);
      return;
    case kIpMsgRecreateTerminal:
      RecreateWnd();
      return;
    case WM_TIMER:
      if (message.WParam == kTimerId) {
        TimerTick();
        return;
      }
      break;
    case WM_PAINT: {
      PaintScope paint(hwnd_);
      Paint(paint.dc(), paint.area());
      message.Result = 0;
      return;
    }
    case WM_ERASEBKGND:
      // A non-zero result tells Windows that the background needs no erasing, which avoids flicker
      // before WM_PAINT.
      message.Result = 1;
      return;
    case WM_SIZE:
      // The base class goes first so that Layout works with the new size.
      TIpBaseWinControl::Dispatch(message);
      Layout();
      // When the window has grown past the last column, the view moves back so that the text fills
      // it. With 80 columns and room for 60, the first column becomes 21. The rows are treated the
      // same way below.
      if (first_col_ > 1 && ClientWidth() > visible_cols_ * CharWidth())
        ScrollTo(Columns() - ClientWidth() / CharWidth() + 1, first_row_);
      if (first_row_ > 1 && ClientHeight() > visible_rows_ * CharHeight())
        ScrollTo(first_col_, Rows() - ClientHeight() / CharHeight() + 1);
      return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      HandleScroll(message.Msg == WM_VSCROLL, LOWORD(message.WParam));
      message.Result = 0;
      return;
    case WM_SETFOCUS:
      TIpBaseWinControl::Dispatch(message);
      // Windows has one caret per message queue, so it is created on gaining the focus and given
      // up on losing it.
      CreateCaret();
      return;
    case WM_KILLFOCUS:
      TIpBaseWinControl::Dispatch(message);
      DestroyCaret();
      return;
    case WM_CANCELMODE:
      ClearSelection();
      if (selecting_) {
        // Cleared before the mouse is released, because ReleaseCapture sends WM_CAPTURECHANGED
        // before it returns.
        selecting_ = false;
        ::ReleaseCapture();
      }
      TIpBaseWinControl::Dispatch(message);
      return;
    case WM_GETDLGCODE:
      if (WantAllKeys) {
        message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS | DLGC_HASSETSEL;
        // A dialog takes Return for its default button and Escape for closing; here they go
        // to the host: Escape always, Return while connected.
        const auto* msg = reinterpret_cast<const MSG*>(message.LParam);
        // The message pointer is null when a dialog asks in general and not about one key, so it
        // is tested first.
        if (msg && msg->message == WM_KEYDOWN &&
            (msg->wParam == VK_ESCAPE || ((msg->wParam == VK_RETURN || msg->wParam == VK_EXECUTE) && socket_ != INVALID_SOCKET)))
          message.Result |= DLGC_WANTMESSAGE;
        return;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Only keys that HandleKeyDown does not take go on to the base class.
      if (HandleKeyDown(message)) return;
      break;
    case WM_COPY:
      CopyToClipboard();
      message.Result = 0;
      return;
    default:
      break;
  }
  TIpBaseWinControl::Dispatch(message);
}
