/*
 * Shows the group lists of a box as a tree and saves the ticks made in it. FormCreate posts a
 * message, Dispatch answers it with LoadGroupLists, and that reads and prepares the lists and
 * builds the tree. Groups are the leaves and carry the tick as their state image; their Data
 * points into lists_, which must therefore outlive the nodes. Double click and pop-up menu change
 * the ticks, and ButtonOkClick collects them and saves. loaded_ separates the two phases: nothing
 * is saved until the tree is complete.
 */
#include "app/group_manager_form.h"

#include "app/dialog_numbers.h"
#include "app/engine_link.h"
#include "app/main_form.h"
#include "engine/config.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/strings.h"

namespace {
constexpr const char* kNewArticlesCaption = "Artikel bei Neubestellungen";
constexpr int64_t kNewArticlesFallback = 20;
constexpr const char* kCaption = "Newsgroups bestellen";

// The text of the intermediate node at depth k: the first k+1 components and ".*".
std::string HierarchyText(const std::string& name, int depth) {
  size_t end = 0;
  // For "de.comp.os" and depth 1 the dots are found at 2 and then 7, which gives "de.comp.*". A
  // name with too few dots is used whole.
  for (int dots = 0; dots <= depth; ++dots) {
    end = name.find('.', dots == 0 ? 0 : end + 1);
    if (end == std::string::npos) return name + ".*";
  }
  return name.substr(0, end) + ".*";
}

// A node without children is taken for a group, since hierarchy nodes are created only on the way
// to a group below them. Data goes along with the tick: null makes RcText write the line of a new
// subscription.
void CollectTicked(const TTreeNode& node, std::vector<TTickedGroup>& ticked) {
  if (!node.HasChildren()) {
    if (node.StateIndex() == TFormGroupManager::kTicked) {
      ticked.push_back({node.Text(), static_cast<const TNodeData*>(node.Data)});
    }
    return;
  }
  for (int i = 0; i < node.Count(); ++i) CollectTicked(*node.Item(i), ticked);
}
}  // namespace

// A new component or event handler needs its entry in these tables before InitInheritedComponent
// runs, under the name the form uses for it.
TFormGroupManager::TFormGroupManager(TComponent* owner) : TForm(owner) {
  THandlerTable& h = Handlers();
  h.Add("FormCreate", TNotifyEvent(this, &TFormGroupManager::FormCreate));
  h.Add("FormDestroy", TNotifyEvent(this, &TFormGroupManager::FormDestroy));
  h.Add("TreeDblClick", TNotifyEvent(this, &TFormGroupManager::TreeDblClick));
  h.Add("TreePopupPopup", TNotifyEvent(this, &TFormGroupManager::TreePopupPopup));
  h.Add("TreeConnectClick", TNotifyEvent(this, &TFormGroupManager::TreeConnectClick));
  h.Add("ButtonOkClick", TNotifyEvent(this, &TFormGroupManager::ButtonOkClick));
  TFieldTable& f = Fields();
  f.Bind("Tree", Tree);
  f.Bind("PanelBottom", PanelBottom);
  f.Bind("Label1", Label1);
  f.Bind("EditNewArticles", EditNewArticles);
  f.Bind("CBHeaderOnly", CBHeaderOnly);
  f.Bind("PanelButtons", PanelButtons);
  f.Bind("ButtonOk", ButtonOk);
  f.Bind("Button2", Button2);
  f.Bind("OpenDialog", OpenDialog);
  f.Bind("ImageListTree", ImageListTree);
  f.Bind("ImageListState", ImageListState);
  f.Bind("TreePopup", TreePopup);
  f.Bind("ItemConnect", ItemConnect);
  f.Bind("TreeConnect", TreeConnect);
  f.Bind("TreeDisconnect", TreeDisconnect);
  f.Bind("Teilbauminvertieren1", Teilbauminvertieren1);
  InitInheritedComponent("TFormGroupManager");
}

TFormGroupManager::~TFormGroupManager() {
  // FormDestroy uses members of this class, so it has to run here, while they still exist.
  DoDestroy();
  // The nodes point into the lists' data: they go first.
  if (Tree) Tree->Items().Clear();
}

// The load is posted, not called, so that creating the form finishes before the long reading
// starts.
void TFormGroupManager::FormCreate(TObject*) {
  EditNewArticles->SetText(IntToStr(EngineLink().Current().NntpArtClAnz));
  PopupNode = nullptr;
  ::PostMessageW(Handle(), WM_LOADGROUPLISTS, 0, 0);
}

void TFormGroupManager::FormDestroy(TObject*) {
  // Puts back the lock state found at loading, not simply false, so bars that were locked before
  // stay locked. Clearing the flag makes a second call do nothing.
  if (locked_bars_ && FormMain && FormMain->dxBarManager) FormMain->dxBarManager->SetLockUpdate(previous_lock_);
  locked_bars_ = false;
}

void TFormGroupManager::Dispatch(TMessage& message) {
  if (message.Msg == WM_LOADGROUPLISTS) {
    LoadGroupLists();
    message.Result = 0;
    return;
  }
  TForm::Dispatch(message);
}

void TFormGroupManager::Progress(const std::string& caption) {
  SetCaption(caption);
  // Lets the new caption appear, but also delivers waiting input in the middle of loading. That is
  // why ButtonOkClick checks loaded_.
  if (Application) Application->ProcessMessages();
}

void TFormGroupManager::LoadGroupLists() {
  if (loaded_) return;
  // The locked_bars_ test keeps a second call, after a failed or cancelled load, from remembering
  // this form's own lock as the previous state.
  if (FormMain && FormMain->dxBarManager && !locked_bars_) {
    previous_lock_ = FormMain->dxBarManager->LockUpdate();
    FormMain->dxBarManager->SetLockUpdate(true);
    locked_bars_ = true;
  }
  lists_.BLFile = ChangeFileExt(EngineLink().Current().FileName, ".bl");
  // Without a list beside the box file the user picks one; cancelling ends the dialog.
  if (!FileExists(lists_.BLFile)) {
    if (!OpenDialog->Execute()) {
      SetModalResult(mrCancel);
      return;
    }
    lists_.BLFile = OpenDialog->FileName;
  }
  // Derived from the ".bl" actually used, so that both files belong together: a chosen "news.bl"
  // goes with "news.rc".
  lists_.RCFile = ChangeFileExt(lists_.BLFile, ".rc");
  try {
    Progress("Lese Liste der Newsgroups");
    lists_.Read();
    Progress("Sortiere Liste der Newsgroups");
    lists_.Prepare();
    Progress("Erstelle Baum mit den Newsgroups");
    BuildTree();
  } catch (const Exception& e) {
    // A partly built tree is dropped. loaded_ stays false, so OK cannot write the lists from it.
    Tree->Items().Clear();
    SetCaption(kCaption);
    MessageDlg("Die Newsgroup-Listen konnten nicht gelesen werden: " + e.Message(), TMsgDlgType::mtError, mbOK);
    SetModalResult(mrCancel);
    return;
  }
  root_->Expand(false);
  SetCaption(kCaption);
  // This drops the names alone. The TNodeData objects stay in the lists' own storage, where the
  // nodes still point to them.
  lists_.ClearSubscribed();
  loaded_ = true;
}

void TFormGroupManager::BuildTree() {
  TTreeNodes& nodes = Tree->Items();
  nodes.BeginUpdate();
  nodes.Clear();
  root_ = nodes.Add(nullptr, lists_.BLFile);
  root_->SetImageIndex(2);
  root_->SetSelectedIndex(3);
  last_at_depth_.fill(nullptr);
  std::string previous;  // the last group placed in the tree
  for (int i = 0; i < lists_.AllGroups.Count(); ++i) {
    const std::string& name = lists_.AllGroups[i];
    // Depth is the index into last_at_depth_, so 63 is the deepest that fits. A skipped name must
    // not become previous either, because that array describes the path of the last group really
    // placed.
    if (GroupDepth(name) >= kMaxDepth) continue;
    AddGroup(name, previous.empty() ? 0 : BranchLevel(previous, name));
    previous = name;
  }
  nodes.EndUpdate();
}

void TFormGroupManager::AddGroup(const std::string& name, int level) {
  TTreeNodes& nodes = Tree->Items();
  const int depth = GroupDepth(name);
  if (level > depth) level = depth;
  // The previous group has at least `level` dots, so the slot above the branch holds a hierarchy
  // node on its path, not a group. After "de.comp.lang", "de.comp.os" has level 2 and goes
  // straight under "de.comp.*" from slot 1. After the group "de.comp" it has level 1, so
  // "de.comp.*" is first created under "de.*", beside that group.
  TTreeNode* parent = level == 0 ? root_ : last_at_depth_[static_cast<size_t>(level) - 1];
  for (int k = level; k <= depth; ++k) {
    TTreeNode* node = nullptr;
    // A group's node shows the group pictures (0, selected 1), a hierarchy the folders
    // (2, selected 3).
    if (k == depth) {
      TNodeData* data = nullptr;
      const bool subscribed = lists_.TakeSubscription(name, data);
      node = nodes.AddChildObject(parent, name, data);
      node->SetImageIndex(0);
      node->SetSelectedIndex(1);
      if (subscribed) node->SetStateIndex(kTicked);
    } else {
      node = nodes.AddChild(parent, HierarchyText(name, k));
      node->SetImageIndex(2);
      node->SetSelectedIndex(3);
    }
    // Deeper slots may keep nodes of earlier groups; the next level never reaches past the depth
    // of the group placed last.
    last_at_depth_[static_cast<size_t>(k)] = node;
    parent = node;
  }
}

void TFormGroupManager::TreeDblClick(TObject*) {
  TTreeNode* node = Tree->Selected();
  if (!node || node->HasChildren() || node == root_) return;
  // A state below 1 counts as not ticked. Data is left alone here, so a group unticked and ticked
  // again by double click keeps its bookkeeping, unlike in ApplyMode.
  node->SetStateIndex(node->StateIndex() < 1 ? kTicked : -1);
}

void TFormGroupManager::TreePopupPopup(TObject*) {
  POINT p{};
  ::GetCursorPos(&p);
  p = Tree->ScreenToClient(p);
  PopupNode = Tree->GetNodeAt(p.x, p.y);
  // With no node under the pointer, the menu works on the selected node.
  if (!PopupNode) PopupNode = Tree->Selected();
}

void TFormGroupManager::ApplyMode(TTreeNode& node, int mode) {
  if (!node.HasChildren()) {
    switch (mode) {
      case 1: node.SetStateIndex(kTicked); break;
      case 2: node.SetStateIndex(-1); break;
      case 3: node.SetStateIndex(node.StateIndex() < 1 ? kTicked : -1); break;
      default: break;
    }
    node.Data = nullptr;  // ticked by a subtree command, a group counts as new
    return;
  }
  for (int i = 0; i < node.Count(); ++i) ApplyMode(*node.Item(i), mode);
}

// The menu items share this handler; the Tag of the one clicked carries the mode for ApplyMode.
void TFormGroupManager::TreeConnectClick(TObject* sender) {
  auto* item = dynamic_cast<TComponent*>(sender);
  if (!PopupNode || !item) return;
  // A root without children would look like a group to ApplyMode and could be ticked.
  if (PopupNode == root_ && !root_->HasChildren()) return;
  TTreeNodes& nodes = Tree->Items();
  nodes.BeginUpdate();
  ApplyMode(*PopupNode, item->Tag);
  PopupNode->Expand(true);
  nodes.EndUpdate();
}

std::vector<TTickedGroup> TFormGroupManager::TickedGroups() const {
  std::vector<TTickedGroup> ticked;
  if (root_) {
    // Starts below the root, because CollectTicked would treat an empty root as a group.
    for (int i = 0; i < root_->Count(); ++i) CollectTicked(*root_->Item(i), ticked);
  }
  return ticked;
}

void TFormGroupManager::ButtonOkClick(TObject*) {
  if (!loaded_) {
    SetModalResult(mrNone);  // the lists are still being read
    return;
  }
  if (!CheckNumberField(*EditNewArticles, kNewArticlesCaption, kNewArticlesFallback, 0, INT32_MAX)) {
    // mrNone keeps the dialog open, so the number can be corrected.
    SetModalResult(mrNone);
    return;
  }
  Progress("Speichere Liste der bestellten Newsgroups");
  try {
    lists_.Save(TickedGroups(), ReadNumber(EditNewArticles->Text(), kNewArticlesFallback, 0, INT32_MAX).value,
                CBHeaderOnly->Checked());
  } catch (const Exception& e) {
    SetCaption(kCaption);
    MessageDlg("Die Newsgroup-Listen konnten nicht gespeichert werden: " + e.Message(), TMsgDlgType::mtError, mbOK);
    // The tree and its ticks are unchanged by a failed save, so the user can press OK again.
    SetModalResult(mrNone);
  }
}
