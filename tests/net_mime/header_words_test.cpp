// Encoded words and <meta> charsets, portable: built into the Windows tests and natively
// under the sanitizers. The charsets here are made visible, not converted: a decoded group
// shows as "[charset:bytes]".
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "net/encoded_words.h"
#include "net/meta_charset.h"

namespace {

std::string Marked(std::string_view text) {
  return IpMsg::DecodeEncodedWords(text, [](std::string_view charset, std::string_view bytes, std::string& out) {
    if (charset == "x-unknown") return false;
    out += "[" + std::string(charset) + ":" + std::string(bytes) + "]";
    return true;
  });
}

}  // namespace

TEST(EncodedWords, DecodeAndJoinAsTheRfcSays) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hallo", "Hallo"},
      {"=?utf-8?q?Gr=C3=BC=C3=9Fe_aus?=", "[utf-8:Gr\xC3\xBC\xC3\x9F" "e aus]"},
      {"=?UTF-8?Q?a=3f=3Fb?=", "[UTF-8:a??b]"},
      {"=?iso-8859-1?B?R3L832U=?=", "[iso-8859-1:Gr\xFC\xDF" "e]"},
      {"=?utf-8?b?YWJj?=", "[utf-8:abc]"},
      {"=?utf-8?B?YWI?=", "[utf-8:ab]"},               // padding left out
      {"=?utf-8?q?" "?=", "[utf-8:]"},                     // empty text
      {"=?utf-8*de?q?a?=", "[utf-8:a]"},                // RFC 2231 language
      // Text around words stays; blanks between words go; a multi-byte character split
      // across two words of one charset is converted whole.
      {"Re: =?utf-8?q?a?= b", "Re: [utf-8:a] b"},
      {"=?utf-8?q?a?= =?utf-8?q?b?=", "[utf-8:ab]"},
      {"=?utf-8?q?a?=\t  =?UTF-8?q?b?=", "[utf-8:ab]"},
      {"=?utf-8?q?a?==?utf-8?q?b?=", "[utf-8:ab]"},
      {"=?utf-8?q?=C3?= =?utf-8?q?=BC?=", "[utf-8:\xC3\xBC]"},
      {"=?utf-8?q?a?= =?iso-8859-1?q?b?=", "[utf-8:a][iso-8859-1:b]"},
      {"=?utf-8?q?a?= x =?utf-8?q?b?=", "[utf-8:a] x [utf-8:b]"},
      {"\"=?utf-8?q?J=C3=BCrgen?=\" <j@example.test>", "\"[utf-8:J\xC3\xBCrgen]\" <j@example.test>"},
      // Control characters a word decodes to show as blanks.
      {"=?utf-8?q?a=0D=0Ab=01?=", "[utf-8:a  b ]"},
      // Malformed words and unknown charsets stand as written.
      {"=?utf-8?q?a=ZZ?=", "=?utf-8?q?a=ZZ?="},
      {"=?utf-8?q?a=C?=", "=?utf-8?q?a=C?="},
      {"=?utf-8?x?abc?=", "=?utf-8?x?abc?="},
      {"=?utf-8?b?Y?=", "=?utf-8?b?Y?="},
      {"=?utf-8?b?Y!Jj?=", "=?utf-8?b?Y!Jj?="},
      {"=?utf-8?b?YW=j?=", "=?utf-8?b?YW=j?="},
      {"=?utf-8?q?a b?=", "=?utf-8?q?a b?="},
      {"=?utf-8?q?abc", "=?utf-8?q?abc"},
      {"=??q?a?=", "=??q?a?="},
      {"=?*de?q?a?=", "=?*de?q?a?="},
      {"=?", "=?"},
      {"a=?b", "a=?b"},
      {"=?=?utf-8?q?a?=", "=?[utf-8:a]"},
      {"=?x-unknown?q?a?=", "=?x-unknown?q?a?="},
      {"=?x-unknown?q?a?= =?x-unknown?q?b?=", "=?x-unknown?q?a?= =?x-unknown?q?b?="},
      {"=?x-unknown?q?a?= =?utf-8?q?b?= =?utf-8?q?c?=", "=?x-unknown?q?a?= [utf-8:bc]"},
      {"=?utf-8?q?a?= =?x-unknown?q?b?=", "[utf-8:a] =?x-unknown?q?b?="},
      {"=?utf-8?q?bad=?= =?utf-8?q?b?=", "=?utf-8?q?bad=?= [utf-8:b]"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Marked(text), expected) << text;
}

// Hostile shapes stay linear: many starts of words that never end, words by the thousand.
TEST(EncodedWords, LongHostileTextsDecode) {
  std::string starts;
  for (int i = 0; i < 100000; ++i) starts += "=?a?q?";
  EXPECT_EQ(Marked(starts), starts);
  std::string words, joined;
  for (int i = 0; i < 20000; ++i) {
    words += "=?utf-8?q?ab?= ";
    joined += "ab";
  }
  EXPECT_EQ(Marked(words), "[utf-8:" + joined + "] ");
}

TEST(MetaCharset, FoundAsBrowsersFindIt) {
  const std::pair<std::string, const char*> cases[] = {
      {"<meta charset=\"utf-8\">", "utf-8"},
      {"<html><head><META CHARSET=iso-8859-2></head>", "iso-8859-2"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", "windows-1251"},
      {"<meta content='text/html;charset=\"koi8-r\"' http-equiv=content-type>", "koi8-r"},
      {"<meta http-equiv=Content-Type content=\"text/html; charset = utf-8\">", "utf-8"},
      {"<meta/charset=utf-8>", "utf-8"},
      // "content" alone is no declaration; the first charset of a tag counts.
      {"<meta content=\"text/html; charset=utf-8\">", ""},
      {"<meta charset=utf-8 charset=koi8-r>", "utf-8"},
      // Names nobody knows are passed over; a UTF-16 name means UTF-8.
      {"<meta charset=x-nothing><meta charset=utf-8>", "utf-8"},
      {"<meta charset=utf-16le>", "utf-8"},
      // Not in comments, attribute values of other tags or other elements.
      {"<!-- <meta charset=koi8-r> --><meta charset=utf-8>", "utf-8"},
      {"<a title=\"<meta charset=koi8-r>\"><meta charset=utf-8>", "utf-8"},
      {"<metadata charset=koi8-r>", ""},
      {"<meta>", ""},
      {"<meta charset=\"utf-8", ""},
      {"<!-- <meta charset=utf-8>", ""},
      {"", ""},
      // Only near the top of the page.
      {std::string(IpMsg::kMetaCharsetScanBytes, ' ') + "<meta charset=utf-8>", ""},
      {std::string(IpMsg::kMetaCharsetScanBytes - 21, ' ') + "<meta charset=utf-8>", "utf-8"},
      {std::string(IpMsg::kMetaCharsetScanBytes - 24, ' ') + "<meta charset=iso-8859-15>", ""},
  };
  auto usable = [](std::string_view name) { return name != "x-nothing"; };
  for (const auto& [html, expected] : cases) EXPECT_EQ(IpMsg::MetaCharset(html, usable), expected) << html;
}
