// Format: "%" [index ":"] ["-" | "0"]... [width | "*"] ["." precision | ".*"] type.
#include "framework/format.h"

#include <cstdio>
#include <limits>

#include "framework/datetime.h"
#include "framework/exceptions.h"
#include "framework/float_text.h"
#include "framework/strings.h"

namespace {

// Widths and precisions beyond this are taken for garbage, not for a layout.
constexpr int kMaxWidth = 1 << 20;

// Formats one string in a single pass. Run copies literal text and hands each "%" to Directive,
// which reads the fields in order, has Convert make the text and Emit pad it. The cursors at_ and
// next_arg_ are shared by these methods and not reset, so an object serves one Run. Format and
// arguments are held by reference and must outlive it.
class Formatter {
 public:
  Formatter(std::string_view format, const std::vector<TFormatArg>& args) : format_(format), args_(args) {}

  std::string Run() {
    while (at_ < format_.size()) {
      char c = format_[at_++];
      if (c != '%') {
        out_ += c;
        continue;
      }
      // "%%" is caught here, before any argument is taken. A lone "%" at the end goes on to
      // Directive, which fails.
      if (at_ < format_.size() && format_[at_] == '%') {
        out_ += '%';
        ++at_;
        continue;
      }
      Directive();
    }
    return out_;
  }

 private:
  [[noreturn]] void Fail() const {
    throw EConvertError("Format '" + std::string(format_) + "' invalid or incompatible with argument");
  }

  bool AtDigit() const { return at_ < format_.size() && format_[at_] >= '0' && format_[at_] <= '9'; }

  // Gives 0 when no digit follows, so "%.f" means precision 0. Checking the limit after each digit
  // also keeps the value from overflowing.
  int Number() {
    int value = 0;
    while (AtDigit()) {
      value = value * 10 + (format_[at_++] - '0');
      if (value > kMaxWidth) Fail();
    }
    return value;
  }

  // An index is stored unchecked, so this is where one past the end fails. Arguments left over at
  // the end are ignored.
  const TFormatArg& NextArg() {
    if (next_arg_ >= args_.size()) Fail();
    return args_[next_arg_++];
  }

  int StarArg() {
    const TFormatArg& a = NextArg();
    int64_t v = 0;
    if (a.kind == TFormatArg::kInt) {
      v = a.i;
    } else if (a.kind == TFormatArg::kUInt && a.u <= static_cast<uint64_t>(kMaxWidth)) {
      v = static_cast<int64_t>(a.u);
    } else {
      Fail();
    }
    if (v > kMaxWidth || v < -kMaxWidth) Fail();
    return static_cast<int>(v);
  }

  // Arguments are taken in the order width, precision, value: "%*.*f" uses three in a row, and
  // "%1:*d" takes the width from argument 1 and the value from argument 2, counting from 0.
  void Directive() {
    // An index ("%1:s") selects the argument; later directives go on from there.
    size_t start = at_;
    if (AtDigit()) {
      int index = Number();
      if (at_ < format_.size() && format_[at_] == ':') {
        ++at_;
        next_arg_ = static_cast<size_t>(index);
      } else {
        // Without a colon the digits were flags or a width, so they are read again: in "%08d" the
        // 0 must still be seen as the zero flag and the 8 as the width.
        at_ = start;
      }
    }
    bool left = false, zero = false;
    while (at_ < format_.size() && (format_[at_] == '-' || format_[at_] == '0')) {
      (format_[at_++] == '-' ? left : zero) = true;
    }
    int width = -1;
    if (at_ < format_.size() && format_[at_] == '*') {
      ++at_;
      width = StarArg();
      // A negative "*" width asks for left alignment: -6 acts like "-6" written in the format.
      if (width < 0) {
        left = true;
        width = -width;
      }
    } else if (AtDigit()) {
      width = Number();
    }
    int precision = -1;
    if (at_ < format_.size() && format_[at_] == '.') {
      ++at_;
      if (at_ < format_.size() && format_[at_] == '*') {
        ++at_;
        // A negative "*" precision counts as none given, so Convert falls back to its defaults.
        precision = StarArg();
      } else {
        precision = Number();
      }
    }
    if (at_ >= format_.size()) Fail();
    char type = format_[at_++];
    const TFormatArg& arg = NextArg();
    // As in C, a precision turns the zero fill of an integer off (it sets the digits itself).
    const bool integer = std::string_view("dDuUxX").find(type) != std::string_view::npos;
    // Left alignment overrides zero fill, since zeros on the right would change the number. With
    // "%05.3d", 7 becomes "007" and Emit adds two spaces.
    const bool fill = zero && !left && width > 0 && !(integer && precision >= 0);
    Emit(Convert(type, arg, precision, fill ? width : -1), width, left);
  }

  // zero_width > 0 asks for zero fill of a number up to that width (after the sign).
  std::string Convert(char type, const TFormatArg& arg, int precision, int zero_width) {
    std::string text;
    bool numeric = true;
    switch (type) {
      case 'd': case 'D':
        text = Integer(arg, precision, false);
        break;
      case 'u': case 'U':
        text = Integer(arg, precision, true);
        break;
      case 'x': case 'X':
        text = Hex(arg, precision);
        break;
      case 'f': case 'F':
        text = FloatToFixed(Float(arg), precision < 0 ? 2 : precision, FormatSettings().DecimalSeparator);
        break;
      case 'e': case 'E':
        text = FloatToExponent(Float(arg), precision < 0 ? 15 : precision, FormatSettings().DecimalSeparator);
        break;
      case 'g': case 'G':
        text = FloatToGeneral(Float(arg), precision < 0 ? 15 : precision, FormatSettings().DecimalSeparator);
        break;
      case 'p': case 'P':
        if (arg.kind != TFormatArg::kPointer) Fail();
        text = IntToHex(reinterpret_cast<uintptr_t>(arg.p), static_cast<int>(2 * sizeof(void*)));
        break;
      case 's': case 'S':
        if (arg.kind != TFormatArg::kString) Fail();
        // Precision cuts the string by bytes, not characters: "%.3s" turns "abcdef" into "abc".
        text = std::string(precision >= 0 ? arg.s.substr(0, static_cast<size_t>(precision)) : arg.s);
        numeric = false;
        break;
      default:
        Fail();
    }
    // Text holding any other character gets no zeros and is left for Emit to pad with spaces.
    if (numeric && zero_width > 0 && static_cast<int>(text.size()) < zero_width &&
        text.find_first_not_of("-+0123456789ABCDEF.,") == std::string::npos) {
      // Zeros go after the minus sign: -42 at width 6 gets three and becomes "-00042".
      size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
      text.insert(sign, static_cast<size_t>(zero_width) - text.size(), '0');
    }
    return text;
  }

  std::string Integer(const TFormatArg& arg, int precision, bool as_unsigned) {
    std::string digits;
    bool negative = false;
    if (arg.kind == TFormatArg::kInt) {
      if (as_unsigned && arg.i < 0) {
        // A negative number shows as its two's complement in its own width.
        uint64_t u = static_cast<uint64_t>(arg.i);
        // The argument doesn't record its original type, so the value decides: -1 gives 4294967295
        // even if passed as 64 bits, while values below the 32-bit minimum keep all 64.
        if (arg.i >= std::numeric_limits<int32_t>::min()) u &= 0xFFFFFFFFu;
        digits = std::to_string(u);
      } else {
        negative = arg.i < 0;
        digits = std::to_string(arg.i);
        // Dropping the sign from the text, rather than negating the number, also works for the
        // lowest 64-bit value.
        if (negative) digits.erase(0, 1);
      }
    } else if (arg.kind == TFormatArg::kUInt) {
      digits = std::to_string(arg.u);
    } else {
      Fail();
    }
    return Pad(digits, precision, negative);
  }

  std::string Hex(const TFormatArg& arg, int precision) {
    uint64_t u = 0;
    if (arg.kind == TFormatArg::kInt) {
      u = static_cast<uint64_t>(arg.i);
      if (arg.i < 0 && arg.i >= std::numeric_limits<int32_t>::min()) u &= 0xFFFFFFFFu;
    } else if (arg.kind == TFormatArg::kUInt) {
      u = arg.u;
    } else {
      Fail();
    }
    return Pad(IntToHex(u, 1), precision, false);
  }

  // Precision counts digits without the sign, so -7 with precision 3 gives "-007". Longer numbers
  // are not cut.
  static std::string Pad(std::string digits, int precision, bool negative) {
    if (precision > static_cast<int>(digits.size())) digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return negative ? "-" + digits : digits;
  }

  // Integers are not converted: passing 3 to "%f" fails, 3.0 works.
  double Float(const TFormatArg& arg) {
    if (arg.kind != TFormatArg::kFloat) Fail();
    return arg.f;
  }

  // The size is cast to int so that width -1, meaning none, compares as less and adds no padding.
  // Text wider than the field is kept whole.
  void Emit(const std::string& text, int width, bool left) {
    size_t pad = width > static_cast<int>(text.size()) ? static_cast<size_t>(width) - text.size() : 0;
    if (!left) out_.append(pad, ' ');
    out_ += text;
    if (left) out_.append(pad, ' ');
  }

  std::string_view format_;
  const std::vector<TFormatArg>& args_;
  size_t at_ = 0;
  size_t next_arg_ = 0;
  std::string out_;
};

}  // namespace

std::string FormatArgs(std::string_view format, const std::vector<TFormatArg>& args) {
  return Formatter(format, args).Run();
}
