// The emulator base: what a terminal control calls on its emulator (received bytes, keys,
// painting, blinking), the link between an emulator and a control, and the plain "dumb"
// TTY emulator every control keeps as its built-in default.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/canvas.h"
#include "framework/control.h"
#include "net/ip_base.h"
#include "terminal/terminal_buffer.h"

class TIpCustomTerminal;
class TIpCharSetMapping;
class TIpKeyboardMapping;
class TIpVT100Parser;

class TIpTerminalEmulator : public TIpBaseComponent {
 public:
  explicit TIpTerminalEmulator(TComponent* owner);
  ~TIpTerminalEmulator() override;

  TIpTerminalBuffer* Buffer() const { return buffer_; }
  TIpCharSetMapping* CharSetMapping() const { return char_set_mapping_; }
  TIpKeyboardMapping* KeyboardMapping() const { return keyboard_mapping_; }
  TIpVT100Parser* Parser() const { return parser_; }
  // Set when a control created this emulator as its built-in default.
  bool Internal() const { return internal_; }
  void SetInternal(bool value) { internal_ = value; }
  const std::string& TelnetTermType() const { return telnet_term_type_; }
  void SetTelnetTermType(const std::string& value) { telnet_term_type_ = value; }
  TIpCustomTerminal* Terminal() const { return terminal_; }

  virtual bool NeedsUpdate();
  virtual void SetTerminal(TIpCustomTerminal* terminal);
  virtual void ClearScreen() {}
  virtual void ClearAll() {}
  // Sends a byte to the host; with echo and a half-duplex terminal it is shown as well.
  virtual void SendChar(uint8_t ch, bool echo);
  virtual void BlinkPaint(bool visible) { (void)visible; }
  virtual bool HasBlinkingText() { return false; }
  virtual void KeyDown(uint16_t& key, TShiftState shift) { (void)key; (void)shift; }
  virtual void KeyPress(char& ch) { (void)ch; }
  // Paints the changed cells (lazy display) / the cells of the canvas's clip rectangle.
  virtual void LazyPaint();
  virtual void Paint();
  virtual void ProcessBlock(const uint8_t* bytes, size_t count) { (void)bytes; (void)count; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  // Paints one row (terminal row numbers) over the columns. The columns are screen
  // columns, or with line_cols the row's own (buffer) columns, which differ on a row of
  // double-width cells. with_text false paints only the backgrounds (blinking text in its
  // off phase).
  virtual void PaintLine(int row, int first_col, bool line_cols, bool with_text, int last_col) {
    (void)row; (void)first_col; (void)line_cols; (void)with_text; (void)last_col;
  }
  // Unless the terminal freezes its scroll-back, the rows a paint covers move by the
  // vertical scroll position, the last by one more.
  void ShiftPaintRows(int& first_row, int& last_row) const;
  // The full-repaint flag of the descendants.
  bool full_repaint_ = false;
  // Relays the buffer's cursor moves to the control's OnCursorMoved.
  void RelayCursorMoves();
  // The terminal's colours into the buffer's defaults, before painting.
  void FollowTerminalColours();
  // Runs of equal attributes of a row, the unit painting works in.
  struct TAttrRun {
    int first_col, last_col;  // 1-based
    uint32_t fore, back;
    uint8_t attrs, char_set;
  };
  void SplitAttrRuns(int row, int first_col, int last_col, bool with_char_sets, std::vector<TAttrRun>& runs);

  TIpTerminalBuffer* buffer_ = nullptr;
  TIpCharSetMapping* char_set_mapping_ = nullptr;
  TIpKeyboardMapping* keyboard_mapping_ = nullptr;
  TIpVT100Parser* parser_ = nullptr;

 private:
  bool internal_ = false;
  std::string telnet_term_type_;
  TIpCustomTerminal* terminal_ = nullptr;
};

// Links a control and an emulator (the first link of a control wins) / removes the
// control's link, with detach clearing both sides.
void LinkTerminalEmulator(TIpCustomTerminal* terminal, TIpTerminalEmulator* emulator);
void UnlinkTerminalEmulator(TIpCustomTerminal* terminal, bool detach);

class TIpTTYEmulator : public TIpTerminalEmulator {
 public:
  explicit TIpTTYEmulator(TComponent* owner);
  ~TIpTTYEmulator() override;

  bool NeedsUpdate() override;
  void ClearScreen() override;
  void ClearAll() override;
  void KeyPress(char& ch) override;
  void ProcessBlock(const uint8_t* bytes, size_t count) override;
  void ExecuteControl(uint8_t ch);
  void LazyPaint() override;
  void Paint() override;

 protected:
  void PaintLine(int row, int first_col, bool line_cols, bool with_text, int last_col) override;

 private:
  std::unique_ptr<TIpTerminalBuffer> own_buffer_;
  std::vector<int> spacing_;
};

// Underline (2 pixels above the bottom) and strike-through (at the middle) of a text run.
void DrawTextLines(HDC dc, const RECT& r, uint32_t color, uint8_t attrs);
// Brightens a colour for bold text: each of red, green and blue + 128, at most 255.
uint32_t BrightenColor(uint32_t color);
