/*
 * Turns a mail into one HTML page in the engine's single-byte text. MessagePageOf picks the part
 * and decodes its transfer encoding, BodyCodePage settles which code page the bytes are in, and
 * EngineText converts them when that differs from the program's code page. Plain text is converted
 * first and then wrapped by PlainTextPage, while an HTML part is returned without a new frame.
 */
#include "app/message_page.h"

#include "framework/streams.h"
#include "framework/strings.h"
#include "html/html_entities.h"
#include "net/charsets.h"
#include "net/meta_charset.h"

namespace {

bool IsType(const TIpMimeEntity& entity, const char* type, const char* subtype) {
  return SameText(entity.ContentType, type) && SameText(entity.ContentSubtype, subtype);
}

std::string DecodedBody(TIpMimeEntity& entity) {
  TMemoryStream stream;
  entity.DecodeBodyStream(stream);
  return stream.DataString();
}

// Every character gives at most one byte: the text is written into room for all of them
// and cut to what was written.
void AppendEngineText(std::string& text, std::wstring_view wide) {
  const size_t start = text.size();
  text.resize(start + wide.size());
  char* const begin = text.data() + start;
  char* out = begin;
  for (size_t i = 0; i < wide.size(); ++i) {
    const wchar_t w = wide[i];
    // U+0080 to U+009F are left out because Windows-1252 uses those bytes for other characters:
    // byte 0x80 is the euro sign, U+20AC. Such code points go through CodePointText instead.
    if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) {
      *out++ = static_cast<char>(w);
      continue;
    }
    int32_t code = w;
    if (w >= 0xD800 && w <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra step of i skips the second half; an unpaired half is passed on as its
      // own value.
      code = 0x10000 + ((w - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    for (char c : CodePointText(code)) *out++ = c;
  }
  text.resize(start + static_cast<size_t>(out - begin));
}

// Plain text: each line escaped, so that "<" and "&" show as themselves. Lines end at
// CR LF, LF or CR, as a string list splits its text.
std::string PlainTextPage(std::string_view text) {
  static constexpr std::string_view kHead = "<HTML>\r\n<BODY>\r\n", kLineEnd = "<BR>\r\n",
                                    kTail = "</BODY>\r\n</HTML>\r\n";
  std::string page;
  page.reserve(kHead.size() + text.size() + text.size() / 2 + kTail.size());
  page += kHead;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    AppendEscapedHtmlText(page, text.substr(at, end - at));
    page += kLineEnd;
    at = end;
    // CR and LF are each skipped at most once, so CR LF counts as one break and "a", CR LF, CR LF,
    // "b" gives three lines, the middle one empty. A break at the very end adds no further line.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  page += kTail;
  return page;
}

}  // namespace

uint32_t BodyCodePage(const TIpMimeEntity& entity, std::string_view decoded_body, bool html) {
  std::string charset = entity.CharSet;
  if (charset.empty() && html) {
    // The test passed in accepts a name only if it has a code page. A charset parameter on the
    // part takes precedence, and the page is then not searched.
    charset = IpMsg::MetaCharset(decoded_body, [](std::string_view name) { return IpMsg::CodePageOfCharset(name) != 0; });
  }
  uint32_t code_page = charset.empty() ? 0 : IpMsg::CodePageOfCharset(charset);
  return code_page != 0 ? code_page : IpMsg::kProgramCodePage;
}

std::string EngineText(std::string_view bytes, uint32_t code_page) {
  if (code_page == IpMsg::kProgramCodePage) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size());
  auto append = [&text](std::wstring_view piece) { AppendEngineText(text, piece); };
  // A failed conversion may already have appended pieces to text; these are dropped and the whole
  // input is returned, so the result never mixes both forms.
  if (!IpMsg::CodePageToWidePieces(bytes, code_page, append)) return std::string(bytes);
  return text;
}

std::string MessagePageOf(TIpMessage& message) {
  TIpMimeEntity* html = message.GetBodyHtml(false);
  if (html == nullptr) {
    TIpMimeEntity* text = message.GetBodyPlain(false);
    // With neither an HTML nor a plain part found, the message itself serves as the part.
    if (text == nullptr) text = &message;
    // A fallback part that is declared as text/html must not be escaped, so it joins the HTML path
    // below.
    if (!IsType(*text, "text", "html")) {
      TMemoryStream body;
      text->DecodeBodyStream(body);
      // The view points into the stream's memory without copying it, so body has to outlive every
      // use of decoded.
      const std::string_view decoded(body.Memory(), static_cast<size_t>(body.Size()));
      const uint32_t code_page = BodyCodePage(*text, decoded, false);
      if (code_page == IpMsg::kProgramCodePage) return PlainTextPage(decoded);
      return PlainTextPage(EngineText(decoded, code_page));
    }
    html = text;
  }
  std::string body = DecodedBody(*html);
  const uint32_t code_page = BodyCodePage(*html, body, true);
  return code_page == IpMsg::kProgramCodePage ? body : EngineText(body, code_page);
}
