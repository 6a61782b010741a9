#include <string>

#include "framework/streams.h"
#include "html/html_document.h"

void TIpHtml::ParseHtmlStream(TStream& stream) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    int64_t got = stream.Read(buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ParseHtmlText(bytes);
}
