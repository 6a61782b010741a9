// Controls: the visual components placed on a parent window. TControl holds what every
// control has (bounds, alignment, visibility, enabled state, caption, font, colour, hint,
// popup menu, mouse events); windowless controls (TGraphicControl) are painted by their
// parent. Windowed controls are in wincontrol.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "canvas.h"
#include "classes.h"
#include "graphics.h"

class TWinControl;
class TCustomForm;
class TPopupMenu;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
// The edges of its parent's client area that a control keeps its distance to when the
// parent changes size (a set of these bits). Without akLeft and akRight it keeps its
// place in the middle (likewise without akTop and akBottom).
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
// Reading order, alignment and scroll-bar side: right to left in all three, without the
// alignment, or in the reading order only.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// The smallest and largest width and height a control may take; 0 is no limit.
class TSizeConstraints : public TPersistent {
 public:
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  void Assign(const TPersistent& source) override;
  // The width (height) brought within the limits; a minimum above the maximum wins.
  int Width(int width) const;
  int Height(int height) const;
};

enum TShiftStateFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = unsigned;
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TKeyEvent = TEvent<TObject*, uint16_t&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char&>;
// A context menu is asked for at a client point ((-1, -1) from the keyboard); set the flag
// when the handler dealt with it.
using TContextPopupEvent = TEvent<TObject*, POINT, bool&>;

// The shift state from the keyboard now (GetKeyState).
TShiftState KeyboardShiftState();
// The shift state of a mouse message's key flags (MK_SHIFT ...), plus Alt from the keyboard.
TShiftState MouseKeysToShiftState(WPARAM keys);

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
  virtual RECT ClientRect() const { return RECT{0, 0, width_, height_}; }
  int ClientWidth() const { return ClientRect().right; }
  int ClientHeight() const { return ClientRect().bottom; }
  virtual void SetClientSize(int width, int height);
  void SetClientWidth(int v) { SetClientSize(v, ClientHeight()); }
  void SetClientHeight(int v) { SetClientSize(ClientWidth(), v); }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);
  // Every new size is kept within these (a form's also bound the sizes the user drags it
  // to); ApplyConstraints brings the present size within them after they changed.
  TSizeConstraints Constraints;
  void ApplyConstraints();

  // While ParentBiDiMode the control takes its parent's mode, now and when it changes;
  // setting BiDiMode switches ParentBiDiMode off.
  TBiDiMode BiDiMode() const { return bidi_mode_; }
  void SetBiDiMode(TBiDiMode mode);
  bool ParentBiDiMode() const { return parent_bidi_mode_; }
  void SetParentBiDiMode(bool value);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent visible (and the top window shown).
  virtual bool Showing() const;

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  // Caption and Text are the same string.
  virtual std::string Text() const { return text_; }
  virtual void SetText(const std::string& text);
  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& text) { SetText(text); }

  TFont& Font() { return font_; }
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool value);
  TColor Color() const { return color_; }
  virtual void SetColor(TColor color);
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool value);

  const std::string& Hint() const { return hint_; }
  // Whether the control offers a hint of its own (parts of it may, through CM_HINTSHOW).
  virtual bool HasHint() const { return !hint_.empty(); }
  void SetHint(const std::string& hint) { hint_ = hint; }
  bool ShowHint() const;  // own value, or the parent's while ParentShowHint
  void SetShowHint(bool value) { show_hint_ = value; ParentShowHint = false; }
  bool ParentShowHint = true;

  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu);

  // A visible action client takes part in its form's idle pass (TCustomForm::UpdateActions):
  // InitiateAction lets the commands it shows update themselves.
  bool ActionClient = false;
  virtual void InitiateAction() {}

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TContextPopupEvent OnContextPopup;

  virtual void Click();
  // Runs OnContextPopup for a client point ((-1, -1) from the keyboard); true when handled.
  virtual bool DoContextPopup(POINT point);
  virtual void DblClick();
  virtual void Invalidate();
  void Repaint();

  POINT ClientToScreen(POINT p) const;
  POINT ScreenToClient(POINT p) const;
  // The form the control is on (nullptr when none).
  TCustomForm* ParentForm() const;

  // Mouse input (routed here by the parent for windowless controls).
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);

 protected:
  friend class TWinControl;
  virtual void FontChanged();
  virtual void ColorChanged() { Invalidate(); }
  virtual void TextChanged() {}
  virtual void EnabledChanged() { Invalidate(); }
  virtual void VisibleChanged();
  virtual void BoundsChanged();
  virtual void Resize();
  virtual void BiDiModeChanged() { Invalidate(); }
  // Applies the parent's font / colour / bidirectional mode while ParentFont /
  // ParentColor / ParentBiDiMode.
  void ParentFontChanged();
  void ParentColorChanged();
  void ParentBiDiModeChanged();
  void Notification(TComponent* component, TOperation operation) override;

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::string text_;
  TColor color_ = clBtnFace;

 private:
  void OwnFontChanged(TObject*);
  // Notes the parent's client size and the bounds the anchors keep their distances from.
  void RecordAnchorPlace();
  // The bounds the anchors give for a parent client area of that size.
  RECT AnchoredBounds(SIZE parent_client) const;

  TWinControl* parent_ = nullptr;
  TAlign align_ = TAlign::alNone;
  TAnchors anchors_ = akLeft | akTop;
  SIZE anchor_parent_{-1, -1};  // unknown: the anchors have not been placed from yet
  RECT anchor_bounds_{0, 0, 0, 0};
  bool anchoring_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  TFont font_;
  bool parent_font_ = true;
  bool parent_color_ = false;
  bool font_from_parent_ = false;
  TBiDiMode bidi_mode_ = TBiDiMode::bdLeftToRight;
  bool parent_bidi_mode_ = true;
  std::string hint_;
  bool show_hint_ = false;
  TPopupMenu* popup_menu_ = nullptr;
};

// A control without a window of its own, painted by its parent through Paint.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
  TCanvas& Canvas() { return canvas_; }
  void Invalidate() override;
  // Paints into the parent's context, already offset to this control's top-left.
  void PaintTo(HDC dc);

 protected:
  virtual void Paint() {}

 private:
  TCanvas canvas_;
};
