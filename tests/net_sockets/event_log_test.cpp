// The event log: dated lines appended while enabled.
#include <gtest/gtest.h>

#include <regex>

#include "net/event_log.h"
#include "temp_dir.h"

TEST(EventLog, WritesDatedLinesOnlyWhileEnabled) {
  TempDir dir;
  TIpEventLog log(nullptr);
  log.SetDateTimeFormat("yyyy.mm.dd hh:nn:ss");
  log.SetFileName(dir.File("event.log"));
  log.WriteEntry("not written");
  EXPECT_FALSE(FileExists(dir.File("event.log"))) << "the file comes with the first line";
  log.SetEnabled(true);
  log.WriteEntry("first");
  log.WriteEntry("second");
  log.SetEnabled(false);
  log.WriteEntry("not written either");
  const std::string text = ReadFileBytes(dir.File("event.log"));
  const std::regex lines(R"(\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d first\r\n\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d second\r\n)");
  EXPECT_TRUE(std::regex_match(text, lines)) << text;
}

TEST(EventLog, AppendsToAnExistingFile) {
  TempDir dir;
  WriteFileBytes(dir.File("event.log"), "old line\r\n");
  TIpEventLog log(nullptr);
  log.SetDateTimeFormat("yyyy");
  log.SetFileName(dir.File("event.log"));
  log.SetEnabled(true);
  log.WriteEntry("new");
  const std::string text = ReadFileBytes(dir.File("event.log"));
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(old line\r\n\d{4} new\r\n)"))) << text;
}
