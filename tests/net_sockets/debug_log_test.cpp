// The debug log: the ring of binary entries and its text renderings, byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "net/debug_log.h"
#include "net/debug_log_text.h"
#include "net/sock_control.h"
#include "tests/engine_support/scratch.h"

namespace {

uint32_t g_now = 0;
uint32_t PinnedClock() { return g_now; }

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// The entries of a log as (socket, data) pairs.
std::vector<std::pair<uint32_t, std::string>> Contents(const TIpDebugLog& log) {
  std::vector<std::pair<uint32_t, std::string>> out;
  log.ForEachEntry([&](const TIpDebugEntry& e) {
    out.emplace_back(e.Socket, (e.Kind & kIpDebugDataBit) ? std::string(reinterpret_cast<const char*>(e.Data), e.Length)
                                                          : std::string());
  });
  return out;
}

}  // namespace

TEST(DebugLogText, TimePrefixPutsThePointBeforeTheLastThreeDigits) {
  const std::map<uint32_t, std::string> cases = {
      {0, "0000.000 : "},         {5, "0000.005 : "},          {12345, "0012.345 : "},
      {9999999, "9999.999 : "},   {10000000, "10000.000 : "},  {123456789, "123456.789 : "},
      {4294967295u, "4294967.295 : "},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(IpDebugTimePrefix(ms), text) << ms;
}

TEST(DebugLogText, HexDumpOfSeventeenBytes) {
  const std::string data = "ABCDEFGHIJKLMNOPQ";
  EXPECT_EQ(IpDebugHexDump(reinterpret_cast<const uint8_t*>(data.data()), 17),
            "  000000: 41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50 : ABCDEFGHIJKLMNOP\r\n"
            "  000010: 51" + std::string(46, ' ') + " : Q" + std::string(15, ' ') + "\r\n");
}

TEST(DebugLogText, HexDumpShowsOnlyPrintableCharacters) {
  const std::string data = Bytes({0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x0D, 0x0A});
  EXPECT_EQ(IpDebugHexDump(reinterpret_cast<const uint8_t*>(data.data()), 9),
            "  000000: 00 1F 20 7E 7F 80 FF 0D  0A" + std::string(21, ' ') + " : .. ~....." +
                std::string(7, ' ') + "\r\n");
  EXPECT_EQ(IpDebugHexDump(nullptr, 0), "");
}

TEST(DebugLogText, HexDumpOffsetsAreSixUpperCaseDigits) {
  const std::string data(0x1A0, 'z');
  const std::string dump = IpDebugHexDump(reinterpret_cast<const uint8_t*>(data.data()), 0x1A0);
  EXPECT_NE(dump.find("\r\n  000190: 7A"), std::string::npos);
  EXPECT_NE(dump.find("\r\n  0000A0: 7A"), std::string::npos);
}

TEST(DebugLogText, SocketTrafficEntries) {
  const std::string seventeen(17, 'a');
  TIpDebugEntry read;
  read.Kind = kIpDebugRead;
  read.Socket = 300;
  read.Length = 17;
  read.Data = reinterpret_cast<const uint8_t*>(seventeen.data());
  const std::string read_text = TIpSockControl::RenderDebugEntry(read);
  EXPECT_EQ(read_text.substr(0, read_text.find("  000000")), "Read - 17 bytes read from socket 300\r\n");
  EXPECT_NE(read_text.find("\r\n  000010: 61 "), std::string::npos);

  const std::string one = "x";
  TIpDebugEntry write = read;
  write.Kind = kIpDebugWrite;
  write.Length = 1;
  write.Data = reinterpret_cast<const uint8_t*>(one.data());
  EXPECT_EQ(TIpSockControl::RenderDebugEntry(write),
            "Write - 1 byte written to socket 300\r\n  000000: 78" + std::string(46, ' ') + " : x" +
                std::string(15, ' ') + "\r\n");
  write.Kind = kIpDebugRecvApi;
  EXPECT_EQ(TIpSockControl::RenderDebugEntry(write).substr(0, 30), "[300] Recv API: 1 byte read\r\n ");
  write.Kind = kIpDebugSendApi;
  EXPECT_EQ(TIpSockControl::RenderDebugEntry(write).substr(0, 33), "[300] Send API: 1 byte written\r\n ");
  write.Kind = 0x80000009u;
  EXPECT_EQ(TIpSockControl::RenderDebugEntry(write), "");
}

TEST(DebugLogText, TelnetAndUnknownEntries) {
  EXPECT_EQ(IpDebugTelnetText(7, 1, 251 * 256 + 1), "[7] Telnet WILL echo received.");
  EXPECT_EQ(IpDebugTelnetText(7, 2, 252 * 256 + 31), "[7] Telnet WON'T negotiate about window size sent.");
  EXPECT_EQ(IpDebugTelnetText(7, 2, 254 * 256 + 43), "[7] Telnet DON'T telnet remote serial port (RSP) sent.");
  EXPECT_EQ(IpDebugTelnetText(7, 3, 240 * 256 + 50), "[7] Telnet [240] [50] [00000003]");
  EXPECT_EQ(IpDebugTelnetText(7, 1, 253 * 256 + 49), "[7] Telnet DO FORWARD_X received.");

  TIpDebugEntry unknown;
  unknown.Socket = 5;
  unknown.Kind = 0x42;
  unknown.Value = 0xABCDEF;
  unknown.Length = 16;
  EXPECT_EQ(IpDebugEntryText(unknown), "!!!! Unknown log entry : [5][00000042][00ABCDEF][00000010]\r\n");
}

TEST(DebugLog, KeepsOnlyTheNewestEntriesThatFitInTheRing) {
  TIpDebugLog log(nullptr);
  log.SetBufferSize(100);
  log.SetEnabled(true);  // entry 1: 24 bytes
  for (uint32_t i = 1; i <= 5; ++i) log.AddValues(0, i, 0x40, 0, 0);
  // 99 usable bytes hold four 24-byte entries.
  const auto contents = Contents(log);
  ASSERT_EQ(contents.size(), 4u);
  EXPECT_EQ(contents.front().first, 2u);
  EXPECT_EQ(contents.back().first, 5u);
}

TEST(DebugLog, DataThatWrapsAroundTheRingComesBackWhole) {
  TIpDebugLog log(nullptr);
  log.SetBufferSize(100);
  log.SetEnabled(true);
  std::vector<std::string> added;
  for (int i = 0; i < 12; ++i) {
    const std::string data(static_cast<size_t>(5 + i * 3 % 40), static_cast<char>('a' + i));
    log.AddEntry(0, static_cast<uint32_t>(i), kIpDebugRead, data.data(), static_cast<uint32_t>(data.size()));
    added.push_back(data);
  }
  const auto contents = Contents(log);
  ASSERT_FALSE(contents.empty());
  size_t total = 0;
  for (const auto& [socket, data] : contents) {
    EXPECT_EQ(data, added[socket]);
    total += 24 + data.size();
  }
  EXPECT_LE(total, 99u);
  EXPECT_EQ(contents.back().first, 11u);
}

TEST(DebugLog, EntriesLargerThanTheRingAreDropped) {
  TIpDebugLog log(nullptr);
  log.SetBufferSize(100);
  log.SetEnabled(true);
  const std::string big(76, 'b');  // 24 + 76 = 100 > 99
  log.AddEntry(0, 1, kIpDebugRead, big.data(), 76);
  const std::string fits(75, 'c');  // 24 + 75 = 99
  log.AddEntry(0, 2, kIpDebugRead, fits.data(), 75);
  const auto contents = Contents(log);
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(contents[0].second, fits);
}

TEST(DebugLog, RecordsOnlyWhileEnabledAndMarksBothEnds) {
  TIpDebugLog log(nullptr);
  log.AddValues(0, 1, 0x40, 0, 0);
  EXPECT_TRUE(log.IsEmpty());
  log.SetEnabled(true);
  log.SetEnabled(false);
  log.AddValues(0, 1, 0x40, 0, 0);
  std::vector<uint32_t> kinds;
  log.ForEachEntry([&](const TIpDebugEntry& e) { kinds.push_back(e.Kind); });
  EXPECT_EQ(kinds, (std::vector<uint32_t>{kIpDebugEnabled, kIpDebugDisabled}));
}

TEST(DebugLog, WriteLogRendersTheHeaderAndEveryEntry) {
  TScratch dir;
  g_now = 1000;
  TIpDebugLog log(nullptr);
  log.SetClock(&PinnedClock);
  log.SetFileName(dir / "debug.log");
  log.SetEnabled(true);
  g_now = 1000 + 12345;
  log.AddEntry(TIpSockControl::DebugRenderer(), 9, kIpDebugRead, "hi", 2);
  g_now = 1000 + 10000001;
  log.AddValues(0, 9, kIpDebugTelnet, 2, 253 * 256 + 24);
  log.AddEntry(0, 0, kIpDebugText, "raw text", 8);
  log.WriteLog();
  EXPECT_TRUE(log.IsEmpty());

  const std::string expected_entries =
      "0000.000 : **** Logging Enabled\r\n\r\n"
      "0012.345 : Read - 2 bytes read from socket 9\r\n"
      "  000000: 68 69" + std::string(43, ' ') + " : hi" + std::string(14, ' ') + "\r\n\r\n"
      "10000.001 : [9] Telnet DO terminal type sent.\r\n"
      "10000.001 : raw text\r\n";
  const std::string file = ReadBytes(dir / "debug.log");
  EXPECT_EQ(file, IpDebugLogHeader() + expected_entries);
}

TEST(DebugLog, HeaderUnderWine) {
  const std::string header = IpDebugLogHeader();
  EXPECT_EQ(header,
            "Parlox Internet Library v1.10 compiled with GCC\r\n"
            "Operating System : Windows NT 6.1 Service Pack 1\r\n"
            "Description : WinSock 2.0\r\n"
            "Negotiated Version : $0202\r\n"
            "System Status : Running\r\n" +
                std::string(77, '=') + "\r\n\r\n");
}

TEST(DebugLogText, PlatformTextByPlatformId) {
  struct Case {
    uint32_t id;
    const char* text;
  } cases[] = {{0, "Win32s on Windows 3.1 SP"},
               {1, "Win32 on Windows 3.1 SP"},
               {2, "Windows NT 3.1 SP"},
               {3, "Unknown3.1 SP"},
               {0xFFFFFFFF, "Unknown3.1 SP"}};
  for (const Case& c : cases) EXPECT_EQ(IpDebugPlatformText(c.id, 3, 1, "SP"), c.text) << c.id;
}

// A new size makes and empties the ring, whatever came before: also after a size of 0,
// and before the log was ever enabled.
TEST(DebugLog, ANewBufferSizeKeepsTheLogRecording) {
  TIpDebugLog log(nullptr);
  log.SetEnabled(true);
  log.SetBufferSize(0);
  log.AddValues(0, 1, 0x40, 0, 0);
  EXPECT_TRUE(log.IsEmpty()) << "no entry fits in no ring";
  log.SetBufferSize(100);
  log.AddValues(0, 2, 0x40, 0, 0);
  EXPECT_EQ(Contents(log), (std::vector<std::pair<uint32_t, std::string>>{{2, ""}}));

  TIpDebugLog never_enabled(nullptr);
  never_enabled.SetBufferSize(0);
  never_enabled.SetBufferSize(60);
  never_enabled.SetEnabled(true);
  for (uint32_t i = 3; i <= 5; ++i) never_enabled.AddValues(0, i, 0x40, 0, 0);
  EXPECT_EQ(Contents(never_enabled), (std::vector<std::pair<uint32_t, std::string>>{{4, ""}, {5, ""}}));
}

TEST(DebugLog, AppendModeAddsNoSecondHeader) {
  TScratch dir;
  TIpDebugLog log(nullptr);
  log.SetFileName(dir / "debug.log");
  log.SetWriteMode(TIpWriteMode::wmAppend);
  log.SetEnabled(true);
  log.WriteLog();
  log.AddValues(0, 1, 0x40, 0, 0);
  log.WriteLog();
  const std::string file = ReadBytes(dir / "debug.log");
  EXPECT_EQ(file.find("Operating System"), file.rfind("Operating System"));
  EXPECT_NE(file.find("Logging Enabled"), std::string::npos);
  EXPECT_NE(file.find("!!!! Unknown log entry : [1][00000040]"), std::string::npos);

  log.SetWriteMode(TIpWriteMode::wmOverwrite);
  log.AddValues(0, 2, 0x41, 0, 0);
  log.WriteLog();
  const std::string rewritten = ReadBytes(dir / "debug.log");
  EXPECT_EQ(rewritten.find("Logging Enabled"), std::string::npos);
  EXPECT_NE(rewritten.find("[2][00000041]"), std::string::npos);
}
