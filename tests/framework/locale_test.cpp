// The locale the tests run under is pinned (tools/lib/common.sh); a drift shows here first.
#include <gtest/gtest.h>
#include <windows.h>

#include "framework/datetime.h"

TEST(PinnedLocale, UsEnglishWithCodePage1252) {
  EXPECT_EQ(::GetACP(), 1252u);
  // 0x0409 is the Windows locale id for US English.
  EXPECT_EQ(::GetUserDefaultLCID(), 0x0409u);
  wchar_t text[64];
  ASSERT_GT(::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, text, 64), 0);
  EXPECT_STREQ(text, L"h:mm:ss tt");
}

TEST(PinnedLocale, NumberAndTimeSettings) {
  const TFormatSettings& s = FormatSettings();
  EXPECT_EQ(s.DecimalSeparator, '.');
  EXPECT_EQ(s.ThousandSeparator, ',');
  EXPECT_EQ(s.TimeSeparator, ':');
  EXPECT_EQ(s.DateSeparator, '/');
  // The system pattern h:mm:ss tt appears here in the framework's own notation: nn for minutes,
  // which keeps them apart from the month's m, and AMPM for tt.
  EXPECT_EQ(s.LongTimeFormat, "h:nn:ss AMPM");
  EXPECT_EQ(s.ShortTimeFormat, "h:nn AMPM");
  EXPECT_EQ(s.ShortDateFormat, "m/d/yyyy");
  EXPECT_EQ(s.TimeAMString, "AM");
  EXPECT_EQ(s.TimePMString, "PM");
  // Name arrays count from 0 and the week starts on Sunday, so Saturday is index 6.
  EXPECT_EQ(s.LongMonthNames[0], "January");
  EXPECT_EQ(s.ShortDayNames[0], "Sun");
  EXPECT_EQ(s.LongDayNames[6], "Saturday");
}
