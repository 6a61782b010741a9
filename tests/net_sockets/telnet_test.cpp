// The Telnet filter and the option negotiation, without a socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/telnet_filter.h"
#include "net/telnet_negotiation.h"

namespace {

// Exercises the two halves of the Telnet layer separately. The filter takes raw reads, returns
// user data in place and reports commands and sub-negotiations to a handler, here the Recorder; it
// carries unfinished sequences over to the next read, so one filter must see all reads of a stream
// in order. The negotiation is a function over option sets: each call may change the sets and
// returns the reply to send, with 0 for none. Tables cover single steps, and longer tests check
// what is kept between calls.
std::string B(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Stands where the connection would be and notes what the filter reports, while binary sets the
// answer to its one question.
class Recorder : public IIpTelnetHandler {
 public:
  bool HandleTelnetCommand(uint8_t command, uint8_t option) override {
    commands.push_back({command, option});
    // The result tells the filter whether the byte after the command belongs to it. WILL to DONT
    // take an option, so three bytes are dropped; for others only two are, and the third stays
    // data.
    return command >= kTelnetWILL && command <= kTelnetDONT;
  }
  void HandleTelnetSubOption(const std::string& payload) override { subs.push_back(payload); }
  bool TelnetRemoteBinary() const override { return binary; }

  std::vector<std::pair<int, int>> commands;
  std::vector<std::string> subs;
  bool binary = false;
};

// Runs the reads through one filter; the data bytes of all reads.
std::string FilterAll(TIpTelnetFilter& filter, Recorder& handler, const std::vector<std::string>& reads) {
  std::string data;
  // A copy, because the filter compacts the data bytes to the front of the buffer it is given.
  for (std::string read : reads) {
    const size_t n = filter.Filter(reinterpret_cast<uint8_t*>(read.data()), read.size(), handler);
    // Bytes held back from an earlier read must not make the output longer than the current
    // buffer, which has no room for more.
    EXPECT_LE(n, read.size());
    data.append(read, 0, n);
  }
  return data;
}

}  // namespace

TEST(TelnetFilter, DataAndCommands) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string data;
    std::vector<std::pair<int, int>> commands;
    std::vector<std::string> subs;
  };
  // Each string in reads is one call. For {a, 255} and {253, 24, b}, the first call returns "a"
  // and holds the 255; the second completes DO 24 and returns "b". In the 241 case the handler is
  // shown "z" as option, declines it, and "z" is still delivered.
  const std::vector<Case> cases = {
      {"plain data passes", {"hello\r\n"}, "hello\r\n", {}, {}},
      {"doubled 255 is one data byte", {B({'a', 255, 255, 'b'})}, B({'a', 255, 'b'}), {}, {}},
      {"will echo", {B({'x', 255, 251, 1, 'y'})}, "xy", {{251, 1}}, {}},
      {"command split after its IAC", {B({'a', 255}), B({253, 24, 'b'})}, "ab", {{253, 24}}, {}},
      {"command split before its option", {B({255, 253}), B({31})}, "", {{253, 31}}, {}},
      {"two-byte command drops two bytes", {B({255, 241, 'z'})}, "z", {{241, 'z'}}, {}},
      {"sub-negotiation", {B({255, 250, 24, 1, 255, 240, 'k'})}, "k", {}, {B({24, 1})}},
      {"sub-negotiation in pieces", {B({255, 250, 24}), B({1, 255}), B({240, 'k'})}, "k", {}, {B({24, 1})}},
      {"escaped IAC inside a sub-negotiation", {B({255, 250, 5, 255, 255, 255, 240})}, "", {}, {B({5, 255})}},
      {"IAC at the end waits", {B({'a', 255})}, "a", {}, {}},
  };
  for (const Case& c : cases) {
    // A new filter per case, since a case may end with a sequence still pending, as the last one
    // does.
    TIpTelnetFilter filter;
    Recorder handler;
    EXPECT_EQ(FilterAll(filter, handler, c.reads), c.data) << c.name;
    EXPECT_EQ(handler.commands, c.commands) << c.name;
    EXPECT_EQ(handler.subs, c.subs) << c.name;
  }
}

TEST(TelnetFilter, CrNulBecomesCrOnlyWithRemoteBinary) {
  for (bool binary : {false, true}) {
    TIpTelnetFilter filter;
    Recorder handler;
    handler.binary = binary;
    // The doubled 255 ahead of CR NUL checks that both reductions work in the same read: with
    // binary set, five bytes become three, otherwise four.
    const std::string data = FilterAll(filter, handler, {B({255, 255, '\r', 0, 'x'})});
    EXPECT_EQ(data, binary ? B({255, '\r', 'x'}) : B({255, '\r', 0, 'x'})) << binary;
  }
}

TEST(TelnetFilter, UnendedSubNegotiationIsDroppedAndTheStreamResumes) {
  TIpTelnetFilter filter;
  Recorder handler;
  // Opens a sub-negotiation that never gets its closing 255 240.
  std::vector<std::string> reads = {B({'a', 255, 250, 24})};
  // 10000 bytes in all. Without a limit the filter would collect them for as long as the peer kept
  // sending.
  for (int i = 0; i < 10; ++i) reads.push_back(std::string(1000, 's'));
  reads.push_back("after");
  const std::string data = FilterAll(filter, handler, reads);
  EXPECT_TRUE(handler.subs.empty());
  EXPECT_LE(filter.PendingCount(), TIpTelnetFilter::kMaxSubNegotiation);
  // Only the ends are fixed, "a" and "after"; how many of the "s" bytes come through once the
  // filter gives up is left open.
  ASSERT_GE(data.size(), 6u);
  EXPECT_EQ(data.front(), 'a');
  EXPECT_EQ(data.substr(data.size() - 5), "after");
}

TEST(TelnetFilter, EscapeDoublesEvery255) {
  // A pair of 255s becomes four, because each byte is doubled on its own: five bytes grow to
  // eight.
  EXPECT_EQ(TIpTelnetFilter::Escape(B({1, 255, 2, 255, 255})), B({1, 255, 255, 2, 255, 255, 255, 255}));
  EXPECT_EQ(TIpTelnetFilter::Escape(std::string()), "");
}

TEST(TelnetNegotiation, AnswersWithDefaultSets) {
  struct Case {
    // A reply of 0 means that nothing is sent.
    int command, option, reply;
    bool enabled_locally;
  };
  const std::vector<Case> cases = {
      {kTelnetWILL, 1, kTelnetDO, false},     // peer may echo
      {kTelnetWILL, 24, kTelnetDONT, false},  // not supported remotely
      {kTelnetDO, 24, kTelnetWILL, true},     // terminal type
      {kTelnetDO, 1, kTelnetWONT, false},     // this side never echoes
      {kTelnetDO, 31, kTelnetWILL, true},     // window size
      {kTelnetWONT, 3, 0, false},             // not enabled: nothing
      {kTelnetDONT, 5, 0, false},
  };
  for (const Case& c : cases) {
    // Fresh sets for every row, so an earlier row cannot turn a request into a repeated one.
    TIpTelnetOptionSets sets;
    const TIpTelnetAnswer a = IpTelnetNegotiate(sets, static_cast<uint8_t>(c.command), static_cast<uint8_t>(c.option));
    EXPECT_EQ(a.Reply, c.reply) << c.command << " " << c.option;
    // Set only where a DO was answered with WILL; an option accepted for the peer's side does not
    // count.
    EXPECT_EQ(a.EnabledLocally, c.enabled_locally) << c.command << " " << c.option;
  }
}

TEST(TelnetNegotiation, RepeatedAndWithdrawnOptions) {
  // One set is used throughout, because each expected reply depends on the state the previous call
  // left behind.
  TIpTelnetOptionSets sets;
  EXPECT_EQ(IpTelnetNegotiate(sets, kTelnetWILL, 1).Reply, kTelnetDO);
  EXPECT_TRUE(sets.RemoteEnabled.test(1));
  // Answering a request that changes nothing could make two sides reply to each other without end.
  EXPECT_EQ(IpTelnetNegotiate(sets, kTelnetWILL, 1).Reply, 0) << "a second WILL ECHO gets no answer";
  // Giving up an enabled option is confirmed once and clears its bit; the same happens for option
  // 3 on the local side below.
  EXPECT_EQ(IpTelnetNegotiate(sets, kTelnetWONT, 1).Reply, kTelnetDONT);
  EXPECT_FALSE(sets.RemoteEnabled.test(1));
  EXPECT_EQ(IpTelnetNegotiate(sets, kTelnetDO, 3).Reply, kTelnetWILL);
  EXPECT_EQ(IpTelnetNegotiate(sets, kTelnetDONT, 3).Reply, kTelnetWONT);
  EXPECT_FALSE(sets.LocalEnabled.test(3));
}

TEST(TelnetNegotiation, PendingBranchesFollowTheTable) {
  struct Case {
    int command;
    bool supported, enabled;
    int reply;
    bool pending_after, enabled_after;
  };
  // Every row starts with the option pending. In the first, WILL confirms a supported option: no
  // reply, pending cleared, enabled set. In the second, the option is unsupported, so DONT goes
  // out and both bits stay set until the peer's next word; an unsupported option already marked
  // enabled then has both cleared by WILL or WONT alike.
  const std::vector<Case> cases = {
      {kTelnetWILL, true, false, 0, false, true},
      {kTelnetWILL, false, false, kTelnetDONT, true, true},
      {kTelnetWILL, false, true, 0, false, false},
      {kTelnetWONT, true, true, kTelnetDO, true, false},
      {kTelnetWONT, false, true, 0, false, false},
      {kTelnetDO, true, false, 0, false, true},
      {kTelnetDO, false, false, kTelnetWONT, true, true},
      {kTelnetDO, false, true, 0, false, false},
      {kTelnetDONT, true, true, kTelnetWILL, true, false},
      {kTelnetDONT, true, false, 0, false, false},
  };
  const uint8_t option = 77;
  for (const Case& c : cases) {
    TIpTelnetOptionSets sets;
    // WILL and WONT speak of the peer's own side, DO and DONT of this one, so each pair has its
    // own three sets.
    const bool remote = c.command == kTelnetWILL || c.command == kTelnetWONT;
    // References, so that the bits set here are the ones the call changes and the checks below
    // read.
    auto& supported = remote ? sets.RemoteSupported : sets.LocalSupported;
    auto& enabled = remote ? sets.RemoteEnabled : sets.LocalEnabled;
    auto& pending = remote ? sets.RemotePending : sets.LocalPending;
    // All three bits are written explicitly, so the default sets have no influence on the row.
    supported.set(option, c.supported);
    enabled.set(option, c.enabled);
    pending.set(option);
    const TIpTelnetAnswer a = IpTelnetNegotiate(sets, static_cast<uint8_t>(c.command), option);
    EXPECT_EQ(a.Reply, c.reply) << c.command << c.supported << c.enabled;
    EXPECT_EQ(pending.test(option), c.pending_after) << c.command << c.supported << c.enabled;
    EXPECT_EQ(enabled.test(option), c.enabled_after) << c.command << c.supported << c.enabled;
  }
}
