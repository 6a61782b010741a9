/*
 * Undoes PNG row filtering and converts the unfiltered samples to pixels, with a small printf
 * substitute for log text beside them. A row has to pass through UnfilterPngRow before
 * PngPixelConverter::ConvertRow, because the filters work on the raw bytes and the next row needs
 * this one's unfiltered bytes. The converter works out its pixel table once, in the constructor;
 * ConvertRow then only reads it, so one converter can serve many rows. PngFormatLine and PngPrintf
 * both run FormatLine and differ in who owns the text.
 */
#include "html/png_rows.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Each argument must already be 0..255: a larger value would spill into the channel above it.
inline uint32_t Pixel(uint32_t red, uint32_t green, uint32_t blue) { return (red << 16) | (green << 8) | blue; }

// A colour value (red in the low byte) as a pixel.
inline uint32_t ColorToPixel(uint32_t color) {
  return Pixel(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Returns whichever of left (a), above (b) and upper left (c) is nearest to a + b - c; ties go to
// a, then b, and that order is part of the PNG format. For 10, 20, 12 the estimate is 18, the
// distances are 8, 2 and 6, and b is returned.
inline uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Lines are made often (a palette logs one per entry): the few directives the decoder
// uses are written here rather than by vsnprintf.
std::string_view FormatLine(PngLineBuffer& buffer, const char* format, va_list args) {
  char* const line = buffer.text;
  char* out = line;
  // Both loops stop at offset 480, so a directive begun just before it still has 32 bytes for its
  // sign and digits.
  char* const end = line + sizeof(buffer.text) - 32;  // room for one number past the end
  auto number = [&out](unsigned long long value, int base) {
    char* first = out;
    out = std::to_chars(out, out + 24, value, base).ptr;
    // to_chars writes hex digits in lower case, while %X asks for capitals.
    if (base == 16)
      for (char* c = first; c < out; ++c)
        if (*c >= 'a') *c = static_cast<char>(*c - 'a' + 'A');
  };
  for (const char* p = format; *p && out < end; ++p) {
    if (*p != '%') {
      *out++ = *p;
      continue;
    }
    ++p;
    if (*p == 'd') {
      int value = va_arg(args, int);
      if (value < 0) *out++ = '-';
      // The negation is done in unsigned arithmetic because -value would overflow for the smallest
      // int.
      number(value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value), 10);
    } else if (*p == 'u') {
      number(va_arg(args, unsigned), 10);
    } else if (*p == 'X') {
      number(va_arg(args, unsigned), 16);
    } else if (p[0] == 'l' && p[1] == 'l' && p[2] == 'u') {
      number(va_arg(args, unsigned long long), 10);
      p += 2;
    } else if (*p == 's') {
      for (const char* text = va_arg(args, const char*); *text && out < end; ++text) *out++ = *text;
    } else if (p[0] == '.' && p[1] == '2' && p[2] == 'f') {
      int n = std::snprintf(out, 24, "%.2f", va_arg(args, double));
      // snprintf returns the length it wanted, or a negative number on failure; at most 23
      // characters were stored before the terminator.
      out += std::clamp(n, 0, 23);
      p += 2;
    } else {  // %% and anything unknown: as written
      // An unknown directive takes no argument from the list, so a new one has to be handled above
      // before a caller uses it.
      if (*p != '%') *out++ = '%';
      // The format ended in a lone '%': going on would step past its terminator.
      if (!*p) break;
      *out++ = *p;
    }
  }
  return std::string_view(line, static_cast<size_t>(out - line));
}

}  // namespace

// The view points into `line` and has no terminating zero; it holds until the buffer is reused or
// goes away.
std::string_view PngFormatLine(PngLineBuffer& line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string_view text = FormatLine(line, format, args);
  va_end(args);
  return text;
}

std::string PngPrintf(const char* format, ...) {
  PngLineBuffer line;
  va_list args;
  va_start(args, format);
  // The text is copied out of the local buffer, so the result is cut at the same length as a log
  // line.
  std::string text(FormatLine(line, format, args));
  va_end(args);
  return text;
}

void UnfilterPngRow(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t length, size_t bpp) {
  // A row shorter than one pixel would otherwise send the first loops of Average and Paeth past
  // its end.
  if (bpp > length) bpp = length;
  switch (filter) {
    case 1:  // Sub
      // Goes left to right because row[i - bpp] must already be unfiltered. Sums wrap at 256: 200
      // + 100 gives 44.
      for (size_t i = bpp; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
      break;
    case 2:  // Up
      for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
      break;
    case 3:  // Average
      for (size_t i = 0; i < bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + (prev[i] >> 1));
      // The sum needs its ninth bit: 255 and 255 average to 255, where an 8-bit sum would give
      // 127.
      for (size_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + ((static_cast<unsigned>(row[i - bpp]) + prev[i]) >> 1));
      break;
    case 4:  // Paeth; left of the row a and c are 0, so the predictor is b
      for (size_t i = 0; i < bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
      for (size_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - bpp], prev[i], prev[i - bpp]));
      break;
    default:  // 0 None, and unknown types are left as they are
      break;
  }
}

unsigned PngChannels(uint8_t color_type) {
  switch (color_type) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    case 6: return 4;
    default: return 0;
  }
}

size_t PngBytesPerPixel(uint8_t color_type, uint8_t bit_depth) {
  if (bit_depth < 8) return 1;
  return PngChannels(color_type) * (bit_depth / 8u);
}

bool PngDepthAllowed(uint8_t color_type, uint8_t bit_depth) {
  switch (color_type) {
    case 0: return bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8 || bit_depth == 16;
    case 3: return bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8;
    case 2: case 4: case 6: return bit_depth == 8 || bit_depth == 16;
    default: return false;
  }
}

// For colour type 3 all 256 palette entries are read, however few the image uses; for other types
// the pointer is not touched.
PngPixelConverter::PngPixelConverter(uint8_t color_type, uint8_t bit_depth, const PngPaletteEntry* palette,
                                     bool transparent, uint32_t transparent_color, const uint8_t* gamma)
    : color_type_(color_type), bit_depth_(bit_depth), use_gamma_(gamma != nullptr) {
  // Without a gamma table the identity is stored, so the lookup below needs no second case.
  for (unsigned c = 0; c < 256; ++c) gamma_[c] = gamma ? gamma[c] : static_cast<uint8_t>(c);
  for (unsigned v = 0; v < 256; ++v) {
    if (color_type == 3) {
      const PngPaletteEntry& e = palette[v];
      // The transparent colour is written without gamma, and only alpha 0 counts: partly
      // transparent entries come out opaque.
      lookup_[v] = transparent && e.alpha == 0 ? ColorToPixel(transparent_color)
                                               : Pixel(gamma_[e.red], gamma_[e.green], gamma_[e.blue]);
    } else {
      // Grey: samples below 8 bits scaled to 0..255; 16 bits are looked up by the high byte.
      unsigned grey = v;
      if (bit_depth < 8) {
        unsigned max = (1u << bit_depth) - 1;
        // At 2 bits max is 3 and the factor 85, so 0..3 become 0, 85, 170 and 255. Values above
        // max cannot come out of the mask in ConvertIndexed.
        grey = v <= max ? v * (255 / max) : 0;
      }
      uint8_t g = gamma_[grey];
      lookup_[v] = Pixel(g, g, g);
    }
  }
}

// Pixels are packed from the high bits down: at 2 bits the byte 0xE4 gives the indices 3, 2, 1, 0.
template <unsigned kBits>
void PngPixelConverter::ConvertIndexed(const uint8_t* src, size_t count, uint32_t* dst, size_t step) const {
  if constexpr (kBits == 8) {
    for (size_t i = 0; i < count; ++i, dst += step) *dst = lookup_[src[i]];
  } else {
    constexpr unsigned kPerByte = 8 / kBits, kMask = (1u << kBits) - 1;
    size_t i = 0;
    for (; i + kPerByte <= count; i += kPerByte) {
      unsigned byte = *src++;
      for (unsigned k = 0; k < kPerByte; ++k, dst += step) *dst = lookup_[(byte >> (8 - kBits * (k + 1))) & kMask];
    }
    if (i < count) {  // a row ending inside a byte
      unsigned byte = *src;
      for (unsigned k = 0; i < count; ++i, ++k, dst += step) *dst = lookup_[(byte >> (8 - kBits * (k + 1))) & kMask];
    }
  }
}

// Grey (by lookup of the first byte of each pixel: the sample, or its high byte) and
// RGB (the first byte of each of three samples), the alpha sample skipped.
template <unsigned kBytesPerPixel, unsigned kSampleBytes>
void PngPixelConverter::ConvertColor(const uint8_t* src, size_t count, uint32_t* dst, size_t step) const {
  // Bytes per pixel over bytes per sample is the channel count: <4, 2> is grey with alpha, <4, 1>
  // is RGBA.
  constexpr bool kGrey = kBytesPerPixel / kSampleBytes <= 2;
  if constexpr (kGrey) {
    for (size_t i = 0; i < count; ++i, src += kBytesPerPixel, dst += step) *dst = lookup_[src[0]];
  } else if (use_gamma_) {
    // 16-bit samples store the high byte first, so offsets 0, 2 and 4 drop the low bytes: 0x12FF
    // becomes 0x12.
    for (size_t i = 0; i < count; ++i, src += kBytesPerPixel, dst += step)
      *dst = Pixel(gamma_[src[0]], gamma_[src[kSampleBytes]], gamma_[src[2 * kSampleBytes]]);
  } else {
    for (size_t i = 0; i < count; ++i, src += kBytesPerPixel, dst += step)
      *dst = Pixel(src[0], src[kSampleBytes], src[2 * kSampleBytes]);
  }
}

void PngPixelConverter::ConvertRow(const uint8_t* src, size_t count, uint32_t* dst, size_t step) const {
  // Allowed depths stay below 32, so each pair has its own key: type 6 at 16 bits is 208.
  switch (color_type_ * 32 + bit_depth_) {
    case 0 * 32 + 1: case 3 * 32 + 1: ConvertIndexed<1>(src, count, dst, step); break;
    case 0 * 32 + 2: case 3 * 32 + 2: ConvertIndexed<2>(src, count, dst, step); break;
    case 0 * 32 + 4: case 3 * 32 + 4: ConvertIndexed<4>(src, count, dst, step); break;
    case 0 * 32 + 8: case 3 * 32 + 8: ConvertIndexed<8>(src, count, dst, step); break;
    case 0 * 32 + 16: ConvertColor<2, 2>(src, count, dst, step); break;
    case 4 * 32 + 8: ConvertColor<2, 1>(src, count, dst, step); break;
    case 4 * 32 + 16: ConvertColor<4, 2>(src, count, dst, step); break;
    case 2 * 32 + 8: ConvertColor<3, 1>(src, count, dst, step); break;
    case 2 * 32 + 16: ConvertColor<6, 2>(src, count, dst, step); break;
    case 6 * 32 + 8: ConvertColor<4, 1>(src, count, dst, step); break;
    case 6 * 32 + 16: ConvertColor<8, 2>(src, count, dst, step); break;
    default: break;  // refused at the header
  }
}
