// The event log: dated lines appended while enabled.
#include <gtest/gtest.h>

#include <regex>

#include "framework/strings.h"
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

// Held open between entries: every line is in the file at once (readers may look while it
// is open), and a new file name or disabling lets go of the file.
TEST(EventLog, KeptOpenEveryLineIsInTheFileAtOnce) {
  TempDir dir;
  WriteFileBytes(dir.File("run.log"), "old\r\n");
  TIpEventLog log(nullptr);
  log.SetDateTimeFormat("yyyy");
  log.SetFileName(dir.File("run.log"));
  log.SetKeepOpen(true);
  log.SetEnabled(true);
  log.WriteEntry("one");
  EXPECT_TRUE(std::regex_match(ReadFileBytes(dir.File("run.log")), std::regex(R"(old\r\n\d{4} one\r\n)")));
  log.WriteEntry("two");
  EXPECT_TRUE(std::regex_match(ReadFileBytes(dir.File("run.log")),
                               std::regex(R"(old\r\n\d{4} one\r\n\d{4} two\r\n)")));
  log.SetFileName(dir.File("other.log"));
  EXPECT_TRUE(::DeleteFileW(ToWide(dir.File("run.log")).c_str())) << "the first file is let go";
  log.WriteEntry("three");
  log.SetEnabled(false);
  EXPECT_TRUE(::DeleteFileW(ToWide(dir.File("other.log")).c_str())) << "disabling lets go of the file";
}
