// Tree view: nodes with text, data, images and state images. The nodes live in the
// object; the window holds items only for the roots and the children of nodes that were
// expanded (made when a node first expands or is selected), and asks for their texts: a
// tree of a hundred thousand nodes loads as quickly as its top level.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "wincontrol.h"

class TImageList;
class TTreeView;
class TTreeNodes;

class TTreeNode {
 public:
  TTreeNode(TTreeNodes& owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  void* Data = nullptr;
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  int SelectedIndex() const { return selected_index_; }
  void SetSelectedIndex(int index);
  // Index into the state images; -1 for none.
  int StateIndex() const { return state_index_; }
  void SetStateIndex(int index);

  TTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode* Item(int index) const;  // EListError out of range
  bool HasChildren() const { return !children_.empty(); }
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in depth-first order (nullptr after the last).
  TTreeNode* GetNext() const;
  int Index() const;
  int Level() const;
  bool Expanded() const;
  void SetExpanded(bool value);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool value);
  void MakeVisible();
  void Delete();
  void DeleteChildren();
  HTREEITEM ItemId() const { return handle_; }
  TTreeView& TreeView() const;

 private:
  friend class TTreeNodes;
  friend class TTreeView;
  void UpdateItem(UINT mask);
  TTreeNodes& owner_;
  TTreeNode* parent_;
  std::vector<std::unique_ptr<TTreeNode>> children_;
  // The window has items for the children.
  bool child_items_ = false;
  std::string text_;
  int image_index_ = -1;
  int selected_index_ = -1;
  int state_index_ = -1;
  bool expanded_ = false;
  HTREEITEM handle_ = nullptr;
};

class TTreeNodes {
 public:
  explicit TTreeNodes(TTreeView& view) : view_(view) {}
  ~TTreeNodes();
  // Total number of nodes.
  int Count() const { return count_; }
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
  int RootCount() const { return static_cast<int>(roots_.size()); }
  TTreeNode* Root(int index) const;
  // Adds after the last sibling of `sibling` (a root when sibling is nullptr).
  TTreeNode* Add(TTreeNode* sibling, const std::string& text) { return AddObject(sibling, text, nullptr); }
  TTreeNode* AddObject(TTreeNode* sibling, const std::string& text, void* data);
  TTreeNode* AddChild(TTreeNode* parent, const std::string& text) { return AddChildObject(parent, text, nullptr); }
  TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
  TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
  // Inserts before `sibling`.
  TTreeNode* Insert(TTreeNode* sibling, const std::string& text);
  void Delete(TTreeNode* node);
  void Clear();
  // The node at a depth-first index (EListError out of range).
  TTreeNode* Item(int index) const;
  void BeginUpdate();
  void EndUpdate();
  TTreeView& Owner() const { return view_; }

 private:
  friend class TTreeNode;
  friend class TTreeView;
  TTreeNode* InsertNode(TTreeNode* parent, int index, const std::string& text, void* data);
  std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* parent) {
    return parent ? parent->children_ : roots_;
  }
  // Creates the node's item after `previous` (its previous sibling, nullptr for the first).
  void CreateItem(TTreeNode* node, TTreeNode* previous);
  void CreateItems(std::vector<std::unique_ptr<TTreeNode>>& nodes);
  // Whether the window holds items for the children of `parent` (nullptr: the roots).
  bool HasChildItems(const TTreeNode* parent) const;
  // Creates the items of a node's children (once).
  void MakeChildItems(TTreeNode* node);
  // Makes sure the node has its item: the items of its ancestors' children first.
  void EnsureItem(TTreeNode* node);
  void ForgetHandles(std::vector<std::unique_ptr<TTreeNode>>& nodes);
  static int CountOf(const TTreeNode& node);
  TTreeView& view_;
  std::vector<std::unique_ptr<TTreeNode>> roots_;
  int count_ = 0;
  int update_count_ = 0;
};

using TTVChangedEvent = TEvent<TObject*, TTreeNode*>;
using TTVExpandingEvent = TEvent<TObject*, TTreeNode*, bool&>;

class TTreeView : public TWinControl {
 public:
  explicit TTreeView(TComponent* owner);
  ~TTreeView() override;
  TTreeNodes& Items() { return items_; }
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  TTreeNode* GetNodeAt(int x, int y) const;
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  TImageList* StateImages() const { return state_images_; }
  void SetStateImages(TImageList* images);
  bool ReadOnly = true;
  bool ShowLines = true;
  bool ShowRoot = true;
  bool ShowButtons = true;
  bool HideSelection = true;
  bool RowSelect = false;
  // The item under the mouse is underlined.
  bool HotTrack = false;
  // Pixels a level is indented; 0 keeps the system's.
  int Indent() const { return indent_; }
  void SetIndent(int value);
  void FullExpand();
  void FullCollapse();
  TTVChangedEvent OnChange;
  TTVExpandingEvent OnExpanding;
  TTVExpandingEvent OnCollapsing;
  TTVChangedEvent OnExpanded;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  LRESULT CNNotify(NMHDR& header) override;
  void Notification(TComponent* component, TOperation operation) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  friend class TTreeNodes;
  friend class TTreeNode;
  void ApplyImages();
  TTreeNodes items_;
  TImageList* images_ = nullptr;
  TImageList* state_images_ = nullptr;
  TTreeNode* saved_selection_ = nullptr;
  int indent_ = 0;
  std::wstring text_buffer_;
};
