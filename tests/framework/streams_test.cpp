/*
 * Tests the memory, string and file streams through the operations they share: seek, read, write,
 * resize and copy. Each keeps one position that reads and writes both advance, and shrinking a
 * stream pulls that position back to the new end. The file tests also cover share modes and the
 * text of open errors; they close a stream by ending its block or resetting its pointer before
 * opening the file another way.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/files.h"
#include "framework/streams.h"
#include "tests/engine_support/scratch.h"

namespace {

TEST(MemoryStream, SeekWriteGrowAndReadBack) {
  TMemoryStream m;
  m.WriteString("hello");
  EXPECT_EQ(m.Position(), 5);
  // Two back from the end of five bytes is 3, so the next write replaces "lo" and makes "help!".
  EXPECT_EQ(m.Seek(-2, TSeekOrigin::soEnd), 3);
  m.WriteString("p!");
  // Position 5 becomes 7, so the x is the eighth byte. The expected string needs an explicit
  // length because of the zeros inside it.
  m.Seek(2, TSeekOrigin::soCurrent);  // past the end: the gap is filled with zeros
  m.WriteString("x");
  EXPECT_EQ(m.DataString(), std::string("help!\0\0x", 8));
  m.SetSize(3);
  EXPECT_EQ(m.Position(), 3);
  m.SetSize(5);
  EXPECT_EQ(m.DataString(), std::string("hel\0\0", 5));  // regrown bytes are zeros, not old ones
  m.SetPosition(1);
  char buf[8] = {};
  // Four of the five bytes remain after position 1. Read reports a short count and then 0, whereas
  // ReadBuffer below raises when it cannot fill the request.
  EXPECT_EQ(m.Read(buf, 8), 4);
  EXPECT_EQ(m.Read(buf, 8), 0);
  m.SetPosition(4);
  try {
    m.ReadBuffer(buf, 2);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
}

TEST(StringStream, PositionStaysInsideTheString) {
  TStringStream s("abcdef");
  // Unlike the memory stream, this one clamps: 10 becomes 6, the length, and 6 - 10 becomes 0.
  EXPECT_EQ(s.Seek(10, TSeekOrigin::soBeginning), 6);
  EXPECT_EQ(s.Seek(-10, TSeekOrigin::soCurrent), 0);
  EXPECT_EQ(s.ReadString(2), "ab");
  s.WriteString("XY");
  EXPECT_EQ(s.DataString(), "abXYef");
  s.Seek(0, TSeekOrigin::soEnd);
  s.WriteString("!");
  EXPECT_EQ(s.DataString(), "abXYef!");
  EXPECT_EQ(s.ReadString(5), "");
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(s.Size(), 2);
}

TEST(Stream, CopyFromCopiesACountOrTheWholeSource) {
  TStringStream source("0123456789");
  TMemoryStream dest;
  source.SetPosition(3);
  EXPECT_EQ(dest.CopyFrom(source, 4), 4);
  EXPECT_EQ(dest.DataString(), "3456");
  // The source stands at 7 but is rewound, while the target goes on from its own position, giving
  // 4 + 10 bytes.
  EXPECT_EQ(dest.CopyFrom(source, 0), 10);  // 0: all of it, from the beginning
  EXPECT_EQ(dest.DataString(), "34560123456789");
  EXPECT_THROW(dest.CopyFrom(source, 1), EReadError);  // source exhausted

  // Large enough to need several rounds if copying goes through a smaller buffer; the single A
  // would show a misplaced block.
  std::string big(200000, 'z');
  big[123456] = 'A';
  TStringStream large(big);
  TMemoryStream copy;
  copy.CopyFrom(large, 0);
  EXPECT_EQ(copy.DataString(), big);
}

TEST(FileStream, CreateOpenSeekAndResize) {
  TScratch dir;
  const std::string name = dir / "data.bin";
  {
    TFileStream f(name, fmCreate);
    f.WriteString("0123456789");
    EXPECT_EQ(f.Size(), 10);
    f.SetPosition(8);
    f.SetSize(4);
    EXPECT_EQ(f.Position(), 4);
    f.Flush();
  }
  EXPECT_EQ(FileSizeOf(name), 4);
  {
    TFileStream f(name, fmOpenReadWrite);
    EXPECT_EQ(f.Seek(-1, TSeekOrigin::soEnd), 3);
    f.WriteString("X");
    f.SetPosition(0);
    // Zero-filled, so the four bytes read are followed by a terminator for EXPECT_STREQ.
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "012X");
    EXPECT_EQ(f.FileName(), name);
  }
  {
    TFileStream f(name, fmCreate);  // truncates
    EXPECT_EQ(f.Size(), 0);
  }
}

TEST(FileStream, ShareModesAreEnforced) {
  TScratch dir;
  const std::string name = dir / "locked.txt";
  auto creator = std::make_unique<TFileStream>(name, fmCreate);
  // fmCreate is exclusive: nobody else gets in while it is open.
  EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyNone), EFOpenError);
  creator.reset();
  TFileStream first_reader(name, fmOpenRead | fmShareDenyWrite);
  TFileStream second_reader(name, fmOpenRead | fmShareDenyWrite);
  // Asking to deny nothing does not help: the open readers refuse any writer.
  EXPECT_THROW(TFileStream(name, fmOpenWrite | fmShareDenyNone), EFOpenError);
  // Here the new stream is the strict one; it cannot be exclusive while the readers are open.
  EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareExclusive), EFOpenError);
  EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareCompat), EFOpenError);  // compat shares nothing
}

TEST(FileStream, ErrorsNameTheFileAndTheSystemsReason) {
  TScratch dir;
  const std::string missing = dir / "missing.txt";
  try {
    TFileStream f(missing, fmOpenRead | fmShareDenyWrite);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". " + SysErrorMessage(ERROR_FILE_NOT_FOUND));
  }
  // The folder is missing, not just the file, so the system's reason is a different one.
  const std::string bad = dir / "no\\such\\dir\\x.txt";
  try {
    TFileStream f(bad, fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + bad + "\". " + SysErrorMessage(ERROR_PATH_NOT_FOUND));
  }
  {
    // Creates the file and closes it at once, since fmCreate would otherwise block the reopening
    // below.
    TFileStream f(dir / "ro.txt", fmCreate);
  }
  TFileStream read_only(dir / "ro.txt", fmOpenRead);
  EXPECT_THROW(read_only.WriteString("x"), EWriteError);
  EXPECT_THROW(TFileStream(dir / "ro.txt", 0x0003), EFOpenError);  // no such access mode
}

}  // namespace
