/*
 * Decodes the encoded words in a header text and copies everything else unchanged.
 * DecodeEncodedWords looks for "=?", ParseWord checks and decodes the word there, WordRun adds the
 * words that follow over blanks, and AppendRun has the caller's decoder convert them by charset.
 * The charset of a word is a view into the input, so that text must stay in place until its run is
 * written out.
 */
#include "net/encoded_words.h"

#include <cstdint>
#include <vector>

#include "net/hex_digits.h"

namespace IpMsg {

namespace {

struct EncodedWord {
  size_t begin = 0, end = 0;  // the word as written, "=?" to "?="
  std::string_view charset;   // without an RFC 2231 "*language"
  std::string bytes;
};

// A '?' or a blank ends the charset and data parts, so a word cannot stretch over blanks.
bool IsWordCharacter(char c) {
  auto b = static_cast<unsigned char>(c);
  return b > ' ' && b < 0x7F && c != '?';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool DecodeQ(std::string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') {
      out += ' ';
    } else if (c == '=') {
      // Needs the '=' and two hex digits; "=E9" gives 14 * 16 + 9 = 233.
      if (text.size() - i < 3) return false;
      int high = HexDigitValue(static_cast<unsigned char>(text[i + 1]));
      int low = HexDigitValue(static_cast<unsigned char>(text[i + 2]));
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

// Padding is optional, but when there is any it completes the last group.
bool DecodeB(std::string_view text, std::string& out) {
  size_t length = text.size();
  while (length > 0 && text[length - 1] == '=') --length;
  size_t padding = text.size() - length;
  // One character over a full group holds only six bits, too few for a byte. "SGk=" passes with
  // length 3 and padding 1; "SGk==" fails because its 5 characters are not a multiple of 4.
  if (length % 4 == 1 || padding > 2 || (padding > 0 && text.size() % 4 != 0)) return false;
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < length; ++i) {
    int value = Base64Value(text[i]);
    if (value < 0) return false;
    // At most 12 bits wait at once, so 16 are enough. In "SGk" the G makes 12 bits: the top 8 give
    // 'H' and 4 stay; the k makes 10, giving 'i', and the last 2 are dropped.
    bits = ((bits << 6) | static_cast<uint32_t>(value)) & 0xFFFFu;
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFFu);
    }
  }
  return true;
}

// The encoded word that starts at `at`; false when none does.
bool ParseWord(std::string_view text, size_t at, EncodedWord& word) {
  // The callers keep `at` within the text; the unsigned subtraction would wrap around otherwise.
  if (text.size() - at < 2 || text[at] != '=' || text[at + 1] != '?') return false;
  size_t charset_begin = at + 2, charset_end = charset_begin;
  while (charset_end < text.size() && IsWordCharacter(text[charset_end])) ++charset_end;
  if (text.size() - charset_end < 3 || text[charset_end] != '?' || text[charset_end + 2] != '?') return false;
  char encoding = text[charset_end + 1];
  size_t data_begin = charset_end + 3, data_end = data_begin;
  while (data_end < text.size() && IsWordCharacter(text[data_end])) ++data_end;
  if (text.size() - data_end < 2 || text[data_end] != '?' || text[data_end + 1] != '=') return false;
  std::string_view charset = text.substr(charset_begin, charset_end - charset_begin);
  // "ISO-8859-1*en" becomes "ISO-8859-1"; without a '*' the whole name stays.
  charset = charset.substr(0, charset.find('*'));
  if (charset.empty()) return false;
  std::string_view data = text.substr(data_begin, data_end - data_begin);
  word.bytes.clear();
  bool decoded = false;
  if (encoding == 'B' || encoding == 'b') decoded = DecodeB(data, word.bytes);
  if (encoding == 'Q' || encoding == 'q') decoded = DecodeQ(data, word.bytes);
  if (!decoded) return false;
  word.begin = at;
  word.end = data_end + 2;
  word.charset = charset;
  return true;
}

bool SameCharset(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Words that follow each other with nothing but blanks between them.
std::vector<EncodedWord> WordRun(std::string_view text, EncodedWord first) {
  std::vector<EncodedWord> run;
  run.push_back(std::move(first));
  for (;;) {
    size_t next = run.back().end;
    while (next < text.size() && IsBlank(text[next])) ++next;
    EncodedWord word;
    // Blanks after the last word stay outside the run, because the run ends where that word ends.
    if (!ParseWord(text, next, word)) return run;
    run.push_back(std::move(word));
  }
}

// Control characters a word decoded to, from `from` on, as blanks.
void BlankControls(std::string& out, size_t from) {
  for (size_t k = from; k < out.size(); ++k) {
    auto b = static_cast<unsigned char>(out[k]);
    if (b < ' ' || b == 0x7F) out[k] = ' ';
  }
}

// A run written out: each group of words in one charset converted together; the blanks
// between two converted groups dropped, the words of an unknown charset as written.
void AppendRun(std::string_view text, const std::vector<EncodedWord>& run, const CharsetTextDecoder& decode,
               std::string& out) {
  bool previous_converted = false;
  for (size_t i = 0; i < run.size();) {
    size_t last = i;
    // Bytes are joined before conversion: a UTF-8 character split as C3 in one word and A9 in the
    // next becomes whole.
    std::string bytes = run[i].bytes;
    while (last + 1 < run.size() && SameCharset(run[last + 1].charset, run[i].charset)) bytes += run[++last].bytes;
    std::string_view blanks = i > 0 ? text.substr(run[i - 1].end, run[i].begin - run[i - 1].end) : std::string_view();
    size_t before = out.size();
    bool converted = decode(run[i].charset, bytes, out);
    if (converted) {
      // Done before the blanks go in: the CR LF of a folded line among them must stay as written.
      BlankControls(out, before);
      if (!previous_converted) out.insert(before, blanks);
    } else {
      // Takes back whatever a failing decoder appended; the words and the blanks inside the group
      // are then copied as written.
      out.resize(before);
      out += blanks;
      out += text.substr(run[i].begin, run[last].end - run[i].begin);
    }
    previous_converted = converted;
    i = last + 1;
  }
}

}  // namespace

std::string DecodeEncodedWords(std::string_view text, const CharsetTextDecoder& decode) {
  size_t start = text.find("=?");
  if (start == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  EncodedWord word;
  for (size_t at = start; at != std::string_view::npos; at = text.find("=?", at)) {
    if (!ParseWord(text, at, word)) {
      // Steps past the '=' only; the skipped text is copied later, since `copied` has not moved.
      ++at;
      continue;
    }
    out.append(text.substr(copied, at - copied));
    std::vector<EncodedWord> run = WordRun(text, std::move(word));
    AppendRun(text, run, decode, out);
    copied = at = run.back().end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace IpMsg
