// The Customize dialog of a bar manager: its tool bars (show, hide, new, rename, delete,
// reset), its commands by category (dragged from here onto bars) and its display options.
// At most one is open in the process; while it is, the manager is in customizing mode.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "bars/bar_types.h"
#include "framework/form.h"
#include "framework/pagecontrol.h"
#include "framework/stdctrls.h"

class TdxBarCustomizingForm;

// The tool-bars list: a check square per row, checked for a visible bar.
class TCheckListBox : public TListBox {
 public:
  explicit TCheckListBox(TComponent* owner);
  TdxBarCustomizingForm* Form = nullptr;
  int CheckWidth() const { return check_width_; }
  TdxBar* Bar(int index) const;

 protected:
  void DrawItem(int index, RECT rect, TOwnerDrawState state) override;
  bool DrawsOwnFocus() const override { return true; }
  void Dispatch(TMessage& message) override;

 private:
  int check_width_ = 16;
};

// The commands of a category, drawn as menu entries; a row dragged out becomes a link
// where it is dropped.
class TCommandsListBox : public TListBox {
 public:
  explicit TCommandsListBox(TComponent* owner);
  TdxBarCustomizingForm* Form = nullptr;
  TdxBarItem* Item(int index) const;

 protected:
  void DrawItem(int index, RECT rect, TOwnerDrawState state) override;
  bool DrawsOwnFocus() const override { return true; }
  void Dispatch(TMessage& message) override;
};

class TdxBarCustomizingForm : public TForm {
 public:
  explicit TdxBarCustomizingForm(TdxBarManager* manager);
  // For the manager of the owner's form, else the first manager (empty without one).
  explicit TdxBarCustomizingForm(TComponent* owner);
  ~TdxBarCustomizingForm() override;

  TPageControl* PageControl = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  TTabSheet* TabSheet4 = nullptr;
  TTabSheet* TabSheet5 = nullptr;
  TButton* BClose = nullptr;
  TButton* BHelp = nullptr;
  TLabel* LabelToobars = nullptr;
  TListBox* BarsListBoxPlace = nullptr;
  TButton* BBarNew = nullptr;
  TButton* BBarRename = nullptr;
  TButton* BBarDelete = nullptr;
  TButton* BBarReset = nullptr;
  TLabel* LabelCategories = nullptr;
  TLabel* LabelCommands = nullptr;
  TListBox* LCategories = nullptr;
  TListBox* LCommandsPlace = nullptr;
  TLabel* DescriptionLabel = nullptr;
  TLabel* LabelDescription = nullptr;
  TPanel* StandardOptionsPanel = nullptr;
  TCheckBox* CBLargeIcons = nullptr;
  TCheckBox* CBHint1 = nullptr;
  TCheckBox* CBHint2 = nullptr;
  TLabel* LabelMenuAnimations = nullptr;
  TComboBox* ComboBoxMenuAnimations = nullptr;
  TPanel* EnhancedOptionsPanel = nullptr;
  TLabel* LabelPersonalized = nullptr;
  TCheckBox* CBMenusShowRecentItemsFirst = nullptr;
  TCheckBox* CBShowFullMenusAfterDelay = nullptr;
  TButton* BResetUsageData = nullptr;
  TLabel* LabelOther = nullptr;
  TCheckBox* CBLargeIconsEx = nullptr;
  TCheckBox* CBHint1Ex = nullptr;
  TCheckBox* CBHint2Ex = nullptr;
  TLabel* LabelMenuAnimationsEx = nullptr;
  TComboBox* ComboBoxMenuAnimationsEx = nullptr;

  TCheckListBox* BarsList = nullptr;
  TCommandsListBox* CommandsList = nullptr;

  TdxBarManager* BarManager() const { return manager_; }

  // ---- Toolbars page ----
  TdxBar* SelectedBar() const;
  void SelectBar(TdxBar* bar);
  // Rename, Delete and Reset follow the selected bar.
  void UpdateBarButtons();
  // Shows or hides the bar of a row (a beep for a bar that may not be closed).
  void ToggleBar(int index);
  void NewBar();
  void RenameBar();
  void DeleteBar();
  // Deletes the bar of a row without asking; the same row (or the new last) is selected.
  void RemoveBar(int index);
  void ResetBar();
  // A bar's caption or visibility changed.
  void RefreshBar(TdxBar* bar);

  // ---- Commands page ----
  // Lists the commands of the selected category and clears the description.
  void CategoryClick(TObject* sender);
  // A right click selects the row under the pointer and lists its commands.
  void CategoryMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  // A command chosen: the bars' selection goes, the description follows.
  void CommandClick();
  void RefreshCommands();
  // Selects the item's category and its row.
  void SelectItem(TdxBarItem* item, bool always);
  void RemoveItem(TdxBarItem* item);

  // ---- Options page ----
  // The Help button shows the manager's glyph and is there when the manager asks for it.
  void RefreshHelpButton();
  void RefreshOptions();
  void RefreshStyle();

  bool Updating() const { return updating_; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  void DoClose(TCloseAction& action) override;

 private:
  void FillBars();
  void FillCategories();
  // The category of the selected row of the categories list (-1 when none).
  int ShownCategory() const;
  // The commands list holds the commands of that category.
  void FillCommands();
  void OptionClick(TObject* sender);
  void MenuAnimationsChange(TObject* sender);
  void ButtonClick(TObject* sender);
  void LoadTexts();

  TdxBarManager* manager_;
  bool updating_ = false;
  std::vector<TdxBarItem*> commands_;
};

// The open Customize dialog (nullptr when none).
TdxBarCustomizingForm* CustomizingForm();
// Opens the dialog for the manager (disabling the forms that carry a manager) or closes it.
void ShowCustomizingForm(TdxBarManager* manager, bool show);
// Keep the open dialog current (each does nothing when none is open).
void RefreshCustomizingBar(TdxBar* bar);
void RefreshCustomizingOptions();
void RefreshCustomizingHelpButton();
// The manager's style changed: the commands list's colour and the options panel follow.
void RefreshCustomizingStyle();
void RefreshCustomizingCommands();
void SelectCustomizingItem(TdxBarItem* item, bool always);
// An item is gone: the commands list is filled again, its row index kept where it can be.
void RemoveCustomizingItem(TdxBarItem* item);
// An item of the dialog's manager changed how it shows, or took another category.
void ItemChangedForCustomizing(TdxBarItem* item);
void ItemCategoryChangedForCustomizing(TdxBarItem* item);
