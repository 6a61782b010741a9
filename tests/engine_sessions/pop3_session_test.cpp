/*
 * Runs whole POP3 fetches against a mail server and judges them by the files in the spool
 * directory, the status texts in said and what the mailbox still holds. A test fills the mailbox,
 * adjusts the box that the fixture registered, calls Fetch and compares. Spool file numbers run on
 * from one Fetch to the next within a test, so a later fetch adds its files beside the earlier
 * ones. Behind the cases stands one rule: mail leaves the server only after it lies complete in
 * the spool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pop3_session.h"
#include "engine/run_state.h"
#include "engine/spool_files.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/strings.h"
#include "session_fixture.h"

namespace {

// The body holds a lone ".", a line starting with "." and one starting with "..". POP3 doubles a
// leading dot in transit, so a byte comparison fails if the session strips too few or too many, or
// takes the lone dot for the end. The doubled blanks in X-Odd show up a header that was rewritten.
// extra_body goes in before "letzte Zeile".
std::string Message(int n, const std::string& extra_body = "") {
  return "From: a" + std::to_string(n) + "@example.test\r\nTo: tester@example.test\r\nSubject: Nachricht " +
         std::to_string(n) + "\r\nMessage-ID: <s" + std::to_string(n) +
         "@example.test>\r\nDate: Thu, 01 Jan 2024 00:00:00 +0000\r\nX-Odd:  two  blanks\r\n\r\nZeile 1\r\n.\r\n"
         ".dot-line\r\n..two dots\r\n" +
         extra_body + "letzte Zeile\r\n";
}

class Pop3Session : public SessionTest {
 protected:
  void SetUp() override {
    // Must come first: box is null until the base has created it.
    SessionTest::SetUp();
    box->Pop3Server = PeerAddress("PARLOX_POP3_PORT");
    box->Pop3User = "tester";
    box->Pop3Pass = "secret";
    box->Pop3Envelope = "tester@example.test";
    // The counter is global and outlives a test; from 0 the first file is m0.msg, the name the
    // tests expect.
    SpoolFileCounter = 0;
  }
  bool Fetch() { return RunSession(std::make_unique<TXPPOP3Client>()); }
  // What a spool file starts with, ahead of the message text; the recipient here must match the
  // Pop3Envelope set above.
  std::string Envelope() const { return "HELO " + box->Pop3Server + "\r\nRCPT TO:<tester@example.test>\r\nDATA\r\n"; }

  Mailbox mailbox{"tester"};
};

TEST_F(Pop3Session, FetchesEveryMessageAsSentThenEmptiesTheMailbox) {
  mailbox.Fill({Message(1), Message(2), Message(3)});
  ASSERT_TRUE(Fetch()) << SaidAll();
  ASSERT_EQ(SpoolFiles(), (std::vector<std::string>{"m0.msg", "m1.msg", "m2.msg"})) << SaidAll();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadBytes(spool / ("m" + std::to_string(i) + ".msg")), Envelope() + Message(i + 1)) << i;
  }
  EXPECT_EQ(said, ThreeFetchedAndDeleted());
  EXPECT_TRUE(mailbox.Messages().empty());
  EXPECT_EQ(MailCount, 3);
  ASSERT_EQ(saved.size(), 3u);
  // The list text is the path, then date, subject, sender and size behind the marks \x01 to \x04;
  // the size counts the message without its envelope. The literal is split after \x03 because the
  // "a1" that follows would otherwise be read as more hex digits.
  EXPECT_EQ(saved[0], spool / "m0.msg" + "\x01Thu, 01 Jan 2024 00:00:00 +0000\x02Nachricht 1\x03" "a1@example.test\x04" +
                          std::to_string(Message(1).size()));
}

TEST_F(Pop3Session, KeptMailStaysOnTheServer) {
  mailbox.Fill({Message(1), Message(2)});
  box->Pop3Keep = true;
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_EQ(SpoolFiles().size(), 2u);
  EXPECT_EQ(mailbox.Messages().size(), 2u);
  EXPECT_TRUE(Said("Es wurden 2 Nachrichten empfangen/bearbeitet"));
}

// A message larger than Pop3MaxLen is fetched with TOP and kept on the server: deleting
// it would lose its rest for good. One of exactly Pop3MaxLen bytes is fetched whole.
TEST_F(Pop3Session, PartlyFetchedMessagesAreNeverDeleted) {
  std::string body;
  for (int i = 0; i < 80; ++i) body += "Zeile " + std::to_string(i) + "\r\n";
  const std::string small = Message(1), big = Message(2, body);
  mailbox.Fill({small, big});
  box->Pop3MaxLen = static_cast<int32_t>(small.size());
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_EQ(ReadBytes(spool / "m0.msg"), Envelope() + small);
  const std::string partial = ReadBytes(spool / "m1.msg");
  EXPECT_NE(partial.find("Zeile 40\r\n"), std::string::npos);
  EXPECT_EQ(partial.find("Zeile 60\r\n"), std::string::npos);
  EXPECT_NE(partial.find("\r\n\r\nDer Rest dieser Nachricht wurde von Parlox \xfc" "bersprungen,\r\n"
                         "da die eingestellte Nachrichtengr\xf6\xdf" "e \xfc" "berschritten wurde.\r\n\r\n"),
            std::string::npos);
  EXPECT_TRUE(Said("Nachricht 2 (" + std::to_string(big.size()) + " Bytes) ist gr\xf6\xdf" "er als " +
                   std::to_string(small.size()) + " Bytes und wird nur teilweise geholt"))
      << SaidAll();
  EXPECT_EQ(mailbox.Messages(), std::vector<std::string>{big});
}

// dovecot refuses LAST: the box remembers the unique ids it fetched and fetches only new
// messages, instead of every kept message on every run.
TEST_F(Pop3Session, OnlyNewWithoutLastFetchesWhatItHasNotSeen) {
  mailbox.Fill({Message(1), Message(2)});
  box->Pop3Keep = box->Pop3OnlyNew = true;
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_TRUE(Said("Warnung: Server " + box->Pop3Server + " unterst\xfctzt LAST Kommando nicht")) << SaidAll();
  EXPECT_EQ(SpoolFiles().size(), 2u);
  said.clear();
  ASSERT_TRUE(Fetch()) << SaidAll();
  // Still the two files of the first run: both ids were remembered, so nothing was fetched again.
  EXPECT_EQ(SpoolFiles().size(), 2u) << SaidAll();
  EXPECT_TRUE(Said("Es wurden 0 Nachrichten empfangen/bearbeitet")) << SaidAll();
  mailbox.Add(Message(3));
  said.clear();
  ASSERT_TRUE(Fetch()) << SaidAll();
  ASSERT_EQ(SpoolFiles().size(), 3u);
  // The counter was not reset between the runs, hence m2.msg for the only message fetched here.
  EXPECT_EQ(ReadBytes(spool / "m2.msg"), Envelope() + Message(3));
  EXPECT_TRUE(Said("Empfange Nachricht 3 von 3 Nachrichten")) << SaidAll();
  // An id that left the server leaves the file.
  mailbox.Fill({Message(4)});
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(SpoolFiles().size(), 4u);
  TStringList ids;
  ids.LoadFromFile(dir / "box.uidl");
  // Four messages were fetched in all, but only Message(4) is still on the server, so one id
  // remains.
  EXPECT_EQ(ids.Count(), 1);
}

TEST_F(Pop3Session, ApopLogsOnWithTheGreetingsTimestamp) {
  mailbox.Fill({Message(1)});
  box->Pop3Auth = true;
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_EQ(SpoolFiles().size(), 1u);
}

TEST_F(Pop3Session, EndsWithTheServersWordsOrTheSocketsError) {
  struct Case {
    const char* name;
    std::function<void(TParloxConfig&)> set;
    std::string text;  // the last status text
  } cases[] = {
      {"wrong password", [](TParloxConfig& c) { c.Pop3Pass = "wrong"; },
       "Error auf " + box->Pop3Server + ": [AUTH] Authentication failed."},
      {"empty mailbox", [](TParloxConfig& c) { c.Pop3User = "nobox"; }, "Keine neuen Nachrichten vorhanden"},
      {"unknown host", [](TParloxConfig& c) { c.Pop3Server = "no-such-host.invalid"; }, ""},
  };
  for (const Case& c : cases) {
    mailbox.Fill({Message(1)});
    said.clear();
    // A case changes the registered box in place, since the session finds it by its index; this
    // copy undoes the change, so that a wrong password does not reach the next case.
    TParloxConfig saved_box = *box;
    c.set(*box);
    ASSERT_TRUE(Fetch()) << c.name;
    ASSERT_FALSE(said.empty()) << c.name;
    if (!c.text.empty()) {
      EXPECT_EQ(said.back(), c.text) << c.name << "\n" << SaidAll();
    } else {
      // The wording for a failed name lookup comes from the system, so only the prefix is
      // compared.
      EXPECT_EQ(Copy(said.back(), 1, 7), "Error: ") << c.name << "\n" << SaidAll();
    }
    EXPECT_TRUE(SpoolFiles().empty()) << c.name;
    EXPECT_EQ(mailbox.Messages().size(), 1u) << c.name;
    *box = saved_box;
  }
}

// A stop while the second message arrives: the session ends after it and deletes only the
// two it saved.
TEST_F(Pop3Session, AStoppedSessionDeletesOnlyWhatItSaved) {
  mailbox.Fill({Message(1), Message(2), Message(3), Message(4)});
  // This text comes while message 2 is still under way, so the session completes and saves that
  // one before it heeds the stop.
  on_status = [](const std::string& text) {
    if (text == "Empfange Nachricht 2 von 4 Nachrichten") Running = false;
  };
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_EQ(SpoolFiles().size(), 2u);
  EXPECT_EQ(mailbox.Messages(), (std::vector<std::string>{Message(3), Message(4)}));
  EXPECT_TRUE(Said("Es wurden 2 Nachrichten empfangen/bearbeitet"));
}

// Mail saved anywhere but the spool directory would be lost to the reader once it is
// deleted on the server: a spool directory that is missing, or is a file, fetches nothing.
TEST_F(Pop3Session, ASpoolDirectoryThatIsMissingOrAFileFetchesNothing) {
  WriteBytes(dir / "afile", "kein Verzeichnis");
  for (const std::string& bad : {dir / "missing", dir / "afile"}) {
    mailbox.Fill({Message(1)});
    said.clear();
    box->Pop3Spool = bad;
    const std::string cwd = GetCurrentDir();
    // With the good spool directory as the current one, a session that fell back to a bare file
    // name would leave its file where SpoolFiles() below finds it.
    SetCurrentDir(spool.Path());
    ASSERT_TRUE(Fetch()) << SaidAll();
    SetCurrentDir(cwd);
    // Comparing the whole list also shows that the session gave up before it reported connecting.
    EXPECT_EQ(said, std::vector<std::string>{"Error: Spool-Verzeichnis " + bad + " existiert nicht!"}) << SaidAll();
    EXPECT_TRUE(SpoolFiles().empty()) << bad;
    EXPECT_EQ(mailbox.Messages(), std::vector<std::string>{Message(1)}) << bad;
    EXPECT_EQ(MailCount, 0);
  }
}

}  // namespace
