// Line assembly over the receive buffer, read by read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/socket_line_assembler.h"

namespace {

struct Assembly {
  std::vector<std::string> lines;
  int too_long = 0;
};

// Feeds the reads one after the other (each at most what the buffer takes, the rest
// in the next round, as recv would), collecting the lines after each read.
Assembly Feed(TIpLineAssembler& assembler, const std::vector<std::string>& reads) {
  Assembly out;
  for (const std::string& read : reads) {
    size_t offset = 0;
    while (offset < read.size()) {
      assembler.MakeRoom();
      const size_t n = std::min<size_t>(assembler.FreeSize(), read.size() - offset);
      std::memcpy(assembler.FreeArea(), read.data() + offset, n);
      assembler.Received(static_cast<uint32_t>(n));
      offset += n;
      for (;;) {
        std::string line;
        const auto step = assembler.ProcessLine(line);
        if (step == TIpLineAssembler::TStep::Line) {
          out.lines.push_back(line);
          continue;
        }
        if (step == TIpLineAssembler::TStep::LineTooLong) {  // the socket reads on, too
          ++out.too_long;
          continue;
        }
        break;
      }
    }
  }
  return out;
}

TIpLineAssembler Make(TIpLineTerminator terminator, bool strip = false, char term_char = '\n',
                      uint32_t fixed = 80) {
  TIpLineAssembler a;
  a.Settings.LineTerminator = terminator;
  a.Settings.StripLineTerminator = strip;
  a.Settings.LineTermChar = term_char;
  a.Settings.FixedLineLength = fixed;
  return a;
}

struct Case {
  const char* name;
  TIpLineTerminator terminator;
  bool strip;
  std::vector<std::string> reads;
  std::vector<std::string> lines;
  std::string rest;  // what TakeAll gives at the end
};

}  // namespace

TEST(LineAssembler, TerminatorModes) {
  const std::vector<Case> cases = {
      {"crlf two lines", TIpLineTerminator::ltCRLF, false, {"one\r\ntwo\r\n"}, {"one\r\n", "two\r\n"}, ""},
      {"crlf stripped", TIpLineTerminator::ltCRLF, true, {"one\r\ntwo\r\n"}, {"one", "two"}, ""},
      {"crlf lone lf is no end", TIpLineTerminator::ltCRLF, false, {"a\nb\r\n"}, {"a\nb\r\n"}, ""},
      {"crlf lone cr is no end", TIpLineTerminator::ltCRLF, false, {"a\rb\r\n"}, {"a\rb\r\n"}, ""},
      {"crlf split between cr and lf", TIpLineTerminator::ltCRLF, false, {"abc\r", "\ndef\r\n"},
       {"abc\r\n", "def\r\n"}, ""},
      {"crlf split inside the text", TIpLineTerminator::ltCRLF, true, {"ab", "c", "\r\nd"}, {"abc"}, "d"},
      {"crlf empty line", TIpLineTerminator::ltCRLF, true, {"\r\n\r\nx\r\n"}, {"", "", "x"}, ""},
      {"lf", TIpLineTerminator::ltLF, false, {"a\r\nb\n"}, {"a\r\n", "b\n"}, ""},
      {"lf stripped keeps the cr", TIpLineTerminator::ltLF, true, {"a\r\nb\n"}, {"a\r", "b"}, ""},
      {"cr", TIpLineTerminator::ltCR, true, {"a\rb\r\nc"}, {"a", "b"}, "\nc"},
      {"other", TIpLineTerminator::ltOther, true, {"a;b;", ";c"}, {"a", "b", ""}, "c"},
      {"no terminator yet", TIpLineTerminator::ltCRLF, false, {"partial"}, {}, "partial"},
  };
  for (const Case& c : cases) {
    TIpLineAssembler a = Make(c.terminator, c.strip, ';');
    const Assembly out = Feed(a, c.reads);
    EXPECT_EQ(out.lines, c.lines) << c.name;
    std::string rest;
    a.TakeAll(rest);
    EXPECT_EQ(rest, c.rest) << c.name;
  }
}

TEST(LineAssembler, FixedLengthRecords) {
  TIpLineAssembler a = Make(TIpLineTerminator::ltNone, false, '\n', 80);
  const Assembly out = Feed(a, {std::string(100, 'r')});
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0], std::string(80, 'r'));
  std::string rest;
  EXPECT_TRUE(a.TakeAll(rest));
  EXPECT_EQ(rest.size(), 20u);
}

TEST(LineAssembler, FixedLengthLongerThanTheBuffer) {
  const uint32_t record = TIpLineAssembler::kBufferSize * 2 + 3616;
  TIpLineAssembler a = Make(TIpLineTerminator::ltNone, false, '\n', record);
  std::string data;
  for (uint32_t i = 0; i < record * 5 / 2; ++i) data.push_back(static_cast<char>('a' + i % 26));
  const size_t first = TIpLineAssembler::kBufferSize + 808, second = record + 9000;
  const Assembly out = Feed(a, {data.substr(0, first), data.substr(first, second), data.substr(first + second)});
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0], data.substr(0, record));
  EXPECT_EQ(out.lines[1], data.substr(record, record));
}

TEST(LineAssembler, A20000ByteLineInPiecesArrivesWhole) {
  TIpLineAssembler a = Make(TIpLineTerminator::ltCRLF);
  std::string line;
  for (int i = 0; i < 20000; ++i) line.push_back(static_cast<char>('A' + i % 23));
  line += "\r\n";
  std::vector<std::string> reads;
  for (size_t i = 0; i < line.size(); i += 1700) reads.push_back(line.substr(i, 1700));
  reads.push_back("next\r\n");
  const Assembly out = Feed(a, reads);
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0], line);
  EXPECT_EQ(out.lines[1], "next\r\n");
}

TEST(LineAssembler, CrLfSplitWhenTheBufferFills) {
  // The CR is the last byte of a full buffer; the LF arrives with the next read.
  TIpLineAssembler a = Make(TIpLineTerminator::ltCRLF, true);
  const std::string line = std::string(TIpLineAssembler::kBufferSize - 1, 'q') + "\r";
  const Assembly out = Feed(a, {line, "\nafter\r\n"});
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0], std::string(TIpLineAssembler::kBufferSize - 1, 'q'));
  EXPECT_EQ(out.lines[1], "after");
}

// The lines of a full buffer are taken, and what is left of it (nothing, or a byte or
// two) stays where it is for the next read.
TEST(LineAssembler, FullBufferEndingAtOrJustAfterALineEnd) {
  for (size_t left : {0, 1, 2}) {
    TIpLineAssembler a = Make(TIpLineTerminator::ltCRLF, true);
    const std::string first = std::string(TIpLineAssembler::kBufferSize - left - 2, 'f') + "\r\n";
    const std::string rest = std::string(left, 'r');
    const Assembly out = Feed(a, {first + rest, "est\r\nnext\r\n"});
    ASSERT_EQ(out.lines.size(), 3u) << left;
    EXPECT_EQ(out.lines[0], first.substr(0, first.size() - 2)) << left;
    EXPECT_EQ(out.lines[1], rest + "est") << left;
    EXPECT_EQ(out.lines[2], "next") << left;
  }
}

// Lines that fill the buffer to its last byte: nothing is left over for the partial store.
TEST(LineAssembler, LinesEndingAtTheBuffersLastByte) {
  for (size_t tail : {0, 1, 2}) {
    TIpLineAssembler assembler;
    const std::string line = std::string(TIpLineAssembler::kBufferSize - 2 - tail, 'a') + "\r\n";
    const std::string rest = std::string(tail, 'b');
    Assembly out = Feed(assembler, {line + rest, "c\r\n"});
    ASSERT_EQ(out.lines.size(), 2u) << tail;
    EXPECT_EQ(out.lines[0], line) << tail;
    EXPECT_EQ(out.lines[1], rest + "c\r\n") << tail;
  }
}

TEST(LineAssembler, OverlongLineIsDroppedOnceAndLaterLinesArrive) {
  TIpLineAssembler a = Make(TIpLineTerminator::ltCRLF, true);
  std::vector<std::string> reads = {"before\r\n"};
  const std::string chunk(65536, 'L');
  for (int i = 0; i < 24; ++i) reads.push_back(chunk);  // 1.5 MiB without a terminator
  reads.push_back("tail of the long line\r\nafter\r\n");
  const Assembly out = Feed(a, reads);
  EXPECT_EQ(out.too_long, 1);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"before", "after"}));
  EXPECT_TRUE(a.PartialLine().empty());
}

// The cap holds whatever the buffer size: a line just over it is dropped even when it
// ends before the partial store grows past the cap, and the lines after it arrive.
TEST(LineAssembler, LineJustOverTheCapIsDroppedWhereverItEnds) {
  TIpLineAssembler a = Make(TIpLineTerminator::ltLF, true);
  const std::string line(TIpLineAssembler::kMaxLineBuf + 10, 'o');
  const Assembly out = Feed(a, {line, "\nnext\n"});
  EXPECT_EQ(out.too_long, 1);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"next"}));
}

TEST(LineAssembler, LineJustUnderTheCapIsDelivered) {
  TIpLineAssembler a = Make(TIpLineTerminator::ltLF, true);
  const std::string line(TIpLineAssembler::kMaxLineBuf - 100, 'm');
  const Assembly out = Feed(a, {line, "\n"});
  EXPECT_EQ(out.too_long, 0);
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0].size(), line.size());
}

TEST(LineAssembler, TakeAllGivesTheLastPartialLine) {
  TIpLineAssembler a = Make(TIpLineTerminator::ltCRLF);
  Feed(a, {"complete\r\nno end"});
  std::string rest;
  EXPECT_TRUE(a.TakeAll(rest));
  EXPECT_EQ(rest, "no end");
  EXPECT_FALSE(a.TakeAll(rest)) << "nothing left";
}

// With line pieces on (the lines of a message), a line of any length comes whole, in
// pieces and its last part, with every byte; the line after it is a line of its own, also
// when the line end falls on the edge of a read.
TEST(LineAssembler, LinePiecesCarryALongLineWhole) {
  const std::string long_line(5 * 1024 * 1024 + 7, 'x');
  for (size_t chunk : {size_t{1000}, size_t{TIpLineAssembler::kBufferSize}, size_t{TIpLineAssembler::kBufferSize - 1}}) {
    TIpLineAssembler assembler = Make(TIpLineTerminator::ltCRLF, true);
    assembler.Settings.LinePieces = true;
    const std::string stream = "kurz\r\n" + long_line + "\r\n.\r\n";
    std::string whole;
    std::vector<std::string> lines;
    int pieces = 0, too_long = 0;
    for (size_t offset = 0; offset < stream.size();) {
      assembler.MakeRoom();
      const size_t n = std::min({assembler.FreeSize(), static_cast<uint32_t>(chunk), static_cast<uint32_t>(stream.size() - offset)});
      std::memcpy(assembler.FreeArea(), stream.data() + offset, n);
      assembler.Received(static_cast<uint32_t>(n));
      offset += n;
      for (std::string line;;) {
        const auto step = assembler.ProcessLine(line);
        if (step == TIpLineAssembler::TStep::Piece) {
          whole += line;
          ++pieces;
        } else if (step == TIpLineAssembler::TStep::Line) {
          lines.push_back(whole + line);
          whole.clear();
        } else if (step == TIpLineAssembler::TStep::LineTooLong) {
          ++too_long;
        } else {
          break;
        }
      }
    }
    ASSERT_EQ(lines.size(), 3u) << chunk;
    EXPECT_EQ(lines[0], "kurz");
    EXPECT_TRUE(lines[1] == long_line) << chunk;
    EXPECT_EQ(lines[2], ".");
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(too_long, 0);
  }
  // Without pieces the cap holds.
  TIpLineAssembler capped = Make(TIpLineTerminator::ltCRLF, true);
  Assembly out = Feed(capped, {long_line + "\r\nnach\r\n"});
  EXPECT_EQ(out.too_long, 1);
  EXPECT_EQ(out.lines, std::vector<std::string>{"nach"});
}
