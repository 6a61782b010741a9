// libFuzzer target: any COORDS text parses to a bounded list of clamped numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "html/html_map_coords.h"
#include "html/html_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  THtmlMapCoords coords = ParseMapCoords(std::string_view(reinterpret_cast<const char*>(data), size));
  if (coords.values.size() > kMaxMapCoords) std::abort();
  for (const THtmlMapCoord& c : coords.values) {
    if (c.value > kMaxHtmlPixels || c.value < -kMaxHtmlPixels) std::abort();
  }
  return 0;
}
