#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialog_program.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/strings.h"

using namespace guidriver;

namespace {

std::string Message(const std::string& subject) {
  return "From: a@example.test\r\nTo: tester@example.test\r\nSubject: " + subject +
         "\r\nDate: Thu, 01 Jan 2024 00:00:00 +0000\r\nMessage-ID: <" + subject +
         "@example.test>\r\n\r\nText\r\n";
}

std::string ValueIn(const std::string& file, const std::string& key) {
  TStringList lines;
  lines.LoadFromFile(file);
  return lines.Values(key);
}

// A box in client mode as CrossPoint leaves it before the wizard ran.
const char kClientBox[] =
    "Boxname=KUNDE\r\nClient-Mode=J\r\nClient-Path=\r\nClient-Exec=\r\nClient-Spool=\r\nClient-MailInServer=\r\n"
    "Client-MailInUser=\r\nClient-MailInPassword=\r\nClient-MailInPort=\r\nClient-MailOutServer=\r\n"
    "Client-MailOutPort=\r\nClient-NewsServer=\r\nClient-NewsPort=\r\nSysopInFile=\r\nSysopOutFile=\r\n"
    "Username=\r\nDomain=\r\nPointname=\r\nFQDN=\r\n; eigene Zeile\r\n";

// Replaces the text of the focused field.
void Retype(const std::string& text) {
  PressKey(VK_HOME);
  PressKey(VK_END, {VK_SHIFT});
  TypeText(text);
}

size_t SpoolFiles(const std::string& dir) { return FindFiles(dir + "m*.msg").size(); }

}  // namespace

// A user sets up a box with the wizard for a provider it does not know, runs it, and edits it.
TEST_F(DialogProgram, WizardSetsUpABoxThatRuns) {
  Mailbox("tester").Fill({Message("eins"), Message("zwei")});
  WriteBytes(xp + "KUNDE.bfg", kClientBox);
  StartGui();
  Press(VK_F6);
  HWND wizard = WaitForDialog("Exportieren");
  ASSERT_NE(wizard, nullptr);
  Retype(ExcludeTrailingPathDelimiter(xp));
  PressKey(VK_TAB);
  Retype("tester@example.test");
  PressKey(VK_TAB);
  Retype("Test Er");
  PressKey(VK_TAB);
  TypeText("secret");
  PressKey(VK_RETURN);  // the boxes of the directory
  HWND boxes = Child(wizard, "ListBox");
  ASSERT_TRUE(WaitUntil([&] { return ListBoxTexts(boxes) == std::vector<std::string>{"KUNDE"}; }));
  PressKey(VK_RETURN);  // an unknown provider: its servers are asked for
  Retype(PeerAddress("PARLOX_POP3_PORT"));
  PressKey(VK_TAB);
  Retype("tester");
  PressKey(VK_TAB);
  Retype(PeerAddress("PARLOX_SMTPCAP_PORT"));
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return ChildWithText(wizard, "Button", "Beenden") != nullptr; }));
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitClosed(wizard));

  const std::string cfg = prog + "KUNDE.cfg";
  const std::string spool = UpperCase(xp + "mpletest\\");
  EXPECT_EQ(ValueIn(cfg, "Pop3Server"), PeerAddress("PARLOX_POP3_PORT"));
  EXPECT_EQ(ValueIn(cfg, "Pop3User"), "tester");
  EXPECT_EQ(ValueIn(cfg, "Pop3Pass"), "secret");
  EXPECT_EQ(ValueIn(cfg, "SmtpServer"), PeerAddress("PARLOX_SMTPCAP_PORT"));
  const std::string box = xp + "KUNDE.bfg";
  EXPECT_EQ(ValueIn(box, "Client-Mode"), "J");
  EXPECT_EQ(ValueIn(box, "Client-Path"), "PARLOX\\");
  EXPECT_EQ(ValueIn(box, "Client-Exec"), "$CLPATH+PARLOX $CONFIG");
  EXPECT_EQ(ValueIn(box, "Client-Spool"), spool);
  EXPECT_EQ(ValueIn(box, "Client-MailInServer"), PeerAddress("PARLOX_POP3_PORT"));
  EXPECT_EQ(ValueIn(box, "Username"), "tester");
  EXPECT_EQ(ValueIn(box, "Domain"), ".test");
  EXPECT_EQ(ValueIn(box, "Pointname"), "example");
  EXPECT_NE(ReadBytes(box).find("; eigene Zeile\r\n"), std::string::npos);

  // The new box is the window's box now: Start fetches its mail into its spool.
  Press(VK_F7);
  ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }, 30000)) << LiveLog();
  EXPECT_EQ(SpoolFiles(spool), 2u)
      << SpoolFiles(spool) << "\n" << LiveLog();

  // The user edits it: mail stays on the server from now on.
  Press(VK_F3);
  HWND editor = WaitForDialog("Konfiguration");
  ASSERT_NE(editor, nullptr);
  PressKey(VK_TAB, {VK_CONTROL});
  PressKey(VK_TAB, {VK_CONTROL});
  PressKeys({VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_SPACE});  // server, user, password, APOP, keep
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitClosed(editor));
  CloseGui();
  EXPECT_EQ(ValueIn(cfg, "Pop3Keep"), "enabled");
  EXPECT_EQ(ValueIn(cfg, "Pop3Server"), PeerAddress("PARLOX_POP3_PORT"));
}

// MultiStart (F8): both boxes of the program directory chosen, one run fetches the mail
// of both.
TEST_F(DialogProgram, MultiStartRunsTheChosenBoxes) {
  Mailbox("tester").Fill({Message("t1"), Message("t2")});
  Mailbox("spare").Fill({Message("s1"), Message("s2"), Message("s3")});
  for (const char* user : {"tester", "spare"}) {
    WriteBox(UpperCase(user), {},
             {"client-mailinserver=" + PeerAddress("PARLOX_POP3_PORT"), std::string("client-mailinuser=") + user,
              "client-mailinpassword=secret"});
  }
  StartGui();
  Press(VK_F8);
  HWND dialog = WaitForDialog("Mehrere Accounts starten");
  ASSERT_NE(dialog, nullptr);
  HWND files = Child(dialog, "SysListView32");
  ASSERT_NE(files, nullptr);
  std::vector<std::vector<std::string>> rows = ListViewRows(files);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"SPARE", "Parlox", prog + "SPARE.cfg"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"TESTER", "Parlox", prog + "TESTER.cfg"}));
  PressKey(VK_HOME);
  PressKey(VK_END, {VK_SHIFT});
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitClosed(dialog));
  ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }, 30000)) << LiveLog();
  EXPECT_EQ(SpoolFiles(spool), 5u)
      << SpoolFiles(spool) << "\n" << LiveLog();
  EXPECT_TRUE(WaitUntil([&] { return Panels().at(1) == " 5 Mails"; })) << Panels().at(1);
  CloseGui();
}
