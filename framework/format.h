// Format with the directives the program uses: %d %u %x %X %s %f %e %g %p %%,
// with "-" left alignment, width, ".precision", "0" zero fill and "*" widths.
// For %d/%u/%x a precision gives the minimum number of digits ("%8.8x", "%07.7d");
// %x and %X both give upper-case hex digits, as the platform's Format does.
// A directive that does not match its argument, or too few arguments, raises
// EConvertError "Format '<fmt>' invalid or incompatible with argument".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct TFormatArg {
  enum Kind { kInt, kUInt, kFloat, kString, kPointer } kind;
  int64_t i = 0;
  uint64_t u = 0;
  double f = 0;
  std::string_view s;
  const void* p = nullptr;

  template <class T>
    requires std::is_integral_v<T> && std::is_signed_v<T>
  TFormatArg(T v) : kind(kInt), i(v) {}
  template <class T>
    requires std::is_integral_v<T> && std::is_unsigned_v<T> && (!std::is_same_v<T, bool>)
  TFormatArg(T v) : kind(kUInt), u(v) {}
  TFormatArg(bool v) : kind(kInt), i(v ? 1 : 0) {}
  TFormatArg(char c) = delete;  // ambiguous: pass std::string(1, c)
  TFormatArg(double v) : kind(kFloat), f(v) {}
  TFormatArg(float v) : kind(kFloat), f(v) {}
  TFormatArg(const std::string& v) : kind(kString), s(v) {}
  TFormatArg(std::string_view v) : kind(kString), s(v) {}
  TFormatArg(const char* v) : kind(kString), s(v ? std::string_view(v) : std::string_view()) {}
  TFormatArg(const void* v) : kind(kPointer), p(v) {}
};

std::string FormatArgs(std::string_view format, const std::vector<TFormatArg>& args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
  return FormatArgs(format, std::vector<TFormatArg>{TFormatArg(args)...});
}
