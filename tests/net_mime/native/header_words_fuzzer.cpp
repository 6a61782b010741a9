// Header text through the encoded-word decoder and page text through the <meta> charset
// scan: no crash, no hang, decoded text no longer than what a word can give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/encoded_words.h"
#include "net/meta_charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string decoded =
      IpMsg::DecodeEncodedWords(text, [](std::string_view charset, std::string_view bytes, std::string& out) {
        if (!charset.empty() && charset[0] == 'x') return false;
        out.append(bytes);
        return true;
      });
  // Every word's bytes are fewer than the word's characters.
  if (decoded.size() > text.size()) std::abort();
  std::string charset = IpMsg::MetaCharset(text, [](std::string_view name) { return name.size() > 1; });
  if (charset.size() > text.size()) std::abort();
  return 0;
}
