// Keys translated through the three levels of the key map: the virtual-key code to its
// name, the name with its modifiers to a DEC key, the DEC key with the mode digit to the
// text a VT100 or VT52 sends.
#include <cstdio>

#include "terminal/vt100_logic.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The three lookups chain: the key code gives a name, the name with its modifiers gives a DEC key,
// and that gives the text. A miss at any level returns false with `bytes` empty. With auto-repeat
// off, a repeated key returns true with nothing to send, so the caller treats it as handled.
bool TIpVT100Logic::TranslateKey(uint16_t& key, unsigned modifiers, std::vector<TIpKeyByte>& bytes) const {
  bytes.clear();
  if (key & kKeyRepeatBit) {
    if (!auto_repeat_) {
      key = 0;
      return true;
    }
    key = static_cast<uint16_t>(key & ~kKeyRepeatBit);
  }
  char code[8];
  std::snprintf(code, sizeof(code), "\\x%02X", static_cast<unsigned>(key & 0xFF));
  if (key > 0xFF) return false;
  std::string name = key_map_.Get(code);
  if (name.empty()) return false;
  // Each prefix goes in front of the last, so all three modifiers read "shift+ctrl+alt+" and the
  // map's entries must use that order.
  if (modifiers & kKeyAlt) name = "alt+" + name;
  if (modifiers & kKeyCtrl) name = "ctrl+" + name;
  if (modifiers & kKeyShift) name = "shift+" + name;
  std::string dec = key_map_.Get(name);
  if (dec.empty()) return false;
  // The last letter is a placeholder for the mode. A name ending in 'c' ends in '1' in ANSI mode,
  // '2' with application cursor keys and '0' in VT52 mode.
  if (dec.back() == 'c') {
    dec.back() = !ansi_mode_ ? '0' : cursor_keys_app_ ? '2' : '1';
  } else if (dec.back() == 'k') {
    dec.back() = ansi_mode_ ? (keypad_app_ ? '6' : '5') : (keypad_app_ ? '4' : '3');
  }
  const std::string text = key_map_.Get(dec);
  if (text.empty()) return false;

  // Once an escape byte is met, the ordinary bytes after it are not echoed either.
  bool echo = true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      bytes.push_back({static_cast<uint8_t>(text[i]), echo});
      continue;
    }
    const char kind = text[++i];
    if (kind == 'e') {
      echo = false;
      bytes.push_back({0x1B, false});
    } else if (kind == 'x') {
      const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      // Skips both digits even when they are missing or bad; "\x4" at the end of the text sends
      // '?'.
      i += 2;
      const uint8_t byte = high < 0 || low < 0 ? '?' : static_cast<uint8_t>(high * 16 + low);
      if (byte == 0x1B) {
        echo = false;
        bytes.push_back({byte, false});
      } else if (byte == '\r') {
        bytes.push_back({byte, true});
        if (new_line_mode_) bytes.push_back({'\n', true});
      } else {
        bytes.push_back({byte, echo});
      }
    } else {
      bytes.push_back({'\\', true});
      bytes.push_back({static_cast<uint8_t>(kind), true});
    }
  }
  key = 0;
  return true;
}
