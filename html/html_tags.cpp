/*
 * Translates between tag names and token numbers. One table, indexed by token, serves as the
 * source: TokenName reads it directly, HasEndTag compares neighboring entries, and LookupTag
 * searches a sorted copy that is built on first use. All three therefore depend on the order of
 * that table.
 */
#include "html/html_tags.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The position of a name is its token's number, so entries must stay in the order of the
// TIpHtmlToken values. An end tag must directly follow its start tag, because HasEndTag looks only
// at the next entry.
constexpr std::string_view kTagNames[kHtmlTokenCount] = {
    "<eof>",
    "<unknown>",
    "<text>",
    "HTML",
    "/HTML",
    "HEAD",
    "/HEAD",
    "TITLE",
    "/TITLE",
    "STYLE",
    "/STYLE",
    "SCRIPT",
    "/SCRIPT",
    "NOSCRIPT",
    "/NOSCRIPT",
    "ISINDEX",
    "BASE",
    "META",
    "LINK",
    "BODY",
    "/BODY",
    "H1",
    "/H1",
    "H2",
    "/H2",
    "H3",
    "/H3",
    "H4",
    "/H4",
    "H5",
    "/H5",
    "H6",
    "/H6",
    "FONT",
    "/FONT",
    "P",
    "/P",
    "UL",
    "/UL",
    "OL",
    "/OL",
    "LI",
    "/LI",
    "DL",
    "/DL",
    "DT",
    "/DT",
    "DD",
    "/DD",
    "DIR",
    "/DIR",
    "MENU",
    "/MENU",
    "PRE",
    "/PRE",
    "DIV",
    "/DIV",
    "SPAN",
    "/SPAN",
    "CENTER",
    "/CENTER",
    "LEFT",
    "/LEFT",
    "RIGHT",
    "/RIGHT",
    "BLINK",
    "/BLINK",
    "BLOCKQUOTE",
    "/BLOCKQUOTE",
    "Q",
    "/Q",
    "HR",
    "TT",
    "/TT",
    "I",
    "/I",
    "B",
    "/B",
    "U",
    "/U",
    "STRIKE",
    "/STRIKE",
    "S",
    "/S",
    "BIG",
    "/BIG",
    "SMALL",
    "/SMALL",
    "SUB",
    "/SUB",
    "SUP",
    "/SUP",
    "EM",
    "/EM",
    "STRONG",
    "/STRONG",
    "DFN",
    "/DFN",
    "CODE",
    "/CODE",
    "SAMP",
    "/SAMP",
    "KBD",
    "/KBD",
    "VAR",
    "/VAR",
    "CITE",
    "/CITE",
    "ABBR",
    "/ABBR",
    "ACRONYM",
    "/ACRONYM",
    "A",
    "/A",
    "IMG",
    "APPLET",
    "/APPLET",
    "OBJECT",
    "/OBJECT",
    "PARAM",
    "BASEFONT",
    "BR",
    "NOBR",
    "/NOBR",
    "MAP",
    "/MAP",
    "AREA",
    "!DOCTYPE",
    "!--",
    "ADDRESS",
    "/ADDRESS",
    "FORM",
    "/FORM",
    "TABLE",
    "/TABLE",
    "CAPTION",
    "/CAPTION",
    "TR",
    "/TR",
    "TH",
    "/TH",
    "TD",
    "/TD",
    "TBODY",
    "/TBODY",
    "THEAD",
    "/THEAD",
    "TFOOT",
    "/TFOOT",
    "COLGROUP",
    "/COLGROUP",
    "COL",
    "INPUT",
    "BUTTON",
    "/BUTTON",
    "SELECT",
    "/SELECT",
    "OPTGROUP",
    "/OPTGROUP",
    "OPTION",
    "/OPTION",
    "TEXTAREA",
    "/TEXTAREA",
    "LABEL",
    "/LABEL",
    "FIELDSET",
    "/FIELDSET",
    "LEGEND",
    "/LEGEND",
    "INS",
    "/INS",
    "DEL",
    "/DEL",
    "FRAMESET",
    "/FRAMESET",
    "FRAME",
    "NOFRAMES",
    "/NOFRAMES",
    "IFRAME",
    "/IFRAME"
};

struct SortedTag {
  std::string_view name;
  TIpHtmlToken token;
};

// The names sorted for binary search, built once.
const std::array<SortedTag, kHtmlTokenCount>& SortedTags() {
  // A function-local static is initialized on the first call, and C++ makes that safe across
  // threads.
  static const std::array<SortedTag, kHtmlTokenCount> sorted = [] {
    std::array<SortedTag, kHtmlTokenCount> tags{};
    for (int i = 0; i < kHtmlTokenCount; ++i) tags[i] = {kTagNames[i], static_cast<TIpHtmlToken>(i)};
    // LookupTag's search compares names the same way; the two orders must agree.
    std::sort(tags.begin(), tags.end(), [](const SortedTag& a, const SortedTag& b) { return a.name < b.name; });
    return tags;
  }();
  return sorted;
}

}  // namespace

// A number past the table yields the entry of htUnknown instead of reading out of bounds.
std::string_view TokenName(TIpHtmlToken token) { return kTagNames[token < kHtmlTokenCount ? token : htUnknown]; }

// Matching is exact and folds no case, so the caller passes upper case: "TABLE" is found, "table"
// gives htUnknown.
TIpHtmlToken LookupTag(std::string_view upper_name) {
  const auto& tags = SortedTags();
  auto it = std::lower_bound(tags.begin(), tags.end(), upper_name,
                             [](const SortedTag& tag, std::string_view name) { return tag.name < name; });
  // lower_bound returns the first name not less than the one sought, which may be a different name
  // or the end.
  if (it == tags.end() || it->name != upper_name) return htUnknown;
  // The pseudo entries are no tags.
  if (it->token <= htText || it->token == htComment) return htUnknown;
  return it->token;
}

// B is followed by "/B" and gives true; BR is followed by "NOBR" and gives false. The last token
// has no next entry, so the range test comes first.
bool HasEndTag(TIpHtmlToken token) {
  int next = token + 1;
  return next < kHtmlTokenCount && kTagNames[next].size() > 1 && kTagNames[next][0] == '/';
}
