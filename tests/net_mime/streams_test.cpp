/*
 * Checks the buffered, text, byte and shared-memory streams by comparing the exact bytes, lines,
 * positions and counts they give. Buffered and text streams are layered over an in-memory stream,
 * which is declared first because they go on using it until they are destroyed. Written data is
 * compared in that inner stream only after Flush or destruction, since until then it may still sit
 * in the buffer. The shared-memory tests need no inner stream and look instead at who may reuse a
 * buffer.
 */
#include <gtest/gtest.h>

#include "framework/streams.h"
#include "net/shared_memory_stream.h"
#include "net/text_stream.h"

namespace {

TEST(BufferedStream, NullStreamAndNoStream) {
  EXPECT_THROW(TIpBufferedStream(nullptr), EIpBaseException);
  // EXPECT_THROW above proves that the constructor throws; this second attempt only reads the
  // message, and would pass silently if nothing were thrown.
  try {
    TIpBufferedStream s(nullptr);
  } catch (const EIpBaseException& e) {
    EXPECT_EQ(e.Message(), "Stream not assigned");
  }
  // Without an inner stream, reads, writes and seeks report 0 instead of throwing.
  TIpBufferedStream none;
  char buf[4];
  EXPECT_EQ(none.Read(buf, 4), 0);
  EXPECT_EQ(none.Write("ab", 2), 0);
  EXPECT_EQ(none.Seek(5, TSeekOrigin::soBeginning), 0);
}

TEST(BufferedStream, SeekIsClampedAndOverwriteKeepsTheBlock) {
  TMemoryStream inner;
  std::string data(10000, 'a');
  inner.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  {
    TIpBufferedStream s(&inner);
    EXPECT_EQ(s.Seek(20000, TSeekOrigin::soBeginning), 10000);
    EXPECT_EQ(s.Seek(-5, TSeekOrigin::soBeginning), 0);
    EXPECT_EQ(s.Seek(-1, TSeekOrigin::soEnd), 9999);
    // Overwrite two bytes in the middle of the second block.
    s.Seek(5000, TSeekOrigin::soBeginning);
    s.WriteBuffer("XY", 2);
    // Append past the end across a block boundary.
    s.Seek(0, TSeekOrigin::soEnd);
    std::string tail(5000, 'z');
    s.WriteBuffer(tail.data(), static_cast<int64_t>(tail.size()));
    // Asked before the buffer is written back, so the size has to count appended bytes still held
    // there: 10000 + 5000.
    EXPECT_EQ(s.Size(), 15000);
  }  // written back on destruction
  std::string result = inner.DataString();
  ASSERT_EQ(result.size(), 15000u);
  EXPECT_EQ(result.substr(4998, 6), "aaXYaa");
  EXPECT_EQ(result.substr(9998, 4), "aazz");
  // The search starts just after "XY" (5000 and 5001); finding the first other byte at 10000 shows
  // that the rest of the old data survived.
  EXPECT_EQ(result.find_first_not_of('a', 5002), 10000u);
}

TEST(BufferedStream, WriteAtTheEndOfAPartialBlockKeepsItsBytes) {
  // Seeking to the end of a stream whose size is not block-aligned and writing there
  // must not write stale buffer bytes over the start of that block.
  TMemoryStream inner;
  std::string data(5000, 'b');
  inner.WriteBuffer(data.data(), 5000);
  TIpBufferedStream s(&inner);
  s.Seek(0, TSeekOrigin::soEnd);
  s.WriteBuffer("END", 3);
  s.Flush();
  EXPECT_EQ(inner.DataString(), data + "END");
}

TEST(BufferedStream, ReadCharAndReadAcrossBlocks) {
  TStringStream inner(std::string(4096, 'x') + "yz");
  TIpBufferedStream s(&inner);
  std::string all(4098, '\0');
  // Asking for more than is left gives a short count, 4096 + 2, not an exception.
  EXPECT_EQ(s.Read(all.data(), 5000), 4098);
  EXPECT_EQ(all.substr(4095), "xyz");
  // Starts on the last 'x', so that the single-character reads cross offset 4096.
  s.Seek(4095, TSeekOrigin::soBeginning);
  char c;
  std::string chars;
  while (s.ReadChar(c)) chars += c;
  EXPECT_EQ(chars, "xyz");
}

std::vector<std::string> ReadAll(TIpAnsiTextStream& s) {
  std::vector<std::string> lines;
  while (!s.AtEnd()) lines.push_back(s.ReadLine());
  return lines;
}

TEST(TextStream, LineEndsOfCRLF) {
  TStringStream inner("one\r\ntwo\nthree\rstill three\r\n\r\nlast");
  TIpAnsiTextStream s(&inner);
  // A bare LF ends a line just as CRLF does, but a lone CR stays in the text.
  EXPECT_EQ(ReadAll(s), (std::vector<std::string>{"one", "two", "three\rstill three", "", "last"}));
}

TEST(TextStream, OtherTerminators) {
  struct Case {
    TIpLineTerminator term;
    std::vector<std::string> lines;
  } cases[] = {
      {ltCR, {"a", "\nb\n"}},
      {ltLF, {"a\r", "b"}},
      {ltOther, {"a\r\nb\n"}},
  };
  for (const Case& c : cases) {
    // Each input ends in its own terminator, and no empty line may follow it. With ltCR,
    // "a\r\nb\n\r" splits into "a" and "\nb\n", the LFs being plain data.
    TStringStream inner(c.term == ltCR ? "a\r\nb\n\r" : c.term == ltLF ? "a\r\nb\n" : "a\r\nb\n;");
    TIpAnsiTextStream s(&inner);
    s.LineTerminator = c.term;
    s.LineTermChar = ';';
    EXPECT_EQ(ReadAll(s), c.lines) << c.term;
  }
  TStringStream inner("abc");
  TIpAnsiTextStream bad(&inner);
  // A value outside the enumeration is accepted here and fails only when a line is read or
  // written.
  bad.LineTerminator = static_cast<TIpLineTerminator>(9);
  std::string line;
  EXPECT_THROW(bad.ReadLine(line), EIpBaseException);
  EXPECT_THROW(bad.WriteLine("x"), EIpBaseException);
}

TEST(TextStream, FixedLengthRecords) {
  TStringStream inner(std::string(100, 'r'));
  TIpAnsiTextStream s(&inner);
  s.LineTerminator = ltNone;
  EXPECT_EQ(s.ReadLine(), std::string(80, 'r'));
  // 100 bytes make one record of the default 80 and a rest of 20, which is padded with 60 blanks.
  EXPECT_EQ(s.ReadLine(), std::string(20, 'r') + std::string(60, ' '));
  EXPECT_TRUE(s.AtEnd());

  TStringStream out;
  TIpAnsiTextStream w(&out);
  w.LineTerminator = ltNone;
  w.FixedLineLength = 4;
  w.WriteLine("ab");
  // Longer text is cut to the record length: "ef" is lost.
  w.WriteLine("abcdef");
  w.Flush();
  EXPECT_EQ(out.DataString(), "ab  abcd");
}

TEST(TextStream, WriteLineOfEmptyTextWritesTheTerminator) {
  TStringStream out;
  TIpAnsiTextStream w(&out);
  w.WriteLine("Subject: x");
  w.WriteLine("");
  w.WriteLine("body");
  w.Flush();
  EXPECT_EQ(out.DataString(), "Subject: x\r\n\r\nbody\r\n");
}

TEST(TextStream, SeekLineAndLineCount) {
  std::string text;
  // Every third line ends in a bare LF, so line starts can't be worked out from one terminator
  // length.
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
  text += "no terminator";
  TStringStream inner(text);
  TIpAnsiTextStream s(&inner);
  EXPECT_EQ(s.GetLineCount(), TIpAnsiTextStream::kUnknownLineCount);
  EXPECT_EQ(s.SeekLine(4321), 4321);
  EXPECT_EQ(s.ReadLine(), "line 4321");
  EXPECT_EQ(s.GetLineCount(), TIpAnsiTextStream::kUnknownLineCount);
  EXPECT_EQ(s.SeekLine(17), 17);
  EXPECT_EQ(s.ReadLine(), "line 17");
  // Beyond the end: the line count (the last line without terminator counts).
  EXPECT_EQ(s.SeekLine(100000), 5001);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.GetLineCount(), 5001);
  EXPECT_EQ(s.SeekLine(5000), 5000);
  EXPECT_EQ(s.ReadLine(), "no terminator");
  EXPECT_EQ(s.SeekLine(-3), 0);
  EXPECT_EQ(s.ReadLine(), "line 0");
  // The index survives compaction: every line is still reached exactly.
  for (int n : {1, 999, 2048, 4095, 4999}) {
    EXPECT_EQ(s.SeekLine(n), n);
    EXPECT_EQ(s.ReadLine(), "line " + std::to_string(n));
  }
  s.Reset();
  EXPECT_EQ(s.GetLineCount(), TIpAnsiTextStream::kUnknownLineCount);
}

TEST(TextStream, SeekLineOfEmptyAndTerminatedStreams) {
  TStringStream empty;
  TIpAnsiTextStream e(&empty);
  EXPECT_EQ(e.SeekLine(3), 0);
  TStringStream two("a\nb\n");
  TIpAnsiTextStream t(&two);
  // The final terminator opens no third line.
  EXPECT_EQ(t.SeekLine(5), 2);
  EXPECT_EQ(t.GetLineCount(), 2);
}

TEST(ByteStream, ReadsTheSourceAndKnowsItsPosition) {
  TStringStream inner(std::string(1500, 'q') + "!");
  TIpByteStream b(inner);
  uint8_t byte = 0;
  for (int i = 0; i < 1500; ++i) ASSERT_TRUE(b.ReadByte(byte));
  EXPECT_EQ(b.Position(), 1500);
  EXPECT_EQ(b.Size(), 1501);
  EXPECT_TRUE(b.ReadByte(byte));
  EXPECT_EQ(byte, '!');
  EXPECT_FALSE(b.ReadByte(byte));
}

}  // namespace

namespace {

std::string Text(TIpSharedMemoryStream& stream) { return std::string(stream.Bytes()); }

// Emptying keeps a buffer of its own for the next bytes; a window onto it keeps what it
// saw, and the emptied stream then takes a new buffer instead of writing under it.
TEST(SharedMemoryStream, EmptyingKeepsItsOwnBufferAndNeverAWindowsBytes) {
  TIpSharedMemoryStream stream;
  stream.WriteString(std::string(1000, 'a'));
  // Compared again after emptying: the same address shows that the buffer was reused, not
  // reallocated.
  const char* buffer = stream.Data();
  stream.Empty();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
  stream.WriteString("bb");
  EXPECT_EQ(stream.Data(), buffer);
  EXPECT_EQ(Text(stream), "bb");

  TIpSharedMemoryStream window;
  // From here the window shares the two bytes "bb", so the next write after Empty must go to
  // another buffer.
  window.ShareWindow(stream, 0, 2);
  stream.Empty();
  stream.WriteString("cc");
  EXPECT_EQ(Text(window), "bb");
  EXPECT_EQ(Text(stream), "cc");
}

// Bytes past the end are never read as data: a size set beyond the end reads zeros, and
// growing keeps every byte written.
TEST(SharedMemoryStream, GrowingKeepsTheBytesAndALargerSizeReadsZeros) {
  TIpSharedMemoryStream stream;
  std::string written;
  for (int i = 0; i < 2000; ++i) {
    const std::string piece = std::to_string(i) + ",";
    stream.WriteString(piece);
    written += piece;
  }
  EXPECT_EQ(Text(stream), written);
  // The old text began "0,1,", so bytes left in a kept buffer would show up after the "x" unless
  // growing clears them.
  stream.Empty();
  stream.WriteString("x");
  stream.SetSize(4);
  EXPECT_EQ(Text(stream), std::string("x\0\0\0", 4));
  // Unlike the buffered stream, this one can seek past its end; the write then fills offsets 4 and
  // 5 with zeros.
  stream.Seek(6, TSeekOrigin::soBeginning);
  stream.WriteString("y");
  EXPECT_EQ(Text(stream), std::string("x\0\0\0\0\0y", 7));
}

}  // namespace
