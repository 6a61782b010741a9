// Date-time values: encoding, decoding and the clock.
#include "framework/datetime.h"

#include <windows.h>

#include <cmath>

#include "framework/exceptions.h"

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
// Day number of 1899-12-30 counting 0001-01-01 as day 1.
constexpr int kDateDelta = 693594;

constexpr int kDaysInMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                     {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Day number (0 = 1899-12-30) and milliseconds into that day. The time of day of a
// negative value is its fraction's absolute value, as the platform counts it.
void Split(TDateTime value, int64_t& day, int64_t& msec) {
  if (value >= 0) {
    // Rounding the whole value before dividing lets a time just short of midnight carry into the
    // next day: 0.999999999999 becomes 86400000 ms, which is day 1 and 0 ms.
    int64_t total = std::llround(value * kMSecsPerDay);
    day = total / kMSecsPerDay;
    msec = total % kMSecsPerDay;
  } else {
    // Truncation goes towards zero, so -1.25 is day -1 at 06:00 (21600000 ms), not day -2 at
    // 18:00.
    double whole = std::trunc(value);
    day = static_cast<int64_t>(whole);
    msec = std::llround(std::fabs(value - whole) * kMSecsPerDay);
    // Here a fraction that rounds up to a full day is held at 23:59:59.999, because the day is
    // already fixed.
    if (msec >= kMSecsPerDay) msec = kMSecsPerDay - 1;
  }
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  // The month must have passed its range check first, since it indexes the table.
  if (day < 1 || day > kDaysInMonth[IsLeapYear(year)][month - 1]) return false;
  int days = day;
  for (int m = 1; m < month; ++m) days += kDaysInMonth[IsLeapYear(year)][m - 1];
  int y = year - 1;
  // Adds the days of the whole years before this one, with their leap days. For 1899-12-30, 364
  // days into its year, 1898 years add 693230, giving 693594 and so a result of 0.
  days += y * 365 + y / 4 - y / 100 + y / 400;
  result = days - kDateDelta;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result = 0;
  if (!TryEncodeDate(year, month, day, result)) throw EConvertError("Invalid argument to date encode");
  return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999) {
    throw EConvertError("Invalid argument to time encode");
  }
  // The largest sum, 86399999, fits an int; 18:00 gives 64800000 / 86400000 = 0.75.
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMSecsPerDay;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int64_t d = 0, ms = 0;
  Split(value, d, ms);
  int64_t n = d + kDateDelta - 1;  // days since 0001-01-01
  // A date out of range comes back as three zeros instead of an exception, so callers must be
  // ready for month 0.
  if (n < 0 || n >= 3652059) {  // outside 0001-01-01 .. 9999-12-31
    year = month = day = 0;
    return;
  }
  int64_t y400 = n / 146097;
  n %= 146097;
  int64_t y100 = n / 36524;
  n %= 36524;
  // The last day of a 400-year cycle divides into a fifth century that doesn't exist, so it is put
  // back into the fourth. 2000-12-31 leaves 146096, which gives 4 and 0, corrected to 3 and 36524.
  if (y100 == 4) {
    y100 = 3;
    n += 36524;
  }
  int64_t y4 = n / 1461;
  n %= 1461;
  int64_t y1 = n / 365;
  n %= 365;
  // Likewise the 366th day of a leap year would count as a fifth year of its four-year group.
  if (y1 == 4) {
    y1 = 3;
    n += 365;
  }
  year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  const int* lengths = kDaysInMonth[IsLeapYear(year)];
  month = 1;
  while (n >= lengths[month - 1]) n -= lengths[month++ - 1];
  day = static_cast<int>(n) + 1;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  int64_t d = 0, ms = 0;
  Split(value, d, ms);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime value) {
  int64_t d = 0, ms = 0;
  Split(value, d, ms);
  int64_t n = (d + kDateDelta) % 7;  // day 1, 0001-01-01, was a Monday
  // The remainder is negative for days before 0001-01-01 and is brought back into 0 to 6.
  if (n < 0) n += 7;
  return static_cast<int>(n) + 1;
}

TDateTime SystemTimeToDateTime(const _SYSTEMTIME& st) {
  return EncodeDate(st.wYear, st.wMonth, st.wDay) + EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

void DateTimeToSystemTime(TDateTime value, _SYSTEMTIME& st) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDate(value, y, mo, d);
  DecodeTime(value, h, mi, s, ms);
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  // SYSTEMTIME counts Sunday as 0, DayOfWeek as 1.
  st.wDayOfWeek = static_cast<WORD>(DayOfWeek(value) - 1);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  st.wSecond = static_cast<WORD>(s);
  st.wMilliseconds = static_cast<WORD>(ms);
}

TDateTime Now() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  return SystemTimeToDateTime(st);
}

TDateTime NowUTC() {
  SYSTEMTIME st;
  ::GetSystemTime(&st);
  return SystemTimeToDateTime(st);
}

TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() {
  // The clock is read once, so both terms belong to the same moment even around midnight.
  TDateTime now = Now();
  return now - std::trunc(now);
}
