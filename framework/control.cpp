/*
 * Implements the base of visible controls: place and size, anchors, look inherited from the
 * parent, and mouse events. Setters return early when nothing changes, then store the value and
 * call a change method that descendants can extend. Size changes pass through SetBounds, which
 * applies the constraints, records the anchor base and notifies. A control without a window of its
 * own draws through its parent: Invalidate marks its area there, and PaintTo lends it a context
 * for the length of one Paint.
 */
#include "control.h"

#include <algorithm>

#include "form.h"
#include "menus.h"
#include "wincontrol.h"

TShiftState KeyboardShiftState() {
  TShiftState shift = 0;
  if (::GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (::GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  if (::GetKeyState(VK_LBUTTON) < 0) shift |= ssLeft;
  if (::GetKeyState(VK_RBUTTON) < 0) shift |= ssRight;
  if (::GetKeyState(VK_MBUTTON) < 0) shift |= ssMiddle;
  return shift;
}

// The mouse message flags carry no Alt key, so that one is read from the keyboard state.
TShiftState MouseKeysToShiftState(WPARAM keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

void TSizeConstraints::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TSizeConstraints*>(&source)) {
    MinWidth = other->MinWidth;
    MinHeight = other->MinHeight;
    MaxWidth = other->MaxWidth;
    MaxHeight = other->MaxHeight;
    return;
  }
  TPersistent::Assign(source);
}

namespace {
// A limit of 0 or less means none. The minimum is applied last and wins a conflict: 50 with
// minimum 80 and maximum 60 gives 80.
int Limited(int value, int min, int max) {
  if (max > 0) value = std::min(value, max);
  if (min > 0) value = std::max(value, min);
  return value;
}
}  // namespace

int TSizeConstraints::Width(int width) const { return Limited(width, MinWidth, MaxWidth); }
int TSizeConstraints::Height(int height) const { return Limited(height, MinHeight, MaxHeight); }

TControl::TControl(TComponent* owner) : TComponent(owner) {
  font_.OnChange = TNotifyEvent(this, &TControl::OwnFontChanged);
}

TControl::~TControl() {
  // Ends the menu's link to this control, so that freeing the menu later does not reach a dead
  // one.
  if (popup_menu_) popup_menu_->RemoveFreeNotification(this);
  if (parent_) parent_->RemoveControl(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == popup_menu_) popup_menu_ = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);  // sets parent_
  // Runs after the parent is set, since the anchors are measured against the new parent's client
  // area.
  RecordAnchorPlace();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = Constraints.Width(std::max(width, 0));
  height = Constraints.Height(std::max(height, 0));
  // This return also stops the recursion when a realign triggered below sets the same bounds
  // again.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  bool resized = width != width_ || height != height_;
  // Marks the old area while the fields still hold it; BoundsChanged marks the new one. Without
  // this, the parent would keep showing the control at its former place.
  if (!dynamic_cast<TWinControl*>(this)) Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // While anchoring_ is set the recorded base stays, so later parent sizes are worked out from the
  // same start and the rounding of halves does not add up.
  if (!anchoring_) RecordAnchorPlace();
  BoundsChanged();
  if (resized) Resize();
}

void TControl::ApplyConstraints() {
  SetBounds(left_, top_, Constraints.Width(width_), Constraints.Height(height_));
}

void TControl::SetAnchors(TAnchors anchors) {
  if (anchors == anchors_) return;
  anchors_ = anchors;
  RecordAnchorPlace();
}

void TControl::RecordAnchorPlace() {
  // -1 means nothing is recorded. Left and top anchors alone need no base, because such a control
  // does not move with its parent's size.
  anchor_parent_ = SIZE{-1, -1};
  if (!parent_ || anchors_ == (akLeft | akTop)) return;
  RECT client = parent_->ClientRect();
  anchor_parent_ = SIZE{client.right, client.bottom};
  anchor_bounds_ = BoundsRect();
}

// Moves the recorded edges by the parent's growth since RecordAnchorPlace, which must have stored
// a size. If the parent grew from 200 to 260, a control at 10 to 60 goes to 70 to 120 with the
// right anchor, 10 to 120 with both, and 40 to 90 with neither.
RECT TControl::AnchoredBounds(SIZE parent_client) const {
  RECT r = anchor_bounds_;
  auto follow = [](LONG& start, LONG& end, int grown, bool at_start, bool at_end) {
    if (at_end && !at_start) start += grown;
    if (at_end) end += grown;
    if (!at_start && !at_end) {
      start += grown / 2;
      end += grown / 2;
    }
  };
  follow(r.left, r.right, parent_client.cx - anchor_parent_.cx, anchors_ & akLeft, anchors_ & akRight);
  follow(r.top, r.bottom, parent_client.cy - anchor_parent_.cy, anchors_ & akTop, anchors_ & akBottom);
  // A parent that shrinks a lot can push the far edge past the near one; the size then stops at 0.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void TControl::BoundsChanged() {
  Invalidate();
  if (parent_ && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::SetClientSize(int width, int height) {
  RECT client = ClientRect();
  // Adds the difference between outer and client size: at 200 outside and 184 inside, asking for
  // 300 sets 316. The constraints still apply.
  SetBounds(left_, top_, width_ - client.right + width, height_ - client.bottom + height);
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibleChanged();
}

void TControl::VisibleChanged() {
  if (parent_) {
    parent_->Invalidate();
    parent_->Realign();
  }
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

void TControl::SetText(const std::string& text) {
  if (text == Text()) return;
  text_ = text;
  TextChanged();
  Invalidate();
}

void TControl::SetParentFont(bool value) {
  if (value == parent_font_) return;
  parent_font_ = value;
  if (value) ParentFontChanged();
}

void TControl::OwnFontChanged(TObject*) {
  // A font change that does not come from the parent ends the following of the parent's font.
  if (!font_from_parent_) parent_font_ = false;
  FontChanged();
}

void TControl::FontChanged() { Invalidate(); }

void TControl::ParentFontChanged() {
  if (!parent_font_ || !parent_) return;
  // Set around the Assign so that OwnFontChanged, called through the font's OnChange, leaves
  // parent_font_ on.
  font_from_parent_ = true;
  font_.Assign(parent_->Font());
  font_from_parent_ = false;
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  parent_color_ = false;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  if (value == parent_color_) return;
  parent_color_ = value;
  if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!parent_color_ || !parent_) return;
  if (color_ != parent_->Color()) {
    // Written directly, because SetColor would clear parent_color_ and stop the following.
    color_ = parent_->Color();
    ColorChanged();
  }
}

void TControl::SetBiDiMode(TBiDiMode mode) {
  // Cleared before the comparison, so setting even the current mode stops following the parent.
  parent_bidi_mode_ = false;
  if (mode == bidi_mode_) return;
  bidi_mode_ = mode;
  BiDiModeChanged();
}

void TControl::SetParentBiDiMode(bool value) {
  if (value == parent_bidi_mode_) return;
  parent_bidi_mode_ = value;
  if (value) ParentBiDiModeChanged();
}

void TControl::ParentBiDiModeChanged() {
  if (!parent_bidi_mode_ || !parent_ || bidi_mode_ == parent_->BiDiMode()) return;
  bidi_mode_ = parent_->BiDiMode();
  BiDiModeChanged();
}

bool TControl::ShowHint() const {
  // Climbs until an ancestor has its own setting or there is no parent left.
  if (ParentShowHint && parent_) return parent_->ShowHint();
  return show_hint_;
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == popup_menu_) return;
  // Also moves the free notice from the old menu to the new one, which lets Notification clear the
  // pointer when the menu is freed.
  ReplaceLink(popup_menu_, menu);
}

bool TControl::DoContextPopup(POINT point) {
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, point, handled);
  return handled;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Invalidate() {
  // Windowless: repaint the part of the parent under the control.
  if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
  RECT r = BoundsRect();
  ::InvalidateRect(parent_->Handle(), &r, TRUE);
}

void TControl::Repaint() {
  Invalidate();
  // Update paints the marked area at once; a control without a window has to ask its parent for
  // that.
  if (auto* win = dynamic_cast<TWinControl*>(this)) {
    win->Update();
  } else if (parent_) {
    parent_->Update();
  }
}

// Adds the offset at each level up to the first control with a window, which converts the rest.
// With a control at (5, 7) in a window whose client area starts at (100, 200), point (1, 1)
// becomes (6, 8) and then (106, 208). If no window exists on the way, the result is relative to
// the topmost control.
POINT TControl::ClientToScreen(POINT p) const {
  if (auto* win = dynamic_cast<const TWinControl*>(this)) {
    if (win->HandleAllocated()) {
      ::ClientToScreen(const_cast<TWinControl*>(win)->Handle(), &p);
      return p;
    }
  }
  if (parent_) return parent_->ClientToScreen(POINT{p.x + left_, p.y + top_});
  return p;
}

POINT TControl::ScreenToClient(POINT p) const {
  if (auto* win = dynamic_cast<const TWinControl*>(this)) {
    if (win->HandleAllocated()) {
      ::ScreenToClient(const_cast<TWinControl*>(win)->Handle(), &p);
      return p;
    }
  }
  if (parent_) {
    // The reverse order of ClientToScreen: the parent converts first, then this control's offset
    // is taken off.
    POINT q = parent_->ScreenToClient(p);
    return POINT{q.x - left_, q.y - top_};
  }
  return p;
}

// Gives nullptr when the topmost control is not a form; a form without a parent gives itself.
TCustomForm* TControl::ParentForm() const {
  const TControl* control = this;
  while (control->parent_) control = control->parent_;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

// ---- TGraphicControl ---------------------------------------------------------------

void TGraphicControl::Invalidate() { TControl::Invalidate(); }

// The context belongs to the caller and is only borrowed. Clearing the handle, also when Paint
// throws, puts the context's original objects back and keeps the canvas from drawing on it later.
void TGraphicControl::PaintTo(HDC dc) {
  canvas_.SetHandle(dc);
  canvas_.Font.Assign(Font());
  try {
    Paint();
  } catch (...) {
    canvas_.SetHandle(nullptr);
    throw;
  }
  canvas_.SetHandle(nullptr);
}
