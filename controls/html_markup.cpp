/*
 * Text helpers for the markup: they decode colours and entities and cut attribute values out of
 * tags. Searches that ignore case run on a case-converted copy, and the position found is then
 * applied to the original text, which relies on the conversion keeping the length. Failed look-ups
 * give 0 or an empty string instead of an error.
 */
#include "controls/html_markup.h"

#include "framework/strings.h"

namespace {

struct NamedColor {
  const char* name;
  uint32_t value;
};

// Names must be in lower case, because the look-up lowers only its argument. Plain values hold red
// in the lowest byte, so clred is 0x0000FF; those with the top bit set carry a Windows system
// colour index in the low byte, such as 15 for clbtnface.
constexpr NamedColor kColorNames[] = {
    {"clred", 0x0000FF},          {"clblack", 0x000000},          {"clblue", 0xFF0000},
    {"clgreen", 0x008000},        {"claqua", 0xFFFF00},           {"clyellow", 0x00FFFF},
    {"clfuchsia", 0xFF00FF},      {"clwhite", 0xFFFFFF},          {"cllime", 0x00FF00},
    {"clsilver", 0xC0C0C0},       {"clgray", 0x808080},           {"clolive", 0x008080},
    {"clnavy", 0x800000},         {"clpurple", 0x800080},         {"clteal", 0x808000},
    {"clmaroon", 0x000080},       {"clbackground", 0x80000001},   {"clactivecaption", 0x80000002},
    {"clinactivecaption", 0x80000003}, {"clmenu", 0x80000004},    {"clwindow", 0x80000005},
    {"clwindowframe", 0x80000006}, {"clmenutext", 0x80000007},    {"clwindowtext", 0x80000008},
    {"clcaptiontext", 0x80000009}, {"clactiveborder", 0x8000000A}, {"clinactiveborder", 0x8000000B},
    {"clappworkspace", 0x8000000C}, {"clhighlight", 0x8000000D},  {"clhighlighttext", 0x8000000E},
    {"clbtnface", 0x8000000F},    {"clbtnshadow", 0x80000010},    {"clgraytext", 0x80000011},
    {"clbtntext", 0x80000012},    {"clinactivecaptiontext", 0x80000013}, {"clbtnhighlight", 0x80000014},
    {"cl3ddkshadow", 0x80000015}, {"cl3dlight", 0x80000016},      {"clinfotext", 0x80000017},
    {"clinfobk", 0x80000018},
};

// The entities in the order of their rounds ("&nbsp;" is replaced per text run).
struct Entity {
  const char* name;
  const char* replacement;
};
constexpr Entity kEntities[] = {
    {"&lt;", "<"},      {"&gt;", ">"},      {"&amp;", "&&"},    {"&quot;", "\""},
    {"&sect;", "\xA7"}, {"&permil;", "\x89"}, {"&reg;", "\xAE"}, {"&copy;", "\xA9"},
    {"&para;", "\xB6"}, {"&trade;", "\x99"}, {"&euro;", "\x80"},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two hex digits at 1-based position `at`; 0 when missing or not hex.
uint32_t HexPair(std::string_view value, int at) {
  // At the end of the text the copy may hold a single digit, which then counts by itself: "#FF8"
  // gives red 255, green 8 and blue 0.
  std::string pair = Copy(value, at, 2);
  if (pair.empty()) return 0;
  uint32_t result = 0;
  for (char c : pair) {
    int digit = HexDigit(c);
    if (digit < 0) return 0;
    result = result * 16 + static_cast<uint32_t>(digit);
  }
  return result;
}

}  // namespace

TColor HTMLColorByName(std::string_view name) {
  std::string lower = LowerCase(name);
  for (const NamedColor& color : kColorNames) {
    if (lower == color.name) return static_cast<TColor>(color.value);
  }
  return 0;
}

TColor HTMLHexColor(std::string_view value) {
  std::string upper = UpperCase(value);
  // Position 1 is the "#", so the pairs start at 2, 4 and 6. "#FF8000" gives 255 + 128 * 256 + 0 =
  // 33023.
  uint32_t red = HexPair(upper, 2), green = HexPair(upper, 4), blue = HexPair(upper, 6);
  return static_cast<TColor>(red + green * 256 + blue * 65536);
}

TColor HTMLColorValue(std::string_view value) {
  // L is not a hex digit, so a well-formed "#" value cannot be mistaken for a name.
  if (Pos("CL", UpperCase(value)) > 0) return HTMLColorByName(value);
  return HTMLHexColor(value);
}

int TagPos(std::string_view sub, std::string_view text) { return Pos(UpperCase(sub), UpperCase(text)); }

bool ReplaceEntity(std::string& text, std::string_view entity, std::string_view replacement) {
  int at = TagPos(entity, text);
  if (at == 0) return false;
  text.replace(static_cast<size_t>(at - 1), entity.size(), replacement);
  return true;
}

void ReplaceEntities(std::string& text) {
  if (Pos("&", text) > 0) {
    // Each replacement shortens the text, so the rounds end.
    bool replaced = true;
    // A round replaces one occurrence of each entity, so "a&lt;b&lt;c" takes two rounds, and a
    // third that finds nothing ends the loop. A new entity must have a replacement shorter than
    // its name.
    while (replaced) {
      replaced = false;
      for (const Entity& entity : kEntities) {
        if (ReplaceEntity(text, entity.name, entity.replacement)) replaced = true;
      }
    }
  }
  int hash = Pos("<#", text);
  if (hash > 0) {
    Delete(text, hash, 1);
    // The "<" is already deleted, so `hash` now points at the "#" and the search starts there.
    int close = PosEx(">", text, hash);
    if (close > 0) Delete(text, close, 1);
  }
}

std::string QuotedValue(std::string_view text, int from) {
  int open = PosEx("\"", text, from);
  if (open == 0) return {};
  int close = PosEx("\"", text, open + 1);
  if (close == 0) return {};
  // In a "bc" the quotes are at 3 and 6, so two characters are copied from position 4. Adjacent
  // quotes give an empty string, just as missing ones do.
  return Copy(text, open + 1, close - open - 1);
}

std::string AttributeValue(std::string_view tag, std::string_view name, bool* found) {
  int at = Pos(name, UpperCase(tag));
  // Set before the value is read, so a caller can tell an attribute without a quoted value from an
  // absent one.
  if (found) *found = at > 0;
  if (at == 0) return {};
  // For ALIGN in <p align="right"> the name is at 4, the search for quotes starts at 9, and the
  // result keeps the case of the tag.
  return QuotedValue(tag, at + static_cast<int>(name.size()));
}
