// Quick customization: the window that opens from the more-buttons mark at the end of a
// tool bar. It shows the bar's buttons that found no room on the bar and the sub-item
// "&Add or Remove Buttons", whose menu lists every link of the bar with a check mark
// (a click shows or hides the link), "&Reset Toolbar" and "&Customize...".
#pragma once

#include <windows.h>

#include "bars/button_control.h"
#include "bars/toolbar_control.h"

class TdxBarSubItem;
class TdxBarQuickCustItem;

class TdxBarQuickControl : public TdxBarControl {
 public:
  // Makes the window's hidden bar in the manager's bars and copies onto it the owner
  // bar's links that have no room on the owner bar.
  TdxBarQuickControl(TdxBarManager* manager, TdxBarControl* owner_window);
  ~TdxBarQuickControl() override;

  TdxBarControl* OwnerWindow() const;
  TdxBar* OwnerBar() const;
  TdxBarSubItem* AddRemoveItem() const { return add_remove_; }
  // Sizes and places the window beside the mark (screen rectangle) and shows it.
  void ShowAt(const RECT& mark);
  // The window's rectangle for a mark and a work area (the placement rules alone).
  RECT PlaceFor(const RECT& mark, SIZE size, const RECT& work_area) const;
  // The window's corner before the work area bounds it; its monitor gives the work area.
  POINT CornerFor(const RECT& mark, SIZE size) const;
  SIZE WindowSize();

  void SetActive(bool value) override;
  HBRUSH BkBrush() const override;
  void Dispatch(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  bool HasFlatShadow() const override;

 private:
  void Fill(TObject* sender);
  void PaintFrame();
  int FrameWidth() const;
  int FrameHeight() const;

  TdxBarControl* owner_window_;
  TdxBarWatch owner_alive_;
  TdxBar* own_bar_ = nullptr;
  TdxBarSubItem* add_remove_ = nullptr;
  TdxBarQuickCustItem* quick_item_ = nullptr;
};

// A row of "&Add or Remove Buttons": stands for one link of the owner bar (kept in the
// row link's Data) and shows or hides it.
class TdxBarQuickCustItemControl : public TdxBarButtonControl {
 public:
  explicit TdxBarQuickCustItemControl(TdxBarItemLink* link) : TdxBarButtonControl(link) {}
  // The owner bar's link the row stands for (nullptr when it went away).
  TdxBarItemLink* BarLink() const;

  std::string GetCaption() const override;
  int ImageIndex() const override;
  TBitmap* GetGlyph() const override;
  std::string GetHint() const override;
  TShortCut ShortCut() const override;
  bool ClosesMenusOnExecute() const override { return false; }
  int Width() const override;
  void Execute() override;
  void Paint(const RECT& rect, TdxBarPaintKind kind) override;
};

// "&Reset Toolbar" in that menu, lined up with the rows.
class TdxBarQuickCustExtButtonControl : public TdxBarButtonControl {
 public:
  explicit TdxBarQuickCustExtButtonControl(TdxBarItemLink* link) : TdxBarButtonControl(link) {}
  // Wider and taller than a plain entry by the check area.
  int Width() const override;
  int Height() const override;
  void Paint(const RECT& rect, TdxBarPaintKind kind) override;
};

TdxBarItemControl* CreateQuickCustItemControl(TdxBarItemLink* link);
TdxBarItemControl* CreateQuickCustExtButtonControl(TdxBarItemLink* link);

// The open quick window (at most one), nullptr when none.
TdxBarQuickControl* dxBarQuickControl();
// Opens the quick window of a bar window at its mark (screen rectangle); false when none
// opened.
bool dxBarOpenQuickCustomizing(TdxBarControl* owner_window, const RECT& mark);
// Frees the quick window of a bar window (its mark left the dropped state).
void dxBarCloseQuickCustomizing(TdxBarControl* owner_window);
// Closes the open quick window at once: its owner's mark goes back to normal.
void dxBarCancelQuickCustomizing();
// A mouse button message went somewhere: closes the quick window unless it is on the
// window or (not a right press) on the owner's mark; the window is not in menu mode.
void dxBarQuickCustomizingMouse(UINT message, POINT screen_point);
// Another bar window selected a control: after 200 ms the quick window closes unless the
// manager's selection lies in the quick window's own chain.
void dxBarQuickCustomizingSelection(TCustomdxBarControl* window);
