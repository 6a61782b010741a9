#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/run_state.h"
#include "engine/tasks.h"
#include "framework/lists.h"
#include "framework/streams.h"
#include "tests/engine_support/scratch.h"

namespace {

// The engine's globals for one test, with settings that never touch the registry.
class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalSettings = new TGlobalConfig("SOFTWARE\\Tormhollow\\ParloxQueueTest");
    GlobalSettings->MaxThreads = 8;
    SendOnly = false;
    ResetDupeSettings();
    EngineStartup();
  }
  void TearDown() override {
    EngineShutdown();
    FreeAndNil(GlobalSettings);
    SendOnly = false;
  }

  // A box in memory whose files would lie in the scratch directory.
  TParloxConfig& Box(const std::string& name, int32_t* index = nullptr) {
    // The reference is taken before the move, because config no longer owns the box afterwards. No
    // .cfg file is written; FileName only tells where the box's group list, box.rc beside box.cfg,
    // is looked for.
    auto config = std::make_unique<TParloxConfig>();
    config->FileName = dir / (name + ".cfg");
    TParloxConfig& ref = *config;
    int32_t i = ConfigList->Append(std::move(config));
    if (index) *index = i;
    return ref;
  }
  void QueueBox(int32_t index) {
    // Every kind is offered for the box; AddTask decides which of them become entries, so a box
    // without servers and dial entry adds none.
    for (TTaskKind kind : {tkDial, tkPOP3, tkSMTP, tkNNTP, tkHangup}) ToDoList->AddTask(kind, index);
  }
  // A box with POP3 and SMTP queued twice: four entries, numbered 1 to 4. Its index.
  int32_t MailBoxQueuedTwice() {
    int32_t index;
    TParloxConfig& box = Box("box", &index);
    box.Pop3Server = "pop";
    box.SmtpServer = "smtp";
    QueueBox(index);
    QueueBox(index);
    return index;
  }
  // "kind:command:sequence:group" per queued entry.
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < ToDoList->Count(); ++i) {
      const TTask& t = ToDoList->Items(i);
      out.push_back(std::to_string(t.Kind) + ":" + t.Command + ":" + std::to_string(t.Sequence) + ":" +
                    std::to_string(t.GroupListIndex));
    }
    return out;
  }

  TScratch dir;
};

TEST_F(Queue, ABoxQueuesItsTasksInTheFixedOrder) {
  int32_t index;
  TParloxConfig& box = Box("full", &index);
  box.DialOnStart = box.HangupOnExit = true;
  box.DialName = "Net";
  box.Pop3Server = "pop";
  box.SmtpServer = "smtp";
  box.NntpServer = "news";
  QueueBox(index);
  // The kind is the enum's number, not the place in the queue: the hang-up is kind 2 but comes
  // last as number 7. The single tkNNTP call yields three entries, and no slices, as there is no
  // full.rc.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1::1:0", "3::2:0", "4::3:0", "5:GetGroups:4:0", "5:SendNews:5:0",
                                                 "5:GetMsgIDs:6:0", "2::7:0"}));
  for (int32_t i = 0; i < ToDoList->Count(); ++i) EXPECT_EQ(ToDoList->Items(i).ConfigIndex, index);
}

TEST_F(Queue, WhatABoxDoesNotAskForIsNotQueued) {
  struct Case {
    const char* name;
    void (*set)(TParloxConfig&);
    bool send_only;
    std::vector<std::string> entries;
  } cases[] = {
      {"dial without entry name", [](TParloxConfig& c) { c.DialOnStart = c.HangupOnExit = true; }, false, {}},
      {"news, no group list", [](TParloxConfig& c) { c.NntpServer = "news"; }, false,
       {"5:GetGroups:1:0", "5:SendNews:2:0", "5:GetMsgIDs:3:0"}},
      {"news without posting", [](TParloxConfig& c) { c.NntpServer = "news", c.NntpPosting = false; }, false,
       {"5:GetGroups:1:0", "5:GetMsgIDs:2:0"}},
      {"send only", [](TParloxConfig& c) { c.Pop3Server = "pop", c.SmtpServer = "smtp", c.NntpServer = "news"; },
       true, {"4::1:0", "5:GetGroups:2:0", "5:SendNews:3:0"}},
  };
  for (const Case& c : cases) {
    EngineShutdown();  // a fresh queue numbers from 1 again
    EngineStartup();
    int32_t index;
    c.set(Box("box", &index));
    // Send only drops the POP3 entry and GetMsgIDs but keeps GetGroups and SendNews. It must be
    // set before QueueBox, because entries are left out while queueing.
    SendOnly = c.send_only;
    QueueBox(index);
    EXPECT_EQ(Entries(), c.entries) << c.name;
  }
}

// A slice names its first and last line, both included and counted from 0. Ten lines with a limit
// of 1 make slices of four, the last being the short 8 9; a limit of 0 still cuts five lines into
// 0 1, 2 3 and 4 4.
TEST_F(Queue, GroupListsAreSlicedByTheSessionLimit) {
  struct Case {
    int lines;
    int max_threads;
    std::vector<std::string> first_and_last;  // commands of the first and last slice
    size_t count;
  } cases[] = {{100, 8, {"0 4", "95 99"}, 20}, {7, 8, {"0 0", "6 6"}, 7}, {0, 8, {}, 0},
               {10, 1, {"0 3", "8 9"}, 3},     {5, 0, {"0 1", "4 4"}, 3}};
  for (const Case& c : cases) {
    std::vector<std::string> slices = GroupListSlices(c.lines, c.max_threads);
    ASSERT_EQ(slices.size(), c.count) << c.lines << "/" << c.max_threads;
    if (c.count) {
      EXPECT_EQ(slices.front(), c.first_and_last[0]);
      EXPECT_EQ(slices.back(), c.first_and_last[1]);
    }
  }
}

TEST_F(Queue, TwoBoxesContinueTheSequenceAndTakeTheirOwnGroupLists) {
  int32_t first, second;
  Box("one", &first).NntpServer = "news";
  Box("two", &second).NntpServer = "news";
  WriteBytes(dir / "one.rc", "de.a 10\r\nde.b 20\r\n");
  WriteBytes(dir / "two.rc", "de.c -50 HdrOnly\r\n");
  GlobalSettings->MaxThreads = 1;
  QueueBox(first);
  QueueBox(second);
  // With a limit of 1 the two lines of one.rc become the slices 0 0 and 1 1, numbered 4 and 5, so
  // the second box starts at 6. Only its slice carries group list 1; its other three entries show
  // 0.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"5:GetGroups:1:0", "5:SendNews:2:0", "5:GetMsgIDs:3:0", "5:0 0:4:0",
                                                 "5:1 1:5:0", "5:GetGroups:6:0", "5:SendNews:7:0", "5:GetMsgIDs:8:0",
                                                 "5:0 0:9:1"}));
  EXPECT_EQ(NNTPTasks->Current, 2);
  EXPECT_EQ(NNTPTasks->Lists(1)[0], "de.c -50 HdrOnly");
}

TEST_F(Queue, GroupListsAreWrittenBackWhole) {
  int32_t index;
  Box("box", &index).NntpServer = "news";
  WriteBytes(dir / "box.rc", "de.a 10\nde.b 20\n");
  QueueBox(index);
  NNTPTasks->Lists(0).Put(1, "de.b 42");
  NNTPTasks->SaveAndClear();
  EXPECT_EQ(ReadBytes(dir / "box.rc"), "de.a 10\r\nde.b 42\r\n");
  EXPECT_EQ(NNTPTasks->Current, 0);
}

TEST_F(Queue, DuplicateSettingsAreCollectedFromEveryBox) {
  struct Step {
    const char* type;
    int32_t size;
    const char* expected_type;
    int32_t expected_size;
  } steps[] = {{"MsgID", 100, "MsgID", 100}, {"MD5", 50, "MD5", 100}, {"CRC", 500, "MD5", 500},
               {"md5", 0, "MD5", 500}};
  // The steps build on each other, as nothing is reset between them. The size is the largest seen
  // so far (100, 50, 500, 0 give 100, 100, 500, 500), and CRC does not displace MD5. None of these
  // boxes names a server, yet its settings count.
  for (const Step& s : steps) {
    int32_t index;
    TParloxConfig& box = Box("box", &index);
    box.NntpDupeType = s.type;
    box.NntpDupeSize = s.size;
    QueueBox(index);
    EXPECT_EQ(DupeType, s.expected_type) << s.type;
    EXPECT_EQ(DupeSize, s.expected_size) << s.type;
  }
  ResetDupeSettings();
  EXPECT_EQ(DupeType, "CRC");
  EXPECT_EQ(DupeSize, 0);
}

TEST_F(Queue, DeleteCurrentRestartsTheWalkAtTheHead) {
  MailBoxQueuedTwice();
  ASSERT_EQ(ToDoList->Count(), 4);
  EXPECT_EQ(ToDoList->First()->Sequence, 1);
  EXPECT_EQ(ToDoList->Next()->Sequence, 2);
  ToDoList->DeleteCurrent();
  // Deleting entry 2 puts the cursor before the head, so entry 1 is returned a second time; a
  // caller that deletes while walking must expect that.
  EXPECT_EQ(ToDoList->Next()->Sequence, 1);
  EXPECT_EQ(ToDoList->Next()->Sequence, 3);
  EXPECT_EQ(ToDoList->Next()->Sequence, 4);
  EXPECT_EQ(ToDoList->Next(), nullptr);
}

// Entries a stopped run left queued keep their numbers; boxes queued later never reuse them.
TEST_F(Queue, ThreadNumbersStayUniqueAfterEntriesWereTaken) {
  const int32_t index = MailBoxQueuedTwice();
  ToDoList->First();
  ToDoList->DeleteCurrent();  // the first two were dispatched
  ToDoList->Next();
  ToDoList->DeleteCurrent();
  QueueBox(index);
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < ToDoList->Count(); ++i) numbers.push_back(ToDoList->Items(i).Sequence);
  // Two entries are left, so the count suggests 3; 3 and 4 are still in use, and the new ones get
  // 5 and 6.
  EXPECT_EQ(numbers, (std::vector<int32_t>{3, 4, 5, 6}));
}

// A task's number is the queue's count + 1: a queue that was worked off numbers from 1
// again; numbers that entries left queued still carry are passed over.
TEST_F(Queue, SequenceIsTheCountPlusOnePastTheNumbersStillQueued) {
  const int32_t index = MailBoxQueuedTwice();
  while (ToDoList->First()) ToDoList->DeleteCurrent();
  QueueBox(index);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"3::1:0", "4::2:0"}));

  QueueBox(index);
  QueueBox(index);  // numbers 1 to 6
  for (int taken = 0; taken < 4; ++taken) {
    ToDoList->First();
    ToDoList->DeleteCurrent();
  }
  QueueBox(index);
  QueueBox(index);
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < ToDoList->Count(); ++i) numbers.push_back(ToDoList->Items(i).Sequence);
  // Entries 5 and 6 remain. The count gives 3 and then 4, both free; with four queued it gives 5,
  // which is passed over along with 6, so 7 and 8 follow. Queue order is thus not number order.
  EXPECT_EQ(numbers, (std::vector<int32_t>{5, 6, 3, 4, 7, 8}));
}

TEST_F(Queue, AnUnreadableGroupListReachesTheCaller) {
  int32_t index;
  Box("box", &index).NntpServer = "news";
  WriteBytes(dir / "box.rc", "de.a 10\r\n");
  // Holding the file open without sharing makes the load fail. A missing list, by contrast, is no
  // error: the box is then queued without slices.
  TFileStream lock(dir / "box.rc", fmOpenReadWrite | fmShareExclusive);
  EXPECT_ANY_THROW(ToDoList->AddTask(tkNNTP, index));
}

TEST_F(Queue, ConfigurationsAreAddressedByIndex) {
  WriteBytes(dir / "box.cfg", "### Parlox Configuration File ###\r\npop3server=pop.example.test\r\n");
  int32_t index = ConfigList->Add(dir / "box.cfg");
  EXPECT_EQ(ConfigList->Items(index).Pop3Server, "pop.example.test");
  EXPECT_THROW(ConfigList->Items(index + 1), ERangeError);
  EXPECT_THROW(ConfigList->Items(-1), ERangeError);
}

}  // namespace
