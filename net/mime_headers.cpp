/*
 * Turns raw header lines into values and values back into header lines. Reading goes in two steps:
 * the GetHeader functions find a line by its name and join its continuation lines, then a splitter
 * cuts the value into items from which GetParamValue picks one. Writing runs the other way, with
 * FormatParam quoting single values and the list functions wrapping lines. Name matching rests on
 * StartsWithName, and FormatParam and UnquoteParamValue have to agree on quoting. Apart from the
 * boundary counter no state is kept between calls.
 */
#include "net/mime_headers.h"

#include <windows.h>

#include <cmath>
#include <random>

#include "framework/datetime.h"
#include "framework/strings.h"

namespace IpMsg {

namespace {

bool IsContinuation(std::string_view line) { return !line.empty() && (line[0] == '\t' || line[0] == ' '); }

// The index of the first line that begins with Name, or -1.
int FindHeader(std::string_view name, const TStringList& lines) {
  for (int i = 0; i < lines.Count(); ++i)
    if (StartsWithName(lines[i], name)) return i;
  return -1;
}

// Works on unsigned char so that bytes from 128 up do not compare as negative and count as control
// characters. A backslash alone asks for no quotes, because UnquoteParamValue leaves it as it is
// outside quotes.
bool NeedsQuotes(std::string_view value) {
  for (unsigned char c : value)
    if (c <= ' ' || c == 127 || c == ';' || c == '"') return true;
  return false;
}

}  // namespace

// Folds ASCII letters by hand, so the result does not depend on the locale and other bytes must
// match exactly. An empty name matches every line.
bool StartsWithName(std::string_view line, std::string_view name) {
  if (line.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char a = line[i], b = name[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// Knows nothing of quotes: " a;;b" cut at ";" gives "a" and "b", but a delimiter inside quotes
// cuts as well. SplitParams is the one to use for quoted values. Pieces are appended to what the
// list already holds.
void SplitToList(std::string_view s, char delim, TStringList& list) {
  size_t start = 0;
  for (;;) {
    size_t at = s.find(delim, start);
    std::string piece = Trim(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (!piece.empty()) list.Add(piece);
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
}

// The quotes stay in the items, for UnquoteParamValue to remove later: name="x;y"; size=3 gives
// name="x;y" and size=3. With an unclosed quote the rest of the text becomes one item.
std::vector<std::string> SplitParams(std::string_view s) {
  std::vector<std::string> items;
  size_t start = 0;
  bool quoted = false;
  // Runs one step past the end, so that the last item is stored by the same code as those that end
  // in a semicolon.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size()) {
      char c = s[i];
      // Skips the escaped character, or an escaped quote would end the quoted state too early.
      if (quoted && c == '\\' && i + 1 < s.size()) {
        ++i;
        continue;
      }
      if (c == '"') quoted = !quoted;
      if (c != ';' || quoted) continue;
    }
    std::string item = Trim(s.substr(start, i - start));
    if (!item.empty()) items.push_back(std::move(item));
    start = i + 1;
  }
  return items;
}

// Scans with three states: in quotes, in a comment (which may nest), and inside angle brackets.
// Quotes and comments hide every other sign until they close, so "x, y" <z>, w gives two items,
// the first being "x, y" <z>. Quotes, brackets and comments stay in the items.
std::vector<std::string> SplitAddressList(std::string_view s) {
  std::vector<std::string> items;
  size_t start = 0;
  bool quoted = false;
  int angle = 0;
  int comment = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size()) {
      char c = s[i];
      if ((quoted || comment > 0) && c == '\\' && i + 1 < s.size()) {
        ++i;
        continue;
      }
      if (quoted) {
        if (c == '"') quoted = false;
        continue;
      }
      if (comment > 0) {
        if (c == '(') ++comment;
        else if (c == ')') --comment;
        continue;
      }
      // A ">" without an open "<" is ignored, which keeps the count from going below zero and
      // later brackets balanced.
      if (c == '"') quoted = true;
      else if (c == '(') comment = 1;
      else if (c == '<') ++angle;
      else if (c == '>' && angle > 0) --angle;
      if (c != ',' || angle > 0) continue;
    }
    std::string item = Trim(s.substr(start, i - start));
    if (!item.empty()) items.push_back(std::move(item));
    start = i + 1;
  }
  return items;
}

// Quotes may stand anywhere in the value and are dropped. Inside them a backslash is an escape
// just before a quote or another backslash; before other characters it is kept, so a quoted C:\dir
// comes out whole.
std::string UnquoteParamValue(std::string_view raw) {
  std::string value;
  value.reserve(raw.size());
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted && c == '\\' && i + 1 < raw.size() && (raw[i + 1] == '\\' || raw[i + 1] == '"')) {
      value += raw[++i];
      continue;
    }
    value += c;
  }
  return value;
}

// The name is expected to carry its "=": "name=" with the value a b gives name="a b". Doubling
// each backslash inside the quotes lets UnquoteParamValue return the same value.
std::string FormatParam(std::string_view name, std::string_view value, bool always_quote) {
  std::string text(name);
  if (!always_quote && !NeedsQuotes(value)) return text.append(value);
  text += '"';
  for (char c : value) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  text += '"';
  return text;
}

// The first match wins, even when its value is empty, so the caller cannot tell an empty parameter
// from a missing one.
void GetParamValue(std::string_view name, const TStringList& list, std::string& value) {
  value.clear();
  for (int i = 0; i < list.Count(); ++i) {
    if (StartsWithName(list[i], name)) {
      value = UnquoteParamValue(std::string_view(list[i]).substr(name.size()));
      return;
    }
  }
}

void GetHeaderValue(std::string_view name, const TStringList& lines, std::string& value) {
  value.clear();
  int i = FindHeader(name, lines);
  if (i < 0) return;
  value = lines[i].substr(name.size());
  // An empty line does not end the value: it adds nothing, and continuation lines after it are
  // still joined. Their leading TAB or blank stays in the value.
  for (++i; i < lines.Count() && (lines[i].empty() || IsContinuation(lines[i])); ++i) value += lines[i];
}

// Appends to the list without clearing it, and leaves it as it is when the header is not found.
void GetHeaderValueList(std::string_view name, const TStringList& lines, TStringList& list) {
  int i = FindHeader(name, lines);
  if (i < 0) return;
  list.Add(lines[i].substr(name.size()));
  for (++i; i < lines.Count() && (lines[i].empty() || IsContinuation(lines[i])); ++i) list.Add(lines[i]);
}

void GetHeaderLines(std::string_view prefix, const TStringList& lines, TStringList& list) {
  const bool whole = SameText(prefix, "X-");
  for (int i = 0; i < lines.Count(); ++i) {
    if (!StartsWithName(lines[i], prefix)) continue;
    if (whole) {
      list.Add(lines[i]);
      continue;
    }
    std::string value = lines[i].substr(prefix.size());
    // Looks ahead with its own index; the outer loop passes over the continuation lines again,
    // where they do not match a prefix that starts with a letter.
    for (int j = i + 1; j < lines.Count() && (lines[j].empty() || IsContinuation(lines[j])); ++j)
      value += lines[j];
    list.Add(value);
  }
}

void AddHeader(std::string_view name, TStringList& lines, std::string_view value) {
  if (!value.empty()) lines.Add(std::string(name) + std::string(value));
}

// Items are not cut, so one longer than the limit gets an overlong line. With fold, "To: " and the
// items a and b separated by "," give the line "To: a, " and then TAB and b.
void AddListHeader(std::string_view name, TStringList& lines, const std::vector<std::string>& items,
                   bool fold, char sep) {
  if (items.empty()) return;
  std::string line(name);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    // A fresh continuation line is never wrapped again: it would stay empty.
    if (line.size() + item.size() > 77 && line != "\t") {
      lines.Add(line);
      line = "\t";
    }
    line += item;
    if (i + 1 < items.size() && !line.empty()) {
      if (sep != '\0') line += sep;
      line += ' ';
      if (fold) {
        lines.Add(line);
        line = "\t";
      }
    }
  }
  lines.Add(line);
}

// Copies the items into a vector, so that the wrapping rules stand in one place.
void AddListHeader(std::string_view name, TStringList& lines, const TStringList& items, bool fold,
                   char sep) {
  std::vector<std::string> copy;
  copy.reserve(static_cast<size_t>(items.Count()));
  for (int i = 0; i < items.Count(); ++i) copy.push_back(items[i]);
  AddListHeader(name, lines, copy, fold, sep);
}

// With split, "a;b" cut at ";" gives name + "a;" and then TAB and "b". An item that holds nothing
// but delimiters and blanks writes no line, as SplitToList returns no pieces.
void AddFoldedHeaders(std::string_view name, TStringList& lines, const TStringList& items, bool split,
                      char delim) {
  for (int i = 0; i < items.Count(); ++i) {
    if (!split) {
      lines.Add(std::string(name) + items[i]);
      continue;
    }
    TStringList pieces;
    SplitToList(items[i], delim, pieces);
    for (int j = 0; j < pieces.Count(); ++j) {
      std::string line = j == 0 ? std::string(name) : std::string("\t");
      line += pieces[j];
      if (j + 1 < pieces.Count()) line += delim;
      lines.Add(line);
    }
  }
}

namespace {
// The order must be that of TIpMimeEncodingMethod, because both conversions use the enumeration
// value as the index. A new encoding also needs the loop count in StringToEncoding raised.
const char* const kEncodingNames[] = {"7bit", "8bit", "base64", "binary", "binhex", "quoted-printable",
                                      "uuencoded"};
}

TIpMimeEncodingMethod StringToEncoding(std::string_view s) {
  std::string name = Trim(s);
  for (int i = 0; i < 7; ++i)
    if (SameText(name, kEncodingNames[i])) return static_cast<TIpMimeEncodingMethod>(i);
  return emUnknown;
}

std::string EncodingToString(TIpMimeEncodingMethod method) {
  // Keeps emUnknown and values outside the enumeration from reading past the table.
  if (method < em7Bit || method >= emUnknown) return {};
  return kEncodingNames[method];
}

std::string GenerateBoundary() {
  // The last group starts at a random value and steps on with every call, so no two
  // boundaries of one run are alike (nested multiparts need distinct ones).
  static std::mt19937 random(static_cast<unsigned>(::GetTickCount()) ^
                             static_cast<unsigned>(reinterpret_cast<uintptr_t>(&random)));
  static uint32_t sequence = random() % 65535;
  // The remainder keeps the counter between 0 and 65534, which fits the four hex digits.
  sequence = (sequence + 1) % 65535;
  TDateTime now = Now();
  double days = std::floor(now);
  auto whole_days = static_cast<uint32_t>(days);
  // The fraction is below 1, so this is 0 to 9999: noon, 0.5, gives 5000, written as 00001388. It
  // steps every 8.64 seconds, so calls close together differ by the later groups.
  auto fraction = static_cast<uint32_t>((now - days) * 10000);
  return "_NextPart_" + IntToHex(whole_days, 8) + "-" + IntToHex(fraction, 8) + "-" + IntToHex(::GetTickCount(), 8) +
         "-" + IntToHex(sequence, 4);
}

}  // namespace IpMsg
