// Combo controls: an in-place edit control with a drop button and a drop-down window
// (F4, Alt+Up/Down or a press on the button open and close it); the list combo also steps
// through its entries with Up and Down and takes the entry shown on Enter or Tab.
#pragma once

#include "bars/inplace_edit.h"

class TCustomdxBarCombo;
class TdxBarCustomCombo;

class TCustomdxBarComboControl : public TdxBarEditControl {
 public:
  explicit TCustomdxBarComboControl(TdxBarItemLink* link) : TdxBarEditControl(link) {}
  ~TCustomdxBarComboControl() override;

  TCustomdxBarCombo* Combo() const;
  bool DroppedDown() const { return dropped_down_; }
  virtual void SetDroppedDown(bool value);
  // The drop button in bar client coordinates (set by Paint).
  RECT DropButtonRect() const { return drop_button_rect_; }
  // The bar window's combo-button width.
  int ComboButtonWidth() const;
  // An entry of the list was chosen with the mouse.
  virtual void ChooseEntry(int index);
  // The list's keyboard selection moved to an entry.
  virtual void SelectEntry(int index) { (void)index; }
  // The current text changed: the list follows it (list combos).
  virtual void SyncCurrentText() {}

  void Deactivate(bool immediately) override;
  void WndProc(TMessage& message) override;

 protected:
  int ButtonPartWidth() const override { return ComboButtonWidth(); }
  void PaintButtonPart(HDC dc, const RECT& area, bool selected) override;

 private:
  void MouseAfterEdit(TMessage& message);
  bool dropped_down_ = false;
  bool dropped_at_press_ = false;
  RECT drop_button_rect_{0, 0, 0, 0};
  RECT value_rect_{0, 0, 0, 0};
};

class TdxBarComboControl : public TCustomdxBarComboControl {
 public:
  explicit TdxBarComboControl(TdxBarItemLink* link) : TCustomdxBarComboControl(link) {}

  TdxBarCustomCombo* ListCombo() const;
  // The entry shown in the editor; the item's ItemIndex follows it on Enter or Tab.
  int ItemIndex() const { return item_index_; }
  // Shows the entry at the index (the item's Text outside Items) in the editor.
  void ShowEntry(int index);

  void SetFocused(bool value) override;
  void WndProc(TMessage& message) override;
  void ChooseEntry(int index) override;
  void SelectEntry(int index) override;
  void SyncCurrentText() override;

 private:
  int item_index_ = -1;
};

TdxBarItemControl* CreateComboControl(TdxBarItemLink* link);
TdxBarItemControl* CreateListComboControl(TdxBarItemLink* link);
