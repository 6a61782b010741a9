// zlib's inflate for the PNG decoder, fed piece by piece as the image data come.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/exceptions.h"

typedef struct z_stream_s z_stream;

// A failure reported by zlib, with zlib's own message ("invalid distance too far back").
PARLOX_DECLARE_EXCEPTION(EZDecompressionError, Exception);

class PngInflater {
 public:
  PngInflater();
  ~PngInflater();
  PngInflater(const PngInflater&) = delete;
  PngInflater& operator=(const PngInflater&) = delete;

  // The compressed bytes the next calls take from (kept by the caller meanwhile).
  void SetInput(const uint8_t* data, size_t size);
  size_t InputLeft() const;
  // Inflates into out[0, size) until it is full, the input is used up or the stream
  // ends; returns the bytes written. Damaged data raise EZDecompressionError. With size
  // 0 the stream still goes on as far as it can without writing: past the end of its
  // data to its checksum.
  size_t Inflate(uint8_t* out, size_t size);
  // Whether the stream's end (with a matching checksum) was reached.
  bool Ended() const { return ended_; }
  // The error of a stream cut off before its end.
  [[noreturn]] static void RaiseCutOff();

 private:
  [[noreturn]] void Raise(int result) const;

  z_stream* stream_;
  bool ended_ = false;
};
