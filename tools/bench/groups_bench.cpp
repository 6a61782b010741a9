// Newsgroup manager benchmark: a server's list of 100,000 groups opened in the manager,
// groups ticked, a whole tree ticked, the lists saved; and, for comparison, the same
// nodes put straight into a bare tree control of the system.
//
//   groups_bench.exe <directory> [--bare]
//
// Writes box.bl (100,000 groups under the session's header line) and box.rc (200 of them
// subscribed) into the directory and prints one line:
//   groups=<n> nodes=<n> open_ms=<ms> expand_ms=<ms> tick_us=<us> subtree_groups=<n>
//   subtree_ms=<ms> save_ms=<ms> [bare_tree_ms=<ms>]
// open: from creating the dialog to its tree shown (lists read, sorted, tree built and
// painted); expand: a hierarchy opened down to a level of groups; tick: one group shown
// there selected and ticked (double-click), with its repaint; subtree: "Teilbaum
// bestellen" on a top-level hierarchy (its groups ticked, all of it expanded); save: OK.
// With --bare also the time to put every node straight into a system tree control.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/engine_link.h"
#include "app/group_manager_form.h"
#include "app/main_form.h"
#include "engine/config.h"
#include "framework/application.h"
#include "framework/file_replace.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

constexpr int kGroups = 100000;

// Names shaped like a big server's: a dozen top-level hierarchies, two to five levels.
std::vector<std::string> GroupNames() {
  const char* tops[] = {"alt", "comp", "de", "at", "ch", "fr", "it", "nl", "rec", "sci", "soc", "talk", "misc",
                        "news", "uk"};
  const char* mids[] = {"binaries", "comp", "lang", "os", "rec", "sci", "soc", "talk", "test", "markt", "org", "etc"};
  std::set<std::string> names;
  for (int i = 0; static_cast<int>(names.size()) < kGroups; ++i) {
    const int k = i / (15 * 12);
    const int depth = 2 + i % 4;
    std::string name = std::string(tops[i % 15]) + "." + mids[(i / 15) % 12] + ".g" + IntToStr(k % 97);
    for (int j = 3; j <= depth; ++j) name += ".x" + IntToStr(k / 97 + j);
    names.insert(name);
  }
  return {names.begin(), names.end()};
}

void WriteLists(const std::string& dir, const std::vector<std::string>& names) {
  std::string bl = "!new_groups:240101 120000\r\n";
  std::string rc;
  for (size_t i = 0; i < names.size(); ++i) {
    bl += names[i] + " \r\n";
    if (i % 500 == 0) rc += names[i] + " " + IntToStr(static_cast<int64_t>(i)) + "\r\n";
  }
  ReplaceFileContents(dir + "box.bl", bl);
  ReplaceFileContents(dir + "box.rc", rc);
}

void Pump() {
  if (Application) Application->ProcessMessages();
}

void CollectLeaves(TTreeNode* node, std::vector<TTreeNode*>& leaves) {
  if (!node->HasChildren()) {
    leaves.push_back(node);
    return;
  }
  for (int i = 0; i < node->Count(); ++i) CollectLeaves(node->Item(i), leaves);
}

// Below the node, the hierarchy with the most groups directly in it.
TTreeNode* WidestGroupLevel(TTreeNode* node) {
  TTreeNode* best = node;
  size_t best_groups = 0;
  std::vector<TTreeNode*> stack{node};
  while (!stack.empty()) {
    TTreeNode* n = stack.back();
    stack.pop_back();
    size_t groups = 0;
    for (int i = 0; i < n->Count(); ++i) {
      if (n->Item(i)->HasChildren()) {
        stack.push_back(n->Item(i));
      } else {
        ++groups;
      }
    }
    if (groups > best_groups) {
      best = n;
      best_groups = groups;
    }
  }
  return best;
}

// The nodes of the manager's tree put straight into a system tree control (texts given
// with each item), expanded one level under the root and painted.
double BareTreeMs(TTreeNode* root) {
  HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 478, 447, nullptr,
                                  nullptr, nullptr, nullptr);
  const double start = Seconds();
  HWND tree = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_TRACKSELECT, 0, 0, 470,
                                380, parent, nullptr, nullptr, nullptr);
  ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  std::vector<std::pair<TTreeNode*, HTREEITEM>> stack{{root, TVI_ROOT}};
  HTREEITEM first = nullptr;
  while (!stack.empty()) {
    auto [node, parent_item] = stack.back();
    stack.pop_back();
    std::wstring text = ToWide(node->Text());
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent_item;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = text.data();
    auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!first) first = item;
    for (int i = node->Count() - 1; i >= 0; --i) stack.push_back({node->Item(i), item});
  }
  ::SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(first));
  ::UpdateWindow(tree);
  Pump();
  const double ms = (Seconds() - start) * 1e3;
  ::DestroyWindow(parent);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: groups_bench <directory> [--bare]\n");
    return 2;
  }
  const bool bare = argc > 2 && std::string(argv[2]) == "--bare";
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  const std::string dir = IncludeTrailingPathDelimiter(argv[1]);
  const std::vector<std::string> names = GroupNames();
  WriteLists(dir, names);
  RegisterAppClasses();
  EngineLink().Current().FileName = dir + "box.cfg";

  double start = Seconds();
  auto form = std::make_unique<TFormGroupManager>(Application);
  form->Show();
  while (!form->Loaded()) Pump();
  ::UpdateWindow(form->Handle());
  Pump();
  const double open_ms = (Seconds() - start) * 1e3;

  // The user opens a hierarchy down to a level of groups and ticks the groups shown there.
  TTreeNode* root = form->Tree->Items().GetFirstNode();
  TTreeNode* hierarchy = root->Item(root->Count() / 2);
  TTreeNode* level = WidestGroupLevel(hierarchy);
  start = Seconds();
  level->MakeVisible();
  level->Expand(false);
  ::UpdateWindow(form->Handle());
  Pump();
  const double expand_ms = (Seconds() - start) * 1e3;
  std::vector<TTreeNode*> groups;
  for (int i = 0; i < level->Count(); ++i) {
    if (!level->Item(i)->HasChildren()) groups.push_back(level->Item(i));
  }
  const int ticks = static_cast<int>(std::min<size_t>(groups.size(), 200));
  start = Seconds();
  for (int i = 0; i < ticks; ++i) {
    form->Tree->SetSelected(groups[static_cast<size_t>(i)]);
    form->TreeDblClick(form->Tree);
    ::UpdateWindow(form->Tree->Handle());
  }
  Pump();
  const double tick_us = (Seconds() - start) * 1e6 / ticks;

  // "Teilbaum bestellen" on a whole top-level hierarchy: every group of it ticked, all of
  // it expanded.
  int subtree_groups = 0;
  std::vector<TTreeNode*> leaves;
  CollectLeaves(hierarchy, leaves);
  subtree_groups = static_cast<int>(leaves.size());
  start = Seconds();
  form->PopupNode = hierarchy;
  form->TreeConnectClick(form->TreeConnect);
  ::UpdateWindow(form->Handle());
  Pump();
  const double subtree_ms = (Seconds() - start) * 1e3;

  start = Seconds();
  form->ButtonOkClick(form->ButtonOk);
  const double save_ms = (Seconds() - start) * 1e3;

  const int nodes = form->Tree->Items().Count();
  std::printf("groups=%d nodes=%d open_ms=%.0f expand_ms=%.0f tick_us=%.0f subtree_groups=%d subtree_ms=%.0f "
              "save_ms=%.0f",
              form->Lists().AllGroups.Count(), nodes, open_ms, expand_ms, tick_us, subtree_groups, subtree_ms, save_ms);
  if (bare) std::printf(" bare_tree_ms=%.0f", BareTreeMs(root));
  std::printf("\n");
  form.reset();
  return 0;
}
