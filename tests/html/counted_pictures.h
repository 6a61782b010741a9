// Pictures for the engine's tests in both builds: one of a given size whose freeing is
// counted (natively the stand-in picture, under Wine a bitmap picture).
#pragma once

#include <cstdint>

class TPicture;

namespace html_test {

TPicture* CountedPicture(int32_t width, int32_t height);
// How many counted pictures were freed so far.
int FreedPictures();

}  // namespace html_test
