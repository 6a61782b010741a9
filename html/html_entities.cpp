/*
 * Converts between the 8-bit text of a page and its HTML spelling, and folds white space.
 * ExpandEntities walks the text from "&" to "&": it turns "#" numbers into bytes through
 * HtmlStrToInt and CodePointText, and gives other names to EntityToText, which looks them up in
 * one map built from the three name tables. The soft hyphen and the no-break space come out of
 * their names as marker bytes, which ExpandAttributeText, NbspToSpace and AppendEscapedHtmlText
 * each replace in their own way. The functions share no state but that map, which is not changed
 * once built.
 */
#include "html/html_entities.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "html/html_values.h"

namespace {

struct Entity {
  const char* name;
  // The byte put out for the name. Codes 1 and 2 are kSoftHyphenMarker and kNbspMarker, so these
  // rows must change together with the constants in the header.
  uint8_t code;
};

// Searched in this order; names are case-sensitive.
constexpr Entity kEntities[] = {
    {"shy", 1}, {"nbsp", 2}, {"amp", 38}, {"gt", 62}, {"lt", 60}, {"quot", 34}, {"minus", 45},
    {"circ", 94}, {"tilde", 126},
    {"fnof", 131}, {"hellip", 133}, {"dagger", 134}, {"Dagger", 135}, {"permil", 137},
    {"Scaron", 138}, {"lsaquo", 139}, {"OElig", 140}, {"lsquo", 145}, {"rsquo", 146},
    {"ldquo", 147}, {"rdquo", 148}, {"bull", 149}, {"ndash", 150}, {"mdash", 151},
    {"trade", 153}, {"scaron", 154}, {"rsaquo", 155}, {"oelig", 156}, {"Yuml", 159},
    {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170},
    {"laquo", 171}, {"not", 172}, {"reg", 174}, {"macr", 175}, {"deg", 176},
    {"plusmn", 177}, {"sup2", 178}, {"sup3", 179}, {"acute", 180}, {"micro", 181},
    {"para", 182}, {"middot", 183}, {"cedil", 184}, {"sup1", 185}, {"ordm", 186},
    {"raquo", 187}, {"frac14", 188}, {"frac12", 189}, {"frac34", 190}, {"iquest", 191},
    {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195}, {"Auml", 196},
    {"Aring", 197}, {"AElig", 198}, {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201},
    {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204}, {"Iacute", 205}, {"Icirc", 206},
    {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209}, {"Ograve", 210}, {"Oacute", 211},
    {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214}, {"times", 215}, {"Oslash", 216},
    {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219}, {"Uuml", 220}, {"Yacute", 221},
    {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225}, {"acirc", 226},
    {"atilde", 227}, {"auml", 228}, {"aring", 229}, {"aelig", 230}, {"ccedil", 231},
    {"egrave", 232}, {"eacute", 233}, {"ecirc", 234}, {"euml", 235}, {"igrave", 236},
    {"iacute", 237}, {"icirc", 238}, {"iuml", 239}, {"eth", 240}, {"ntilde", 241},
    {"ograve", 242}, {"oacute", 243}, {"ocirc", 244}, {"otilde", 245}, {"ouml", 246},
    {"divide", 247}, {"oslash", 248}, {"ugrave", 249}, {"uacute", 250}, {"ucirc", 251},
    {"uuml", 252}, {"yacute", 253}, {"thorn", 254}, {"yuml", 255},
};
// A row added or removed must change this count too, so that a row lost by accident stops the
// build.
static_assert(std::size(kEntities) == 123);

// HTML 4 entities beyond Latin-1 that the table above does not carry: the Windows-1252
// character where there is one, a space for the wide spaces, nothing for zero-width
// characters, else "?".
struct WideEntity {
  const char* name;
  // An empty text still makes the name a known one: the entity vanishes from the page instead of
  // being left as written.
  const char* text;
};
constexpr WideEntity kWideEntities[] = {
    {"euro", "\x80"}, {"sbquo", "\x82"}, {"bdquo", "\x84"}, {"Zcaron", "\x8E"}, {"zcaron", "\x9E"},
    {"ensp", " "}, {"emsp", " "}, {"thinsp", " "},
    {"zwnj", ""}, {"zwj", ""}, {"lrm", ""}, {"rlm", ""},
};
// Names shown as "?". They are listed so that EntityToText finds them; a name in no table is
// reported as unknown and stays in the text with its "&".
constexpr const char* kOtherHtml4Entities[] = {
    "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa",
    "Lambda", "Mu", "Nu", "Xi", "Omicron", "Pi", "Rho", "Sigma", "Tau", "Upsilon", "Phi", "Chi",
    "Psi", "Omega", "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota",
    "kappa", "lambda", "mu", "nu", "xi", "omicron", "pi", "rho", "sigmaf", "sigma", "tau",
    "upsilon", "phi", "chi", "psi", "omega", "thetasym", "upsih", "piv", "prime", "Prime",
    "oline", "frasl", "weierp", "image", "real", "alefsym", "larr", "uarr", "rarr", "darr",
    "harr", "crarr", "lArr", "uArr", "rArr", "dArr", "hArr", "forall", "part", "exist", "empty",
    "nabla", "isin", "notin", "ni", "prod", "sum", "lowast", "radic", "prop", "infin", "ang",
    "and", "or", "cap", "cup", "int", "there4", "sim", "cong", "asymp", "ne", "equiv", "le", "ge",
    "sub", "sup", "nsub", "sube", "supe", "oplus", "otimes", "perp", "sdot", "lceil", "rceil",
    "lfloor", "rfloor", "lang", "rang", "loz", "spades", "clubs", "hearts", "diams",
};

// Unicode code points that Windows-1252 has in 128..159.
struct CodePoint1252 {
  int32_t code_point;
  uint8_t code;
};
// Searched from the front, so the order of rows does not matter. The bytes 0x81, 0x8D, 0x8F, 0x90
// and 0x9D have no row.
constexpr CodePoint1252 kCp1252High[] = {
    {8364, 0x80}, {8218, 0x82}, {402, 0x83},  {8222, 0x84}, {8230, 0x85}, {8224, 0x86},
    {8225, 0x87}, {710, 0x88},  {8240, 0x89}, {352, 0x8A},  {8249, 0x8B}, {338, 0x8C},
    {381, 0x8E},  {8216, 0x91}, {8217, 0x92}, {8220, 0x93}, {8221, 0x94}, {8226, 0x95},
    {8211, 0x96}, {8212, 0x97}, {732, 0x98},  {8482, 0x99}, {353, 0x9A},  {8250, 0x9B},
    {339, 0x9C},  {382, 0x9E},  {376, 0x9F},
};

// Worked out at compile time from the three name tables, so a longer name added to one of them
// widens the search in ExpandEntities by itself. At present it is 8, from "thetasym".
constexpr size_t LongestName() {
  size_t longest = 0;
  for (const Entity& entity : kEntities) longest = std::max(longest, std::char_traits<char>::length(entity.name));
  for (const WideEntity& entity : kWideEntities) longest = std::max(longest, std::char_traits<char>::length(entity.name));
  for (const char* name : kOtherHtml4Entities) longest = std::max(longest, std::char_traits<char>::length(name));
  return longest;
}
constexpr size_t kLongestEntityName = LongestName();

// "#65", "#x41", "$41" and "65" are numbers.
bool IsNumberStart(char c) { return c == '#' || c == '$' || (c >= '0' && c <= '9'); }

}  // namespace

std::string CodePointText(int32_t code) {
  // Negative codes end here as well, so the cast to a byte below sees 32 to 255.
  if (code < 32) return " ";
  // Codes 128 to 159 are taken as Windows-1252 bytes already: 150 gives the same byte, 0x96, as
  // the code point 8211 does through the table.
  if (code <= 255) return std::string(1, static_cast<char>(code));
  for (const CodePoint1252& entry : kCp1252High) {
    if (entry.code_point == code) return std::string(1, static_cast<char>(entry.code));
  }
  switch (code) {
    case 8194: case 8195: case 8201: case 8239: case 8199: case 8200: case 8202:
      return " ";
    case 8203: case 8204: case 8205: case 8206: case 8207: case 8288: case 65279:
      return "";
    default:
      return "?";
  }
}

std::string EntityToText(std::string_view name, bool& unknown) {
  unknown = false;
  // The form without "#": "$41" and "65" are numbers, but a single character such as "5" goes on
  // to the name lookup and is unknown there. ExpandEntities resolves the "#" form itself and does
  // not pass it on.
  if (name.size() > 1 && (name[0] == '$' || (name[0] >= '0' && name[0] <= '9'))) {
    int32_t code = 0;
    if (!HtmlStrToInt(name, code)) return " ";
    return CodePointText(code);
  }
  // Every name's text, the first table that names it deciding; made at the first use.
  static const std::unordered_map<std::string_view, std::string> kTexts = [] {
    // The keys are views of the string literals in the tables, which live as long as the program.
    // emplace keeps an entry that is already there, so the order of the three loops decides which
    // table wins for a name found in two.
    std::unordered_map<std::string_view, std::string> texts;
    for (const Entity& entity : kEntities) texts.emplace(entity.name, std::string(1, static_cast<char>(entity.code)));
    for (const WideEntity& entity : kWideEntities) texts.emplace(entity.name, entity.text);
    for (const char* other : kOtherHtml4Entities) texts.emplace(other, "?");
    return texts;
  }();
  auto found = kTexts.find(name);
  if (found != kTexts.end()) return found->second;
  unknown = true;
  return "";
}

std::string ExpandEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      // Plain text up to the next "&" is copied in one piece.
      size_t amp = text.find('&', i);
      if (amp == std::string_view::npos) amp = text.size();
      out.append(text.substr(i, amp - i));
      i = amp;
      continue;
    }
    // A number is read to its end and replaced whole. A name is looked for no further than
    // the longest name there is: a longer run after "&" stays text, so that each "&" of a
    // long run costs little.
    size_t end = i + 1;
    const bool number = end < text.size() && IsNumberStart(text[end]);
    // For a name the end stops at i + 10, which lets at most 9 characters into it: one more than
    // the longest name, just enough for the test below to see that the run is too long.
    const size_t limit = number ? text.size() : std::min(text.size(), i + 2 + kLongestEntityName);
    while (end < limit && text[end] != ' ' && text[end] != ';') ++end;
    std::string_view name = text.substr(i + 1, end - i - 1);
    // Just the "&" is written here. The characters after it are read again as ordinary text, so
    // another "&" among them still gets its turn.
    if (name.empty() || (name.size() > kLongestEntityName && !number)) {
      out += '&';
      ++i;
      continue;
    }
    bool unknown = false;
    std::string replacement;
    if (name[0] == '#') {
      std::string number(name.substr(1));
      // HtmlStrToInt is given hexadecimal with a "$": "#x41" becomes "$41", which is 65, and so
      // "A".
      if (!number.empty() && (number[0] == 'x' || number[0] == 'X')) number[0] = '$';
      int32_t code = 0;
      replacement = HtmlStrToInt(number, code) ? CodePointText(code) : std::string(" ");
    } else {
      replacement = EntityToText(name, unknown);
    }
    // Moving on by one character matters when a name has swallowed another "&": in "&a&lt;" the
    // name read is "a&lt", which is unknown, yet the second "&" is then found and the result is
    // "&a<".
    if (unknown) {
      out += '&';
      ++i;
      continue;
    }
    out += replacement;
    // Going on behind the entity in the source means a replacement is not expanded a second time:
    // "&amp;lt;" gives the text "&lt;".
    i = end < text.size() && text[end] == ';' ? end + 1 : end;
  }
  return out;
}

std::string ExpandEntitiesIfAny(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  return ExpandEntities(text);
}

std::string ExpandAttributeText(std::string_view text) {
  std::string out = ExpandEntitiesIfAny(text);
  for (char& c : out) {
    // "&#160;" already arrives as 0xA0 from CodePointText, so after this step the name and the
    // number give the same character.
    if (c == kNbspMarker) c = '\xA0';
    if (c == kSoftHyphenMarker) c = '\xAD';
  }
  return out;
}

std::string NbspToSpace(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), kNbspMarker, ' ');
  return out;
}

std::string EscapeHtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedHtmlText(out, text);
  return out;
}

void AppendEscapedHtmlText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case kSoftHyphenMarker: out += "&shy;"; break;
      case kNbspMarker: out += "&nbsp;"; break;
      default: out += c;
    }
  }
}

// For example, "\nab\n c" gives "ab c": the first line feed is dropped because nothing was kept
// yet, the second becomes a space, and the space after it folds into that one.
std::string CompactText(std::string_view text) {
  // Never longer than the text: written in place, cut to length at the end.
  std::string out(text.size(), '\0');
  char* const begin = out.data();
  char* at = begin;
  // The characters kept before blanks fold (a line feed counts once it is a blank).
  size_t kept = 0;
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 32) {
      if (b != 10 || kept < 2) continue;
      c = ' ';
    }
    ++kept;
    // With nothing written yet there is no character before to look at, so one leading space is
    // kept: "  a" gives " a".
    if (c == ' ' && at != begin && at[-1] == ' ') continue;
    *at++ = c;
  }
  out.resize(static_cast<size_t>(at - begin));
  return out;
}

// Writes at most one character for each one read, so the buffer of the text's length is enough.
// Runs of blanks are not folded: a tab becomes a single space.
std::string CompactPreText(std::string_view text) {
  std::string out(text.size(), '\0');
  char* const begin = out.data();
  char* at = begin;
  bool after_cr = false;
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b == 9 || b == 32) {
      *at++ = ' ';
    } else if (b == 13) {
      *at++ = '\n';
    } else if (b == 10) {
      // The line feed of a CR LF pair is skipped because its CR has already written one:
      // "a\r\n\r\nb" gives "a\n\nb".
      if (!after_cr) *at++ = '\n';
    } else if (b >= 32) {
      *at++ = c;
    }
    // Set for dropped characters too, so a control character between CR and LF parts the pair and
    // two line feeds are written.
    after_cr = b == 13;
  }
  out.resize(static_cast<size_t>(at - begin));
  return out;
}
