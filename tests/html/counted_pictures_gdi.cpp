/*
 * Makes a real bitmap picture of the asked size and adds one to a file-wide counter in its
 * destructor, so a deletion counts whoever owned the picture.
 */
#include <memory>

#include "framework/picture.h"
#include "tests/html/counted_pictures.h"

namespace {

int freed = 0;

class TCountedPicture : public TPicture {
 public:
  ~TCountedPicture() override { ++freed; }
};

}  // namespace

namespace html_test {

TPicture* CountedPicture(int32_t width, int32_t height) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(width, height);
  auto* picture = new TCountedPicture;
  picture->SetGraphic(std::move(bitmap));
  return picture;
}

int FreedPictures() { return freed; }

}  // namespace html_test
