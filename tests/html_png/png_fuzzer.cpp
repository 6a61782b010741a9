// libFuzzer target: any bytes decode or raise the decoder's error; nothing else may happen.
#include <cstddef>
#include <cstdint>

#include "html/png_decoder.h"
#include "html/png_inflate.h"
#include "html/png_memory_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool correct_gamma : {false, true}) {
    PngMemoryPicture picture;
    PngDecoder decoder(picture, correct_gamma, correct_gamma);
    PngMemorySource source(data, size);
    try {
      decoder.Decode(source);
    } catch (const EIpPNGError&) {
    } catch (const EZDecompressionError&) {
    }
  }
  return 0;
}
