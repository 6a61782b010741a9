// The COORDS text of an image-map area: comma-separated decimal integers, each possibly
// followed by "%". Bounded by construction: at most kMaxMapCoords numbers are read, and
// every number is clamped to the page's pixel range.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct THtmlMapCoord {
  int32_t value = 0;
  bool percent = false;
};

struct THtmlMapCoords {
  std::vector<THtmlMapCoord> values;
  // The parse ended at a field that is not a number.
  bool bad = false;
};

// A polygon holds at most this many points; further pairs are dropped.
constexpr size_t kMaxMapPolygonPoints = 4096;
constexpr size_t kMaxMapCoords = 2 * kMaxMapPolygonPoints;

THtmlMapCoords ParseMapCoords(std::string_view text);
