#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/strings.h"
#include "net/smtp_client.h"
#include "tests/net_clients/peer_env.h"

namespace {

// Starts tests/net_clients/peers/line_peer.py with the given replies; Port() waits for it.
class LinePeer {
 public:
  explicit LinePeer(const std::vector<std::string>& replies) {
    root_ = PeerEnv("PARLOX_PEER_ROOT") + "/line_peer_" + IntToStr(++count_);
    std::string command = "/usr/bin/python3 " + PeerEnv("PARLOX_PEER_SCRIPTS") + "/../../net_clients/peers/line_peer.py " +
                          root_ + ".port " + root_ + ".log";
    for (const std::string& r : replies) command += " '" + r + "'";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    started_ = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    if (started_) {
      ::CloseHandle(pi.hThread);
      ::CloseHandle(pi.hProcess);
    }
  }
  std::string Address() {
    std::string port;
    PumpUntil([&] { return !(port = ReadWholeFile(WinePath(root_ + ".port"))).empty(); }, 5000);
    return "127.0.0.1:" + port;
  }
  std::string Received() { return ReadWholeFile(WinePath(root_ + ".log")); }
  bool Started() const { return started_ != FALSE; }

 private:
  static inline int count_ = 0;
  std::string root_;
  BOOL started_ = FALSE;
};

class SmtpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    client = std::make_unique<TIpSmtpClient>(nullptr);
    client->Domain = "client.example.test";
    client->OnResponse = TIpSmtpResponseEvent::FromCallable(
        [this](TIpCustomSmtpClient*, TIpSmtpStates to, int code, const std::string&) {
          trace.push_back(std::string(TIpCustomSmtpClient::StateName(to)) + " " + IntToStr(code));
        });
    client->OnTaskComplete =
        TIpSmtpTaskCompleteEvent::FromCallable([this](TIpCustomSmtpClient*, uint8_t task) { tasks.push_back(task); });
    TIpMailMessage* m = client->Message();
    m->From() = "Alice Sender <alice@example.test> (work)";
    m->MailTo().Add("bob@example.test");
    m->BCC().Add("Hidden <carol@example.test>");
    m->Subject() = "Client test";
    m->Body().Add("first line");
    m->Body().Add(".leading dot");
  }

  std::unique_ptr<TIpSmtpClient> client;
  std::vector<std::string> trace;
  std::vector<uint8_t> tasks;
};

// Each step takes only its positive replies: a peer that is no SMTP server never
// "accepts" a mail.
struct HostileCase {
  const char* name;
  std::vector<std::string> replies;
  const char* last;  // the last reply event
};

class SmtpHostileTest : public SmtpFixture, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(SmtpHostileTest, UnexpectedReplyEndsTheTask) {
  LinePeer peer(GetParam().replies);
  ASSERT_TRUE(peer.Started());
  client->SendMail(peer.Address(), false);
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(trace.back(), GetParam().last);
  EXPECT_EQ(peer.Received().find("DATA"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SmtpHostileTest,
    ::testing::Values(HostileCase{"HttpServer", {"HTTP/1.1 400 Bad Request\\r\\n"}, "ssConnect 0"},
                      HostileCase{"GarbledGreeting", {"2x0 hello\\r\\n"}, "ssConnect 0"},
                      HostileCase{"MailFromNotNumeric", {"220 ok\\r\\n", "250 hi\\r\\n", "OK\\r\\n"}, "ssMailFrom 0"},
                      HostileCase{"RcptAnswered354", {"220 ok\\r\\n", "250 hi\\r\\n", "250 ok\\r\\n", "354 go\\r\\n"},
                                  "ssRcptTo 354"},
                      HostileCase{"RcptRefused", {"220 ok\\r\\n", "250 hi\\r\\n", "250 ok\\r\\n", "550 no\\r\\n"},
                                  "ssRcptTo 550"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(SmtpFixture, CaptureServerGetsEnvelopeAndData) {
  std::string out = WinePath(PeerEnv("PARLOX_SMTPCAP_OUT"));
  bool authed = false;
  // AUTH LOGIN the way the session does it, then the mail.
  client->OnMultiLineResponse = TIpSmtpMultiLineResponseEvent::FromCallable(
      [&](TIpCustomSmtpClient* c, TIpSmtpStates to, TStringList*) {
        if (to == ssEhlo) c->SendCommand("AUTH LOGIN", false);
      });
  client->OnResponse = TIpSmtpResponseEvent::FromCallable(
      [&](TIpCustomSmtpClient* c, TIpSmtpStates to, int code, const std::string& text) {
        trace.push_back(std::string(TIpCustomSmtpClient::StateName(to)) + " " + IntToStr(code));
        if (to == ssSpecial && code == 334 && StartsStr("VXNlcm5hbWU6", text)) c->SendCommand("YWxpY2U=", false);
        if (to == ssSpecial && code == 334 && StartsStr("UGFzc3dvcmQ6", text)) c->SendCommand("czNjcmV0", false);
        if (to == ssSpecial && code == 235) authed = true;
      });
  client->SendCommand("EHLO client.example.test", true);
  client->Connect(PeerAddress("PARLOX_SMTPCAP_PORT"));
  ASSERT_TRUE(PumpUntil([&] { return authed && client->State() == ssNoOp; }));
  client->SendMail("", true);
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  std::string json = ReadWholeFile(out + "\\0001.json");
  EXPECT_NE(json.find("\"mail_from\": \"alice@example.test\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"rcpt_tos\": [\"bob@example.test\", \"carol@example.test\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"auth\": \"alice\""), std::string::npos) << json;
  std::string data = ReadWholeFile(out + "\\0001.eml");
  EXPECT_EQ(data.find("BCC:"), std::string::npos) << data;
  EXPECT_NE(data.find("\r\n.leading dot\r\n"), std::string::npos) << data;
  size_t mailer = data.find("X-Mailer: ");
  ASSERT_NE(mailer, std::string::npos);
  EXPECT_EQ(data.find("X-Mailer: ", mailer + 1), std::string::npos);
}

TEST(SmtpAddresses, Normalize) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Name <a@b.test> more", "<a@b.test>"}, {"a@b.test (Name)", "<a@b.test>"},
               {"<a@b.test", ""},                        {"a@b.test", "<a@b.test>"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(TIpCustomSmtpClient::NormalizeAddress(c.in), c.out) << c.in;
}

}  // namespace
