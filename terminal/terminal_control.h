// The terminal control: shows what a host sends over a socket through its emulator,
// receives the bytes as window messages and queues them, repaints at once or lazily,
// blinks, shows the cursor as a caret, scrolls over the screen and the scroll-back,
// selects and copies text with the mouse, passes keys to the emulator and records what
// it receives to a capture file.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/canvas.h"
#include "framework/streams.h"
#include "net/ip_base_control.h"
#include "net/terminal_interface.h"
#include "terminal/byte_queue.h"
#include "terminal/terminal_buffer.h"

class TIpSockControl;
class TIpTerminalEmulator;
class TIpTTYEmulator;

enum class TIpCaptureMode { cmOff, cmOn, cmAppend };
enum class TIpCursorType { ctNone, ctUnderline, ctBlock };
enum class TIpTerminalBorderStyle { bsNone, bsSingle };

using TIpTerminalCursorMovedEvent = TEvent<TIpTerminalBuffer*, int, int>;

// Messages a terminal posts to itself.
enum : UINT {
  kIpMsgRecreateTerminal = 4768,  // scroll bars added or removed
  kIpMsgDrainTerminal = 4769,     // the receive queue holds bytes to process
};

class TIpCustomTerminal : public TIpBaseWinControl, public IIpTelnetTerminal {
 public:
  explicit TIpCustomTerminal(TComponent* owner);
  ~TIpCustomTerminal() override;

  static constexpr const char* kDefaultCaptureFile = "RIDUVAVU.CAP";

  bool Active() const { return active_; }
  void SetActive(bool value);
  // Milliseconds a blink phase lasts; below 1 no blinking, 1-250 become 250.
  int BlinkTime() const { return blink_time_; }
  void SetBlinkTime(int value);
  TIpTerminalBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TIpTerminalBorderStyle value);
  TIpCaptureMode Capture() const { return capture_; }
  // Opens or closes the capture file; a file that cannot be opened raises and leaves the
  // previous mode. A write to it that fails switches capture off.
  void SetCapture(TIpCaptureMode value);
  const std::string& CaptureFile() const { return capture_file_; }
  // Restarts a running capture under the new name.
  void SetCaptureFile(const std::string& value);
  int Columns() const;
  void SetColumns(int value);
  int Rows() const;
  void SetRows(int value);
  int ScrollbackRows() const;
  void SetScrollbackRows(int value);
  TIpCursorType CursorType() const { return cursor_type_; }
  void SetCursorType(TIpCursorType value);
  bool HalfDuplex = false;
  // A socket control and a socket are set, and the socket's master terminal is this.
  bool IsMasterTerminal() const;
  int LazyByteDelay() const { return lazy_byte_delay_; }
  void SetLazyByteDelay(int value);  // 1-1024, other values ignored
  int LazyTimeDelay() const { return lazy_time_delay_; }
  void SetLazyTimeDelay(int value);  // 1-1000 ms, other values ignored
  bool Scrollback() const { return scrollback_; }
  void SetScrollback(bool value);
  TIpSockControl* SockControl() const { return sock_control_; }
  void SetSockControl(TIpSockControl* value);
  bool UseLazyDisplay = true;
  bool WantAllKeys = true;
  bool FreezeScrollBack = true;
  TIpTerminalCursorMovedEvent OnCursorMoved;

  // The attached emulator; nullptr while the built-in one is current.
  TIpTerminalEmulator* GetEmulator() const { return emulator_; }
  void SetEmulator(TIpTerminalEmulator* value);
  TIpTerminalEmulator* CurrentEmulator() const;

  void ClearAll();
  // The text's bytes as if received.
  void WriteString(const std::string& text);
  // The selection as text, each row ended by CR LF, to the clipboard.
  void CopyToClipboard();
  void ClearSelection();
  bool HasSelection() const { return has_selection_; }
  // The selected text as CopyToClipboard puts it on the clipboard.
  std::string SelectedText() const;

  std::string TelnetTermType() const override;
  void GetTelnetWindowSize(std::string& text) const override;
  SOCKET Socket() const { return socket_; }

  // What the emulators paint with: cell size, view and canvas.
  int CharWidth() const { return char_width_ > 0 ? char_width_ : 1; }
  int CharHeight() const { return char_height_ > 0 ? char_height_ : 1; }
  int FirstVisibleCol() const { return first_col_; }
  int FirstVisibleRow() const { return first_row_; }
  int VisibleCols() const { return visible_cols_; }
  int VisibleRows() const { return visible_rows_; }
  int FullyVisibleCols() const { return full_cols_; }
  int FullyVisibleRows() const { return full_rows_; }
  int VertScrollShift() const { return first_row_ - 1; }
  TCanvas& PaintCanvas() { return canvas_; }
  // A font for painting: the control's font under another face name ("<Default>" for its
  // own), twice as high when asked; owned by the control.
  HFONT CellFont(const std::string& face, bool double_height);
  // The face a font name is drawn in: a missing "Terminal" font gets a monospace stand-in.
  std::string DrawnFace(const std::string& face);
  // Whether text of that face holds OEM (code page 437) glyph bytes to convert.
  bool DrawsOemAsUnicode(const std::string& face);
  const RECT& TextArea() const { return text_area_; }
  // Invalidates the window area of a screen row, when the window exists and it is visible.
  void InvalidateRow(int row);
  // Paints what the emulator changed now: caret hidden, clipped to the text area.
  void PaintChanges();

  void Dispatch(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  void FontChanged() override;
  void ColorChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyPress(char& key) override;

 private:
  void ReceiveBlock(WPARAM block, LPARAM length);
  void Drain();
  void TimerTick();
  void StatusMessage(WPARAM socket, LPARAM status);
  void Register();
  void Deregister();
  // Deregistered from the socket and the window removed from the socket control.
  void LeaveSocket();
  void MeasureCell();
  void Layout();
  void UpdateScrollBars();
  void ScrollTo(int col, int row);
  void HandleScroll(bool vertical, int code);
  void Paint(HDC dc, const RECT& clip);
  // Paints through the window's own context, clipped to the text area, caret hidden.
  void PaintInTextArea(const std::function<void()>& paint);
  void CreateCaret();
  void DestroyCaret();
  void PlaceCaret();
  void ShowCaret(bool show);
  bool HandleKeyDown(TMessage& message);
  POINT CellAt(int x, int y, bool clamp_to_buffer) const;
  void ExtendSelection(int col, int row);
  void MarkSelection(int from_col, int from_row, int to_col, int to_row, bool selected);
  void CloseCapture();
  void OpenCapture(TIpCaptureMode mode);
  // Writes a received block to the capture file while capturing. A write that fails
  // switches capture off; its error is returned, to be raised once the block is shown.
  std::exception_ptr CaptureBlock(const uint8_t* bytes, size_t count) noexcept;
  void ResizeNotice();
  // The blocks still posted to the window: freed (the control goes) / taken into the
  // receive queue (the window goes, the control stays).
  void FreeQueuedBlocks();
  void KeepQueuedBlocks();
  // Appends a received block to the receive queue and frees it.
  void QueueBlock(WPARAM block, LPARAM length);
  TIpTerminalBuffer& Buffer() const;

  bool active_ = true;
  int blink_time_ = 500;
  int blink_elapsed_ = 0;
  bool blink_phase_ = true;
  TIpTerminalBorderStyle border_style_ = TIpTerminalBorderStyle::bsSingle;
  TaaByteQueue queue_;
  TIpCaptureMode capture_ = TIpCaptureMode::cmOff;
  std::string capture_file_ = kDefaultCaptureFile;
  std::unique_ptr<TFileStream> capture_stream_;
  TCanvas canvas_;
  int char_height_ = 0, char_width_ = 0;
  int visible_cols_ = 0, full_cols_ = 0, visible_rows_ = 0, full_rows_ = 0;
  bool caret_created_ = false;
  TIpCursorType cursor_type_ = TIpCursorType::ctBlock;
  std::unique_ptr<TIpTTYEmulator> builtin_;
  TIpTerminalEmulator* emulator_ = nullptr;
  bool has_selection_ = false;
  bool timer_running_ = false;
  int bytes_since_paint_ = 0, ms_since_paint_ = 0;
  int lazy_byte_delay_ = 200, lazy_time_delay_ = 100;
  POINT anchor_{0, 0};
  bool selecting_ = false;
  POINT sel_start_{0, 0}, sel_end_{0, 0};  // reading order
  int first_col_ = 1, first_row_ = 1;
  bool scrollback_ = false;
  bool caret_shown_ = false;
  TIpSockControl* sock_control_ = nullptr;
  SOCKET socket_ = INVALID_SOCKET;
  RECT text_area_{}, right_margin_{}, bottom_margin_{};
  bool horz_bar_needed_ = false, vert_bar_needed_ = false;
  bool draining_ = false;
  struct TCachedFont {
    std::string face;
    bool double_height;
    HFONT font;
  };
  std::vector<TCachedFont> fonts_;
  void DropFonts();
};

class TIpTerminal : public TIpCustomTerminal {
 public:
  explicit TIpTerminal(TComponent* owner);
};
