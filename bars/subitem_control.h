// Sub-item controls: a menu title on the main-menu bar or a cascading entry in a menu;
// they open their item's menu, at once from a bar, after 400 ms when the mouse rests on
// them in a menu. Container controls show a list or container item that opens a menu of
// its produced entries.
#pragma once

#include "bars/item_control.h"

class TCustomdxBarSubItem;
class TCustomdxBarContainerItem;

class TdxBarSubItemControl : public TdxBarItemControl {
 public:
  explicit TdxBarSubItemControl(TdxBarItemLink* link) : TdxBarItemControl(link) {}
  ~TdxBarSubItemControl() override;

  TCustomdxBarSubItem* SubItem() const;
  // The hand-over flag given to the next menu that opens (select its first entry).
  bool HandOver = false;

  virtual TdxBarSubMenuControl* SubMenuControl() const;
  virtual void CreateSubMenuControl();
  virtual int SubItemHeight() const;
  virtual int SubItemWidth() const;
  virtual bool CanOpen() const { return true; }

  bool CanExecute() const override { return false; }
  bool ClosesMenusOnExecute() const override { return false; }
  bool OpensSubMenu() const override { return true; }
  void GlyphChanged() override;
  int Height() const override;
  int Width() const override;
  void KeyDown(uint16_t key) override;
  bool WantsKey(uint16_t key) const override;
  void Activate(bool immediately) override;
  void Deactivate(bool immediately) override;
  void ControlActivate(bool by_mouse) override;
  void Paint(const RECT& rect, TdxBarPaintKind kind) override;
  // Whether the control waits on the shared 400 ms timer.
  bool Waiting() const;
  // The shared timer fired (tests call it directly).
  static void PendingTimerFired();

 protected:
  void PaintArrow(HDC dc, const RECT& rect, TdxBarPaintKind kind);
  // Opens the menu at once (Activate's last step).
  void OpenMenu();
};

class TdxBarContainerItemControl : public TdxBarSubItemControl {
 public:
  explicit TdxBarContainerItemControl(TdxBarItemLink* link) : TdxBarSubItemControl(link) {}
  TCustomdxBarContainerItem* Container() const;
  std::string GetCaption() const override;
  bool OpensSubMenu() const override;
  void Paint(const RECT& rect, TdxBarPaintKind kind) override;
  void CreateSubMenuControl() override;
};

TdxBarItemControl* CreateSubItemControl(TdxBarItemLink* link);
TdxBarItemControl* CreateContainerItemControl(TdxBarItemLink* link);
