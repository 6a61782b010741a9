// Button controls: a button in a tool bar or an entry in a menu. Sizes for each paint
// style, glyph, caption, check mark, shortcut text and drop-down arrow; checked buttons
// toggle; a drop-down button opens its menu.
#pragma once

#include "bars/item_control.h"

class TdxBarButton;

class TdxBarButtonControl : public TdxBarItemControl {
 public:
  explicit TdxBarButtonControl(TdxBarItemLink* link) : TdxBarItemControl(link) {}
  ~TdxBarButtonControl() override;

  TdxBarButton* Button() const;
  bool DroppedDown() const { return dropped_down_; }
  // The link's paint style; in a tool bar a standard button without glyph shows its caption.
  TdxBarPaintStyle EffectivePaintStyle() const;

  virtual int ArrowWidth() const;
  virtual void ButtonStyleChanged();
  virtual void DownChanged() { Repaint(); }
  virtual void DropDownEnabledChanged() { Repaint(); }
  virtual int ButtonHeight() const;
  virtual int ButtonWidth() const;
  virtual void PaintStyleChanged();
  virtual void CloseUp();
  virtual void DropDown(bool by_mouse);

  int Height() const override;
  int Width() const override;
  void ControlActivate(bool by_mouse) override;
  void Execute() override;
  bool ClosesMenusOnExecute() const override;
  bool IsSelected() const override;
  bool WantsKey(uint16_t key) const override;
  void KeyDown(uint16_t key) override;
  void Deactivate(bool immediately) override;
  void GlyphChanged() override;
  bool WantsCapture() const override { return !dropped_down_; }
  void Paint(const RECT& rect, TdxBarPaintKind kind) override;
  // The strip of the drop-down arrow in the control's rectangle.
  RECT ArrowRect(const RECT& rect) const;
  bool IsDropDown() const;

 private:
  void PaintArrowStrip(HDC dc, RECT strip, bool selected, TdxBarPaintKind kind);
  bool dropped_down_ = false;
};

TdxBarItemControl* CreateButtonControl(TdxBarItemLink* link);
