// Handlers that disconnect from inside the receive loop and from inside the close: a
// thousand connections, freed socket objects poisoned, nothing may touch them again.
#include "socket_test_fixture.h"

TEST_F(SocketTest, DisconnectFromReadLineAndFromDisconnectStatusAThousandTimes) {
  constexpr int kConnections = 1000;
  ScriptPeer peer(Script(R"({"send": "a\r\nb\r\nc\r\n"}, {"sleep_ms": 2}, {"close": true})", kConnections, 120));
  TSyncLineClient client(nullptr);
  ClientEvents events(client);
  bool disconnect_on_line = false;
  int disconnects = 0;
  events.on_line = [&](const std::string&) {
    if (disconnect_on_line) client.Disconnect();
  };
  events.on_status = [&](TIpStatusType event) {
    if (event != TIpStatusType::stDisconnect) return;
    ++disconnects;
    client.Disconnect();  // inside the close that reports it
  };
  for (int i = 0; i < kConnections; ++i) {
    // Even rounds close from the line handler, at the first line, with "b" and "c" still to come;
    // odd rounds leave the close to the peer. Either way the status handler calls Disconnect once
    // more.
    disconnect_on_line = i % 2 == 0;
    // Counted before Connect, so the wait below can only be met by this round's own disconnect.
    const int before = disconnects;
    client.Connect(peer.Address());
    ASSERT_TRUE(PumpUntil([&] { return disconnects > before && client.GetHandle() == INVALID_SOCKET; })) << i;
    // The wait asks for more than `before`, this asks for exactly one more: a nested Disconnect
    // that reported again would fail here.
    ASSERT_EQ(disconnects, before + 1) << "one stDisconnect per connection, at " << i;
  }
  EXPECT_EQ(disconnects, kConnections);
  EXPECT_TRUE(events.errors.empty()) << events.errors.front();
}

TEST_F(SocketTest, ReconnectFromTheDisconnectStatus) {
  ScriptPeer peer(Script(R"({"send": "hi\r\n"}, {"close": true})", 20));
  TSyncLineClient client(nullptr);
  ClientEvents events(client);
  int connects = 0;
  events.on_status = [&](TIpStatusType event) {
    if (event == TIpStatusType::stConnect) ++connects;
    // The 20th disconnect finds connects at 20 and starts nothing, which ends the chain of
    // reconnects.
    if (event == TIpStatusType::stDisconnect && connects < 20) client.Connect(peer.Address());
  };
  client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return connects == 20 && client.GetHandle() == INVALID_SOCKET; }));
  EXPECT_EQ(events.lines.size(), 20u);
}
