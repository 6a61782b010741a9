/*
 * Wraps a zlib inflate stream: SetInput points it at compressed bytes, Inflate drains them into
 * the caller's buffer, and the z_stream keeps the state between calls.
 */
#include "html/png_inflate.h"

#include <zlib.h>

#include <memory>

#include "framework/checked.h"

PngInflater::PngInflater() : stream_(new z_stream{}) {
  int result = inflateInit(stream_);
  if (result != Z_OK) {
    // A throwing constructor never gets its destructor run, so this owner frees the stream, after
    // Raise has read its message.
    std::unique_ptr<z_stream> owned(stream_);
    Raise(result);
  }
}

PngInflater::~PngInflater() {
  inflateEnd(stream_);
  delete stream_;
}

void PngInflater::Raise(int result) const { throw EZDecompressionError(stream_->msg ? stream_->msg : zError(result)); }

void PngInflater::RaiseCutOff() { throw EZDecompressionError(zError(Z_BUF_ERROR)); }

void PngInflater::SetInput(const uint8_t* data, size_t size) {
  stream_->next_in = const_cast<Bytef*>(data);
  stream_->avail_in = checked::Cast<uInt>(size);
}

size_t PngInflater::InputLeft() const { return stream_->avail_in; }

size_t PngInflater::Inflate(uint8_t* out, size_t size) {
  if (ended_) return 0;
  Bytef none = 0;
  // zlib refuses a null output pointer even with no room to write, so size 0 gets a dummy byte.
  stream_->next_out = size ? out : &none;
  stream_->avail_out = checked::Cast<uInt>(size);
  int result = inflate(stream_, Z_NO_FLUSH);
  if (result == Z_STREAM_END)
    ended_ = true;
  else if (result != Z_OK && result != Z_BUF_ERROR)  // a buffer error: no room or no input, not damage
    Raise(result);
  return size - stream_->avail_out;
}
