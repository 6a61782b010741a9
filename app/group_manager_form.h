// The newsgroup manager "Newsgroups bestellen": the server's groups of the current box
// as a tree split at the dots, ticked singly or by subtree; OK writes "<box>.rc" and
// "<box>.bl" back. The lists are loaded once the window shows (WM_LOADGROUPLISTS).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/group_lists.h"
#include "framework/dialogs.h"
#include "framework/form.h"
#include "framework/imagelist.h"
#include "framework/menus.h"
#include "framework/stdctrls.h"
#include "framework/treeview.h"

constexpr UINT WM_LOADGROUPLISTS = 4598;

class TFormGroupManager : public TForm {
 public:
  explicit TFormGroupManager(TComponent* owner);
  ~TFormGroupManager() override;

  TTreeView* Tree = nullptr;
  TPanel* PanelBottom = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* EditNewArticles = nullptr;
  TCheckBox* CBHeaderOnly = nullptr;
  TPanel* PanelButtons = nullptr;
  TButton* ButtonOk = nullptr;
  TButton* Button2 = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TImageList* ImageListTree = nullptr;
  TImageList* ImageListState = nullptr;
  TPopupMenu* TreePopup = nullptr;
  TMenuItem* ItemConnect = nullptr;
  TMenuItem* TreeConnect = nullptr;
  TMenuItem* TreeDisconnect = nullptr;
  TMenuItem* Teilbauminvertieren1 = nullptr;

  // The state image of a ticked group.
  static constexpr int kTicked = 2;
  // Deeper names (64 dots and more) are left out of the tree.
  static constexpr int kMaxDepth = 64;

  // The node the pop-up menu works on.
  TTreeNode* PopupNode = nullptr;
  const TGroupLists& Lists() const { return lists_; }
  // The lists are loaded and the tree is built.
  bool Loaded() const { return loaded_; }

  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void LoadGroupLists();
  void TreeDblClick(TObject* sender);
  void TreePopupPopup(TObject* sender);
  void TreeConnectClick(TObject* sender);
  void ButtonOkClick(TObject* sender);

  // The groups ticked now, in tree order.
  std::vector<TTickedGroup> TickedGroups() const;
  // Applies a subtree mode (1 tick, 2 untick, 3 invert) to the node and below it.
  static void ApplyMode(TTreeNode& node, int mode);

  void Dispatch(TMessage& message) override;

 private:
  void Progress(const std::string& caption);
  void BuildTree();
  void AddGroup(const std::string& name, int level);

  TGroupLists lists_;
  std::array<TTreeNode*, kMaxDepth> last_at_depth_{};
  TTreeNode* root_ = nullptr;
  bool loaded_ = false;
  bool locked_bars_ = false;
  bool previous_lock_ = false;
};
