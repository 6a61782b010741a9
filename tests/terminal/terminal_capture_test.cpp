// The capture file: what the terminal receives, byte for byte, before emulation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "tests/engine_support/scratch.h"
#include "tests/terminal/terminal_window.h"

namespace {

// Runs the test inside a scratch directory, so relative capture names land there.
struct InScratch {
  InScratch() {
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    ::SetCurrentDirectoryA(dir.Path().c_str());
  }
  ~InScratch() { ::SetCurrentDirectoryA(previous); }
  TScratch dir;
  char previous[MAX_PATH] = {};
};

}  // namespace

TEST(TerminalCapture, ReceivedBytesAreRecordedExactlyBeforeEmulation) {
  InScratch scratch;
  TerminalWindow w;
  w.terminal->SetCaptureFile("");
  w.terminal->SetCapture(TIpCaptureMode::cmOn);  // an empty name takes the default
  EXPECT_EQ(w.terminal->CaptureFile(), "RIDUVAVU.CAP");
  w.InjectAndDrain("\x1b[2J\x1b[1mbold\x1b[0m\r\n");
  w.terminal->HalfDuplex = true;
  char typed = 't';
  w.emulator->KeyPress(typed);  // local echo is not recorded
  w.InjectAndDrain(std::string("\x00\xff", 2));
  w.terminal->SetCapture(TIpCaptureMode::cmOff);
  EXPECT_EQ(ReadBytes(scratch.dir / "RIDUVAVU.CAP"), std::string("\x1b[2J\x1b[1mbold\x1b[0m\r\n\x00\xff", 20));
}

TEST(TerminalCapture, AppendReadsBackOnAndTwiceOnCreatesOnce) {
  InScratch scratch;
  WriteBytes(scratch.dir / "RIDUVAVU.CAP", "before|");
  TerminalWindow w;
  w.terminal->SetCaptureFile("");
  w.terminal->SetCapture(TIpCaptureMode::cmAppend);
  EXPECT_EQ(w.terminal->Capture(), TIpCaptureMode::cmOn);
  w.InjectAndDrain("one|");
  w.terminal->SetCapture(TIpCaptureMode::cmAppend);  // while on: nothing, no truncation
  w.terminal->SetCapture(TIpCaptureMode::cmOn);      // on again: nothing
  w.InjectAndDrain("two");
  w.terminal->SetCapture(TIpCaptureMode::cmOff);
  EXPECT_EQ(ReadBytes(scratch.dir / "RIDUVAVU.CAP"), "before|one|two");
}

TEST(TerminalCapture, AFileThatCannotBeOpenedLeavesCaptureOffForARetry) {
  InScratch scratch;
  TerminalWindow w;
  w.terminal->SetCaptureFile(scratch.dir / "missing\\dir\\x.cap");
  EXPECT_THROW(w.terminal->SetCapture(TIpCaptureMode::cmOn), Exception);
  EXPECT_EQ(w.terminal->Capture(), TIpCaptureMode::cmOff);
  EXPECT_THROW(w.terminal->SetCapture(TIpCaptureMode::cmAppend), Exception);  // appending needs the file
  EXPECT_EQ(w.terminal->Capture(), TIpCaptureMode::cmOff);
  // Renaming does not start a capture that was not running...
  w.terminal->SetCaptureFile(scratch.dir / "first.cap");
  EXPECT_EQ(w.terminal->Capture(), TIpCaptureMode::cmOff);
  EXPECT_FALSE(FileExists(scratch.dir / "first.cap"));
  // ...and the retry works.
  w.terminal->SetCapture(TIpCaptureMode::cmOn);
  w.InjectAndDrain("1");
  // Renaming a running capture goes on in a new file.
  w.terminal->SetCaptureFile(scratch.dir / "second.cap");
  EXPECT_EQ(w.terminal->Capture(), TIpCaptureMode::cmOn);
  w.InjectAndDrain("2");
  w.terminal->SetCapture(TIpCaptureMode::cmOff);
  EXPECT_EQ(ReadBytes(scratch.dir / "first.cap"), "1");
  EXPECT_EQ(ReadBytes(scratch.dir / "second.cap"), "2");
}

// A capture file whose writes fail part-way (a pipe whose reader goes, as a drive that is
// removed; a full disk): every received byte is still shown, the failure is reported
// once, naming the file, and capture is off.
TEST(TerminalCapture, AFailingCaptureFileStillShowsEveryReceivedByte) {
  const std::string pipe_name = "\\\\.\\pipe\\parlox-capture-" + IntToStr(::GetCurrentProcessId());
  struct Case {
    const char* what;
    std::string file;
    bool reader;  // a pipe reader takes the first block, then goes
  };
  const Case cases[] = {{"pipe", pipe_name, true}, {"full disk", "Z:\\dev\\full", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileHandle reader;
    if (c.reader) {
      reader.reset(::CreateNamedPipeW(ToWide(c.file).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                      4096, 0, nullptr));
      ASSERT_TRUE(reader.valid());
    }
    std::vector<std::string> reported;
    Application->OnException =
        TExceptionEvent::FromCallable([&](TObject*, const Exception& e) { reported.push_back(e.Message()); });
    TerminalWindow w;
    w.terminal->SetCaptureFile(c.file);
    w.terminal->SetCapture(TIpCaptureMode::cmOn);
    if (c.reader) {
      w.InjectAndDrain("eins\r\n");
      char got[16] = {};
      DWORD read = 0;
      ASSERT_TRUE(::ReadFile(reader.get(), got, 6, &read, nullptr));
      EXPECT_EQ(std::string(got, read), "eins\r\n");
      reader.reset();
    } else {
      w.InjectAndDrain("eins\r\n");
    }
    w.InjectAndDrain("zwei\r\n");
    w.InjectAndDrain("drei");
    Application->OnException = nullptr;
    EXPECT_EQ(w.Row(1), "eins");
    EXPECT_EQ(w.Row(2), "zwei");
    EXPECT_EQ(w.Row(3), "drei");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(c.file), std::string::npos) << reported[0];
    EXPECT_EQ(w.terminal->Capture(), TIpCaptureMode::cmOff);
  }
}
