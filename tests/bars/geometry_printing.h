// Rectangles and sizes compared and printed in test expectations.
#pragma once

#include <windows.h>

#include <ostream>

// These operators stand in the global namespace, where RECT and SIZE live, so argument-dependent
// lookup finds them from inside gtest's templates.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
// Round brackets tell a size from a rectangle: SIZE{100, 20} prints as (100,20).
inline std::ostream& operator<<(std::ostream& out, const SIZE& s) { return out << "(" << s.cx << "," << s.cy << ")"; }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
