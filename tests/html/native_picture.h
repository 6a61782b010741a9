// The native build's stand-in for the framework's picture: a size and whether it is
// animated; each one freed is counted.
#pragma once

#include <cstdint>

class TPicture {
 public:
  TPicture(int32_t width, int32_t height) : width_(width), height_(height) {}
  ~TPicture() { ++freed_; }
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  static int Freed() { return freed_; }

 private:
  int32_t width_, height_;
  static inline int freed_ = 0;
};
