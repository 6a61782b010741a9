/*
 * Checks the spool on real scratch directories: how a free "mN.msg" name is found, how a message
 * with its envelope is written through a ".tmp" file and given its final name, and how outgoing
 * files are read back. The next number to try is kept in the global SpoolFileCounter, which
 * outlives a test, so tests that expect a certain name set it first. The callback passed to
 * SaveSpoolFile runs while the ".tmp" is open, which lets a test create rival files or fail at
 * just that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/spool_files.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "net/message.h"
#include "tests/engine_support/scratch.h"

namespace {

// Holds what a careless writer would change: repeated blanks in a header, a line with a single dot
// and a line that begins with one.
const char kMessage[] =
    "From: a1@example.test\r\n"
    "To: tester@example.test\r\n"
    "Subject: Test message 1\r\n"
    "X-Odd:   kept   as it was\r\n"
    "\r\n"
    "Body line 1\r\n"
    ".\r\n"
    ".dot-line\r\n"
    "last line without a blank after it\r\n";

// Feeds the text line by line without the line ends. The text must end in CRLF: otherwise find
// returns npos, and npos + 2 wraps round to 1, back into the text.
void Load(TIpMessage& message, const std::string& text) {
  message.ClearMessage();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    message.WriteLine(text.substr(start, end - start));
    start = end + 2;
  }
  message.DecodeMessage();
}

TEST(SpoolNames, TheFirstFreeNumberAtOrAboveTheCounter) {
  TScratch dir;
  WriteBytes(dir / "m0.msg", "");
  WriteBytes(dir / "m1.msg", "");
  SpoolFileCounter = 0;
  EXPECT_EQ(NextSpoolFileName(dir.Path()), "m2.msg");
  // One past the number handed out, so the next search does not begin with the name just given.
  EXPECT_EQ(SpoolFileCounter, 3);
  EXPECT_EQ(NextSpoolFileName(dir.Path()), "m3.msg");
  // The largest 32-bit signed number. Its file exists, so the search would have to go on to a
  // number that does not fit.
  SpoolFileCounter = 0x7FFFFFFF;
  WriteBytes(dir / "m2147483647.msg", "");
  EXPECT_THROW(NextSpoolFileName(dir.Path()), EIntOverflow);
  SpoolFileCounter = 0;
}

TEST(SpoolNames, AnEmptyDirectoryIsTheCurrentDirectoryNeverARoot) {
  // No backslash is put in front, since "\m0.msg" would name a file in the root of the drive.
  EXPECT_EQ(SpoolPath("", "m0.msg"), "m0.msg");
  EXPECT_EQ(SpoolPath("C:\\spool", "m0.msg"), "C:\\spool\\m0.msg");
  EXPECT_EQ(SpoolPath("C:\\spool\\", "m0.msg"), "C:\\spool\\m0.msg");
}

TEST(SpoolFiles, AMessageIsWrittenWithItsEnvelopeAndEveryByte) {
  TScratch dir;
  TIpMailMessage message;
  Load(message, kMessage);
  SpoolFileCounter = 0;
  std::string path = SaveSpoolFile(dir.Path(), [&](TStream& file) {
    WriteEnvelope(message, file, "pop.example.test", "tester@example.test");
  });
  EXPECT_EQ(path, dir / "m0.msg");
  // The message follows DATA byte for byte: the line with a single dot stays, the leading dot is
  // not doubled and no closing dot is added.
  EXPECT_EQ(ReadBytes(path), std::string("HELO pop.example.test\r\nRCPT TO:<tester@example.test>\r\nDATA\r\n") +
                                 kMessage);
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"m0.msg"}));
}

TEST(SpoolFiles, EmptyHostAndEnvelopeGiveEmptyLines) {
  EXPECT_EQ(EnvelopeHeader("", ""), "HELO \r\nRCPT TO:<>\r\nDATA\r\n");
}

// Another program created the final name while the ".tmp" was written: the next free
// name is taken, nothing is overwritten.
TEST(SpoolFiles, AFinalNameTakenMeanwhileGoesToTheNextFreeName) {
  TScratch dir;
  SpoolFileCounter = 0;
  std::string path = SaveSpoolFile(dir.Path(), [&](TStream& file) {
    // By now m0 has been chosen and its ".tmp" is open, so both names are taken behind the
    // writer's back and it has to go on to m2.
    WriteBytes(dir / "m0.msg", "someone else's");
    WriteBytes(dir / "m1.msg", "and another");
    file.WriteString("mine");
  });
  EXPECT_EQ(path, dir / "m2.msg");
  EXPECT_EQ(ReadBytes(dir / "m0.msg"), "someone else's");
  EXPECT_EQ(ReadBytes(dir / "m2.msg"), "mine");
  EXPECT_EQ(dir.Files("*.tmp"), std::vector<std::string>{});
}

TEST(SpoolFiles, NamesInUseAreSkipped) {
  TScratch dir;
  WriteBytes(dir / "m0.msg", "old");
  WriteBytes(dir / "m1.msg", "old");
  SpoolFileCounter = 0;
  EXPECT_EQ(SaveSpoolFile(dir.Path(), [](TStream& file) { file.WriteString("new"); }), dir / "m2.msg");
  EXPECT_EQ(SpoolFileCounter, 3);
  EXPECT_EQ(ReadBytes(dir / "m0.msg"), "old");
  EXPECT_EQ(dir.Files("*.tmp"), std::vector<std::string>{});
}

// A spool of mail not yet imported: the names it holds, in any case, are passed over as
// the directory listed them, the first free ones taken.
TEST(SpoolFiles, ASpoolFullOfOldMailGivesTheFirstFreeNames) {
  TScratch dir;
  for (int i = 0; i < 300; ++i) WriteBytes(dir / ("m" + std::to_string(i) + ".msg"), "old");
  WriteBytes(dir / "M301.MSG", "old");
  WriteBytes(dir / "m302.txt", "not a spool file");
  SpoolFileCounter = 0;
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    names.push_back(SaveSpoolFile(dir.Path(), [](TStream& file) { file.WriteString("new"); }));
  }
  // m0 to m299 are taken, so m300 is first. 301 is skipped because of the upper-case M301.MSG,
  // while m302.txt does not block 302.
  EXPECT_EQ(names, (std::vector<std::string>{dir / "m300.msg", dir / "m302.msg", dir / "m303.msg"}));
  EXPECT_EQ(ReadBytes(dir / "m299.msg"), "old");
  EXPECT_EQ(ReadBytes(dir / "M301.MSG"), "old");
  SpoolFileCounter = 0;
}

// A ".tmp" left in the spool (a news batch kept there, the mail of a run that died) is
// never taken for a new file: its number is passed over like a ".msg", and one that
// appears later makes the new file fail instead of being overwritten or removed.
TEST(SpoolFiles, ALeftoverTmpIsNeverOverwritten) {
  TScratch dir;
  WriteBytes(dir / "m0.tmp", "#! rnews 3\nabc");
  WriteBytes(dir / "m1.msg", "old");
  SpoolFileCounter = 0;
  auto write_new = [](TStream& file) { file.WriteString("new"); };
  // 0 is passed over for its ".tmp" and 1 for its ".msg".
  EXPECT_EQ(SaveSpoolFile(dir.Path(), write_new), dir / "m2.msg");
  EXPECT_EQ(ReadBytes(dir / "m0.tmp"), "#! rnews 3\nabc");
  WriteBytes(dir / "m3.tmp", "kept meanwhile");
  // The number 3 is used up by the failed attempt, which is why the next file below is m4.
  EXPECT_THROW(SaveSpoolFile(dir.Path(), write_new), EFCreateError);
  EXPECT_EQ(ReadBytes(dir / "m3.tmp"), "kept meanwhile");
  EXPECT_EQ(SaveSpoolFile(dir.Path(), write_new), dir / "m4.msg");
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"m0.tmp", "m1.msg", "m2.msg", "m3.tmp", "m4.msg"}));
  SpoolFileCounter = 0;
}

TEST(SpoolFiles, AFailedWriteLeavesNoFileBehind) {
  TScratch dir;
  SpoolFileCounter = 0;
  // The exception of the callback must come through with its own type, after the half-written
  // ".tmp" has been removed.
  EXPECT_THROW(SaveSpoolFile(dir.Path(), [](TStream& file) {
                 file.WriteString("half a mess");
                 throw EWriteError("Stream write error");
               }),
               EWriteError);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{});
  EXPECT_THROW(SaveSpoolFile(dir / "missing\\", [](TStream&) {}), Exception);
}

TEST(SpoolFiles, WriteEnvelopeFileReplacesTheFile) {
  TScratch dir;
  TIpMailMessage message;
  Load(message, kMessage);
  // Longer than the new content, so a file that was overwritten without being cut short would show
  // a tail of x.
  WriteBytes(dir / "x.tmp", std::string(5000, 'x'));
  WriteEnvelopeFile(message, dir / "x.tmp", "h", "e");
  EXPECT_EQ(ReadBytes(dir / "x.tmp"), std::string("HELO h\r\nRCPT TO:<e>\r\nDATA\r\n") + kMessage);
}

struct OutgoingCase {
  const char* name;
  const char* file;
  const char* recipient;
  const char* helo;
  const char* message;  // the message stream after reading
};

// The envelope form loses its four leading lines and the closing dot and QUIT; the other form,
// known by "From " in any case, loses one leading line and gives no recipient or host. Six lines
// therefore leave an empty message. The last case has three lines, one more than the longest file
// refused in the next test, and its missing blank and colon give empty strings.
TEST(OutgoingFiles, BothFormsAreRead) {
  const OutgoingCase cases[] = {
      {"envelope", "HELO host.example\r\nMAIL FROM:<a@b>\r\nRCPT TO:<c@d>\r\nDATA\r\nSubject: s\r\n\r\nbody\r\n.\r\nQUIT\r\n",
       "<c@d>", "host.example", "Subject: s\r\n\r\nbody\r\n"},
      {"from line", "From a@b Mon Jan 1\r\nSubject: s\r\n\r\nbody\r\n.\r\nQUIT\r\n", "", "", "Subject: s\r\n\r\nbody\r\n"},
      {"FROM any case", "fROM x\r\nSubject: s\r\n\r\n.\r\nQUIT\r\n", "", "", "Subject: s\r\n\r\n"},
      {"six envelope lines", "HELO h\r\nx\r\nRCPT TO:<c@d>\r\nDATA\r\n.\r\nQUIT\r\n", "<c@d>", "h", ""},
      {"no blank, no colon", "HELO\r\nx\r\nRCPT\r\n", "", "", ""},
  };
  for (const OutgoingCase& c : cases) {
    TScratch dir;
    WriteBytes(dir / "M1.OUT", c.file);
    TIpMailMessage message;
    // Filled beforehand to show that the reader clears both even when the file has nothing for
    // them.
    std::string recipient = "old", helo = "old";
    ReadOutgoingFile(message, dir / "M1.OUT", recipient, helo);
    EXPECT_EQ(recipient, c.recipient) << c.name;
    EXPECT_EQ(helo, c.helo) << c.name;
    std::string text;
    message.MessageStream().Flush();
    message.SetPosition(0);
    while (!message.AtEnd()) text += message.ReadLineCRLF();
    EXPECT_EQ(text, c.message) << c.name;
  }
}

TEST(OutgoingFiles, TooShortFilesAreRefusedWithTheirName) {
  for (const char* bytes : {"", "HELO h\r\nMAIL\r\n"}) {
    TScratch dir;
    WriteBytes(dir / "M2.OUT", bytes);
    TIpMailMessage message;
    std::string recipient, helo;
    // Caught by hand rather than with EXPECT_THROW, because the text of the error must name the
    // file.
    try {
      ReadOutgoingFile(message, dir / "M2.OUT", recipient, helo);
      ADD_FAILURE() << "no error for '" << bytes << "'";
    } catch (const EOutgoingFileError& e) {
      EXPECT_NE(e.Message().find(dir / "M2.OUT"), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
