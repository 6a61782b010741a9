#include "treeview.h"

#include <algorithm>

#include "direct_message.h"
#include "imagelist.h"
#include "strings.h"

namespace {
[[noreturn]] void IndexError(int index) { throw EListError("List index out of bounds (" + IntToStr(index) + ")"); }

// The text an item holds: the tree keeps its own copy, so that showing or measuring an item
// sends nothing to the program (a notification per item made a tree of thousands of nodes
// slow to expand). At most as many characters as a tree asks for an item's text.
std::wstring ItemText(const std::string& text) {
  constexpr size_t kMaxItemText = 259;
  std::wstring wide = ToWide(text);
  if (wide.size() > kMaxItemText) wide.resize(kMaxItemText);
  return wide;
}
}  // namespace

// ---- TTreeNode -----------------------------------------------------------------------

TTreeView& TTreeNode::TreeView() const { return owner_.view_; }

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return children_[static_cast<size_t>(index)].get();
}

int TTreeNode::Index() const {
  const auto& siblings = const_cast<TTreeNodes&>(owner_).SiblingsOf(parent_);
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& siblings = const_cast<TTreeNodes&>(owner_).SiblingsOf(parent_);
  size_t i = static_cast<size_t>(Index()) + 1;
  return i < siblings.size() ? siblings[i].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& siblings = const_cast<TTreeNodes&>(owner_).SiblingsOf(parent_);
  int i = Index();
  return i > 0 ? siblings[static_cast<size_t>(i) - 1].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front().get();
  for (const TTreeNode* node = this; node; node = node->parent_) {
    if (TTreeNode* next = node->GetNextSibling()) return next;
  }
  return nullptr;
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* node = parent_; node; node = node->parent_) ++level;
  return level;
}

void TTreeNode::UpdateItem(UINT mask) {
  TTreeView& view = TreeView();
  if (!handle_ || !view.HandleAllocated()) return;
  TVITEMW item{};
  item.mask = mask | TVIF_HANDLE;
  item.hItem = handle_;
  std::wstring text = ItemText(text_);
  item.pszText = text.data();
  item.iImage = image_index_;
  item.iSelectedImage = selected_index_ < 0 ? image_index_ : selected_index_;
  item.stateMask = TVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(state_index_ < 0 ? 0 : state_index_);
  item.cChildren = children_.empty() ? 0 : 1;
  SendItemMessage(view.Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const std::string& text) {
  text_ = text;
  UpdateItem(TVIF_TEXT);
}
void TTreeNode::SetImageIndex(int index) {
  image_index_ = index;
  UpdateItem(TVIF_IMAGE | TVIF_SELECTEDIMAGE);
}
void TTreeNode::SetSelectedIndex(int index) {
  selected_index_ = index;
  UpdateItem(TVIF_SELECTEDIMAGE);
}
void TTreeNode::SetStateIndex(int index) {
  state_index_ = index;
  UpdateItem(TVIF_STATE);
}

bool TTreeNode::Expanded() const {
  TTreeView& view = TreeView();
  if (!handle_ || !view.HandleAllocated()) return expanded_;
  return (SendItemMessage(view.Handle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(handle_), TVIS_EXPANDED) &
          TVIS_EXPANDED) != 0;
}
void TTreeNode::SetExpanded(bool value) {
  expanded_ = value;
  TTreeView& view = TreeView();
  // A node without an item is hidden under a collapsed parent: its item is made with the
  // expanded state when the parent opens (an expand message per node costs two
  // notifications and a new layout of the window's visible items).
  if (!handle_ || !view.HandleAllocated()) return;
  if (value) owner_.MakeChildItems(this);
  SendItemMessage(view.Handle(), TVM_EXPAND, value ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(handle_));
}
void TTreeNode::Expand(bool recurse) {
  if (recurse) {
    // Bottom up: the descendants without items only note their state, and the window lays
    // out the whole subtree once, when this node opens.
    for (auto& child : children_) {
      if (child->HasChildren()) child->Expand(true);
    }
  }
  SetExpanded(true);
}
void TTreeNode::Collapse(bool recurse) {
  SetExpanded(false);
  if (recurse) {
    for (auto& child : children_) child->Collapse(true);
  }
}
bool TTreeNode::Selected() const { return TreeView().Selected() == this; }
void TTreeNode::SetSelected(bool value) {
  if (value) {
    TreeView().SetSelected(this);
  } else if (Selected()) {
    TreeView().SetSelected(nullptr);
  }
}
void TTreeNode::MakeVisible() {
  TTreeView& view = TreeView();
  if (view.HandleAllocated()) owner_.EnsureItem(this);
  if (handle_ && view.HandleAllocated()) ::SendMessageW(view.Handle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(handle_));
}
void TTreeNode::Delete() { owner_.Delete(this); }
void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_.Delete(children_.back().get());
}

// ---- TTreeNodes ----------------------------------------------------------------------

TTreeNodes::~TTreeNodes() = default;

int TTreeNodes::CountOf(const TTreeNode& node) {
  int count = 1;
  for (const auto& child : node.children_) count += CountOf(*child);
  return count;
}

TTreeNode* TTreeNodes::Root(int index) const {
  if (index < 0 || index >= RootCount()) IndexError(index);
  return roots_[static_cast<size_t>(index)].get();
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int index, const std::string& text, void* data) {
  auto& siblings = SiblingsOf(parent);
  auto node = std::make_unique<TTreeNode>(*this, parent);
  node->text_ = text;
  node->Data = data;
  TTreeNode* raw = node.get();
  siblings.insert(siblings.begin() + index, std::move(node));
  ++count_;
  if (HasChildItems(parent)) CreateItem(raw, index > 0 ? siblings[static_cast<size_t>(index) - 1].get() : nullptr);
  if (parent && parent->children_.size() == 1) parent->UpdateItem(TVIF_CHILDREN);
  return raw;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, void* data) {
  TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
  return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data) {
  return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text, data);
}
TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) {
  return InsertNode(parent, 0, text, nullptr);
}
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text) {
  if (!sibling) return AddObject(nullptr, text, nullptr);
  return InsertNode(sibling->parent_, sibling->Index(), text, nullptr);
}

void TTreeNodes::CreateItem(TTreeNode* node, TTreeNode* previous) {
  if (!view_.HandleAllocated()) return;
  TVINSERTSTRUCTW insert{};
  insert.hParent = node->parent_ ? node->parent_->handle_ : TVI_ROOT;
  insert.hInsertAfter = previous ? previous->handle_ : TVI_FIRST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN;
  std::wstring text = ItemText(node->text_);
  insert.item.pszText = text.data();
  insert.item.lParam = reinterpret_cast<LPARAM>(node);
  insert.item.iImage = node->image_index_;
  insert.item.iSelectedImage = node->selected_index_ < 0 ? node->image_index_ : node->selected_index_;
  insert.item.stateMask = TVIS_STATEIMAGEMASK | TVIS_EXPANDED;
  insert.item.state = INDEXTOSTATEIMAGEMASK(node->state_index_ < 0 ? 0 : node->state_index_);
  if (node->expanded_ && !node->children_.empty()) insert.item.state |= TVIS_EXPANDED;
  insert.item.cChildren = node->children_.empty() ? 0 : 1;
  node->handle_ = reinterpret_cast<HTREEITEM>(
      SendItemMessage(view_.Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void TTreeNodes::CreateItems(std::vector<std::unique_ptr<TTreeNode>>& nodes) {
  TTreeNode* previous = nullptr;
  for (auto& node : nodes) {
    CreateItem(node.get(), previous);
    previous = node.get();
    // The children of an expanded node show: their items are made right after it, in the
    // order the window lists them.
    if (node->expanded_) MakeChildItems(node.get());
  }
}

bool TTreeNodes::HasChildItems(const TTreeNode* parent) const {
  if (!view_.HandleAllocated()) return false;
  return !parent || (parent->handle_ && parent->child_items_);
}

void TTreeNodes::MakeChildItems(TTreeNode* node) {
  if (!node || !node->handle_ || node->child_items_ || !view_.HandleAllocated()) return;
  node->child_items_ = true;
  CreateItems(node->children_);
}

void TTreeNodes::EnsureItem(TTreeNode* node) {
  if (!node || node->handle_ || !view_.HandleAllocated()) return;
  if (node->parent_) {
    EnsureItem(node->parent_);
    MakeChildItems(node->parent_);
  }
}

void TTreeNodes::ForgetHandles(std::vector<std::unique_ptr<TTreeNode>>& nodes) {
  for (auto& node : nodes) {
    node->expanded_ = node->Expanded();
    node->handle_ = nullptr;
    node->child_items_ = false;
    ForgetHandles(node->children_);
  }
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  auto& siblings = SiblingsOf(node->parent_);
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == node; });
  if (it == siblings.end()) return;
  if (view_.saved_selection_ == node) view_.saved_selection_ = nullptr;
  if (node->handle_ && view_.HandleAllocated()) {
    ::SendMessageW(view_.Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->handle_));
  }
  TTreeNode* parent = node->parent_;
  count_ -= CountOf(*node);
  siblings.erase(it);
  if (parent && parent->children_.empty()) parent->UpdateItem(TVIF_CHILDREN);
}

void TTreeNodes::Clear() {
  if (view_.HandleAllocated()) ::SendMessageW(view_.Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  view_.saved_selection_ = nullptr;
  roots_.clear();
  count_ = 0;
}

TTreeNode* TTreeNodes::Item(int index) const {
  if (index < 0 || index >= count_) IndexError(index);
  TTreeNode* node = GetFirstNode();
  for (int i = 0; i < index && node; ++i) node = node->GetNext();
  return node;
}

void TTreeNodes::BeginUpdate() {
  if (update_count_++ == 0 && view_.HandleAllocated()) ::SendMessageW(view_.Handle(), WM_SETREDRAW, FALSE, 0);
}
void TTreeNodes::EndUpdate() {
  if (update_count_ == 0 || --update_count_ > 0) return;
  if (view_.HandleAllocated()) {
    ::SendMessageW(view_.Handle(), WM_SETREDRAW, TRUE, 0);
    view_.Invalidate();
  }
}

// ---- TTreeView -----------------------------------------------------------------------

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), items_(*this) {
  width_ = 121;
  height_ = 97;
  color_ = clWindow;
  SetTabStop(true);
}

TTreeView::~TTreeView() {
  if (images_) images_->RemoveFreeNotification(this);
  if (state_images_) state_images_->RemoveFreeNotification(this);
}

void TTreeView::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.class_name = WC_TREEVIEWW;
  if (ShowLines) params.style |= TVS_HASLINES;
  if (ShowRoot) params.style |= TVS_LINESATROOT;
  if (ShowButtons) params.style |= TVS_HASBUTTONS;
  if (!HideSelection) params.style |= TVS_SHOWSELALWAYS;
  if (!ReadOnly) params.style |= TVS_EDITLABELS;
  if (RowSelect) params.style |= TVS_FULLROWSELECT;
  if (HotTrack) params.style |= TVS_TRACKSELECT;
  params.ex_style |= WS_EX_CLIENTEDGE;
}

void TTreeView::InitializeWnd() {
  ApplyImages();
  if (indent_ > 0) ::SendMessageW(hwnd_, TVM_SETINDENT, static_cast<WPARAM>(indent_), 0);
  items_.CreateItems(items_.roots_);
  if (saved_selection_) SetSelected(saved_selection_);
  saved_selection_ = nullptr;
}

void TTreeView::DestroyWnd() {
  saved_selection_ = Selected();
  items_.ForgetHandles(items_.roots_);
}

void TTreeView::SetIndent(int value) {
  indent_ = value;
  if (HandleAllocated() && value > 0) ::SendMessageW(hwnd_, TVM_SETINDENT, static_cast<WPARAM>(value), 0);
}

void TTreeView::ApplyImages() {
  if (!HandleAllocated()) return;
  ::SendMessageW(hwnd_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
  ::SendMessageW(hwnd_, TVM_SETIMAGELIST, TVSIL_STATE,
                 reinterpret_cast<LPARAM>(state_images_ ? state_images_->Handle() : nullptr));
}

void TTreeView::SetImages(TImageList* images) {
  ReplaceLink(images_, images);
  ApplyImages();
}
void TTreeView::SetStateImages(TImageList* images) {
  ReplaceLink(state_images_, images);
  ApplyImages();
}
void TTreeView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // A freed image list must leave the control too: its handle is gone.
  bool dropped = DropLink(images_, component);
  dropped = DropLink(state_images_, component) || dropped;
  if (dropped) ApplyImages();
}

TTreeNode* TTreeView::Selected() const {
  if (!hwnd_) return saved_selection_;
  auto handle = reinterpret_cast<HTREEITEM>(::SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!handle) return nullptr;
  TVITEMW item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = handle;
  ::SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return reinterpret_cast<TTreeNode*>(item.lParam);
}

void TTreeView::SetSelected(TTreeNode* node) {
  if (!hwnd_) {
    saved_selection_ = node;
    return;
  }
  items_.EnsureItem(node);
  ::SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->handle_ : nullptr));
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
  if (!hwnd_) return nullptr;
  TVHITTESTINFO hit{};
  hit.pt = POINT{x, y};
  auto handle = reinterpret_cast<HTREEITEM>(::SendMessageW(hwnd_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (!handle || !(hit.flags & TVHT_ONITEM)) return nullptr;
  TVITEMW item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = handle;
  ::SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return reinterpret_cast<TTreeNode*>(item.lParam);
}

void TTreeView::FullExpand() {
  items_.BeginUpdate();
  for (auto& root : items_.roots_) root->Expand(true);
  items_.EndUpdate();
}
void TTreeView::FullCollapse() {
  items_.BeginUpdate();
  for (auto& root : items_.roots_) root->Collapse(true);
  items_.EndUpdate();
}

LRESULT TTreeView::CNNotify(NMHDR& header) {
  switch (header.code) {
    case TVN_GETDISPINFOW: {
      auto& info = reinterpret_cast<NMTVDISPINFOW&>(header);
      auto* node = reinterpret_cast<TTreeNode*>(info.item.lParam);
      if (node && (info.item.mask & TVIF_TEXT) && info.item.pszText && info.item.cchTextMax > 0) {
        text_buffer_ = ToWide(node->Text());
        size_t n = std::min(text_buffer_.size(), static_cast<size_t>(info.item.cchTextMax - 1));
        std::copy_n(text_buffer_.begin(), n, info.item.pszText);
        info.item.pszText[n] = L'\0';
      }
      return 0;
    }
    case TVN_SELCHANGEDW: {
      auto& change = reinterpret_cast<NMTREEVIEWW&>(header);
      if (OnChange) OnChange(this, reinterpret_cast<TTreeNode*>(change.itemNew.lParam));
      return 0;
    }
    case TVN_ITEMEXPANDINGW: {
      auto& expand = reinterpret_cast<NMTREEVIEWW&>(header);
      auto* node = reinterpret_cast<TTreeNode*>(expand.itemNew.lParam);
      bool allow = true;
      if (expand.action & TVE_EXPAND) {
        // The children show now: their items are made before the window lays them out.
        items_.MakeChildItems(node);
        if (OnExpanding) OnExpanding(this, node, allow);
      } else if (OnCollapsing) {
        OnCollapsing(this, node, allow);
      }
      return allow ? FALSE : TRUE;
    }
    case TVN_ITEMEXPANDEDW: {
      auto& expand = reinterpret_cast<NMTREEVIEWW&>(header);
      auto* node = reinterpret_cast<TTreeNode*>(expand.itemNew.lParam);
      if (node) node->expanded_ = (expand.action & TVE_EXPAND) != 0;
      if (OnExpanded && (expand.action & TVE_EXPAND)) OnExpanded(this, node);
      return 0;
    }
    case NM_CLICK:
      Click();
      return 0;
    case NM_RCLICK:
      // The tree keeps the right button's release to itself (to tell a click from a
      // drag), so its pop-up menu is asked for here; the answer stops a second request.
      ::SendMessageW(Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()),
                     static_cast<LPARAM>(::GetMessagePos()));
      return TRUE;
    default:
      return 0;
  }
}

void TTreeView::KeyDown(uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  // Shift+F10 asks for the pop-up menu at the tree, as the Apps key does.
  if (key == VK_F10 && (shift & (ssShift | ssAlt | ssCtrl)) == ssShift) {
    key = 0;
    ::SendMessageW(Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), static_cast<LPARAM>(-1));
  }
}
