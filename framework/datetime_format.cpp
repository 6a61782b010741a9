// FormatDateTime: the pattern language of the program's date and time texts.
#include <cctype>

#include "framework/datetime.h"
#include "framework/strings.h"

namespace {

// Nesting of "c", "ddddd", "t" and the like inside the locale's own formats.
constexpr int kMaxNesting = 2;

// The cast matters because toupper is undefined for negative char values.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Pads with zeros but never cuts: 7 with two digits gives "07", 12 with one digit gives "12".
std::string Number(int value, int digits) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  return text;
}

bool StartsWithText(std::string_view text, size_t at, std::string_view what) {
  return at + what.size() <= text.size() && SameText(text.substr(at, what.size()), what);
}

// Decodes the value once, then walks the pattern and appends each token's text to out_. Locale
// formats go through the same Append one level deeper. Since out_ is not cleared, an object serves
// a single Run.
class DateTimeFormatter {
 public:
  explicit DateTimeFormatter(TDateTime value) : value_(value) {
    DecodeDate(value, year_, month_, day_);
    DecodeTime(value, hour_, minute_, second_, msec_);
  }

  std::string Run(std::string_view pattern) {
    Append(pattern.empty() ? std::string_view("c") : pattern, 0);
    return out_;
  }

 private:
  void Append(std::string_view p, int level) {
    // The caller's pattern is level 0, so a locale format that refers to itself stops adding text
    // after two nested levels instead of recursing without end.
    if (level > kMaxNesting) return;
    char last_token = ' ';
    size_t i = 0;
    while (i < p.size()) {
      const char starter = p[i];
      char token = Upper(starter);
      if (std::isalpha(static_cast<unsigned char>(starter))) {
        // Separators and quoted text leave last_token alone, so in "h:mm" the m still follows the
        // h. The changed token is what gets stored, so a further m in "h:mm m" is the month again.
        if (token == 'M' && last_token == 'H') token = 'N';
        last_token = token;
      }
      size_t count = 1;
      auto take_run = [&] {
        while (i + count < p.size() && p[i + count] == starter) ++count;
      };
      switch (token) {
        case 'Y':
          take_run();
          // For 2005, "y" and "yy" both give "05"; three or more give "2005".
          out_ += count <= 2 ? Number(year_ % 100, 2) : Number(year_, 4);
          break;
        case 'M':
          take_run();
          if (count <= 2) {
            // Month is 0 when the date could not be decoded; the check below keeps that from
            // indexing the name table at -1.
            out_ += Number(month_, static_cast<int>(count));
          } else if (month_ >= 1) {
            out_ += count == 3 ? Settings().ShortMonthNames[month_ - 1] : Settings().LongMonthNames[month_ - 1];
          }
          break;
        case 'D':
          take_run();
          if (count <= 2) {
            out_ += Number(day_, static_cast<int>(count));
          } else if (count == 3) {
            out_ += Settings().ShortDayNames[DayOfWeek(value_) - 1];
          } else if (count == 4) {
            out_ += Settings().LongDayNames[DayOfWeek(value_) - 1];
          } else {
            Append(count == 5 ? Settings().ShortDateFormat : Settings().LongDateFormat, level + 1);
          }
          break;
        case 'H': {
          take_run();
          int hour = hour_;
          // The marker comes later in the pattern, so the hour has to look ahead for it. With one,
          // 15 becomes 3 and 0 becomes 12.
          if (TwelveHour(p, i + count)) {
            hour %= 12;
            if (hour == 0) hour = 12;
          }
          out_ += Number(hour, count >= 2 ? 2 : 1);
          break;
        }
        case 'N':
          take_run();
          out_ += Number(minute_, count >= 2 ? 2 : 1);
          break;
        case 'S':
          take_run();
          out_ += Number(second_, count >= 2 ? 2 : 1);
          break;
        case 'Z':
          take_run();
          // "z" and "zz" are not padded: 7 ms gives "7", and "007" only from "zzz" on.
          out_ += Number(msec_, count >= 3 ? 3 : 1);
          break;
        case 'T':
          take_run();
          Append(count == 1 ? Settings().ShortTimeFormat : Settings().LongTimeFormat, level + 1);
          break;
        case 'C':
          take_run();
          Append(Settings().ShortDateFormat, level + 1);
          // At midnight "c" shows the date alone; milliseconds by themselves don't bring the time
          // in.
          if (hour_ != 0 || minute_ != 0 || second_ != 0) {
            out_ += ' ';
            Append(Settings().LongTimeFormat, level + 1);
          }
          break;
        case 'A':
          count = TimeMarker(p, i);
          break;
        case '/':
          out_ += Settings().DateSeparator;
          break;
        case ':':
          out_ += Settings().TimeSeparator;
          break;
        case '\'':
        case '"': {
          size_t end = p.find(starter, i + 1);
          // A literal without its closing quote runs to the end of the pattern. For a closed 'at'
          // the count is 4, both quotes included, so the closing one isn't taken as a new opening.
          if (end == std::string_view::npos) end = p.size();
          out_.append(p.substr(i + 1, end - i - 1));
          count = end - i + (end < p.size() ? 1 : 0);
          break;
        }
        default:
          out_ += starter;
          break;
      }
      i += count;
    }
  }

  // A time marker after the hours makes them 12-hour: up to the next hour token.
  static bool TwelveHour(std::string_view p, size_t from) {
    // Quoted text is skipped, so an h or "am/pm" inside a literal has no effect. Stopping at the
    // next hour token lets each hour follow its own marker: in "h am/pm hh" only the first is
    // 12-hour.
    char quote = 0;
    for (size_t i = from; i < p.size(); ++i) {
      char c = p[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == 'h' || c == 'H') {
        return false;
      } else if (StartsWithText(p, i, "am/pm") || StartsWithText(p, i, "a/p") || StartsWithText(p, i, "ampm")) {
        return true;
      }
    }
    return false;
  }

  // "am/pm" and "a/p" keep the pattern's case; "ampm" gives the locale's marker.
  // Returns the characters used.
  size_t TimeMarker(std::string_view p, size_t i) {
    const bool pm = hour_ >= 12;
    if (StartsWithText(p, i, "am/pm")) {
      // The two halves start at offsets 0 and 3, so "AM/PM" gives "PM" at 12:00 and later.
      out_.append(p.substr(pm ? i + 3 : i, 2));
      return 5;
    }
    if (StartsWithText(p, i, "a/p")) {
      out_ += p[pm ? i + 2 : i];
      return 3;
    }
    if (StartsWithText(p, i, "ampm")) {
      out_ += pm ? Settings().TimePMString : Settings().TimeAMString;
      return 4;
    }
    // An a that starts no marker is copied as it stands, and one character is used so that the
    // loop moves on.
    out_ += p[i];
    return 1;
  }

  static const TFormatSettings& Settings() { return FormatSettings(); }

  TDateTime value_;
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, msec_ = 0;
  std::string out_;
};

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value) { return DateTimeFormatter(value).Run(pattern); }

std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

std::string TimeToStr(TDateTime value) { return FormatDateTime(FormatSettings().LongTimeFormat, value); }
