// What the VT100 emulator does with the host's bytes and the user's keys, free of window
// code: the parser's commands executed on the screen buffer, the modes, the character
// sets, the line sizes, the replies, and keys translated through the key map. The emulator
// component (vt100_emulator.h) owns one and connects it to its terminal control through
// TIpVT100Host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "terminal/charset_mapping.h"
#include "terminal/keyboard_mapping.h"
#include "terminal/line_attr_array.h"
#include "terminal/terminal_buffer.h"
#include "terminal/vt100_parser.h"

// What the logic needs of the terminal around it.
class TIpVT100Host {
 public:
  // Replies go out only while the terminal is its socket's master terminal.
  virtual bool IsMasterTerminal() = 0;
  virtual void SendReply(const std::string& bytes) = 0;
  virtual void Beep() = 0;
  // DEC 132-column mode: the terminal's Columns.
  virtual void SetColumns(int columns) = 0;
  // A screen row (its full width) or the whole screen needs painting.
  virtual void RepaintRow(int row) = 0;
  virtual void RepaintScreen() = 0;

 protected:
  ~TIpVT100Host() = default;
};

// Modifier keys of a key press.
enum : unsigned { kKeyShift = 1, kKeyAlt = 2, kKeyCtrl = 4 };
constexpr uint16_t kKeyRepeatBit = 0x8000;

// One byte of a translated key and whether it is echoed locally in half duplex.
struct TIpKeyByte {
  uint8_t byte;
  bool echo;
  friend bool operator==(const TIpKeyByte&, const TIpKeyByte&) = default;
};

// The names of the character-set codes as the character-set table knows them.
const std::string& CharSetName(uint8_t code);

class TIpVT100Logic {
 public:
  TIpVT100Logic();

  TIpTerminalBuffer& Buffer() { return buffer_; }
  TIpVT100Parser& Parser() { return parser_; }
  TIpLineAttrArray& LineAttrs() { return line_attrs_; }
  TIpKeyboardMapping& KeyMap() { return key_map_; }
  TIpCharSetMapping& CharSets() { return char_sets_; }
  void SetHost(TIpVT100Host* host) { host_ = host; }

  std::string Answerback = "Riduvavu";
  bool DisplayUpperASCII = false;

  void ProcessBlock(const uint8_t* bytes, size_t count);
  void ExecuteCommand();
  // Bytes 0xB0-0xDA as their line-drawing letters; other bytes from 127 up are dropped.
  void WriteUpperChar(uint8_t ch);
  void Reset();
  // Clears every cell and the line sizes; the cursor goes home.
  void ClearAll();

  // Translates a key (bit 0x8000 marks an auto-repeat) through the key map. Returns false,
  // the key unchanged, when the map does not know it; true with the key set to 0 when it
  // was consumed (sent, or a repeat dropped). `bytes` receives what to send.
  bool TranslateKey(uint16_t& key, unsigned modifiers, std::vector<TIpKeyByte>& bytes) const;

  bool AnsiMode() const { return ansi_mode_; }
  bool CursorKeysApplication() const { return cursor_keys_app_; }
  bool KeypadApplication() const { return keypad_app_; }
  bool AutoRepeat() const { return auto_repeat_; }
  bool Columns132() const { return columns_132_; }
  bool OriginMode() const { return origin_mode_; }
  bool ReverseScreen() const { return reverse_screen_; }
  bool NewLineMode() const { return new_line_mode_; }
  bool SmoothScroll() const { return smooth_scroll_; }
  bool Interlace() const { return interlace_; }
  bool G1Active() const { return g1_active_; }
  uint8_t G0() const { return g0_; }
  uint8_t G1() const { return g1_; }
  uint8_t Leds() const { return leds_; }

 private:
  struct TSavedCursor {
    uint8_t attrs = 0;
    uint32_t back_color = 0;
    uint8_t char_set = 0;
    int col = 1;
    uint32_t fore_color = 0xC0C0C0;
    int row = 1;
  };

  void Reply(const std::string& bytes);
  void SetModes(bool on);
  void SetPrivateMode(int32_t mode, bool on);
  void SetColumns132(bool on);
  void Attributes();
  void SetLineSize(uint8_t size);
  void DesignateCharSet();
  // The command's count argument, 0 counting as 1, limited to `limit`.
  int Count(int limit) const;

  TIpTerminalBuffer buffer_{false};
  TIpVT100Parser parser_{false};
  TIpLineAttrArray line_attrs_{buffer_};
  TIpKeyboardMapping key_map_;
  TIpCharSetMapping char_sets_;
  TIpVT100Host* host_ = nullptr;
  TSavedCursor saved_;
  uint8_t leds_ = 0;
  bool ansi_mode_ = true;
  bool cursor_keys_app_ = false;
  bool keypad_app_ = false;
  bool auto_repeat_ = true;
  bool columns_132_ = false;
  bool insert_mode_ = false;
  bool interlace_ = false;
  bool new_line_mode_ = false;
  bool origin_mode_ = false;
  bool reverse_screen_ = false;
  bool smooth_scroll_ = false;
  bool auto_wrap_ = true;
  bool g1_active_ = false;
  uint8_t g0_ = kCharSetUSASCII;
  uint8_t g1_ = kCharSetUSASCII;
};
