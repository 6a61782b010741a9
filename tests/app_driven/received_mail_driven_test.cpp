#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/files.h"
#include "framework/strings.h"
#include "parlox_program.h"
#include "tests/engine_support/peers.h"
#include "tests/engine_support/scratch.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

const char kGreeting[] = "+OK POP3 scripted\r\n";

// The commands of a run that fetches three mails and their replies.
const std::vector<std::pair<std::string, std::string>>& ThreeMailsDialogue() {
  static const std::vector<std::pair<std::string, std::string>> dialogue = {
      {"USER u", "+OK\r\n"},
      {"PASS p", "+OK\r\n"},
      {"STAT", "+OK 3 120\r\n"},
      {"LIST", "+OK\r\n1 60\r\n2 0\r\n3 60\r\n.\r\n"},
      {"CAPA", "-ERR\r\n"},
      {"RETR 1", "+OK\r\nFrom: eins@example.test\r\nSubject: Erste\r\nDate: Mon, 1 Jan 2024 10:00:00 +0100\r\n\r\nText\r\n.\r\n"},
      {"RETR 2", "+OK\r\n.\r\n"},
      {"RETR 3", "+OK\r\nFrom: drei@example.test\r\nSubject: Dritte\r\nDate: Wed, 3 Jan 2024 10:00:00 +0100\r\n\r\nText\r\n.\r\n"},
      {"DELE 1", "+OK\r\n"},
      {"DELE 2", "+OK\r\n"},
      {"DELE 3", "+OK\r\n"},
      {"QUIT", "+OK\r\n"}};
  return dialogue;
}

// The bytes of the exchange up to QUIT, both ways: what the run moved.
int RunBytesOfThreeMails() {
  int bytes = static_cast<int>(std::string(kGreeting).size());
  for (const auto& [command, reply] : ThreeMailsDialogue()) {
    if (command != "QUIT") bytes += static_cast<int>(command.size() + 2 + reply.size());
  }
  return bytes;
}

// A POP3 server with three messages, the second one empty; `delay_ms` before each reply
// to RETR keeps the run going for a while.
std::string Pop3WithThreeMails(int delay_ms) {
  std::string steps = "{\"send\": " + JsonString(kGreeting) + "}";
  for (const auto& [command, reply] : ThreeMailsDialogue()) {
    steps += ", {\"recv_until\": " + JsonString(command + "\r\n") + "}";
    if (delay_ms > 0 && command.rfind("RETR", 0) == 0) steps += ", {\"sleep_ms\": " + std::to_string(delay_ms) + "}";
    steps += ", {\"send\": " + JsonString(reply) + "}";
  }
  return "{\"timeout\": 60, \"steps\": [" + steps + ", {\"wait_eof\": true}]}";
}

// A POP3 server with one message of 800 bytes that it sends in pieces of 50 bytes, 600 ms
// apart. `before_reply`: the bytes of the exchange before the reply to RETR, both ways.
std::string Pop3WithASlowMail(int& before_reply) {
  const std::vector<std::pair<std::string, std::string>> logon = {{"USER u", "+OK\r\n"},
                                                                  {"PASS p", "+OK\r\n"},
                                                                  {"STAT", "+OK 1 800\r\n"},
                                                                  {"LIST", "+OK\r\n1 800\r\n.\r\n"},
                                                                  {"CAPA", "-ERR\r\n"}};
  std::string steps = "{\"send\": " + JsonString(kGreeting) + "}";
  before_reply = static_cast<int>(std::string(kGreeting).size() + std::string("RETR 1\r\n").size());
  for (const auto& [command, reply] : logon) {
    steps += ", {\"recv_until\": " + JsonString(command + "\r\n") + "}, {\"send\": " + JsonString(reply) + "}";
    before_reply += static_cast<int>(command.size() + 2 + reply.size());
  }
  steps += R"(, {"recv_until": "RETR 1\r\n"}, {"send": "+OK\r\n"}, {"sleep_ms": 600},
              {"send_lines": {"count": 16, "length": 50, "chunk": 50, "delay_ms": 600}}, {"sleep_ms": 1500},
              {"send": ".\r\n"}, {"recv_until": "DELE 1\r\n"}, {"send": "+OK\r\n"},
              {"recv_until": "QUIT\r\n"}, {"send": "+OK\r\n"}, {"wait_eof": true})";
  return "{\"timeout\": 60, \"steps\": [" + steps + "]}";
}

// A POP3 server with `count` + 1 messages that sends the first `count` and never the
// last: the run waits for it until it is stopped. It records "stalled" once the last is
// asked for.
std::string Pop3StallingAfter(int count) {
  const std::string total = std::to_string(count + 1);
  std::string list = "+OK\r\n";
  for (int i = 1; i <= count + 1; ++i) list += std::to_string(i) + " 60\r\n";
  std::vector<std::pair<std::string, std::string>> dialogue = {
      {"USER u", "+OK\r\n"}, {"PASS p", "+OK\r\n"}, {"STAT", "+OK " + total + " 600\r\n"},
      {"LIST", list + ".\r\n"}, {"CAPA", "-ERR\r\n"}};
  for (int i = 1; i <= count; ++i) {
    dialogue.push_back({"RETR " + std::to_string(i), "+OK\r\nFrom: n" + std::to_string(i) +
                                                         "@example.test\r\nSubject: Nummer " + std::to_string(i) +
                                                         "\r\n\r\nText\r\n.\r\n"});
  }
  std::string steps = "{\"send\": " + JsonString(kGreeting) + "}";
  for (const auto& [command, reply] : dialogue) {
    steps += ", {\"recv_until\": " + JsonString(command + "\r\n") + "}, {\"send\": " + JsonString(reply) + "}";
  }
  steps += ", {\"recv_until\": \"RETR " + total + "\\r\\n\"}, {\"record\": \"stalled\"}, {\"wait_eof\": true}";
  return "{\"timeout\": 60, \"steps\": [" + steps + "]}";
}

// The decimal value of a status-bar byte count of up to 1024 bytes (" <n> Bytes"); -1
// for any other text.
int64_t PanelBytes(const std::string& text) {
  int32_t value = -1;
  if (text.size() < 8 || text.compare(text.size() - 6, 6, " Bytes") != 0) return -1;
  return TryStrToInt(Trim(text.substr(0, text.size() - 6)), value) ? value : -1;
}

class ReceivedMail : public ParloxProgram {
 protected:
  // The size field of each entry of the received-mail list.
  std::vector<std::string> Sizes() {
    std::vector<std::string> sizes;
    for (const std::string& text : ListBoxTexts(mails)) sizes.push_back(text.substr(text.find('\x04') + 1));
    return sizes;
  }

  // Starts the program with a box that fetches from the peer into the scratch folder;
  // `more` holds further lines of the box.
  void StartWithBoxOf(ScriptPeer& pop3, int timeout_s = 10, const std::string& more = "") {
    std::string box = scratch / "mail.cfg";
    WriteBytes(box, "### Parlox Configuration File ###\r\npop3server=" + pop3.Address() +
                        "\r\npop3user=u\r\npop3pass=p\r\npop3spool=" + scratch.Path() + "\r\npop3timeout=" +
                        std::to_string(timeout_s) + "\r\n" + more);
    Start();
    LoadBox(box);
  }

  // The spool file names of the received-mail list, sorted.
  std::vector<std::string> ListedFiles() {
    std::vector<std::string> names;
    for (const std::string& text : ListBoxTexts(mails)) {
      names.push_back(ExtractFileName(text.substr(0, text.find('\x01'))));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TScratch scratch;
};

}  // namespace

// While a mail arrives, its session's row shows the bytes of that mail so far (the count
// of the client's last progress report); the status bar counts every byte of the run, the
// log-on and the listing included.
TEST_F(ReceivedMail, ARowShowsItsMailSoFarTheStatusBarEveryByte) {
  int before_reply = 0;
  ScriptPeer pop3(Pop3WithASlowMail(before_reply));
  StartWithBoxOf(pop3);
  Press(VK_F7);
  // The row and the panel of one refresh: the row read first, so that the panel is at
  // least as new.
  int64_t row_bytes = -1, total = -1;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::vector<std::vector<std::string>> rows = ListViewRows(sessions);
        if (rows.size() != 1 || rows[0].size() < 3) return false;
        int32_t value = 0;
        if (!TryStrToInt(rows[0][2], value) || value <= 0) return false;
        row_bytes = value;
        total = PanelBytes(Panels().at(3));
        return true;
      },
      20000));
  ASSERT_GE(total, 0) << Panels().at(3);
  EXPECT_LE(row_bytes, 800);
  EXPECT_GE(total - row_bytes, before_reply) << "row " << row_bytes << ", status bar " << total;
  ASSERT_TRUE(BringToFront(main));
  RECT window;
  ::GetWindowRect(main, &window);
  SaveScreenshot("main_window_row_and_total", nullptr, window);
  ASSERT_TRUE(WaitUntil([&] { return Panels().at(0) == "Die ToDo-Liste ist abgearbeitet"; }, 20000)) << Panels().at(0);
}

// Mails fetched by a run show one entry each; an empty one shows no size; deleting an
// entry through its pop-up menu removes exactly that spool file and that line.
TEST_F(ReceivedMail, EntriesShowTheirSizeAndDeleteOnlyTheirOwnFile) {
  ScriptPeer pop3(Pop3WithThreeMails(0));
  StartWithBoxOf(pop3);
  Press(VK_F7);
  ASSERT_TRUE(WaitUntil([&] { return ListBoxTexts(mails).size() == 3 && Panels().at(1) == " 3 Mails"; }, 15000))
      << ListBoxTexts(mails).size();
  EXPECT_EQ(Sizes(), (std::vector<std::string>{Sizes().at(0), "0", Sizes().at(2)}));
  EXPECT_NE(Sizes().at(0), "0");
  EXPECT_EQ(ListBoxSelection(mails), 2);  // the last one received
  // The status bar shows what the run moved.
  ASSERT_TRUE(WaitUntil([&] { return Panels().at(0) == "Die ToDo-Liste ist abgearbeitet"; })) << Panels().at(0);
  EXPECT_EQ(Panels().at(3), " " + std::to_string(RunBytesOfThreeMails()) + " Bytes");
  EXPECT_NE(Panels().at(4), " 0 cps");
  // Each panel draws its text inside its own part of the bar.
  ASSERT_TRUE(BringToFront(main));
  std::vector<RECT> parts = StatusBarRects(status_bar);
  ASSERT_EQ(parts.size(), 5u);
  for (size_t i = 0; i < parts.size(); ++i) {
    const RECT& part = parts[i];
    auto text_ink = [&] {
      ScreenImage image(status_bar, part);
      return image.Ink(part.left + 3, part.top + 3, part.right - 3, part.bottom - 3);
    };
    EXPECT_TRUE(WaitUntil(text_ink, 3000)) << "no text in panel " << i;
  }
  RECT bar;
  ::GetWindowRect(status_bar, &bar);
  SaveScreenshot("main_window_status_bar", nullptr, bar);
  std::vector<std::string> files = scratch.Files("m*.msg");
  ASSERT_EQ(files.size(), 3u);

  // The size label sits at the bottom right of an item: there for the first, not for the
  // empty second.
  RECT first = ListBoxItemRect(mails, 0), second = ListBoxItemRect(mails, 1);
  auto label_ink = [&](const RECT& item) {
    ScreenImage image(mails, item);
    int middle = item.top + (item.bottom - item.top) / 2;
    return image.Ink(item.right - 40, middle, item.right, item.bottom - 1);
  };
  ASSERT_TRUE(WaitUntil([&] { return label_ink(first); }, 3000)) << "the list is not drawn";
  EXPECT_FALSE(label_ink(second));

  std::string second_path = ListBoxTexts(mails).at(1).substr(0, ListBoxTexts(mails).at(1).find('\x01'));
  ASSERT_TRUE(BringToFront(main));
  ClickClient(mails, {(second.left + second.right) / 2, (second.top + second.bottom) / 2}, MouseButton::Right);
  HWND popup = WaitForTopLevel(program->Id(), "#32768");
  ASSERT_NE(popup, nullptr) << "no pop-up menu";
  EXPECT_EQ(ListBoxSelection(mails), 1);  // the entry under the mouse
  ::Sleep(300);  // the menu's loop takes the keyboard once the pop-up shows
  PressKeys({VK_DOWN, VK_DOWN, VK_RETURN});
  ASSERT_TRUE(WaitUntil([&] { return ListBoxTexts(mails).size() == 2; }, 10000));
  EXPECT_FALSE(FileExists(second_path));
  EXPECT_EQ(scratch.Files("m*.msg").size(), 2u);
  for (const std::string& text : ListBoxTexts(mails)) EXPECT_EQ(text.find(second_path), std::string::npos);
}

// A hard stop while a fetch waits for its next mail: the mails saved before it are all in
// the list (the last ones were not yet reported when the stop let the session go), and
// the status bar counts them.
TEST_F(ReceivedMail, AHardStopListsEveryMailItSaved) {
  const int saved = 20;
  ScriptPeer pop3(Pop3StallingAfter(saved));
  StartWithBoxOf(pop3, 60);
  Press(VK_F7);
  ASSERT_FALSE(pop3.WaitForFile("stalled", 30000).empty()) << "the fetch did not get to its last mail";
  StopHard();
  WaitForRunEnd();
  const std::vector<std::string> files = scratch.Files("m*.msg");
  ASSERT_EQ(files.size(), static_cast<size_t>(saved));
  EXPECT_EQ(ListedFiles(), files);
  EXPECT_EQ(Panels().at(1), " " + std::to_string(saved) + " Mails");
  EXPECT_NE(RunLog().find("User: Tasks hart beenden gew\xe4hlt"), std::string::npos) << RunLog();
  ASSERT_TRUE(BringToFront(main));
  RECT window;
  ::GetWindowRect(main, &window);
  SaveScreenshot("hard_stop_received_mail", nullptr, window);
}

// The same stop when the last mail's file cannot be written: the failure is in the run's
// log, and the list shows exactly the files there are.
TEST_F(ReceivedMail, AHardStopLogsAMailThatCouldNotBeSaved) {
  const int saved = 20;
  ScriptPeer pop3(Pop3StallingAfter(saved));
  CreateDir(scratch / ("m" + std::to_string(saved - 1) + ".tmp"));
  StartWithBoxOf(pop3, 60);
  Press(VK_F7);
  ASSERT_FALSE(pop3.WaitForFile("stalled", 30000).empty()) << "the fetch did not get to its last mail";
  StopHard();
  WaitForRunEnd();
  const std::string log = RunLog();
  EXPECT_NE(log.find("Exception Thread 1: "), std::string::npos) << log;
  const std::vector<std::string> files = scratch.Files("m*.msg");
  EXPECT_EQ(files.size(), static_cast<size_t>(saved - 1));
  EXPECT_EQ(ListedFiles(), files);
  EXPECT_EQ(Panels().at(1), " " + std::to_string(saved - 1) + " Mails");
}

namespace {

// An entry's field: 0 the spool file, 1 the date, 2 the subject, 3 the sender, 4 the size.
std::string Field(const std::string& entry, int field) {
  size_t begin = 0;
  for (int i = 0; i < field; ++i) begin = entry.find(static_cast<char>(i + 1), begin) + 1;
  size_t end = field < 4 ? entry.find(static_cast<char>(field + 1), begin) : std::string::npos;
  return entry.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The number N of a spool file name "m<N>.msg"; -1 for other names.
int SpoolNumber(const std::string& name) {
  int32_t number = -1;
  if (name.size() < 6 || (name[0] != 'm' && name[0] != 'M') || !TryStrToInt(name.substr(1, name.size() - 5), number))
    return -1;
  return number;
}

// Takes the spool files of a run away as the run writes them, as the reader imports them,
// except those numbered up to 1 and from `keep_from` on: a spool folder of tens of
// thousands of files makes every new file slow under Wine, not the list that is tested.
class SpoolImport {
 public:
  SpoolImport(const TScratch& spool, int keep_from)
      : thread_([this, &spool, keep_from] {
          while (!stop_) {
            for (const std::string& name : spool.Files("m*.msg")) {
              int number = SpoolNumber(name);
              if (number > 1 && number < keep_from) ::DeleteFileW(ToWide(spool / name).c_str());
            }
            ::Sleep(100);
          }
        }) {}
  ~SpoolImport() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// More entries than an index of 16 bits counts: a right-click on an entry past 65,535
// selects exactly that entry, and deleting it through the pop-up menu removes its spool file and no other.
TEST_F(ReceivedMail, PastSixteenBitsTheEntryUnderTheMouseIsTheOneDeleted) {
  constexpr int kMails = 65538;  // entries 0 to 65,537: two of them past 65,535
  ScriptPeer pop3("{\"timeout\": 900, \"count\": " + std::to_string(kMails) + "}", "pop3_mailbox.py");
  SpoolImport import(scratch, kMails - 16);
  // A long idle time: a loaded machine may hold the writing of a spool file for seconds.
  StartWithBoxOf(pop3, 120, "pop3keep=enabled\r\n");
  Press(VK_F7);
  ASSERT_TRUE(WaitUntil([&] { return Panels().at(0) == "Die ToDo-Liste ist abgearbeitet"; }, 600000))
      << Panels().at(0) << ", " << ListBoxCount(mails) << " entries";
  import.Stop();
  ASSERT_EQ(ListBoxCount(mails), kMails) << Panels().at(1);
  EXPECT_EQ(Panels().at(1), " " + std::to_string(kMails) + " Mails");
  ASSERT_EQ(ListBoxSelection(mails), kMails - 1);  // the last one received, shown

  // Entry 65,536 (mail 65,537): the low 16 bits of its index name the first entry.
  const int target = 65536;
  const std::string first = ListBoxItemText(mails, 0), chosen = ListBoxItemText(mails, target),
                    next = ListBoxItemText(mails, target + 1);
  ASSERT_EQ(Field(chosen, 2), "Mail 65537");
  ASSERT_EQ(Field(first, 2), "Mail 1");
  ASSERT_TRUE(FileExists(Field(chosen, 0)) && FileExists(Field(first, 0)) && FileExists(Field(next, 0)));
  const size_t files = scratch.Files("m*.msg").size();
  RECT item = ListBoxItemRect(mails, target);
  RECT client;
  ::GetClientRect(mails, &client);
  ASSERT_GE(item.top, 0);
  ASSERT_LE(item.bottom, client.bottom);  // shown above the selected last entry
  ASSERT_TRUE(BringToFront(main));
  ClickClient(mails, {(item.left + item.right) / 2, (item.top + item.bottom) / 2}, MouseButton::Right);
  HWND popup = WaitForTopLevel(program->Id(), "#32768");
  ASSERT_NE(popup, nullptr) << "no pop-up menu";
  EXPECT_EQ(ListBoxSelection(mails), target);
  ::Sleep(300);  // the menu's loop takes the keyboard once the pop-up shows
  RECT window;
  ::GetWindowRect(main, &window);
  SaveScreenshot("received_mail_past_65535", nullptr, window);
  PressKeys({VK_DOWN, VK_DOWN, VK_RETURN});
  ASSERT_TRUE(WaitUntil([&] { return ListBoxCount(mails) == kMails - 1; }, 10000));
  EXPECT_FALSE(FileExists(Field(chosen, 0)));
  EXPECT_TRUE(FileExists(Field(first, 0)));
  EXPECT_TRUE(FileExists(Field(next, 0)));
  EXPECT_EQ(scratch.Files("m*.msg").size(), files - 1);
  EXPECT_EQ(ListBoxItemText(mails, 0), first);
  EXPECT_EQ(ListBoxItemText(mails, target), next);
}
