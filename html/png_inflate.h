// zlib's inflate for the PNG decoder: the collected image data decompressed in one call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/exceptions.h"

// A failure reported by zlib, with zlib's own message ("invalid distance too far back").
PARLOX_DECLARE_EXCEPTION(EZDecompressionError, Exception);

// Inflates a zlib stream into `out`, which is never written past `out_size`: output
// beyond it is not produced. Returns the bytes written. Damaged or cut-off data raise
// EZDecompressionError.
size_t InflateAtOnce(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size);
