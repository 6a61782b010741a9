// Pictures for the HTML engine's tests under Wine: a bitmap of one colour, with its
// top-left quarter in another (in a TPicture or a subclass of it).
#pragma once

#include <memory>

#include "framework/canvas.h"
#include "framework/picture.h"

namespace html_test {

template <class Picture = TPicture>
Picture* QuarteredPicture(int width, int height, TColor colour, TColor quarter_colour) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(width, height);
  TCanvas& canvas = bitmap->Canvas();
  canvas.Brush.SetColor(colour);
  canvas.FillRect(RECT{0, 0, width, height});
  canvas.Brush.SetColor(quarter_colour);
  canvas.FillRect(RECT{0, 0, width / 2, height / 2});
  auto* picture = new Picture;
  picture->SetGraphic(std::move(bitmap));
  return picture;
}

}  // namespace html_test
