// The event log: dated lines appended while enabled.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include "framework/files.h"
#include "framework/strings.h"
#include "net/event_log.h"
#include "tests/engine_support/scratch.h"

TEST(EventLog, WritesDatedLinesOnlyWhileEnabled) {
  TScratch dir;
  TIpEventLog log(nullptr);
  log.SetDateTimeFormat("yyyy.mm.dd hh:nn:ss");
  log.SetFileName(dir / "event.log");
  log.WriteEntry("not written");
  EXPECT_FALSE(FileExists(dir / "event.log")) << "the file comes with the first line";
  log.SetEnabled(true);
  log.WriteEntry("first");
  log.WriteEntry("second");
  log.SetEnabled(false);
  log.WriteEntry("not written either");
  const std::string text = ReadBytes(dir / "event.log");
  const std::regex lines(R"(\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d first\r\n\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d second\r\n)");
  EXPECT_TRUE(std::regex_match(text, lines)) << text;
}

TEST(EventLog, AppendsToAnExistingFile) {
  TScratch dir;
  WriteBytes(dir / "event.log", "old line\r\n");
  TIpEventLog log(nullptr);
  log.SetDateTimeFormat("yyyy");
  log.SetFileName(dir / "event.log");
  log.SetEnabled(true);
  log.WriteEntry("new");
  const std::string text = ReadBytes(dir / "event.log");
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(old line\r\n\d{4} new\r\n)"))) << text;
}

// Held open between entries: every line is in the file at once (readers may look while it
// is open), and a new file name or disabling lets go of the file.
TEST(EventLog, KeptOpenEveryLineIsInTheFileAtOnce) {
  TScratch dir;
  WriteBytes(dir / "run.log", "old\r\n");
  TIpEventLog log(nullptr);
  log.SetDateTimeFormat("yyyy");
  log.SetFileName(dir / "run.log");
  log.SetKeepOpen(true);
  log.SetEnabled(true);
  log.WriteEntry("one");
  EXPECT_TRUE(std::regex_match(ReadBytes(dir / "run.log"), std::regex(R"(old\r\n\d{4} one\r\n)")));
  log.WriteEntry("two");
  EXPECT_TRUE(std::regex_match(ReadBytes(dir / "run.log"),
                               std::regex(R"(old\r\n\d{4} one\r\n\d{4} two\r\n)")));
  log.SetFileName(dir / "other.log");
  EXPECT_TRUE(::DeleteFileW(ToWide(dir / "run.log").c_str())) << "the first file is let go";
  log.WriteEntry("three");
  log.SetEnabled(false);
  EXPECT_TRUE(::DeleteFileW(ToWide(dir / "other.log").c_str())) << "disabling lets go of the file";
}
