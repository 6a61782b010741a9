// Growable arrays with zero-based indexes that never fail on an index: reading outside
// gives the empty value, writing below 0 is ignored, writing beyond the end grows the
// storage by the smallest multiple of 64 entries that covers the index.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "html/html_geometry.h"

class TIntArr {
 public:
  int32_t Value(int index) const;
  void SetValue(int index, int32_t value);
  // Entries held (the grown size).
  int Size() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<int32_t> items_;
};

// Rectangle references (borrowed).
class TRectArr {
 public:
  THtmlRect* Value(int index) const;
  void SetValue(int index, THtmlRect* value);
  int Size() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<THtmlRect*> items_;
};

// A list of TRectArr, each owned; asking for an empty entry makes one there.
class TRectRectArr {
 public:
  // nullptr for an index below 0.
  TRectArr* Value(int index);
  // Frees the entry and moves the later ones down.
  void Delete(int index);
  int Size() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::unique_ptr<TRectArr>> items_;
};

// The size an array of `size` entries grows to for a write at `index` (index >= size).
int GrownArraySize(int size, int index);
