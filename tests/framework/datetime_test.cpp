/*
 * Checks the conversions between TDateTime and calendar parts, SYSTEMTIME and text. A TDateTime is
 * a double that counts days, with the time of day as its fraction. The pattern table runs through
 * one parameterized test on two fixed moments and some edge values, while the other tests cover
 * the limits of encoding, the rounding at midnight and the system clock.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>

#include "framework/datetime.h"
#include "framework/exceptions.h"

namespace {

TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms) { return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms); }

struct PatternCase {
  const char* pattern;
  TDateTime value;
  const char* expected;
};

// Google Test prints the parameter with this, so a failing case shows its pattern.
std::ostream& operator<<(std::ostream& os, const PatternCase& c) { return os << '"' << c.pattern << '"'; }

class FormatDateTimePattern : public testing::TestWithParam<PatternCase> {};

TEST_P(FormatDateTimePattern, Table) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.expected) << c.pattern;
}

const TDateTime kMorning = At(2003, 7, 4, 9, 5, 3, 7);
const TDateTime kEvening = At(1999, 12, 31, 21, 45, 0, 0);

// An m means the month unless it follows an hour: "m/d h:m" gives 7/4 9:5. An am/pm mark anywhere
// in the pattern switches h to twelve hours, so half past midnight is 0:30 without it and 12:30
// with it. An empty pattern works like "c", and quoted text is copied without its quotes.
INSTANTIATE_TEST_SUITE_P(Table, FormatDateTimePattern, testing::Values(
    PatternCase{"yyyy.mm.dd hh:nn:ss", kMorning, "2003.07.04 09:05:03"},  // log line prefix
    PatternCase{"yymmdd hhmmss", kMorning, "030704 090503"},              // "mm" after "hh" is minutes
    PatternCase{"yymmdd", kEvening, "991231"},
    PatternCase{"hhmmss", kEvening, "214500"},
    PatternCase{"c", kMorning, "7/4/2003 9:05:03 AM"},
    PatternCase{"c", EncodeDate(2003, 7, 4), "7/4/2003"},                  // midnight shows no time
    PatternCase{"", kEvening, "12/31/1999 9:45:00 PM"},
    PatternCase{"ddddd", kEvening, "12/31/1999"},
    PatternCase{"t|tt", kEvening, "9:45 PM|9:45:00 PM"},
    PatternCase{"hh:nn am/pm", kEvening, "09:45 pm"},
    PatternCase{"h:nn A/P", kMorning, "9:05 A"},
    PatternCase{"h:nn ampm", At(2000, 1, 1, 12, 0, 0, 0), "12:00 PM"},
    PatternCase{"h:nn ampm", At(2000, 1, 1, 0, 30, 0, 0), "12:30 AM"},
    PatternCase{"h:nn", At(2000, 1, 1, 0, 30, 0, 0), "0:30"},
    PatternCase{"dddd, d. mmmm yyyy", kMorning, "Friday, 4. July 2003"},
    PatternCase{"ddd mmm d", kMorning, "Fri Jul 4"},
    PatternCase{"YYYY-MM-DD HH:NN", kMorning, "2003-07-04 09:05"},
    PatternCase{"dd/mm/yy", kMorning, "04/07/03"},
    PatternCase{"m/d h:m", kMorning, "7/4 9:5"},
    PatternCase{"s.z|ss.zzz", kMorning, "3.7|03.007"},
    PatternCase{"'hh' \"nn\" hh", kMorning, "hh nn 09"},
    PatternCase{"yyyy-mm-dd", -1.25, "1899-12-29"},
    PatternCase{"hh:nn", -1.25, "06:00"}));

TEST(DateTime, EncodingCountsDaysFrom18991230) {
  struct Day {
    int y, m, d;
    double serial;
  };
  // 1 March 1900 is day 61, which is 2 + 31 + 28, so 1900 has no 29 February here. Dates before
  // day 0 have negative numbers, down to the first day of year 1.
  const Day days[] = {{1899, 12, 30, 0},    {1900, 1, 1, 2},      {1900, 3, 1, 61},  {2000, 2, 29, 36585},
                      {2000, 3, 1, 36586},  {9999, 12, 31, 2958465}, {1, 1, 1, -693593}};
  for (const Day& day : days) {
    EXPECT_EQ(EncodeDate(day.y, day.m, day.d), day.serial) << day.y << "-" << day.m << "-" << day.d;
    int y = 0, m = 0, d = 0;
    DecodeDate(day.serial, y, m, d);
    // The three parts are packed into one number for a single comparison, such as 20000229.
    EXPECT_EQ(y * 10000 + m * 100 + d, day.y * 10000 + day.m * 100 + day.d);
  }
  // Counts from Sunday = 1, unlike the wDayOfWeek field of SYSTEMTIME, which starts at 0.
  EXPECT_EQ(DayOfWeek(0), 7);  // a Saturday
  EXPECT_EQ(DayOfWeek(kMorning), 6);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
}

TEST(DateTime, InvalidPartsRaiseTheirConversionErrors) {
  TDateTime unused = 0;
  // The Try form reports a bad date by its result, where EncodeDate raises.
  EXPECT_FALSE(TryEncodeDate(2001, 2, 29, unused));
  try {
    EncodeDate(2001, 2, 29);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to date encode");
  }
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeDate(2000, 13, 1), EConvertError);
  try {
    EncodeTime(24, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to time encode");
  }
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateTime, ATimeThatRoundsUpToMidnightBelongsToTheNextDay) {
  // This is 0.4 ms before midnight. Rounded to milliseconds it is a full day, and the carry has to
  // reach the date too, or the text would show 4 July at 00:00.
  TDateTime almost = EncodeDate(2003, 7, 4) + (86400000.0 - 0.4) / 86400000.0;
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", almost), "2003-07-05 00:00:00.000");
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(At(2003, 7, 4, 23, 59, 59, 999), h, m, s, ms);
  EXPECT_EQ(h * 10000000 + m * 100000 + s * 1000 + ms, 235959999);
}

TEST(DateTime, SystemTimeRoundTripsAndNowIsTheLocalClock) {
  SYSTEMTIME st{};
  DateTimeToSystemTime(kMorning, st);
  EXPECT_EQ(st.wYear, 2003);
  EXPECT_EQ(st.wDayOfWeek, 5);  // Friday, counted from Sunday = 0
  EXPECT_EQ(st.wMilliseconds, 7);
  EXPECT_EQ(SystemTimeToDateTime(st), kMorning);

  SYSTEMTIME local;
  ::GetLocalTime(&local);
  // The clock runs on between the two readings, so they may differ by up to five seconds.
  EXPECT_NEAR(Now(), SystemTimeToDateTime(local), 5.0 / 86400);
  EXPECT_EQ(Date(), std::trunc(Now()));
  EXPECT_EQ(TimeToStr(kEvening), "9:45:00 PM");
  EXPECT_EQ(DateTimeToStr(kMorning), "7/4/2003 9:05:03 AM");
}

}  // namespace
