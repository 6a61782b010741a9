/*
 * Runs the group manager form against two small files in a scratch directory: "box.bl", the
 * server's group list, and "box.rc", the subscriptions. A test writes its files first and then
 * calls Open, because the form reads both lists while it loads. It then calls the form's own event
 * handlers directly instead of sending mouse input. The outcome is read from the tree, as text,
 * tick state or image, or from the bytes that OK writes back to the two files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/group_manager_form.h"
#include "fake_engine.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "message_boxes.h"
#include "tests/engine_support/scratch.h"

namespace {

// Links a fake engine before any form exists and unlinks it only after the form is gone, so the
// form never meets a null engine link.
class GroupManager : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAppClasses();
    SetEngineLink(&engine);
    // The form finds its lists by this name: "box.bl" and "box.rc" lie beside "box.cfg".
    engine.config.FileName = dir / "box.cfg";
    // Shows up as "30" in EditNewArticles and as -30 in the line of a newly ordered group.
    engine.config.NntpArtClAnz = 30;
  }
  void TearDown() override {
    form.reset();
    SetEngineLink(nullptr);
  }
  // A failed ASSERT_TRUE here leaves only Open; the calling test still goes on.
  void Open() {
    form = std::make_unique<TFormGroupManager>(nullptr);
    Application->ProcessMessages();  // the lists load after the window appears
    ASSERT_TRUE(form->Loaded());
  }
  TTreeNode* Root() { return form->Tree->Items().GetFirstNode(); }
  // The node with the text, searched depth first.
  TTreeNode* Node(const std::string& text) {
    // The first match wins. Branches end in ".*", so "a.b" the group and "a.b.*" the branch are
    // told apart.
    for (TTreeNode* node = Root(); node; node = node->GetNext()) {
      if (node->Text() == text) return node;
    }
    ADD_FAILURE() << "no node " << text;
    return nullptr;
  }
  // The tree as indented lines: two blanks per level, "+" for a ticked group.
  std::string Shape() {
    std::string shape;
    for (TTreeNode* node = Root(); node; node = node->GetNext()) {
      shape += std::string(static_cast<size_t>(node->Level()) * 2, ' ') + node->Text() +
               (node->StateIndex() == TFormGroupManager::kTicked ? "+" : "") + "\n";
    }
    return shape;
  }
  // The handler receives only the tree, so the node has to be selected beforehand.
  void DoubleClick(const std::string& text) {
    form->Tree->SetSelected(Node(text));
    form->TreeDblClick(form->Tree);
  }
  // Setting PopupNode replaces opening the popup menu. One handler serves all the subtree commands
  // and tells them apart by the menu item passed as sender.
  void Subtree(const std::string& text, TMenuItem* command) {
    form->PopupNode = Node(text);
    form->TreeConnectClick(command);
  }

  TScratch dir;
  FakeEngine engine;
  std::unique_ptr<TFormGroupManager> form;
};

TEST_F(GroupManager, GroupsBecomeATreeSplitAtTheDots) {
  WriteBytes(dir / "box.bl", "!new_groups:240101 120000\r\na.c \r\na.b.c \r\na.b \r\nde.test \r\n");
  WriteBytes(dir / "box.rc", "a.b.c 7\r\n");
  Open();
  // "/" binds tighter than "+", so the path is built first and the tree text appended. "a.b" is
  // both a group and a branch and gets two nodes; "a.c" comes last although the file lists it
  // first.
  EXPECT_EQ(Shape(), dir / "box.bl" + "\n  a.*\n    a.b\n    a.b.*\n      a.b.c+\n    a.c\n  de.*\n    de.test\n");
  EXPECT_EQ(form->Caption(), "Newsgroups bestellen");
  EXPECT_EQ(form->EditNewArticles->Text(), "30");
  // Branches use images 2 and 3 (selected), groups 0 and 1 (selected).
  EXPECT_EQ(Node("a.*")->ImageIndex(), 2);
  EXPECT_EQ(Node("a.*")->SelectedIndex(), 3);
  EXPECT_EQ(Node("a.b")->ImageIndex(), 0);
  EXPECT_EQ(Node("a.b")->SelectedIndex(), 1);
  EXPECT_TRUE(Root()->Expanded());
}

// Unticking and ticking again by double-click keeps the group's bookkeeping; ticking it by
// a subtree command makes it new.
TEST_F(GroupManager, DoubleClickKeepsTheRestSubtreeCommandsStartAnew) {
  WriteBytes(dir / "box.bl", "!new_groups:240101 120000\r\nx.one \r\nx.two \r\ny.one \r\n");
  WriteBytes(dir / "box.rc", "x.one 41\r\ny.one 99 HdrOnly\r\n");
  Open();
  DoubleClick("x.one");
  EXPECT_EQ(Node("x.one")->StateIndex(), -1);
  DoubleClick("x.one");
  DoubleClick("x.two");
  Subtree("y.*", form->TreeDisconnect);
  Subtree("y.*", form->TreeConnect);
  form->CBHeaderOnly->SetChecked(true);
  form->ButtonOkClick(form->ButtonOk);
  // x.one keeps its 41 and gains no HdrOnly, since the check box affects new orders only. x.two is
  // new, and y.one lost its 99 in the subtree commands, so both get -30.
  EXPECT_EQ(ReadBytes(dir / "box.rc"), "x.one 41\r\nx.two -30 HdrOnly\r\ny.one -30 HdrOnly\r\n");
  EXPECT_EQ(ReadBytes(dir / "box.bl"), "!new_groups:240101 120000\r\nx.one*\r\nx.two*\r\ny.one*\r\n");
}

TEST_F(GroupManager, InvertingASubtreeTurnsEveryGroupOfIt) {
  WriteBytes(dir / "box.bl", "!new_groups:240101 120000\r\nx.a.one \r\nx.a.two \r\nx.b \r\n");
  WriteBytes(dir / "box.rc", "x.a.one 5\r\n");
  Open();
  form->Tree->SetSelected(Node("x.a.*"));
  // The mouse far from the tree: the command works on the selected node.
  ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  // Picks the node the command will work on, as opening the menu would.
  form->TreePopupPopup(form->TreePopup);
  ASSERT_EQ(form->PopupNode, Node("x.a.*"));
  form->TreeConnectClick(form->Teilbauminvertieren1);
  EXPECT_EQ(Node("x.a.one")->StateIndex(), -1);
  EXPECT_EQ(Node("x.a.two")->StateIndex(), TFormGroupManager::kTicked);
  EXPECT_EQ(Node("x.b")->StateIndex(), -1);
  EXPECT_TRUE(Node("x.a.*")->Expanded());
}

// A subscribed group the server no longer lists has no node and leaves ".rc" on OK;
// a non-numeric article count counts 20.
TEST_F(GroupManager, GroupsMissingFromTheServerListAreDropped) {
  WriteBytes(dir / "box.bl", "!new_groups:240101 120000\r\nkeep.me \r\nnew.one \r\n");
  WriteBytes(dir / "box.rc", "gone.group 12\r\nkeep.me 3\r\n");
  Open();
  DoubleClick("new.one");
  form->EditNewArticles->SetText("viele");
  form->ButtonOkClick(form->ButtonOk);
  // "viele" is no number, so new.one gets -20, while keep.me keeps its 3.
  EXPECT_EQ(ReadBytes(dir / "box.rc"), "keep.me 3\r\nnew.one -20\r\n");
}

TEST_F(GroupManager, ANegativeArticleCountIsRefusedAndNothingWritten) {
  const std::string bl = "!new_groups:240101 120000\r\nnew.one \r\n";
  WriteBytes(dir / "box.bl", bl);
  Open();
  DoubleClick("new.one");
  form->EditNewArticles->SetText("-5");
  // Has to exist before the click to record the message box shown during it.
  MessageBoxes boxes;
  form->ButtonOkClick(form->ButtonOk);
  EXPECT_EQ(form->ModalResult(), mrNone);
  EXPECT_FALSE(FileExists(dir / "box.rc"));
  EXPECT_EQ(ReadBytes(dir / "box.bl"), bl);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], "\"Artikel bei Neubestellungen\": bitte eine Zahl von 0 bis 2147483647 eingeben.");
}

// Names of 64 dots and more stay out of the tree; the group after one still finds its place.
TEST_F(GroupManager, TooDeepNamesAreLeftOut) {
  // "a.b" has one dot and the loop adds 63, which makes exactly 64, the first depth left out.
  std::string deep = "a.b";
  for (int i = 0; i < 63; ++i) deep += ".x";
  WriteBytes(dir / "box.bl", "a.a \r\n" + deep + " \r\na.b.y \r\n");
  Open();
  EXPECT_EQ(Shape(), dir / "box.bl" + "\n  a.*\n    a.a\n    a.b.*\n      a.b.y\n");
}

TEST_F(GroupManager, CancellingWritesNothing) {
  const std::string bl = "!new_groups:240101 120000\r\nx.one \r\n";
  WriteBytes(dir / "box.bl", bl);
  WriteBytes(dir / "box.rc", "x.one 1\r\n");
  Open();
  DoubleClick("x.one");
  // Destroying the form without ButtonOkClick is the cancel; the unticking lived only in the tree.
  form.reset();
  EXPECT_EQ(ReadBytes(dir / "box.bl"), bl);
  EXPECT_EQ(ReadBytes(dir / "box.rc"), "x.one 1\r\n");
}

}  // namespace
