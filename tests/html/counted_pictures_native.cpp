/*
 * Leaves the counting to the native TPicture: both functions only forward to it.
 */
#include "tests/html/counted_pictures.h"

#include "tests/html/native_picture.h"

namespace html_test {

TPicture* CountedPicture(int32_t width, int32_t height) { return new TPicture(width, height); }

int FreedPictures() { return TPicture::Freed(); }

}  // namespace html_test
