// Items go into list boxes, combo boxes and tree views without passing the thread's
// WH_CALLWNDPROC hooks (the command bars keep one): under Wine each hooked message costs a
// round trip to the window server, and a mail's header list or form list of tens of
// thousands of items took seconds.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "framework/form.h"
#include "framework/stdctrls.h"
#include "framework/treeview.h"

namespace {

// Counts the item messages and text requests a WH_CALLWNDPROC hook of this thread sees
// while it lives.
class HookedItemMessages {
 public:
  HookedItemMessages() {
    count_ = 0;
    expansions_ = 0;
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, &Seen, nullptr, ::GetCurrentThreadId());
  }
  ~HookedItemMessages() { ::UnhookWindowsHookEx(hook_); }
  HookedItemMessages(const HookedItemMessages&) = delete;
  HookedItemMessages& operator=(const HookedItemMessages&) = delete;
  bool Installed() const { return hook_ != nullptr; }
  int Count() const { return count_; }
  // Expand notifications of a tree.
  int Expansions() const { return expansions_; }

 private:
  static LRESULT CALLBACK Seen(int code, WPARAM flag, LPARAM data) {
    if (code >= 0) {
      const CWPSTRUCT& message = *reinterpret_cast<CWPSTRUCT*>(data);
      // A tree asking the program for an item's text.
      if (message.message == WM_NOTIFY && reinterpret_cast<NMHDR*>(message.lParam)->code == TVN_GETDISPINFOW) ++count_;
      if (message.message == WM_NOTIFY && reinterpret_cast<NMHDR*>(message.lParam)->code == TVN_ITEMEXPANDINGW) {
        ++expansions_;
      }
      switch (message.message) {
        case LB_ADDSTRING: case LB_INSERTSTRING: case CB_ADDSTRING: case CB_INSERTSTRING: case TVM_INSERTITEMW:
          ++count_;
          break;
        default: break;
      }
    }
    return ::CallNextHookEx(nullptr, code, flag, data);
  }
  static inline int count_ = 0;
  static inline int expansions_ = 0;
  HHOOK hook_;
};

constexpr int kItems = 3000;

// A control of `form` with its window made.
template <class Control>
Control* MadeOn(TForm& form) {
  auto* control = new Control(&form);
  control->SetParent(&form);
  form.HandleNeeded();
  return control;
}

}  // namespace

TEST(ItemMessages, ListAndComboItemsPassNoHook) {
  TForm form(nullptr);
  auto* list = MadeOn<TListBox>(form);
  HookedItemMessages hooked;
  ASSERT_TRUE(hooked.Installed());
  // Items before its window: they go in when the window is made.
  auto* combo = new TComboBox(&form);
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  for (int i = 0; i < kItems; ++i) combo->Items().Add("vor " + std::to_string(i));
  combo->SetParent(&form);
  combo->HandleNeeded();
  {
    TControlItemsUpdate update(list->Items());
    for (int i = 0; i < kItems; ++i) list->Items().Add("Zeile " + std::to_string(i));
  }
  EXPECT_EQ(hooked.Count(), 0);
  EXPECT_EQ(::SendMessageW(list->Handle(), LB_GETCOUNT, 0, 0), kItems);
  EXPECT_EQ(::SendMessageW(combo->Handle(), CB_GETCOUNT, 0, 0), kItems);
  wchar_t text[32] = {};
  ::SendMessageW(combo->Handle(), CB_GETLBTEXT, kItems - 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"vor " + std::to_wstring(kItems - 1));
  combo->SetItemIndex(kItems - 2);
  EXPECT_EQ(combo->ItemIndex(), kItems - 2);
  EXPECT_EQ(list->Items()[kItems - 1], "Zeile " + std::to_string(kItems - 1));
}

TEST(ItemMessages, TreeNodesPassNoHook) {
  TForm form(nullptr);
  auto* tree = MadeOn<TTreeView>(form);
  HookedItemMessages hooked;
  ASSERT_TRUE(hooked.Installed());
  tree->Items().BeginUpdate();
  TTreeNode* root = tree->Items().Add(nullptr, "multipart/mixed");
  for (int i = 0; i < kItems; ++i) tree->Items().AddChild(root, "t" + std::to_string(i) + ".txt");
  TTreeNode* long_name = tree->Items().AddChild(root, std::string(1000, 'n'));
  root->Expand(false);
  tree->Items().EndUpdate();
  EXPECT_EQ(hooked.Count(), 0);
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), kItems + 2);
  // The items hold their texts; a renamed node's item follows.
  auto item_text = [&](TTreeNode* node) {
    wchar_t text[1024] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node->ItemId();
    item.pszText = text;
    item.cchTextMax = 1024;
    ::SendMessageW(tree->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return std::wstring(text);
  };
  EXPECT_EQ(item_text(root->Item(kItems - 1)), L"t" + std::to_wstring(kItems - 1) + L".txt");
  EXPECT_EQ(item_text(long_name), std::wstring(259, L'n'));
  root->Item(0)->SetText("umbenannt");
  EXPECT_EQ(item_text(root->Item(0)), L"umbenannt");
}

// A mail's part tree: each multipart node is expanded as soon as its parts are in, the root
// last. The nodes under the still collapsed root go into the window already expanded, and
// only the root's expand passes the hooks.
TEST(ItemMessages, NestedNodesExpandedBeforeTheirParentOpenAtOnce) {
  TForm form(nullptr);
  auto* tree = MadeOn<TTreeView>(form);
  HookedItemMessages hooked;
  ASSERT_TRUE(hooked.Installed());
  constexpr int kGroups = 500;
  tree->Items().BeginUpdate();
  TTreeNode* root = tree->Items().Add(nullptr, "multipart/mixed");
  TTreeNode* deepest = root;
  for (int g = 0; g < kGroups; ++g) {
    TTreeNode* group = tree->Items().AddChild(root, "multipart/alternative");
    tree->Items().AddChild(group, "text/plain");
    TTreeNode* inner = tree->Items().AddChild(group, "multipart/related");
    deepest = tree->Items().AddChild(inner, "text/html");
    inner->Expand(false);
    group->Expand(false);
  }
  TTreeNode* collapsed = tree->Items().AddChild(root, "multipart/mixed");
  tree->Items().AddChild(collapsed, "bild.png");
  root->Expand(false);
  tree->Items().EndUpdate();
  EXPECT_EQ(hooked.Expansions(), 1);
  EXPECT_EQ(hooked.Count(), 0);
  // Every node but the collapsed group's part shows, in depth-first order.
  int visible = 0;
  HTREEITEM last = nullptr;
  for (auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree->Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
       item = reinterpret_cast<HTREEITEM>(
           ::SendMessageW(tree->Handle(), TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)))) {
    if (++visible == 1 + 4 * kGroups) last = item;
  }
  EXPECT_EQ(visible, 1 + 4 * kGroups + 1);
  ASSERT_NE(deepest->ItemId(), nullptr);
  EXPECT_EQ(last, deepest->ItemId());
  EXPECT_TRUE(deepest->Parent()->Expanded());
  EXPECT_FALSE(collapsed->Expanded());
  // A node opened later still expands through the window.
  collapsed->Expand(false);
  EXPECT_TRUE(collapsed->Expanded());
  EXPECT_EQ(hooked.Expansions(), 2);
  deepest->Parent()->Collapse(false);
  EXPECT_FALSE(deepest->Parent()->Expanded());
}
