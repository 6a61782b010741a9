// The locale's date, time and number settings, read once from the user locale.
#include <windows.h>

#include "framework/datetime.h"
#include "framework/strings.h"

namespace {

std::string LocaleText(LCTYPE type, const std::string& fallback) {
  wchar_t buffer[128];
  int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
  return n > 1 ? FromWide(std::wstring_view(buffer, static_cast<size_t>(n - 1))) : fallback;
}

char LocaleChar(LCTYPE type, char fallback) {
  std::string text = LocaleText(type, std::string(1, fallback));
  return text.empty() ? fallback : text[0];
}

// Copies a quoted literal ('...') of a system format unchanged.
size_t CopyQuoted(const std::string& from, size_t i, std::string& out) {
  size_t end = from.find('\'', i + 1);
  if (end == std::string::npos) end = from.size() - 1;
  out.append(from, i, end - i + 1);
  return end + 1;
}

// System date format (M/d/yyyy, dddd, MMMM d, yyyy) to ours; eras are dropped.
std::string DateFormat(const std::string& system) {
  std::string out;
  for (size_t i = 0; i < system.size();) {
    char c = system[i];
    if (c == '\'') {
      i = CopyQuoted(system, i, out);
    } else if (c == 'g') {
      ++i;
    } else {
      out += (c == 'M' || c == 'D' || c == 'Y') ? static_cast<char>(c + 32) : c;
      ++i;
    }
  }
  return Trim(out);
}

// System time format (h:mm:ss tt, HH:mm:ss) to ours: minutes are "n", the time
// marker is "AMPM".
std::string TimeFormat(const std::string& system) {
  std::string out;
  for (size_t i = 0; i < system.size();) {
    char c = system[i];
    if (c == '\'') {
      i = CopyQuoted(system, i, out);
      continue;
    }
    if (c == 't') {
      while (i < system.size() && system[i] == 't') ++i;
      out += "AMPM";
      continue;
    }
    out += c == 'H' ? 'h' : (c == 'm' || c == 'M') ? 'n' : c;
    ++i;
  }
  return out;
}

TFormatSettings ReadSettings() {
  TFormatSettings s;
  s.DateSeparator = LocaleChar(LOCALE_SDATE, s.DateSeparator);
  s.TimeSeparator = LocaleChar(LOCALE_STIME, s.TimeSeparator);
  s.DecimalSeparator = LocaleChar(LOCALE_SDECIMAL, s.DecimalSeparator);
  s.ThousandSeparator = LocaleChar(LOCALE_STHOUSAND, s.ThousandSeparator);
  s.ShortDateFormat = DateFormat(LocaleText(LOCALE_SSHORTDATE, "M/d/yyyy"));
  s.LongDateFormat = DateFormat(LocaleText(LOCALE_SLONGDATE, "dddd, MMMM d, yyyy"));
  s.LongTimeFormat = TimeFormat(LocaleText(LOCALE_STIMEFORMAT, "h:mm:ss tt"));
  s.ShortTimeFormat = TimeFormat(LocaleText(LOCALE_SSHORTTIME, "h:mm tt"));
  s.TimeAMString = LocaleText(LOCALE_S1159, "");
  s.TimePMString = LocaleText(LOCALE_S2359, "");
  for (int m = 0; m < 12; ++m) {
    s.ShortMonthNames[m] = LocaleText(LOCALE_SABBREVMONTHNAME1 + static_cast<LCTYPE>(m), "");
    s.LongMonthNames[m] = LocaleText(LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(m), "");
  }
  // Our day 0 is Sunday; the system's first day name is Monday's.
  for (int d = 0; d < 7; ++d) {
    LCTYPE index = static_cast<LCTYPE>((d + 6) % 7);
    s.ShortDayNames[d] = LocaleText(LOCALE_SABBREVDAYNAME1 + index, "");
    s.LongDayNames[d] = LocaleText(LOCALE_SDAYNAME1 + index, "");
  }
  return s;
}

}  // namespace

const TFormatSettings& FormatSettings() {
  static const TFormatSettings settings = ReadSettings();
  return settings;
}
