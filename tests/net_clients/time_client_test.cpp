/*
 * Checks the time client over datagrams and streams, first against a live time server whose ports
 * come from the environment, then against a scripted UDP peer that answers badly, late or not at
 * all. The fixture's event handlers append each time, text and error to vectors. A test sets the
 * client up, sends a request, pumps until a vector fills or the wait runs out, and then looks at
 * what arrived and whether a datagram request is still open. The last two tests need no peer: they
 * check the conversion of seconds to dates and the settings each service brings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/format.h"
#include "framework/lists.h"
#include "framework/strings.h"
#include "net/time_client.h"
#include "tests/net_clients/peer_env.h"

namespace {

// tests/peers/udp_time_peer.py with a script of steps; its files hold the
// source ports of the requests it saw, one per line.
class UdpTimePeer : public ScriptPeer {
 public:
  // The steps are JSON objects separated by commas, without the surrounding brackets, which are
  // added here.
  explicit UdpTimePeer(const std::string& steps)
      : ScriptPeer("{\"timeout\": 20, \"steps\": [" + steps + "]}", "udp_time_peer.py") {}
};

// Seconds between two date-time values.
double SecondsApart(TDateTime a, TDateTime b) { return std::fabs(a - b) * 86400.0; }

class TimeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    client = std::make_unique<TIpTimeClient>(nullptr);
    client->OnTime = TIpClientTimeEvent::FromCallable([this](TObject*, TDateTime t) { times.push_back(t); });
    client->OnDaytime =
        TIpClientDaytimeEvent::FromCallable([this](TObject*, const std::string& text) { daytimes.push_back(text); });
    // Code and text are joined by a blank, so a test can compare the whole string or only the code
    // in front, as with "11001 ".
    client->OnError = TIpErrorEvent::FromCallable(
        [this](TObject*, SOCKET, int code, const std::string& text) { errors.push_back(IntToStr(code) + " " + text); });
  }
  // Datagrams and the TIME protocol, as the main window sets the client.
  void UseDatagrams(uint16_t port) {
    // Selects the TIME service as well, so a test that wants daytime must switch the service after
    // this call. The port goes into DatagramPort; the stream tests set only Server.
    client->SetSockProtocol(TIpSockProtocol::spUdp);
    client->SetTimeService(tsTime);
    client->Server = "127.0.0.1";
    client->DatagramPort = port;
  }

  std::unique_ptr<TIpTimeClient> client;
  std::vector<TDateTime> times;
  std::vector<std::string> daytimes;
  std::vector<std::string> errors;
};

// --- Against xinetd ------------------------------------------------------------------

TEST_F(TimeFixture, DatagramTimeIsTheCurrentTime) {
  UseDatagrams(static_cast<uint16_t>(StrToInt(PeerEnv("PARLOX_TIME_PORT"))));
  client->RequestTime();
  // An assertion, not an expectation: the next line reads times[0], which must not happen on an
  // empty vector.
  ASSERT_TRUE(PumpUntil([&] { return !times.empty(); }, 5000));
  // Both values are UTC. The protocol counts whole seconds, so an exact match can't be expected.
  EXPECT_LT(SecondsApart(times[0], NowUTC()), 5.0) << FormatDateTime("yyyy-mm-dd hh:nn:ss", times[0]);
  EXPECT_FALSE(client->DatagramOutstanding());
  EXPECT_TRUE(errors.empty());
}

TEST_F(TimeFixture, StreamTimeIsTheCurrentTime) {
  client->SetTimeService(tsTime);
  client->Server = PeerAddress("PARLOX_TIME_PORT");
  client->RequestTime();
  ASSERT_TRUE(PumpUntil([&] { return !times.empty(); }, 5000));
  EXPECT_LT(SecondsApart(times[0], NowUTC()), 5.0) << FormatDateTime("yyyy-mm-dd hh:nn:ss", times[0]);
  EXPECT_TRUE(errors.empty());
}

TEST_F(TimeFixture, StreamDaytimeGivesTheServersText) {
  // No service is chosen here because a new client starts with tsDaytime.
  client->Server = PeerAddress("PARLOX_DAYTIME_PORT");
  client->RequestTime();
  ASSERT_TRUE(PumpUntil([&] { return !daytimes.empty(); }, 5000));
  // The daytime protocol fixes no layout for its text, so only the year and the zone are looked
  // for.
  EXPECT_NE(daytimes[0].find(FormatDateTime("yyyy", NowUTC())), std::string::npos) << daytimes[0];
  EXPECT_NE(daytimes[0].find(" UTC"), std::string::npos) << daytimes[0];
  EXPECT_TRUE(times.empty());
}

TEST_F(TimeFixture, DatagramDaytimeGivesTheServersText) {
  UseDatagrams(static_cast<uint16_t>(StrToInt(PeerEnv("PARLOX_DAYTIME_PORT"))));
  client->SetTimeService(tsDaytime);
  client->RequestTime();
  ASSERT_TRUE(PumpUntil([&] { return !daytimes.empty(); }, 5000));
  EXPECT_NE(daytimes[0].find(FormatDateTime("yyyy", NowUTC())), std::string::npos) << daytimes[0];
  EXPECT_FALSE(client->DatagramOutstanding());
}

// The poll timer waits while a request runs and starts again once it is answered.
TEST_F(TimeFixture, PollingRestartsAfterTheAnswer) {
  UseDatagrams(static_cast<uint16_t>(StrToInt(PeerEnv("PARLOX_TIME_PORT"))));
  client->SetPollInterval(5);
  // The poll interval is given in minutes and the timer runs in milliseconds: 5 * 60 * 1000 =
  // 300000.
  EXPECT_EQ(client->PollTimer()->Interval(), 300000u);
  EXPECT_TRUE(client->PollTimer()->Enabled());
  // What a tick does: the timer stops and a request goes out.
  client->PollTimer()->OnTimer()(client->PollTimer());
  EXPECT_FALSE(client->PollTimer()->Enabled());
  ASSERT_TRUE(PumpUntil([&] { return !times.empty(); }, 5000));
  EXPECT_TRUE(client->PollTimer()->Enabled());
  // An interval of 0 turns polling off, even though the answer has just started the timer again.
  client->SetPollInterval(0);
  EXPECT_FALSE(client->PollTimer()->Enabled());
}

// --- Scripted datagram peers ---------------------------------------------------------

TEST_F(TimeFixture, ShortReplyIsAnErrorAndNoTime) {
  UdpTimePeer peer(R"({"recv": true}, {"short": 1}, {"sleep_ms": 500})");
  UseDatagrams(peer.Port());
  client->RequestTime();
  ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }, 5000));
  EXPECT_EQ(errors[0], IntToStr(kIpErrShortTimeReply) + " Time reply too short: 3 of 4 bytes");
  // Pumping on after the error gives a wrongly reported time the chance to show up before the
  // vector is checked.
  PumpFor(200);
  EXPECT_TRUE(times.empty());
  EXPECT_FALSE(client->DatagramOutstanding());
}

TEST_F(TimeFixture, OnlyTheServerAskedMayAnswer) {
  UdpTimePeer peer(R"({"recv": true}, {"time_from_other": 1}, {"sleep_ms": 600}, {"time": 1}, {"sleep_ms": 500})");
  UseDatagrams(peer.Port());
  client->RequestTime();
  // 400 ms ends inside the peer's 600 ms pause: the stranger's datagram has been sent by then, the
  // real answer has not. The request must still be open, or the real answer would find nobody
  // waiting.
  PumpFor(400);
  EXPECT_TRUE(times.empty()) << "a stranger's datagram was taken";
  EXPECT_TRUE(client->DatagramOutstanding());
  ASSERT_TRUE(PumpUntil([&] { return !times.empty(); }, 5000));
  EXPECT_LT(SecondsApart(times[0], NowUTC()), 5.0);
  PumpFor(200);
  EXPECT_EQ(times.size(), 1u);
}

TEST_F(TimeFixture, SilentServerLeavesTheRequestOutstanding) {
  UdpTimePeer peer(R"({"recv": true}, {"sleep_ms": 1500})");
  UseDatagrams(peer.Port());
  client->RequestTime();
  // Shorter than the peer's 1500 ms of silence, so the client is seen while it waits: no answer,
  // no error, request still open.
  PumpFor(700);
  EXPECT_TRUE(times.empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(client->DatagramOutstanding());
}

// A new request closes the socket of the one before: a late answer to the first never
// arrives, the answer to the second does, once.
TEST_F(TimeFixture, NewRequestClosesTheEarlierSocket) {
  // The peer takes in both requests before it answers either, so the first answer goes out when
  // its socket should already be closed. The 400 ms pause keeps the two answers apart.
  UdpTimePeer peer(R"({"recv": true}, {"recv": true}, {"record": "senders"}, {"time": 1}, {"sleep_ms": 400},
                      {"time": 2}, {"sleep_ms": 500})");
  UseDatagrams(peer.Port());
  client->RequestTime();
  PumpFor(200);
  client->RequestTime();
  // The peer records the ports only after both requests have come in, so waiting for the file also
  // lines the test up with the script. The 300 ms pumped below then end before the second answer
  // is due.
  const std::string senders = peer.WaitForFile("senders");
  TStringList ports;
  ports.SetText(senders);
  ASSERT_EQ(ports.Count(), 2) << senders;
  // Different source ports show that the second request opened a socket of its own.
  EXPECT_NE(ports[0], ports[1]) << "both requests came from one socket";
  PumpFor(300);
  EXPECT_TRUE(times.empty()) << "the answer to the first request arrived";
  ASSERT_TRUE(PumpUntil([&] { return !times.empty(); }, 5000));
  PumpFor(200);
  EXPECT_EQ(times.size(), 1u);
}

TEST_F(TimeFixture, EmptyServerNameIsAnError) {
  UseDatagrams(37);
  // Cleared after UseDatagrams, which fills in the loopback address.
  client->Server.clear();
  client->RequestTime();
  ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }, 3000));
  // 11001 is the Winsock code for a host that was not found.
  EXPECT_TRUE(StartsStr("11001 ", errors[0])) << errors[0];
  EXPECT_FALSE(client->DatagramOutstanding());

  // The same mistake over a stream: this client never gets a server name and reports a different
  // text, so its handler keeps the text without the code.
  TIpTimeClient stream(nullptr);
  std::vector<std::string> stream_errors;
  stream.OnError = TIpErrorEvent::FromCallable(
      [&](TObject*, SOCKET, int, const std::string& text) { stream_errors.push_back(text); });
  stream.RequestTime();
  ASSERT_TRUE(PumpUntil([&] { return !stream_errors.empty(); }, 3000));
  EXPECT_EQ(stream_errors[0], "Destination address required");
}

// --- Conversion ----------------------------------------------------------------------

// RFC 868 seconds since 1900; a value below 2^31 lies in the era after 2036-02-07.
TEST(TimeConversion, SecondsFollowTheEraRule) {
  // The cases sit at the edges of the rule. 0x80000000 is the earliest date, in 1968; 0xFFFFFFFF
  // and 0 are neighbouring seconds in 2036, on both sides of the wrap. 0x100 adds 256 seconds,
  // 4:16, to 6:28:16 and gives 6:32:32.
  struct Case {
    uint32_t seconds;
    TDateTime expected;
  } cases[] = {
      {0xE68EF300u, EncodeDate(2022, 7, 30)},
      {0x80000000u, EncodeDate(1968, 1, 20) + EncodeTime(3, 14, 8, 0)},
      {0xFFFFFFFFu, EncodeDate(2036, 2, 7) + EncodeTime(6, 28, 15, 0)},
      {0x00000000u, EncodeDate(2036, 2, 7) + EncodeTime(6, 28, 16, 0)},
      {0x00000100u, EncodeDate(2036, 2, 7) + EncodeTime(6, 32, 32, 0)},
  };
  for (const Case& c : cases)
    EXPECT_LT(SecondsApart(TIpCustomTimeClient::TimeFromSeconds(c.seconds), c.expected), 0.001)
        << Format("%.8x", c.seconds);
  // 3868128000 / 86400 = 44770 days since 1900-01-01. Day 0 of TDateTime is 1899-12-30, two days
  // earlier, hence 44772.
  EXPECT_DOUBLE_EQ(TIpCustomTimeClient::TimeFromSeconds(3868128000u), 44772.0);
}

TEST(TimeClientSettings, ServiceChoosesPortAndLineSettings) {
  TIpTimeClient client(nullptr);
  EXPECT_EQ(client.TimeService(), tsDaytime);
  EXPECT_EQ(client.DefaultPort, 13);
  client.SetTimeService(tsTime);
  EXPECT_EQ(client.DefaultPort, 37);
  // A TIME reply is four raw bytes with no line end, so a terminator must not be looked for.
  // Daytime is a line of text, and switching back has to restore all three settings.
  EXPECT_EQ(client.SockInits()->LineTerminator, ltNone);
  EXPECT_EQ(client.SockInits()->ReceiveBufferSize, 4);
  client.SetTimeService(tsDaytime);
  EXPECT_EQ(client.DefaultPort, 13);
  EXPECT_EQ(client.SockInits()->LineTerminator, ltCRLF);
  EXPECT_EQ(client.SockInits()->ReceiveBufferSize, 1024);
}

}  // namespace
