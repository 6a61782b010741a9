/*
 * Hands a stream's bytes, from its current position on, to ParseHtmlText in one piece: as a view
 * into the stream's own memory where it has one, otherwise gathered into a string by repeated
 * reads.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "framework/streams.h"
#include "html/html_document.h"

void TIpHtml::ParseHtmlStream(TStream& stream) {
  // A stream in memory is parsed where it lies, without a copy of a large page.
  std::string_view in_memory;
  bool is_in_memory = false;
  if (auto* text = dynamic_cast<TStringStream*>(&stream)) {
    in_memory = text->DataString();
    is_in_memory = true;
  } else if (auto* memory = dynamic_cast<TCustomMemoryStream*>(&stream)) {
    in_memory = std::string_view(memory->Memory(), static_cast<size_t>(memory->Size()));
    is_in_memory = true;
  }
  if (is_in_memory) {
    const int64_t at = std::min<int64_t>(stream.Position(), static_cast<int64_t>(in_memory.size()));
    // Leaves the stream at its end, as reading it through would; the start offset was taken before
    // this move.
    stream.Seek(0, TSeekOrigin::soEnd);
    ParseHtmlText(in_memory.substr(static_cast<size_t>(std::max<int64_t>(at, 0))));
    return;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    int64_t got = stream.Read(buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ParseHtmlText(bytes);
}
