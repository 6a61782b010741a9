// The items the user presses or types into: buttons (checked, grouped or with a drop-down
// menu), edit fields and the combo kinds (a text field with a drop-down list).
#pragma once

#include <string>
#include <vector>

#include "bars/items.h"
#include "framework/lists.h"

class TdxBarButton : public TdxBarItem {
 public:
  explicit TdxBarButton(TComponent* owner) : TdxBarItem(owner) {}

  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool value);
  TdxBarButtonStyle ButtonStyle() const { return button_style_; }
  void SetButtonStyle(TdxBarButtonStyle value);
  bool CloseSubMenuOnClick = true;
  bool DropDownEnabled() const { return drop_down_enabled_; }
  void SetDropDownEnabled(bool value);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int value);
  bool Down() const { return down_; }
  void SetDown(bool value);
  TdxBarPopupMenu* DropDownMenu() const { return drop_down_menu_; }
  void SetDropDownMenu(TdxBarPopupMenu* menu);
  bool Lowered() const { return lowered_; }
  void SetLowered(bool value);
  TdxBarPaintStyle PaintStyle() const { return paint_style_; }
  void SetPaintStyle(TdxBarPaintStyle value);

  virtual void ButtonStyleChanged();
  virtual void DownChanged();
  virtual void DropDownEnabledChanged();
  virtual void PaintStyleChanged();
  bool HasAccel(const TdxBarItemLink* link) const override;
  void DoClick() override;
  // Shows the drop-down menu at a screen point, kept clear of the active control.
  virtual void DropDown(int x, int y, bool by_mouse);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  bool allow_all_up_ = false;
  TdxBarButtonStyle button_style_ = TdxBarButtonStyle::bsDefault;
  bool drop_down_enabled_ = true;
  int group_index_ = 0;
  bool down_ = false;
  TdxBarPopupMenu* drop_down_menu_ = nullptr;
  bool lowered_ = false;
  TdxBarPaintStyle paint_style_ = TdxBarPaintStyle::psStandard;
};

class TdxBarEdit : public TdxBarWindowItem {
 public:
  explicit TdxBarEdit(TComponent* owner) : TdxBarWindowItem(owner) {}

  int MaxLength() const { return max_length_; }
  void SetMaxLength(int value) { max_length_ = value < 1 ? 0 : value; }
  bool ReadOnly = false;
  bool ShowCaption() const { return show_caption_; }
  void SetShowCaption(bool value);
  int Width() const { return width_; }
  void SetWidth(int value);

  bool HasAccel(const TdxBarItemLink* link) const override;
  // Fills the rectangle and draws the (current) text.
  virtual void DrawValue(TCanvas& canvas, RECT rect, TdxBarItemLink* link);
  virtual void WidthChanged();

 private:
  int max_length_ = 0;
  bool show_caption_ = false;
  int width_ = 100;
};

using TdxBarCheckKeyForDropDownWindowEvent = TEvent<TObject*, uint16_t, TShiftState, bool&>;
using TdxBarGetDropDownWindowEvent = TEvent<TObject*, HWND&>;

class TCustomdxBarCombo : public TdxBarEdit {
 public:
  explicit TCustomdxBarCombo(TComponent* owner) : TdxBarEdit(owner) {}

  bool ShowEditor() const { return !HideEditor; }
  void SetShowEditor(bool value);
  TdxBarCheckKeyForDropDownWindowEvent OnCheckKeyForDropDownWindow;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnDropDown;
  TdxBarGetDropDownWindowEvent OnGetDropDownWindow;

  virtual bool CheckKeyForDropDownWindow(uint16_t key, TShiftState shift);
  virtual HWND GetDropDownWindow();
  virtual void UpdateDropDownWindow() {}
  virtual void AfterDropDown() {}
  virtual void CloseUp();
  // Shows the drop-down window at the screen point, kept on the monitor's work area.
  virtual void DropDown(int x, int y);
};

// Where a drop-down window of a combo control goes: the wanted top-left, the window's
// size, the control's size, whether the control lies in a horizontal tool bar, and the
// work area of the monitor under the point.
POINT dxBarAdjustDropDownPosition(POINT wanted, SIZE window, SIZE control, bool horizontal_bar, const RECT& work_area);

using TdxBarDrawItemEvent = TEvent<TObject*, int, RECT, unsigned>;
using TdxBarMeasureItemEvent = TEvent<TObject*, int, int&>;

class TdxBarCustomCombo : public TCustomdxBarCombo {
 public:
  explicit TdxBarCustomCombo(TComponent* owner);
  ~TdxBarCustomCombo() override;

  int DropDownCount = 8;
  int DropDownWidth = 0;
  TdxBarDrawItemEvent OnDrawItem;
  TdxBarMeasureItemEvent OnMeasureItem;
  TStringList& Items() { return items_; }
  int ItemIndex() const { return item_index_; }
  virtual void SetItemIndex(int value);
  int ItemHeight = 0;
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool value);
  void SetText(const std::string& value) override;

  bool CheckKeyForDropDownWindow(uint16_t key, TShiftState shift) override;
  // The width of the drop-down list for a control of `control_width` whose caption part
  // is `caption_width` wide.
  int GetDropDownWidth(int control_width, int caption_width);
  // The list's height: 4 plus the heights of the first DropDownCount entries.
  int DropDownListHeight();
  virtual void MeasureItem(int index, int& height);
  virtual void MeasureItemWidth(int index, int& width);
  virtual void DrawItem(int index, RECT rect, unsigned state);
  void DrawValue(TCanvas& canvas, RECT rect, TdxBarItemLink* link) override;
  TCanvas* GetCanvas() { return canvas_; }
  // The entry whose upper-case text agrees longest with the text's start; -1 when none
  // shares the first character.
  int FindPrefix(const std::string& text) const;
  void CurChange() override;

 protected:
  TCanvas* canvas_ = nullptr;
  TCanvas measure_canvas_;

 private:
  void ItemsChanged(TObject*);
  TStringList items_;
  int item_index_ = -1;
};

class TdxBarCombo : public TdxBarCustomCombo {
 public:
  explicit TdxBarCombo(TComponent* owner) : TdxBarCustomCombo(owner) {}
  void SetItemIndex(int value) override;
};

// Button kinds of the quick-customizing window.
class TdxBarQuickCustItem : public TdxBarButton {
 public:
  explicit TdxBarQuickCustItem(TComponent* owner) : TdxBarButton(owner) {}
};
class TdxBarQuickCustExtButton : public TdxBarButton {
 public:
  explicit TdxBarQuickCustExtButton(TComponent* owner) : TdxBarButton(owner) {}
};
