/*
 * Sets state through the framework's objects and reads it back from the real Windows controls, by
 * window messages or screen pixels, to show that the two agree. Controls are made with a form on
 * the stack as their owner and then given a parent. Their windows must exist before a message can
 * be answered, which is why HandleNeeded or Show comes first. Version texts and shortcut texts are
 * checked without a window.
 */
#include <gtest/gtest.h>

#include "controls/status_bar.h"
#include "controls/version_info.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/form.h"
#include "framework/imagelist.h"
#include "framework/listview.h"
#include "framework/menus.h"
#include "framework/stdctrls.h"
#include "framework/strings.h"
#include "framework/treeview.h"

TEST(VersionInfo, ReadsTheProgramsOwnVersionOnce) {
  TStVersionInfo info(nullptr);
  EXPECT_EQ(info.GetFileVersion(), "1.0.0.0");
  EXPECT_EQ(info.ProductName(), "Tormhollow Parlox");
  EXPECT_EQ(info.GetFileVersion(), "1.0.0.0");
  // Three queries, one read: the version data is kept after the first.
  EXPECT_EQ(info.ReadCount(), 1);
}

TEST(VersionInfo, MissingFileIsRefusedAndLeavesTheName) {
  TStVersionInfo info(nullptr);
  // A refused name must not stick, so the name from before the attempt is compared with the one
  // after it.
  std::string before = info.FileName();
  try {
    info.SetFileName("C:\\no\\such\\file.exe");
    FAIL();
  } catch (const EStVersionInfoError& e) {
    EXPECT_EQ(e.Message(), "Error opening file");
    EXPECT_EQ(e.ErrorId, 73u);
  }
  EXPECT_EQ(info.FileName(), before);
}

TEST(VersionInfo, VersionTextsAsNumbers) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"1.2", 1.2}, {"0.1.1.175", 0.1}, {"4.72.3110.0", 4.72}, {"", 0}, {"1234567.8.9", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TStCustomVersionInfo::VersionToFloat(c.text), c.value) << c.text;
}

TEST(StatusBar, TextPanelsAndTimerRegistrations) {
  TForm form(nullptr);
  auto* bar = new TdfsStatusBar(&form);
  bar->SetParent(&form);
  for (int width : {263, 75}) bar->Panels().Add()->SetWidth(width);
  form.HandleNeeded();
  bar->Panels().GetItem(1)->SetText(" 3 Mails");
  wchar_t text[64] = L"";
  ::SendMessageW(bar->Handle(), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L" 3 Mails");
  EXPECT_EQ(bar->TimerRegistrations(), 0);
  // The panels share one timer that runs at the shortest interval needed: 60000 ms for the date
  // alone, 1000 ms once a time panel joins it, and none when both are normal again.
  bar->Panels().GetItem(0)->SetPanelType(TdfsStatusPanelType::sptDate);
  EXPECT_EQ(bar->TimerInterval(), 60000u);
  bar->Panels().GetItem(1)->SetPanelType(TdfsStatusPanelType::sptTime);
  EXPECT_EQ(bar->TimerInterval(), 1000u);
  bar->Panels().GetItem(1)->SetPanelType(TdfsStatusPanelType::sptNormal);
  bar->Panels().GetItem(0)->SetPanelType(TdfsStatusPanelType::sptNormal);
  EXPECT_EQ(bar->TimerInterval(), 0u);  // the timer is freed
  // Only panels 0 and 1 exist.
  EXPECT_THROW(bar->InvalidatePanel(5), EListError);
}

TEST(ListView, ReportRowsAreReadBackFromTheWindow) {
  TForm form(nullptr);
  auto* view = new TListView(&form);
  view->SetParent(&form);
  view->SetViewStyle(TViewStyle::vsReport);
  view->Columns().Add()->SetCaption("Thread");
  view->Columns().Add()->SetCaption("Typ");
  form.HandleNeeded();
  view->Items().BeginUpdate();
  for (int i = 0; i < 1000; ++i) {
    TListItem* item = view->Items().Add();
    item->SetCaption(std::to_string(i));
    item->SetSubItems({"POP3"});
  }
  view->Items().EndUpdate();
  EXPECT_EQ(::SendMessageW(view->Handle(), LVM_GETITEMCOUNT, 0, 0), 1000);
  wchar_t text[32] = L"";
  LVITEMW item{};
  // Subitem 0 is the caption, so 1 is the "Typ" column; the message below asks for it in the last
  // row, 999.
  item.iSubItem = 1;
  item.pszText = text;
  item.cchTextMax = 32;
  ::SendMessageW(view->Handle(), LVM_GETITEMTEXTW, 999, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, L"POP3");
  view->Items().Item(3)->SetSelected(true);
  EXPECT_EQ(view->Selected(), view->Items().Item(3));
}

TEST(TreeView, TensOfThousandsOfNodes) {
  TForm form(nullptr);
  auto* tree = new TTreeView(&form);
  tree->SetParent(&form);
  form.HandleNeeded();
  tree->Items().BeginUpdate();
  for (int g = 0; g < 100; ++g) {
    TTreeNode* group = tree->Items().Add(nullptr, "group" + std::to_string(g));
    for (int i = 0; i < 300; ++i) tree->Items().AddChild(group, "n" + std::to_string(i))->Data = group;
  }
  tree->Items().EndUpdate();
  // 100 groups and 100 times 300 children make 30100 nodes.
  EXPECT_EQ(tree->Items().Count(), 30100);
  // The window holds items for what can show: the collapsed groups' children come later.
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 100);
  TTreeNode* node = tree->Items().Root(99)->Item(299);
  EXPECT_EQ(node->Text(), "n299");
  EXPECT_EQ(node->Level(), 1);
  tree->SetSelected(node);
  EXPECT_EQ(tree->Selected(), node);
  // Selecting a child opens its group, which adds 300 window items to the 100 groups.
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 400);
  tree->Items().Root(5)->Expand(false);
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 700);
  tree->Items().Root(0)->Delete();
  // The group goes with its children: 30100 less 301 is 29799.
  EXPECT_EQ(tree->Items().Count(), 29799);
}

// A freed image list leaves the controls that showed it: their windows hold no stale handle.
TEST(ImageLinks, AFreedImageListLeavesListAndTreeViews) {
  TForm form(nullptr);
  auto* view = new TListView(&form);
  view->SetParent(&form);
  auto* tree = new TTreeView(&form);
  tree->SetParent(&form);
  form.HandleNeeded();
  // The list has no owner, so the test can delete it while both views still show it.
  auto* images = new TImageList(nullptr);
  images->SetSize(16, 16);
  view->SetSmallImages(images);
  tree->SetImages(images);
  // Without a handle here, the zeros expected after the delete would prove nothing.
  ASSERT_NE(::SendMessageW(view->Handle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
  ASSERT_NE(::SendMessageW(tree->Handle(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
  delete images;
  EXPECT_EQ(view->SmallImages(), nullptr);
  EXPECT_EQ(::SendMessageW(view->Handle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
}

TEST(Menus, ShortCutTexts) {
  struct Case {
    // 32856 is 32768, the Alt bit, plus 88, the code of 'X'. The loop checks both directions, so
    // each text must be exactly the one the converter writes, with Shift before Ctrl, and 0 pairs
    // with the empty text.
    TShortCut shortcut;
    const char* text;
  } cases[] = {{VK_F7, "F7"}, {32856, "Alt+X"}, {static_cast<TShortCut>(scCtrl | scShift | 'S'), "Shift+Ctrl+S"}, {0, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShortCutToText(c.shortcut), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.shortcut);
  }
}

TEST(Form, ModalResultEndsShowModal) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->ModalResult = mrOk;
  // The click is posted, not sent: OnShow returns first, and the click is handled when the modal
  // loop takes messages.
  form.OnShow = TNotifyEvent::FromCallable([&](TObject*) { ::PostMessageW(button->Handle(), BM_CLICK, 0, 0); });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.Visible());
}

TEST(Form, CloseQueryCanRefuse) {
  TForm form(nullptr);
  bool allow = false;
  // `allow` is captured by reference, so changing it later changes the answer of the same handler.
  form.OnCloseQuery = TCloseQueryEvent::FromCallable([&](TObject*, bool& can_close) { can_close = allow; });
  form.Show();
  form.Close();
  EXPECT_TRUE(form.Visible());
  allow = true;
  form.Close();
  EXPECT_FALSE(form.Visible());
}

namespace {
// A panel that counts the idle passes it takes part in.
class TCountingPanel : public TPanel {
 public:
  using TPanel::TPanel;
  void InitiateAction() override { ++initiated; }
  int initiated = 0;
};
}  // namespace

// A shown form's idle pass reaches the visible action clients among its controls, also
// inside other controls; others are passed by, and a hidden form takes no pass.
TEST(Form, TheIdlePassReachesTheVisibleActionClients) {
  TForm form(nullptr);
  // The form owns every panel, while `parent` decides the nesting that the idle pass has to walk.
  auto make = [&](TWinControl* parent, bool client) {
    auto* panel = new TCountingPanel(&form);
    panel->SetParent(parent);
    panel->ActionClient = client;
    return panel;
  };
  TCountingPanel* outer = make(&form, false);
  TCountingPanel* inner = make(outer, true);
  TCountingPanel* hidden = make(&form, true);
  hidden->SetVisible(false);
  TCountingPanel* other = make(&form, false);
  form.UpdateActions();
  // The form is not shown yet, so even a visible action client is left out.
  EXPECT_EQ(inner->initiated, 0);
  form.Show();
  form.UpdateActions();
  EXPECT_EQ(inner->initiated, 1);
  // The pass went through `outer` to reach `inner` without calling `outer` itself.
  EXPECT_EQ(outer->initiated, 0);
  EXPECT_EQ(hidden->initiated, 0);
  EXPECT_EQ(other->initiated, 0);
}

namespace {

// An owner-drawn list box of 20-pixel items in the top left corner of `form`.
TListBox* AddOwnerDrawnList(TForm& form) {
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->SetBounds(0, 0, 150, 100);
  list->SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  list->SetItemHeight(20);
  return list;
}

}  // namespace

// The focus frame of an owner-drawn list box shows exactly while the list has the focus.
TEST(ListBox, FocusFrameGoesWithTheFocus) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  TListBox* list = AddOwnerDrawnList(form);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(0, 120, 150, 20);
  list->Items().Add("first");
  list->Items().Add("second");
  form.Show();
  // Dark pixels down the first item's left edge (the caret's item, not selected), where
  // only the frame draws.
  auto frame_pixels = [&] {
    // The focus change repaints through the message queue, so the queue is worked off before the
    // pixels are read from the window.
    for (int i = 0; i < 20; ++i) Application->ProcessMessages();
    RECT r = list->ItemRect(0);
    HDC dc = ::GetDC(list->Handle());
    int dark = 0;
    // Each dark pixel adds one. GetPixel returns CLR_INVALID outside the visible area, whose red
    // part is 255, so such a pixel counts as light.
    for (int y = r.top; y < r.bottom; ++y) dark += GetRValue(::GetPixel(dc, r.left, y)) < 128;
    ::ReleaseDC(list->Handle(), dc);
    return dark;
  };
  list->SetFocus();
  EXPECT_GT(frame_pixels(), 0);
  edit->SetFocus();
  EXPECT_EQ(frame_pixels(), 0);
  list->SetFocus();
  EXPECT_GT(frame_pixels(), 0);
}

// The item at a point is exact past the 65,536th item, whose index no longer fits in 16
// bits.
TEST(ListBox, ItemAtPosIsExactPastSixteenBits) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  TListBox* list = AddOwnerDrawnList(form);
  ::SendMessageW(list->Handle(), WM_SETREDRAW, FALSE, 0);
  // Redrawing is off while the items go in, so the list does not repaint for each of them. The
  // last index is 65549, which leaves enough rows after 65536 for that item to be scrolled to the
  // top.
  for (int i = 0; i < 65550; ++i) list->Items().Add(IntToStr(i));
  ::SendMessageW(list->Handle(), WM_SETREDRAW, TRUE, 0);
  list->SetTopIndex(65536);
  ASSERT_EQ(list->TopIndex(), 65536);
  for (int row = 0; row < 4; ++row) {
    RECT r = list->ItemRect(65536 + row);
    // Cut to 16 bits, 65536 + row would come back as just `row`. The point lies at half the item's
    // height, away from the borders with its neighbours.
    EXPECT_EQ(list->ItemAtPos(POINT{r.left + 5, (r.top + r.bottom) / 2}, true), 65536 + row) << row;
  }
}
