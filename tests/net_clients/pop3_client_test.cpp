#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/files.h"
#include "framework/strings.h"
#include "net/pop3_client.h"
#include "tests/net_clients/peer_env.h"

namespace {

// A client against the dovecot of the test wrapper, with every event recorded.
class Pop3Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    client = std::make_unique<TIpPop3Client>(nullptr);
    client->UserName = PeerEnv("PARLOX_POP3_USER");
    client->Password = PeerEnv("PARLOX_POP3_PASS");
    client->OnResponse = TIpPop3ResponseEvent::FromCallable(
        [this](TIpCustomPop3Client*, TIpPop3States to, const std::string& code, const std::string&) {
          responses.push_back(std::string(TIpCustomPop3Client::StateName(to)) + " " + code);
        });
    client->OnTaskComplete = TIpPop3TaskCompleteEvent::FromCallable(
        [this](TIpCustomPop3Client*, uint8_t task, TStringList* list) {
          completed_task = task;
          task_lines.clear();
          for (int i = 0; i < list->Count(); ++i) task_lines.push_back(list->Strings(i));
        });
    client->OnMessage = TIpPop3MessageEvent::FromCallable([this](TIpCustomPop3Client*, TIpMailMessage* m) {
      std::string text;
      m->SetPosition(0);
      while (!m->AtEnd()) text += m->ReadLine() + "\r\n";
      messages.push_back(text);
    });
  }
  void TearDown() override { client.reset(); }

  void LogOnAndList() {
    client->GetMailboxList(PeerAddress("PARLOX_POP3_PORT"));
    ASSERT_TRUE(PumpUntil([&] { return completed_task >= 0; })) << "no task completion";
  }
  std::string MaildirFile(int n) {
    std::string dir = WinePath(PeerEnv("PARLOX_POP3_MAILDIR")) + "\\new\\";
    return ReadWholeFile(dir + "170000000" + IntToStr(n) + ".M" + IntToStr(n) + ".localhost");
  }

  std::unique_ptr<TIpPop3Client> client;
  std::vector<std::string> responses;
  int completed_task = -1;
  std::vector<std::string> task_lines;
  std::vector<std::string> messages;
};

TEST_F(Pop3Fixture, UserPassLogonListsTheMailbox) {
  LogOnAndList();
  EXPECT_EQ(completed_task, ptList);
  EXPECT_EQ(client->MessageCount(), 3);
  ASSERT_EQ(task_lines.size(), 3u);
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(task_lines[n - 1], IntToStr(n) + " " + IntToStr(MaildirFile(n).size()));
  EXPECT_EQ(responses.front(), "psConnect +OK");
  EXPECT_FALSE(client->AuthState());
}

TEST_F(Pop3Fixture, ApopLogonUsesTheGreetingTimestamp) {
  client->EncryptedLogon = true;
  LogOnAndList();
  EXPECT_EQ(completed_task, ptList);
  EXPECT_EQ(client->Timestamp().front(), '<');
  EXPECT_EQ(client->Timestamp().back(), '>');
  EXPECT_NE(std::find(responses.begin(), responses.end(), "psApop +OK"), responses.end());
}

TEST_F(Pop3Fixture, RetrievedMessagesEqualTheStoredFiles) {
  LogOnAndList();
  for (int n = 1; n <= 3; ++n) {
    client->Retrieve(n);
    ASSERT_TRUE(PumpUntil([&] { return messages.size() == static_cast<size_t>(n); }));
    EXPECT_EQ(messages.back(), MaildirFile(n)) << "message " << n;
  }
  EXPECT_EQ(client->State(), psNoOp);
}

TEST_F(Pop3Fixture, TopGivesTheHeadAndFirstLines) {
  LogOnAndList();
  std::string subject;
  client->OnTop = TIpPop3TopEvent::FromCallable([&](TIpCustomPop3Client*, TIpMailMessage* m) { subject = m->Subject(); });
  client->Top(2, 50);
  ASSERT_TRUE(PumpUntil([&] { return !subject.empty(); }));
  EXPECT_EQ(subject, "Test message 2");
  EXPECT_EQ(client->State(), psTop);
}

TEST_F(Pop3Fixture, WrongPasswordGivesErrAndNoCompletion) {
  client->Password = "wrong";
  client->GetMailboxList(PeerAddress("PARLOX_POP3_PORT"));
  ASSERT_TRUE(PumpUntil([&] { return !responses.empty() && responses.back() == "psPass -ERR"; }));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(completed_task, -1);
  EXPECT_EQ(client->State(), psNoOp);
  EXPECT_EQ(client->Task(), ptNone);
}

TEST_F(Pop3Fixture, LastIsRefusedByDovecot) {
  LogOnAndList();
  client->SendCommand("LAST", false);
  ASSERT_TRUE(PumpUntil([&] { return responses.back() == "psSpecial -ERR"; }));
  EXPECT_EQ(client->State(), psNoOp);
}

TEST_F(Pop3Fixture, DeleteAndQuitEmptyTheMailbox) {
  client->UserName = PeerEnv("PARLOX_POP3_SPARE_USER");
  LogOnAndList();
  for (int n = 1; n <= 3; ++n) {
    client->Delete(n);
    ASSERT_TRUE(PumpUntil([&] { return responses.back() == "psDele +OK"; }));
    responses.push_back("-");
  }
  client->Quit();
  ASSERT_TRUE(PumpUntil([&] { return !client->GetConnected(); }));
  std::string box = WinePath(PeerEnv("PARLOX_PEER_ROOT") + "/dovecot/mail/spare/Maildir");
  std::vector<std::string> left;
  for (const char* sub : {"\\new\\*", "\\cur\\*"}) {
    WIN32_FIND_DATAA data;
    HANDLE h = ::FindFirstFileA((box + sub).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) left.push_back(data.cFileName);
    } while (::FindNextFileA(h, &data));
    ::FindClose(h);
  }
  EXPECT_TRUE(left.empty()) << left.size() << " files left";
}

TEST(Pop3Guards, TransactionCommandsRaiseBeforeLogon) {
  TIpPop3Client client(nullptr);
  client.ConnectForTask("127.0.0.1:1");
  EXPECT_THROW(client.Retrieve(1), EIpPop3Exception);
  try {
    client.Delete(1);
  } catch (const EIpPop3Exception& e) {
    EXPECT_EQ(e.Message(), "DELE can not be called in authentication state");
  }
}

}  // namespace
