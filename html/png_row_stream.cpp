/*
 * Inflates image data into a bounded buffer, unfilters every whole row in place and converts it
 * into the picture, pass by pass. Feed drives this: it fills set_, FinishRows takes out the whole
 * rows, FinishRow handles one of them, and StartPass moves on once a pass is full. previous_ ties
 * the rows together, pointing at the unfiltered row above in set_, in above_ or at the zero row.
 */
#include "html/png_row_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

struct PassLayout {
  uint32_t x0, y0, dx, dy;
};
constexpr PassLayout kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr PassLayout kWholeImage = {0, 0, 1, 1};

const PassLayout& PassOf(const PngImageLayout& layout, int pass) {
  return layout.interlaced ? kAdam7[pass] : kWholeImage;
}

// A pass's pixels across and rows; a pass without pixels has no rows.
void PassSize(const PngImageLayout& layout, const PassLayout& pass, uint32_t& width, uint32_t& height) {
  // Rounds up: 10 pixels across with x0 4 and dx 8 give (10 - 4 + 7) / 8 = 1. The comparison also
  // keeps the unsigned subtraction from wrapping in images narrower than x0.
  width = layout.width > pass.x0 ? (layout.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
  height = layout.height > pass.y0 ? (layout.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
  if (width == 0 || height == 0) width = height = 0;
}

}  // namespace

uint64_t PngRowStream::RowBytes(const PngImageLayout& layout, uint64_t width) {
  // Rounds up to whole bytes: 10 pixels of one 1-bit channel take (10 + 7) / 8 = 2.
  return (width * PngChannels(layout.color_type) * layout.bit_depth + 7) / 8;
}

uint64_t PngRowStream::DataSize(const PngImageLayout& layout) {
  uint64_t total = 0;
  for (int p = 0; p < (layout.interlaced ? 7 : 1); ++p) {
    uint32_t width, height;
    PassSize(layout, PassOf(layout, p), width, height);
    total += height * (1 + RowBytes(layout, width));
  }
  return total;
}

// The converter and the log are kept by reference and pointer, so both must outlive the stream.
PngRowStream::PngRowStream(const PngImageLayout& layout, const PngPixels& pixels, const PngPixelConverter& converter,
                           std::string* log)
    : layout_(layout),
      pixels_(pixels),
      converter_(converter),
      log_(log),
      bpp_(PngBytesPerPixel(layout.color_type, layout.bit_depth)),
      data_left_(DataSize(layout)),
      passes_(layout.interlaced ? 7 : 1) {
  size_t row_size = static_cast<size_t>(RowBytes(layout, layout.width)) + 1;
  // The widest row must fit whole, or FinishRows could never take it; a small image gets no more
  // room than it needs.
  set_size_ = std::max(row_size, static_cast<size_t>(std::min<uint64_t>(kRowSetBytes, data_left_)));
  set_ = std::make_unique_for_overwrite<uint8_t[]>(set_size_);
  rows_above_ = std::make_unique<uint8_t[]>(2 * row_size);  // zero
  zero_row_ = rows_above_.get();
  above_ = zero_row_ + row_size;
  StartPass(0);
}

void PngRowStream::StartPass(int pass) {
  // Passes without pixels are skipped: a 1 x 1 image has one row in the first pass, and after it
  // pass_ goes to 7, which makes Complete() true.
  for (; pass < passes_; ++pass) {
    PassSize(layout_, PassOf(layout_, pass), pass_width_, pass_height_);
    if (pass_height_ > 0) break;
  }
  pass_ = pass;
  pass_row_ = 0;
  // Each pass is filtered as an image of its own, so its first row must not see the last row of
  // the pass before.
  previous_ = zero_row_;
  if (pass < passes_)
    pass_row_bytes_ = static_cast<size_t>(RowBytes(layout_, pass_width_));
  else if (log_)
    LogPassesThrough(passes_ - 1);
}

void PngRowStream::LogPassesThrough(int last) {
  if (!layout_.interlaced) return;
  // logged_passes_ carries on between calls, so a pass is logged once, and empty passes that
  // StartPass skipped are still listed.
  for (; logged_passes_ <= last; ++logged_passes_) {
    uint32_t width, height;
    PassSize(layout_, kAdam7[logged_passes_], width, height);
    LogF("Unfilering Pass %d  Size: %llux%u  From: %llux%u", logged_passes_ + 1,
         static_cast<unsigned long long>(RowBytes(layout_, width)), height,
         static_cast<unsigned long long>(RowBytes(layout_, layout_.width)), layout_.height);
  }
}

void PngRowStream::FinishRow(uint8_t* row) {
  uint8_t filter = row[0];
  if (log_) {
    if (first_row_) {
      LogF("Effective filter is %d", filter);
      previous_filter_ = filter;
    }
    LogPassesThrough(pass_);
    if (filter != previous_filter_) {
      LogF("Filter changed on Row %u to %X", pass_row_, filter);
      previous_filter_ = filter;
    }
  }
  first_row_ = false;
  UnfilterPngRow(filter, row + 1, previous_, pass_row_bytes_, bpp_);
  const PassLayout& pass = PassOf(layout_, pass_);
  // For the fourth pass (x0 2, y0 0, steps of 4), pass row 1 lands in picture row 0 + 1 * 4 = 4,
  // starting at column 2.
  uint8_t* target = pixels_.top_row + static_cast<ptrdiff_t>(pass.y0 + size_t{pass_row_} * pass.dy) * pixels_.stride;
  converter_.ConvertRow(row + 1, pass_width_, reinterpret_cast<uint32_t*>(target) + pass.x0, pass.dx);
  previous_ = row + 1;
  if (++pass_row_ == pass_height_) StartPass(pass_ + 1);
}

void PngRowStream::FinishRows() {
  size_t done = 0;
  while (!Complete() && filled_ - done >= pass_row_bytes_ + 1) {
    // Taken before FinishRow, which may start a pass with another row size.
    size_t row_size = pass_row_bytes_ + 1;
    FinishRow(set_.get() + done);
    done += row_size;
  }
  if (done == 0) return;
  // The row above the next is kept aside; a row begun moves to the front.
  if (previous_ != zero_row_) {
    // previous_ still points into set_, so the row must be copied before the move below overwrites
    // it.
    std::memcpy(above_, previous_, pass_row_bytes_);
    previous_ = above_;
  }
  std::memmove(set_.get(), set_.get() + done, filled_ - done);
  filled_ -= done;
}

void PngRowStream::Feed(const uint8_t* data, size_t size) {
  inflater_.SetInput(data, size);
  while (!Complete()) {
    // Never more than the rows hold: data beyond the picture are not inflated.
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(set_size_ - filled_, data_left_));
    size_t got = inflater_.Inflate(set_.get() + filled_, wanted);
    filled_ += got;
    data_left_ -= got;
    FinishRows();
    if (got < wanted || wanted == 0) return;  // the input is used up, or the stream ended early
  }
  // Every row is written: the rest is read on to the checksum.
  inflater_.Inflate(nullptr, 0);
  // Input left over with no room to write means the stream holds more than the picture needs;
  // WantsData then turns false.
  if (inflater_.InputLeft() > 0 && !inflater_.Ended()) stuck_ = true;
}
