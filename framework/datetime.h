// Date-time values: days since 1899-12-30 as a double, time of day as the fraction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using TDateTime = double;

TDateTime Now();   // local time
TDateTime Date();  // local date, time 0
TDateTime Time();  // local time of day
TDateTime NowUTC();

// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(int year);

struct _SYSTEMTIME;
TDateTime SystemTimeToDateTime(const _SYSTEMTIME& st);
void DateTimeToSystemTime(TDateTime value, _SYSTEMTIME& st);

// Patterns: y yy yyyy, m mm mmm mmmm, d dd ddd dddd, h hh, n nn, s ss, z zzz,
// am/pm and a/p, "c" (short date + long time), "t"/"tt" (short/long time), "ddddd",
// quoted literals, ":" the time separator and "/" the date separator of the locale.
// "m" right after "h"/"hh" means minutes. Month and day names come from the locale.
std::string FormatDateTime(std::string_view pattern, TDateTime value);
std::string DateTimeToStr(TDateTime value);  // FormatDateTime("c")
std::string TimeToStr(TDateTime value);      // the locale's long time format

// Locale settings, read once from the user locale (pinned in tests).
struct TFormatSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string ShortTimeFormat = "h:nn AMPM";
  std::string LongTimeFormat = "h:nn:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortMonthNames[12];
  std::string LongMonthNames[12];
  std::string ShortDayNames[7];
  std::string LongDayNames[7];
};
const TFormatSettings& FormatSettings();
