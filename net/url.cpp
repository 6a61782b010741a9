/*
 * Splits a URL into its parts with a state machine and joins a relative URL to a base. ParseUrl
 * feeds the text to Step one character at a time; Step returns the next state and puts the
 * character into the record or into one of two holding strings. Text is held as long as its
 * meaning depends on a later delimiter, and ParseUrl places what is still held when the text ends.
 * ResolveUrl parses both of its inputs, ignores the success flag and works with the filled fields
 * and the raw relative text.
 */
#include "net/url.h"

#include "framework/strings.h"
#include "net/ip_utils.h"

namespace IpUtils {

namespace {

enum UrlState {
  kStart = 0,
  kError = 1,
  kLeadingBlanks = 2,
  kWord = 3,
  kWordColon = 4,
  kAfterScheme = 5,
  kDrivePath = 6,
  kHost = 7,
  kUserOrHost = 8,
  kPassword = 9,
  kPort = 10,
  kPath = 11,
  kFragment = 12,
  kQuery = 13,
  kTrailingBlanks = 14,
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHostChar(char c) { return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_'; }
bool IsSlash(char c) { return c == '/' || c == '\\'; }

// The scanner's working values beside the record.
struct Scan {
  TIpAddrRec& rec;
  // Text that may still turn out to be a scheme, a user name, a host or the start of a path.
  std::string word;
  std::string path;
  // Decides what a word before a slash is: the host after a scheme, otherwise the first part of a
  // path.
  bool scheme_seen = false;

  void MovePathToPath() {
    // With nothing held, rec.Path is left alone. In "/a#f?q" the "#" has already stored "/a", and
    // the "?" must not overwrite it with an empty path.
    if (path.empty()) return;
    rec.Path = TrimBlanks(path);
    path.clear();
  }
  void StartQuery(char c) {
    MovePathToPath();
    rec.QueryDelim = c;
  }
};

UrlState Step(Scan& s, UrlState state, char c, bool url_has_at) {
  TIpAddrRec& r = s.rec;
  switch (state) {
    case kStart:
      if (c == ' ') return kLeadingBlanks;
      if (c == '.' || IsSlash(c)) { s.path += c; return kPath; }
      if (IsDigit(c)) { r.Host += c; return kHost; }
      if (IsLetter(c)) { s.word += c; return kWord; }
      return kError;
    case kError:
      return kError;
    case kLeadingBlanks:
      if (c == ' ') return kLeadingBlanks;
      if (IsLetter(c) || c == '-' || c == '_') { s.word += c; return kWord; }
      if (c == '.' || IsSlash(c)) { s.path += c; return kPath; }
      if (IsDigit(c)) { r.Host += c; return kHost; }
      return kError;
    case kWord:
      if (IsHostChar(c)) { s.word += c; return kWord; }
      if (c == ':' || c == '|') {
        // A single letter before ":" or "|" is a drive, so "C:\dir" becomes a path and not a
        // scheme "C".
        if (s.word.size() == 1) {
          s.path = s.word + c;
          s.word.clear();
          return kDrivePath;
        }
        if (s.word.find('.') != std::string::npos) { r.Host = s.word; return kPort; }
        if (r.Scheme.empty()) {
          r.Scheme = s.word;
          s.scheme_seen = true;
          s.word.clear();
          return kAfterScheme;
        }
        return kWordColon;
      }
      if (IsSlash(c)) {
        if (s.scheme_seen) r.Host = s.word;
        else s.path = s.word;
        s.word.clear();
        s.path += c;
        return kPath;
      }
      if (c == '@') { r.UserName = s.word; s.word.clear(); return kHost; }
      r.Host = s.word;
      s.word.clear();
      return kHost;
    case kWordColon:
      if (c == '@') { r.UserName = s.word; s.word.clear(); return kHost; }
      if (IsSlash(c)) {
        r.Scheme = s.word;
        s.scheme_seen = true;
        s.word.clear();
        return kAfterScheme;
      }
      if (IsDigit(c)) { r.Host = s.word; s.word.clear(); r.Port += c; return kPort; }
      if (c == ':') { r.UserName = s.word; s.word.clear(); return kPassword; }
      if (IsLetter(c)) { r.UserName = s.word; s.word.clear(); r.Password += c; return kPassword; }
      return kWordColon;
    case kAfterScheme:
      if (c == '/') return kAfterScheme;
      s.word.assign(1, c);
      return url_has_at ? kUserOrHost : kWord;
    case kDrivePath:
      if (c == '#') { s.MovePathToPath(); return kFragment; }
      if (c == '&' || c == '?') { s.StartQuery(c); return kQuery; }
      s.path += c;
      return kDrivePath;
    case kHost:
      if (c == ':') return kPort;
      if (c == ' ') return kTrailingBlanks;
      if (IsHostChar(c)) { r.Host += c; return kHost; }
      if (IsSlash(c)) { s.path += c; return kPath; }
      return kHost;
    case kUserOrHost:
      if (c == '@') { r.UserName = s.word; s.word.clear(); return kHost; }
      if (c == ':' || c == '|') {
        if (s.word.size() == 1) {
          s.path = s.word + c;
          s.word.clear();
          return kDrivePath;
        }
        r.UserName = s.word;
        s.word.clear();
        return kPassword;
      }
      s.word += c;
      return kUserOrHost;
    case kPassword:
      if (IsLetter(c) || IsDigit(c)) { r.Password += c; return kPassword; }
      if (c == '@') return kHost;
      return kPassword;
    case kPort:
      if (c == ' ') return kTrailingBlanks;
      if (IsSlash(c)) { s.path += c; return kPath; }
      if (IsDigit(c)) { r.Port += c; return kPort; }
      return kError;
    case kPath:
      if (c == ' ') return kTrailingBlanks;
      if (c == '#') { s.MovePathToPath(); return kFragment; }
      if (c == '&' || c == '?') { s.StartQuery(c); return kQuery; }
      s.path += c;
      return kPath;
    case kFragment:
      if (c == '&' || c == '?') { s.StartQuery(c); return kQuery; }
      r.Fragment += c;
      return kFragment;
    case kQuery:
      if (c == ' ') return kTrailingBlanks;
      r.Query += c;
      return kQuery;
    case kTrailingBlanks:
      if (c == ' ') return kTrailingBlanks;
      return kError;
  }
  return kError;
}

}  // namespace

bool ParseUrl(std::string_view url, TIpAddrRec& rec) {
  rec.Scheme.clear();
  rec.UserName.clear();
  rec.Password.clear();
  rec.Host.clear();
  rec.Port.clear();
  rec.Path.clear();
  rec.Fragment.clear();
  rec.Query.clear();

  Scan scan{rec, {}, {}, false};
  const bool has_at = url.find('@') != std::string_view::npos;
  UrlState state = kStart;
  for (char c : url) {
    state = Step(scan, state, c, has_at);
    // The fields filled before the error stay in the record.
    if (state == kError) break;
  }
  if (!scan.word.empty()) rec.Host = scan.word;
  if (rec.Path.empty()) rec.Path = scan.path.empty() ? std::string("/") : TrimBlanks(scan.path);
  // The other states, such as kWord, return false although the record may be filled; ResolveUrl
  // relies on those fields.
  switch (state) {
    case kDrivePath: case kHost: case kPort: case kPath: case kFragment: case kQuery:
    case kTrailingBlanks:
      return true;
    default:
      return false;
  }
}

std::string ResolveUrl(std::string_view base, std::string_view relative) {
  if (base.empty() && relative.empty()) return {};
  if (base.empty()) return std::string(relative);
  if (relative.empty()) return std::string(base);

  TIpAddrRec a, b;
  ParseUrl(base, a);
  ParseUrl(relative, b);

  if (UpperCase(b.Scheme) == "FILE") return b.Scheme + "://" + NormalizeSlashes(b.Path);
  // A relative URL with its own scheme is already absolute, so the base is ignored.
  if (!b.Scheme.empty()) return std::string(relative);
  // Both texts are known to be non-empty here, which front() needs.
  if (relative.front() == '/') return a.Scheme + "://" + a.Host + std::string(relative);

  if (relative.front() == '.') {
    std::string dir = EnsureTrailingSlash(BaseDirOf(NormalizeSlashes(a.Path)));
    // Positions are 1-based and 0 means not found. With dir "/a/b/" and "../x", k is 1, tail 4 and
    // cut 5; the loop moves cut back to 3, which leaves "/a/" and "x". With "./x" the loop is
    // skipped, cut stays at the end of dir and tail is 3, just past the "./".
    int k = PosIdx("../", relative, 1);
    int tail = k + 3;
    int cut = RCharPosIdx('/', dir, static_cast<int>(dir.size()));
    if (k > 0) {
      // Each "../" climbs one directory; the last pass climbs once more.
      do {
        k = PosIdx("../", relative, k + 3);
        if (k > 0) tail = k + 3;
        cut = RCharPosIdx('/', dir, cut - 1);
      } while (k > 0);
    }
    dir = EnsureTrailingSlash(Copy(dir, 1, cut));
    std::string result = a.Scheme + "://" + a.Host + dir + Copy(relative, tail);
    size_t dot = result.find("/./");
    // Two characters go and one slash stays: ".././x" leaves "/a/./x", which becomes "/a/x". Only
    // the first such place is changed.
    if (dot != std::string::npos) result.erase(dot, 2);
    return result;
  }

  std::string dir = BaseDirOf(NormalizeSlashes(a.Path));
  // The host below brings its own slash, so the leading one is removed to avoid a double slash.
  if (!dir.empty() && dir.front() == '/') dir.erase(0, 1);
  std::string result = a.Scheme + "://";
  if (!a.Host.empty()) result += a.Host + "/";
  if (!dir.empty()) result += EnsureTrailingSlash(dir);
  result += relative;
  return result;
}

}  // namespace IpUtils
