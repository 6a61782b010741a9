// Parses arbitrary bytes as an HTML document, builds the element queues of its blocks
// with their render properties, and frees it all.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/html_document.h"
#include "html/html_node_classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIpHtml document;
  try {
    document.ParseHtmlText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
  }
  if (document.Body != nullptr) {
    document.Body->SetProps(document.DefaultProps());
    document.Body->Enqueue();
  }
  document.FlagErrors = true;
  try {
    document.ParseHtmlText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
  }
  return 0;
}
