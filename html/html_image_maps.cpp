// The shapes of image-map areas: a rectangle, or a GDI region for circles and polygons,
// placed against the picture that uses the map.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "html/html_document.h"
#include "html/html_map_coords.h"
#include "html/html_node_classes.h"

namespace {

// Page coordinates stay well inside 32 bits whatever a mail writes.
int32_t Offset(int32_t base, int64_t delta) {
  // The sum is made in 64 bits and held within 2^30 either way, which leaves room for the + 1 on
  // the polygon bounds below.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{base} + delta, -(int64_t{1} << 30), int64_t{1} << 30));
}

}  // namespace

TIpHtmlNodeAREA::~TIpHtmlNodeAREA() {
  Reset();
  // The shapes are built again without it.
  if (listed_ && Owner != nullptr && !Owner->Destroying) Owner->ResetAreas();
  // The document must not go on pointing at a deleted area.
  if (Owner != nullptr && Owner->HotNode == this) Owner->HotNode = nullptr;
}

// Frees the region this area owns and leaves a state in which PtInArea is false for every point,
// as a zero rectangle contains none.
void TIpHtmlNodeAREA::Reset() {
  if (Region != nullptr) ::DeleteObject(static_cast<HRGN>(Region));
  Region = nullptr;
  Rect = {};
  Bounds = {};
}

bool TIpHtmlNodeAREA::PtInArea(THtmlPoint p) const {
  // Right and bottom edges are outside: a Rect from 10 to 20 takes x = 19 but not 20.
  if (p.x >= Rect.left && p.x < Rect.right && p.y >= Rect.top && p.y < Rect.bottom) return true;
  return Region != nullptr && ::PtInRegion(static_cast<HRGN>(Region), p.x, p.y);
}

// The shape is stored in page coordinates, offset from the picture's top left corner, so a picture
// that moves needs its shapes built again.
void TIpHtmlNodeAREA::BuildShape(const THtmlRect& picture) {
  Reset();
  THtmlMapCoords coords = ParseMapCoords(Coords);
  // A missing coordinate reads as 0: a rectangle given only 10,10 ends at the picture's corner,
  // before it begins, and holds no point.
  auto value = [&](size_t i) { return i < coords.values.size() ? coords.values[i].value : 0; };
  switch (Shape) {
    case TIpHtmlMapShape::hmsDefault:
      Rect = picture;
      Bounds = Rect;
      break;
    case TIpHtmlMapShape::hmsRect:
      Rect = {Offset(picture.left, value(0)), Offset(picture.top, value(1)), Offset(picture.left, value(2)),
              Offset(picture.top, value(3))};
      Bounds = Rect;
      break;
    case TIpHtmlMapShape::hmsCircle: {
      int64_t r = value(2);
      if (coords.values.size() > 2 && coords.values[2].percent) {
        // A percentage radius is taken of the shorter side: 50 on a picture of 200 by 100 gives
        // 50.
        r = RoundHalfEven(r * std::min(picture.Width(), picture.Height()), 100);
      }
      if (r < 1) break;
      int32_t x = Offset(picture.left, value(0)), y = Offset(picture.top, value(1));
      Region = ::CreateEllipticRgn(Offset(x, -r), Offset(y, -r), Offset(x, r), Offset(y, r));
      // Set only along with a region, so a failed creation leaves the area empty.
      if (Region != nullptr) Bounds = {Offset(x, -r), Offset(y, -r), Offset(x, r), Offset(y, r)};
      break;
    }
    case TIpHtmlMapShape::hmsPoly: {
      // A polygon with a bad list gets no shape, while the cases above use whatever values were
      // read.
      if (coords.bad) break;
      std::vector<POINT> points;
      // An odd value at the end is dropped: seven values make three points.
      for (size_t i = 0; i + 1 < coords.values.size() && points.size() < kMaxMapPolygonPoints; i += 2) {
        points.push_back({Offset(picture.left, coords.values[i].value), Offset(picture.top, coords.values[i + 1].value)});
      }
      if (points.size() < 3) break;
      // Closes the outline, which can add one point beyond the cap.
      if (points.back().x != points.front().x || points.back().y != points.front().y) points.push_back(points.front());
      Region = ::CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
      if (Region != nullptr) {
        // The + 1 makes right and bottom exclusive: points from 10 to 20 give bounds of 10 to 21.
        Bounds = {points.front().x, points.front().y, points.front().x + 1, points.front().y + 1};
        for (const POINT& p : points) {
          Bounds.left = std::min<int32_t>(Bounds.left, p.x);
          Bounds.top = std::min<int32_t>(Bounds.top, p.y);
          Bounds.right = std::max<int32_t>(Bounds.right, p.x + 1);
          Bounds.bottom = std::max<int32_t>(Bounds.bottom, p.y + 1);
        }
      }
      break;
    }
  }
}
