/*
 * Measures, draws and operates one button on a tool bar or in a menu, including buttons that
 * toggle and buttons with a drop-down menu. Sizes come from the paint style, the metrics of bar
 * and manager, and the rotation; Paint splits its rectangle into a body and, for a drop-down, an
 * arrow strip by the same rules. Mouse and keys lead to DropDown or Execute. The flag
 * dropped_down_ ties these together: DropDown sets it, CloseUp clears it, and while it is set the
 * button neither executes nor opens its menu again.
 */
#include "bars/button_control.h"

#include <algorithm>

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/button_items.h"
#include "bars/drawing.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/strings.h"

TdxBarItemControl* CreateButtonControl(TdxBarItemLink* link) { return new TdxBarButtonControl(link); }

TdxBarButtonControl::~TdxBarButtonControl() {
  // An open drop-down menu goes with the control (with its bar window, say).
  if (!dropped_down_) return;
  // Cleared first, so that a CloseUp during the closing returns at once.
  dropped_down_ = false;
  TdxBarButton* button = Button();
  TdxBarPopupMenu* popup = button && !button->IsDestroying() ? button->DropDownMenu() : nullptr;
  auto* menu = popup ? dynamic_cast<TdxBarSubMenuControl*>(popup->ItemLinks().BarControl()) : nullptr;
  // The popup menu may be open for another control; then it isn't this one's to close.
  if (!menu || menu->OwnerControl() != this) return;
  menu->SetOwnerControl(nullptr);  // a control that goes is not repainted
  // An exception must not leave a destructor.
  ExceptionBarrier(button, [menu] { menu->CloseMenu(); });
}

TdxBarButton* TdxBarButtonControl::Button() const { return dynamic_cast<TdxBarButton*>(Item()); }

bool TdxBarButtonControl::IsDropDown() const {
  TdxBarButton* button = Button();
  return button && button->ButtonStyle() == TdxBarButtonStyle::bsDropDown;
}

TdxBarPaintStyle TdxBarButtonControl::EffectivePaintStyle() const {
  TdxBarPaintStyle style = ItemLink() ? ItemLink()->PaintStyle() : TdxBarPaintStyle::psStandard;
  // Without a glyph the standard style would leave a bar button blank, so the caption steps in. In
  // a menu the style stays.
  if (!IsMenu() && style == TdxBarPaintStyle::psStandard && !HasGlyph()) style = TdxBarPaintStyle::psCaption;
  return style;
}

// ---- sizes ---------------------------------------------------------------------------

int TdxBarButtonControl::ArrowWidth() const {
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(BarControl())) return menu->ArrowColumnWidth();
  return BarManager() ? BarManager()->ArrowWidth() : 9;
}

int TdxBarButtonControl::ButtonHeight() const {
  TdxBarManager* manager = BarManager();
  TCustomdxBarControl* bar = BarControl();
  if (!manager || !bar) return 0;
  int height;
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(bar)) {
    height = menu->GlyphColumnWidth() + (IsFlat() ? 2 : 0);
  } else {
    TdxBarPaintStyle style = EffectivePaintStyle();
    if (style == TdxBarPaintStyle::psCaption || style == TdxBarPaintStyle::psCaptionGlyph) {
      // For a rotated button this is the thickness across the bar, as Width swaps the two
      // measures, so the manager's ButtonWidth is the minimum there.
      height = std::max(bar->TextRowHeight(), IsRotated() ? manager->ButtonWidth() : manager->ButtonHeight());
    } else {
      height = manager->ButtonHeight();
    }
  }
  if (Button() && Button()->Lowered()) height += 2;
  return height;
}

int TdxBarButtonControl::ButtonWidth() const {
  TdxBarManager* manager = BarManager();
  TCustomdxBarControl* bar = BarControl();
  if (!manager || !bar) return 0;
  int width;
  int text = bar->TextExtent(dxBarStripAmpersands(GetCaption())).cx;
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(bar)) {
    int column = menu->GlyphColumnWidth();
    // A glyph column on either side of the text, plus 6. Text 50 and column 20 give 50 + 40 + 6 =
    // 96; a shortcut of 30 adds 30 + 20 - 6 = 44, making 140, and the flat look 9 more, 149.
    width = text + 2 * column + 6;
    if (ShortCut()) width += bar->TextExtent(ShortCutToText(ShortCut())).cx + column - 6;
    if (IsFlat()) width += 9;
  } else {
    switch (EffectivePaintStyle()) {
      case TdxBarPaintStyle::psCaption:
        width = text + FontPointSize();
        break;
      case TdxBarPaintStyle::psCaptionGlyph:
        width = text + (IsRotated() ? manager->ButtonHeight() : manager->ButtonWidth()) + 4;
        break;
      default:
        width = manager->ButtonWidth();
    }
  }
  if (Button() && Button()->Lowered()) width += 2;
  return width;
}

int TdxBarButtonControl::Height() const {
  TdxBarPaintStyle style = EffectivePaintStyle();
  // Rotated text runs down the bar, so its length becomes the height. Styles without a caption on
  // the bar keep their measures. Width must use the same condition.
  bool swap = IsRotated() && (style == TdxBarPaintStyle::psCaption || style == TdxBarPaintStyle::psCaptionGlyph);
  return swap ? ButtonWidth() : ButtonHeight();
}

int TdxBarButtonControl::Width() const {
  TdxBarPaintStyle style = EffectivePaintStyle();
  bool swap = IsRotated() && (style == TdxBarPaintStyle::psCaption || style == TdxBarPaintStyle::psCaptionGlyph);
  int width = swap ? ButtonHeight() : ButtonWidth();
  // Added after the swap, because ArrowRect takes the strip from the right edge in a vertical bar
  // too. In a menu the strip comes out of the entry's own width.
  if (!IsMenu() && IsDropDown()) width += ArrowWidth();
  return width;
}

void TdxBarButtonControl::ButtonStyleChanged() {
  if (BarControl()) BarControl()->Relayout();
}

void TdxBarButtonControl::PaintStyleChanged() {
  if (BarControl()) BarControl()->Relayout();
}

void TdxBarButtonControl::GlyphChanged() {
  // With psStandard, a glyph that comes or goes can switch EffectivePaintStyle to or from
  // psCaption and so change the size. With another link style a repaint will do.
  if (ItemLink() && ItemLink()->PaintStyle() != TdxBarPaintStyle::psStandard) {
    Repaint();
  } else if (BarControl()) {
    BarControl()->Relayout();
  }
}

// ---- clicks and keys -----------------------------------------------------------------

RECT TdxBarButtonControl::ArrowRect(const RECT& rect) const {
  RECT strip = rect;
  strip.left = rect.right - ArrowWidth();
  return strip;
}

void TdxBarButtonControl::ControlActivate(bool by_mouse) {
  TdxBarItemControl::ControlActivate(by_mouse);
  if (IsDropDown() && BarControl() && BarControl()->HandleAllocated() && IsMouseDownOn()) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(BarControl()->Handle(), &cursor);
    RECT strip = ArrowRect(ItemLink()->ItemRect);
    if (::PtInRect(&strip, cursor)) {
      DropDown(true);
      return;
    }
  }
  if (!IsDropDown() && IsMenu()) return;
  Repaint();
}

void TdxBarButtonControl::Execute() {
  if (dropped_down_) return;
  TdxBarButton* button = Button();
  // SetDown and Deactivate can lead to the destruction of this control, so after each of them
  // Alive is asked before a member is touched again.
  TdxBarWatch self = Watch();
  if (button && button->ButtonStyle() == TdxBarButtonStyle::bsChecked && button->Enabled()) {
    button->SetDown(!button->Down());
  }
  if (!Alive(self)) return;
  Deactivate(true);
  if (!Alive(self)) return;
  TdxBarItemControl::Execute();
}

bool TdxBarButtonControl::ClosesMenusOnExecute() const {
  if (!IsMenu()) return true;
  TdxBarButton* button = Button();
  return !button || button->CloseSubMenuOnClick;
}

bool TdxBarButtonControl::IsSelected() const {
  TCustomdxBarControl* bar = BarControl();
  bool customizing = bar && bar->IsCustomizing();
  // During customizing the base class's selection is ignored, but a pressed button still shows.
  return (!customizing && TdxBarItemControl::IsSelected()) || Pressed();
}

bool TdxBarButtonControl::WantsKey(uint16_t key) const {
  if (TdxBarItemControl::WantsKey(key)) return true;
  if (!IsDropDown()) return false;
  // In a menu the drop-down opens to the right, so Right is its key; on a bar it is Up or Down.
  if (IsMenu()) return key == VK_RIGHT;
  return key == VK_UP || key == VK_DOWN;
}

void TdxBarButtonControl::KeyDown(uint16_t key) {
  if (key == VK_UP || key == VK_RIGHT || key == VK_DOWN) DropDown(false);
}

void TdxBarButtonControl::Deactivate(bool immediately) {
  TdxBarItemControl::Deactivate(immediately);
  TdxBarButton* button = Button();
  if (IsDropDown() && button && button->DropDownMenu()) {
    if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(button->DropDownMenu()->ItemLinks().BarControl())) {
      menu->CloseMenu();
    }
  }
}

void TdxBarButtonControl::DropDown(bool by_mouse) {
  TdxBarButton* button = Button();
  if (dropped_down_ || !Enabled() || !button || !button->DropDownEnabled() || !button->DropDownMenu()) return;
  TCustomdxBarControl* bar = BarControl();
  if (!bar || !bar->HandleAllocated()) return;
  // Set before Activate and Repaint, so the button is already drawn as open and a nested call
  // returns at the top.
  dropped_down_ = true;
  if (!Active()) Activate(true);
  Repaint();
  const RECT& r = ItemLink()->ItemRect;
  POINT anchor;
  if (IsMenu() || IsVerticalBar()) {
    // With ItemRect {10, 4, 33, 26} the menu is anchored at (33, 2) in a flat menu, and at (10,
    // 26) below a button of a horizontal bar.
    anchor = POINT{r.right, r.top - (IsFlat() ? 2 : 3)};
  } else {
    anchor = POINT{r.left, r.bottom};
  }
  ::ClientToScreen(bar->Handle(), &anchor);
  TdxBarPopupMenu* menu = button->DropDownMenu();
  bool no_wait = menu->NoWait;
  // Forced on for this one call and put back on both ways out, so the menu's own setting survives
  // an exception too.
  menu->NoWait = true;
  try {
    button->DropDown(anchor.x, anchor.y, by_mouse);
  } catch (...) {
    menu->NoWait = no_wait;
    throw;
  }
  menu->NoWait = no_wait;
}

void TdxBarButtonControl::CloseUp() {
  if (!dropped_down_) return;
  dropped_down_ = false;
  // The tool bar leaves its dropped-down mode with the menu.
  if (auto* toolbar = dynamic_cast<TdxBarControl*>(BarControl())) toolbar->SetDroppedDownMode(false);
  Repaint();
}

// ---- painting ------------------------------------------------------------------------

void TdxBarButtonControl::PaintArrowStrip(HDC dc, RECT strip, bool selected, TdxBarPaintKind kind) {
  TCustomdxBarControl* bar = BarControl();
  bool flat = IsFlat();
  bool menu = kind == TdxBarPaintKind::pkMenu;
  TdxBarButton* button = Button();
  bool enabled = Enabled() && button && button->DropDownEnabled();
  if (flat) {
    // The outline follows the selection alone, also while the menu is open.
    ::FrameRect(dc, &strip, selected ? ::GetSysColorBrush(COLOR_HIGHLIGHT) : BarBrush());
    RECT inside = strip;
    ::InflateRect(&inside, -1, -1);
    ::FillRect(dc, &inside, selected ? bar->SelectedBrush() : BarBrush());
  } else {
    ::FillRect(dc, &strip, BarBrush());
    if (dropped_down_) {
      ::DrawEdge(dc, &strip, BDR_SUNKENOUTER, BF_RECT);
    } else if (selected) {
      ::DrawEdge(dc, &strip, BDR_RAISEDINNER, BF_RECT);
    }
    if (menu) {
      ::DrawEdge(dc, &strip, EDGE_ETCHED, BF_LEFT);
      ::DrawEdge(dc, &strip, EDGE_ETCHED, BF_RIGHT);
    }
  }
  RECT arrow = strip;
  // The arrow moves with the sunken edge; on a bar, a strip of 9 pixels or less keeps it in place.
  if (dropped_down_ && !flat && (menu || strip.right - strip.left > 9)) ::OffsetRect(&arrow, 1, 1);
  // A third of the strip but at least 3: on a bar, 12 pixels of width give 4 and 6 still give 3.
  // In a menu the height counts.
  int size = std::max<int>(3, (menu ? strip.bottom - strip.top : strip.right - strip.left) / 3);
  dxBarDrawArrowOfSize(dc, arrow, size, !menu, enabled, selected && flat, flat);
}

void TdxBarButtonControl::Paint(const RECT& rect, TdxBarPaintKind kind) {
  TCustomdxBarControl* bar = BarControl();
  HDC dc = bar ? bar->PaintDC() : nullptr;
  TdxBarManager* manager = BarManager();
  TdxBarButton* button = Button();
  if (!dc || !manager || ::IsRectEmpty(&rect)) return;
  bool flat = IsFlat();
  bool selected = IsSelected();
  bool down = button && button->ButtonStyle() == TdxBarButtonStyle::bsChecked && button->Down();
  TdxBarPaintStyle style = EffectivePaintStyle();
  if (kind == TdxBarPaintKind::pkMenu) {
    RECT body = rect;
    if (IsDropDown()) body.right -= ArrowWidth();
    bool glyph_cell = style != TdxBarPaintStyle::psCaption && style != TdxBarPaintStyle::psCaptionInMenu;
    RECT text = DrawMenuEntry(dc, body, down, glyph_cell, selected);
    if (down && !HasGlyph()) {
      int column = rect.bottom - rect.top - (flat ? 2 : 0);
      RECT cell{body.left + (flat ? 1 : 0), body.top + (flat ? 1 : 0), body.left + (flat ? 1 : 0) + column,
                body.bottom - (flat ? 1 : 0)};
      DrawCheckMark(dc, cell, Enabled());
    }
    DrawCaption(dc, text, GetCaption(), CaptionAlign::Left, selected, Enabled(), kind);
    if (ShortCut()) {
      RECT shortcut = text;
      shortcut.right = body.right - ((rect.bottom - rect.top) + 5);
      // Takes back the cut made for the strip, so shortcuts line up in all entries. With
      // rect.right 200, height 22 and arrow 12: 188 - 27 + 12 = 173, the same as 200 - 27 without
      // a strip.
      if (IsDropDown()) shortcut.right += ArrowWidth();
      DrawCaption(dc, shortcut, ShortCutToText(ShortCut()), CaptionAlign::Right, selected, Enabled(), kind);
    }
    if (IsDropDown()) PaintArrowStrip(dc, ArrowRect(rect), selected, kind);
    return;
  }
  RECT body = rect;
  if (button && button->Lowered()) DrawLoweredFrame(dc, body);
  RECT strip{0, 0, 0, 0};
  if (IsDropDown()) {
    strip = ArrowRect(body);
    body.right = strip.left;
    // Flat, the strip's outline takes the button part's last column.
    if (flat) --strip.left;
  }
  bool mouse_on_arrow = false;
  if (IsDropDown() && bar->HandleAllocated()) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(bar->Handle(), &cursor);
    mouse_on_arrow = ::PtInRect(&strip, cursor) != FALSE;
  }
  // The body looks pressed while the mouse is held on it, not on the arrow, and the menu is
  // closed. Pressed() counts too, except for checked buttons, whose look follows Down.
  bool pressed_look = (selected && bar->IsActive() && IsMouseDownOn() && !mouse_on_arrow && !dropped_down_) ||
                      (Pressed() && !(button && button->ButtonStyle() == TdxBarButtonStyle::bsChecked));
  bool rotated = kind == TdxBarPaintKind::pkRotated;
  RECT glyph = body;
  if (rotated) {
    glyph.bottom = glyph.top + manager->ButtonHeight();
  } else {
    glyph.right = glyph.left + manager->ButtonWidth();
  }
  GlyphArea area;
  area.pressed = pressed_look;
  area.down = down;
  area.selected = selected;
  area.caption_only = style == TdxBarPaintStyle::psCaption;
  area.glyph_cell = &glyph;
  DrawGlyphArea(dc, body, area);
  if (style == TdxBarPaintStyle::psCaption || style == TdxBarPaintStyle::psCaptionGlyph) {
    RECT text = body;
    int start = style == TdxBarPaintStyle::psCaptionGlyph ? (rotated ? manager->ButtonHeight() : manager->ButtonWidth())
                                                          : FontPointSize() / 2;
    if (rotated) {
      text.top += start;
    } else {
      text.left += start;
    }
    // The two shifts add up: text of a button that is down and being pressed moves by 2 pixels.
    if (!flat && down) ::OffsetRect(&text, 1, 1);
    if (!flat && pressed_look) ::OffsetRect(&text, 1, 1);
    DrawCaption(dc, text, GetCaption(), CaptionAlign::Left, selected, Enabled(), kind);
  }
  // Painted last, since the flat strip overlaps the body's last column.
  if (IsDropDown()) PaintArrowStrip(dc, strip, selected, kind);
}
