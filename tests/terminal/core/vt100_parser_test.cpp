// The VT100 parser: what each byte sequence reports, as a table.
#include <gtest/gtest.h>

#include <string>

#include "terminal/vt100_parser.h"

namespace {

// Everything the parser reports for the bytes: "c:x" a printable character, "u:C4" one of
// 127 or above, "<code>(args)" a command, "-" a dropped byte or sequence.
std::string Parse(TIpVT100Parser& parser, const std::string& bytes) {
  std::string out;
  for (char ch : bytes) {
    const int result = parser.ProcessChar(static_cast<uint8_t>(ch));
    // A byte in the middle of a sequence matches none of the results below and leaves the token
    // empty, so output appears only where something is reported or dropped.
    std::string token;
    if (result == kParseChar) token = std::string("c:") + ch;
    if (result == kParseUpperChar) {
      char hex[8];
      // The inner cast comes first because a signed char would be extended: 0xC4 would print as
      // FFFFFFC4.
      std::snprintf(hex, sizeof(hex), "u:%02X", static_cast<unsigned>(static_cast<uint8_t>(ch)));
      token = hex;
    }
    if (result == kParseNothing) token = "-";
    if (result == kParseCommand) {
      token = std::to_string(parser.Command()) + "(";
      for (int i = 0; i < parser.ArgumentCount(); ++i) token += (i ? "," : "") + std::to_string(parser.GetArgument(i));
      token += ")";
    }
    if (!token.empty()) out += (out.empty() ? "" : " ") + token;
  }
  return out;
}

std::string Parse(const std::string& bytes) {
  // A new parser for each call keeps a half-read sequence from carrying over into the next case.
  TIpVT100Parser parser(false);
  return Parse(parser, bytes);
}

}  // namespace

// Omitted parameters are reported by command: CUP fills in 1 and ED 0, while DSR, DECREQTPARM and
// DECSTBM report -1. A private mode has -2 as its first argument. A control such as LF inside a
// sequence is reported at once and the sequence then goes on, so ESC [ 2 LF J gives 117() and then
// 50(2).
TEST(VT100Parser, SequencesAndWhatTheyReport) {
  struct Case {
    const char* name;
    // A std::string can hold the NUL of the "other controls" case, which is why that entry gives
    // its length; a plain literal would end at the NUL.
    std::string bytes;
    const char* reported;
  } cases[] = {
      {"CUP default", "\x1b[H", "2(1,1)"},
      {"CUP row", "\x1b[5H", "2(5,1)"},
      {"CUP empty row", "\x1b[;7H", "2(1,7)"},
      {"CUP zero kept", "\x1b[0;0f", "2(0,0)"},
      {"SGR default", "\x1b[m", "16(0)"},
      {"SGR list", "\x1b[1;4;7m", "16(1,4,7)"},
      {"CUU two params dropped", "\x1b[2;3A", "-"},
      {"private mode", "\x1b[?25h", "13(-2,25)"},
      {"LF inside CSI", std::string("\x1b[2\nJ"), "117() 50(2)"},
      {"ESC restarts", "\x1b[\x1b[H", "2(1,1)"},
      {"CAN does not cancel", std::string("\x1b[2\x18J"), "- 50(2)"},
      {"SCS G0 line drawing", "\x1b(0", "129(0,0)"},
      {"SCS G1 UK", "\x1b)A", "129(1,65)"},
      {"SCS unknown dropped", "\x1b(C", "-"},
      {"skipped designation", "\x1b*B", "-"},
      {"upper byte", "\xc4", "u:C4"},
      {"text", "ab", "c:a c:b"},
      {"controls", std::string("\x05\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 10),
       "114() 115() 116() 34(1) 117() 40(1) 50(2) 118() 119() 120()"},
      {"other controls", std::string("\x00\x1a", 2), "- -"},
      {"ESC commands", "\x1b""7\x1b""8\x1b""D\x1b""E\x1b""H\x1b""M\x1b""Z\x1b""c\x1b""1",
       "17() 18() 121() 76() 65() 88() 41(0) 89() 0()"},
      {"keypad modes", "\x1b=\x1b>", "13(-2,999) 90(-2,999)"},
      {"unknown ESC", "\x1b<", "-"},
      {"line sizes", "\x1b#3\x1b#4\x1b#5\x1b#6\x1b#8\x1b#9", "123(0) 123(1) 127() 124() 122() -"},
      {"hard reset", "\x1b[61\"p", "89()"},
      {"DSR default", "\x1b[n", "19(-1)"},
      {"DECREQTPARM", "\x1b[x", "126(-1)"},
      {"DECSTBM", "\x1b[3;9r", "113(3,9)"},
      {"DECSTBM empty", "\x1b[r", "113(-1)"},
      {"ED", "\x1b[J", "50(0)"},
      {"ECH", "\x1b[X", "49(1)"},
      {"bad parameter byte", "\x1b[1:2m", "-"},
      {"private marker not first", "\x1b[1?m", "-"},
      {"out of range number", "\x1b[2147483648C", "-"},
      {"largest number", "\x1b[2147483647C", "5(2147483647)"},
      {"unknown final", "\x1b[5z", "-"},
      {"secondary DA dropped", "\x1b[>c", "-"},
      {"DEL inside CSI drops it", "\x1b[1\x7fm", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes), c.reported) << c.name;
}

TEST(VT100Parser, SequenceTextOfTheLastCommand) {
  TIpVT100Parser parser(false);
  Parse(parser, "\x1b[12;3H");
  EXPECT_EQ(parser.GetSequence(), "\x1b[12;3H");
  // The sequence stays open across these calls. The CR is a command of its own and becomes the
  // sequence text for a moment; the m then completes ESC [ 1 m, whose text doesn't contain the CR.
  Parse(parser, "\x1b[1");
  Parse(parser, "\r");
  EXPECT_EQ(parser.GetSequence(), "\r");
  EXPECT_EQ(Parse(parser, "m"), "16(1)");
  EXPECT_EQ(parser.GetSequence(), "\x1b[1m");
  parser.Clear();
  EXPECT_EQ(parser.GetSequence(), "");
  EXPECT_EQ(parser.ArgumentCount(), 0);
  // An index out of range reads as 0.
  EXPECT_EQ(parser.GetArgument(-1), 0);
}

TEST(VT100Parser, VT52ModeFromCSIQuestionTwoLToEscLess) {
  TIpVT100Parser parser(false);
  // The mode change is reported as a command and also switches the parser itself, so the bytes
  // after it are already read by VT52 rules.
  EXPECT_EQ(Parse(parser, "\x1b[?2l"), "90(-2,2)");
  EXPECT_TRUE(parser.VT52Mode());
  EXPECT_EQ(Parse(parser, "\x1b""A\x1b""B\x1b""C\x1b""D"), "3(1) 4(1) 5(1) 6(1)");
  // Row and column come as single bytes offset by 0x1F: 0x25 gives 6 and 0x30 gives 17. A space,
  // 0x20, is therefore position 1.
  EXPECT_EQ(Parse(parser, "\x1bY\x25\x30"), "2(6,17)");
  EXPECT_EQ(Parse(parser, "\x1bY  "), "2(1,1)");
  EXPECT_EQ(Parse(parser, "\x1b""F\x1b""G\x1b""H\x1b""I\x1b""J\x1b""K\x1b""Z\x1b=\x1b>"),
            "119() 120() 2(1,1) 88() 50(0) 52(0) 41(52) 13(-2,999) 90(-2,999)");
  EXPECT_EQ(Parse(parser, "\x1b[H"), "- c:H");  // no CSI in VT52 mode
  // ESC < is a command only in VT52 mode; the table above shows it dropped in ANSI mode.
  EXPECT_EQ(Parse(parser, "\x1b<"), "13(-2,2)");
  EXPECT_FALSE(parser.VT52Mode());
  EXPECT_EQ(Parse(parser, "\x1b[A"), "3(1)");
}

TEST(VT100Parser, OverlongSequencesAreDroppedWithBoundedMemory) {
  TIpVT100Parser parser(false);
  // A single "-" means that the digits past the limit are swallowed with their sequence and don't
  // come out as text.
  std::string digits = "\x1b[" + std::string(100000, '1') + "m";
  EXPECT_EQ(Parse(parser, digits), "-");
  std::string many = "\x1b[";
  for (int i = 0; i < 300; ++i) many += "1;";
  EXPECT_EQ(Parse(parser, many + "m"), "-");
  // Intermediate bytes are bounded too, not only parameters.
  std::string intermediates = "\x1b(" + std::string(5000, '!') + "B";
  EXPECT_EQ(Parse(parser, intermediates), "-");
  // The parser is usable afterwards.
  EXPECT_EQ(Parse(parser, "\x1b[1;2H"), "2(1,2)");
  std::string params = "\x1b[";
  // 200 ones and a final 0 make 201 parameters, which are still accepted, while the 300 above are
  // not.
  for (int i = 0; i < 200; ++i) params += "1;";
  // The first six characters are enough to show that the command was reported and not dropped.
  EXPECT_EQ(Parse(parser, params + "0m").substr(0, 6), "16(1,1");
}
