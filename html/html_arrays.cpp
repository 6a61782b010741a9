/*
 * Both SetValue methods and TRectRectArr::Value size their storage through GrownArraySize, so a
 * lookup in the nested array can grow it, while lookups in the two flat arrays leave the size
 * alone.
 */
#include "html/html_arrays.h"

int GrownArraySize(int size, int index) {
  // 64-bit arithmetic keeps this sum from overflowing. With size 64 and index 130, 67 entries are
  // missing, which rounds up to 128, so the new size is 192.
  int64_t missing = int64_t{index} - size + 1;
  int64_t grown = size + (missing + 63) / 64 * 64;
  return static_cast<int>(grown);
}

int32_t TIntArr::Value(int index) const {
  return index < 0 || index >= Size() ? 0 : items_[static_cast<size_t>(index)];
}

void TIntArr::SetValue(int index, int32_t value) {
  if (index < 0) return;
  if (index >= Size()) items_.resize(static_cast<size_t>(GrownArraySize(Size(), index)), 0);
  items_[static_cast<size_t>(index)] = value;
}

THtmlRect* TRectArr::Value(int index) const {
  return index < 0 || index >= Size() ? nullptr : items_[static_cast<size_t>(index)];
}

void TRectArr::SetValue(int index, THtmlRect* value) {
  if (index < 0) return;
  if (index >= Size()) items_.resize(static_cast<size_t>(GrownArraySize(Size(), index)), nullptr);
  items_[static_cast<size_t>(index)] = value;
}

TRectArr* TRectRectArr::Value(int index) {
  if (index < 0) return nullptr;
  if (index >= Size()) items_.resize(static_cast<size_t>(GrownArraySize(Size(), index)));
  auto& entry = items_[static_cast<size_t>(index)];
  if (!entry) entry = std::make_unique<TRectArr>();
  return entry.get();
}

void TRectRectArr::Delete(int index) {
  if (index < 0 || index >= Size()) return;
  items_.erase(items_.begin() + index);
}
