#include <gtest/gtest.h>

#include "engine/config_file.h"
#include "framework/exceptions.h"
#include "tests/engine_support/scratch.h"

namespace {

// A CrossPoint box file as it stands on disk: comments, a section line, keys in mixed
// case, a repeated key and a value holding "=".
constexpr const char* kBoxFile =
    "; CrossPoint box file\r\n"
    "[Client]\r\n"
    "Client-Mode=PPP\r\n"
    "Client-Path=C:\\XP\\PARLOX\\\r\n"
    "client-mode=second\r\n"
    "PPP_Password=a=b\r\n"
    "   indented text without equals\r\n"
    "\r\n"
    "Client-Exec=$CLPATH+PARLOX $CONFIG\r\n";

TEST(ConfigFile, ReadsTheFirstLineOfAKeyInLowerCase) {
  TScratch dir;
  WriteBytes(dir / "box.bfg", kBoxFile);
  TConfigFile file(dir / "box.bfg");
  EXPECT_EQ(file.FileName, dir / "box.bfg");
  EXPECT_EQ(file.ReadValue("client-mode"), "PPP");
  EXPECT_EQ(file.ReadValue("ppp_password"), "a=b");
  EXPECT_EQ(file.ReadValue("Client-Mode"), "");  // callers pass lower case
  EXPECT_EQ(file.ReadValue("client-spool"), "");
  EXPECT_EQ(file.ReadValue(""), "");
}

TEST(ConfigFile, WriteChangesOnlyTheFirstMatchingLine) {
  TScratch dir;
  WriteBytes(dir / "box.bfg", kBoxFile);
  TConfigFile file(dir / "box.bfg");
  file.WriteValue("CLIENT-MODE", "Client");
  file.WriteValue("Client-Spool", "C:\\XP\\SPOOL\\");  // absent: no line is added
  file.WriteValue("", "x");                             // comments are never matched
  file.Save();
  std::string expected = kBoxFile;
  expected.replace(expected.find("Client-Mode=PPP"), 15, "CLIENT-MODE=Client");
  EXPECT_EQ(ReadBytes(dir / "box.bfg"), expected);
}

TEST(ConfigFile, UntouchedFileSavesByteForByte) {
  TScratch dir;
  WriteBytes(dir / "box.bfg", kBoxFile);
  TConfigFile file(dir / "box.bfg");
  file.SaveAs(dir / "copy.bfg");
  EXPECT_EQ(ReadBytes(dir / "copy.bfg"), kBoxFile);
}

// A file edited on several systems is read whatever its line ends and saved with CR LF
// after every line, also the last; bytes above 127 and a DOS end-of-file mark pass
// unchanged. Lines inserted or deleted in between change nothing about that.
TEST(ConfigFile, EveryLineIsSavedWithCrLf) {
  TScratch dir;
  const std::string mixed = "a=1\nB=2\r\nName=M\xfcller\rlast=x\r\n\x1a";
  WriteBytes(dir / "box.bfg", mixed);
  TConfigFile file(dir / "box.bfg");
  EXPECT_EQ(file.ReadValue("name"), "M\xfcller");
  EXPECT_TRUE(file.WriteValue("b", "9"));
  EXPECT_FALSE(file.WriteValue("Client-Mode", "J"));
  file.Save();
  EXPECT_EQ(ReadBytes(dir / "box.bfg"), "a=1\r\nb=9\r\nName=M\xfcller\r\nlast=x\r\n\x1a\r\n");

  WriteBytes(dir / "box.bfg", "a=1\nB=2\r\nc=3\rd=4");
  TConfigFile edited(dir / "box.bfg");
  edited.Lines->Delete(0);
  edited.Lines->Insert(1, "new=5");
  edited.Save();
  EXPECT_EQ(ReadBytes(dir / "box.bfg"), "B=2\r\nnew=5\r\nc=3\r\nd=4\r\n");
}

TEST(ConfigFile, MissingFileRaises) {
  TScratch dir;
  EXPECT_THROW(TConfigFile(dir / "none.bfg"), EFOpenError);
}

}  // namespace
