/*
 * Supplies the behaviour and the drawing helpers shared by the controls that show an item link in
 * a bar window. Queries are answered through the link, its item, its manager and the bar, with
 * neutral values when one of these is null. Change notifications end in a relayout of the bar or a
 * repaint of this one control. A click runs activation first and then the command, and since both
 * can destroy the control or its bar, watches are taken beforehand and tested afterwards. For
 * painting, the menu row helper fills a row through the glyph area helper and hands back the
 * rectangle left for the caption.
 */
#include "bars/item_control.h"

#include <algorithm>

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/button_items.h"
#include "bars/drawing.h"
#include "bars/hooks.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/startup.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/handles.h"
#include "framework/imagelist.h"
#include "framework/strings.h"

bool dxBarIsWin9x() { return dxBarIsWin95Family(); }

namespace {

// Keeps a one pixel pen selected in the DC for the length of a scope. The destructor body puts the
// old pen back before the member holding the new one is destroyed, so the pen is no longer
// selected when its handle goes.
class PenScope {
 public:
  PenScope(HDC dc, COLORREF color) : dc_(dc), pen_(::CreatePen(PS_SOLID, 1, color)) { old_ = ::SelectObject(dc, pen_.get()); }
  ~PenScope() { ::SelectObject(dc_, old_); }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  HDC dc_;
  GdiObjectHandle pen_;
  HGDIOBJ old_;
};

// LineTo leaves out the end point: a line from x 0 to x 3 colours pixels 0, 1 and 2.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

}  // namespace

// The bar is read from the link once, here; a later change of the link's bar is not followed.
TdxBarItemControl::TdxBarItemControl(TdxBarItemLink* link) : link_(link), bar_control_(link ? link->BarControl() : nullptr) {}

// Takes the control out of the three places that may point to it: the manager's selected item, the
// link and the bar. The bar forgets it last, because unselecting still needs the bar to know the
// control.
TdxBarItemControl::~TdxBarItemControl() {
  TdxBarManager* manager = BarManager();
  if (manager && manager->SelectedItem() == this) manager->SetSelectedItem(nullptr);
  // The stored bar pointer is checked before it is used; if it no longer names a bar control, the
  // steps that touch the bar are skipped.
  TCustomdxBarControl* bar = bar_control_ && dxBarIsBarControl(bar_control_) ? bar_control_ : nullptr;
  // A selected control whose link stays shown is unselected as any other (its place
  // repainted, the hint and status hint following); else the selection is just dropped.
  if (bar && manager && !manager->IsDestroying() && !manager->IsCustomizing() && bar->SelectedControl() == this &&
      link_ && link_->ShownIndex() >= 0 && !bar->IsDestroyingWindow()) {
    bar->SetSelected(nullptr);
  }
  // A link that already holds another control keeps it.
  if (link_ && link_->Control() == this) link_->ClearControl();
  if (bar) bar->ForgetControl(this);
}

TdxBarItem* TdxBarItemControl::Item() const { return link_ ? link_->Item() : nullptr; }
TdxBarManager* TdxBarItemControl::BarManager() const { return link_ ? link_->BarManager() : nullptr; }
bool TdxBarItemControl::IsFlat() const { return bar_control_ && bar_control_->IsFlat(); }
bool TdxBarItemControl::IsMenu() const { return bar_control_ && bar_control_->IsMenuWindow(); }
bool TdxBarItemControl::IsToolBar() const { return dynamic_cast<TdxBarControl*>(bar_control_) != nullptr; }
bool TdxBarItemControl::IsVerticalBar() const { return dxBarIsVertical(bar_control_); }
bool TdxBarItemControl::IsRotated() const { return dxBarIsRotated(bar_control_); }

// The menu test comes first, so a menu window never paints as rotated.
TdxBarPaintKind TdxBarItemControl::PaintKind() const {
  if (IsMenu()) return TdxBarPaintKind::pkMenu;
  return IsRotated() ? TdxBarPaintKind::pkRotated : TdxBarPaintKind::pkToolBar;
}

// A non-empty bitmap is enough; otherwise the image index must lie inside the manager's image
// list, so -1 or an index past the end counts as no glyph.
bool TdxBarItemControl::HasGlyph() const {
  TBitmap* glyph = GetGlyph();
  if (glyph && !glyph->Empty()) return true;
  TImageList* images = Images();
  return images && ImageIndex() >= 0 && ImageIndex() < images->Count();
}

// An alignment other than left takes effect only in a single-line bar; elsewhere the item is laid
// out as left aligned.
TdxBarItemAlign TdxBarItemControl::EffectiveAlign() const {
  TdxBarItem* item = Item();
  if (!item || item->Align() == TdxBarItemAlign::iaLeft) return TdxBarItemAlign::iaLeft;
  return bar_control_ && bar_control_->SingleLine() ? item->Align() : TdxBarItemAlign::iaLeft;
}

// Along the bar's direction a client-aligned item reports just its minimum size. Here that
// direction is horizontal; ItemHeight does the same for vertical bars.
int TdxBarItemControl::ItemWidth() const {
  if (EffectiveAlign() == TdxBarItemAlign::iaClient && !IsVerticalBar()) return ClientMinWidth();
  return Width();
}

int TdxBarItemControl::ItemHeight() const {
  if (EffectiveAlign() == TdxBarItemAlign::iaClient && IsVerticalBar()) {
    // In a rotated bar the item's own width runs down the window, so its minimum width is what
    // counts as height.
    return IsRotated() ? ClientMinWidth() : ClientMinHeight();
  }
  return Height();
}

bool TdxBarItemControl::IsMouseDownOn() const {
  if (!bar_control_ || !bar_control_->HandleAllocated() || !Enabled()) return false;
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(bar_control_->Handle(), &cursor);
  // Enabled() has already proved that there is an item, and so a link, which makes this
  // dereference valid.
  if (!::PtInRect(&link_->ItemRect, cursor)) return false;
  // The button as the messages handled so far left it; inside the mouse hook the press
  // being handled is not among them yet: the button itself then.
  if (dxBarMouseHookHandling()) return dxBarLeftButtonPressed();
  // The high bit of the state means the key is down, which makes the returned SHORT negative.
  return ::GetKeyState(VK_LBUTTON) < 0;
}

// Setting the value already held does nothing, so PressedChanged runs on real changes only.
void TdxBarItemControl::SetPressed(bool value) {
  if (value == pressed_) return;
  pressed_ = value;
  PressedChanged();
}

// ---- notifications -------------------------------------------------------------------

void TdxBarItemControl::Changed() {
  if (bar_control_) bar_control_->Relayout();
}
void TdxBarItemControl::CaptionChanged() {
  if (bar_control_) bar_control_->Relayout();
}
void TdxBarItemControl::EnabledChanged() {
  // A control that has just been disabled gives up the bar's selection before it is redrawn.
  if (!Enabled() && bar_control_ && bar_control_->SelectedControl() == this) bar_control_->SetSelected(nullptr);
  Repaint();
}
// Only a redraw: unlike a caption change, a new glyph does not make the bar measure its items
// again.
void TdxBarItemControl::GlyphChanged() { Repaint(); }
void TdxBarItemControl::PressedChanged() {
  // The release repaints; a press makes no redraw here.
  if (!pressed_) Repaint();
}
void TdxBarItemControl::ShortCutChanged() {
  // IsMenu() is true only with a bar present, so no null test is needed.
  if (IsMenu()) bar_control_->Relayout();
}
void TdxBarItemControl::VisibleChanged() {
  if (bar_control_) bar_control_->Relayout();
}
void TdxBarItemControl::AlignChanged() {
  if (bar_control_) bar_control_->Relayout();
}

void TdxBarItemControl::Repaint() {
  // A window on its way down is not asked to repaint.
  if (bar_control_ && !bar_control_->IsDestroyingWindow()) bar_control_->RepaintControl(this);
}

// ---- behaviour -----------------------------------------------------------------------

bool TdxBarItemControl::BelongsToManager() const {
  TdxBarItem* item = Item();
  return item && link_ && item->BarManager() == link_->BarManager();
}

// In normal use even a disabled control can be selected. While customizing, only items whose
// manager is also the link's manager can; without a bar the manager tells whether customizing is
// on.
bool TdxBarItemControl::CanSelect() const {
  TdxBarManager* manager = BarManager();
  bool customizing = bar_control_ ? bar_control_->IsCustomizing() : manager && manager->IsCustomizingOrDesigning();
  if (customizing) return BelongsToManager();
  return true;
}

void TdxBarItemControl::Click(bool by_mouse) {
  if (!Enabled()) return;
  // Both watches must exist before ControlActivate, since afterwards neither this object nor the
  // bar may be touched until it is known to be alive.
  TdxBarWatch self = Watch();
  TCustomdxBarControl* bar = bar_control_;
  TdxBarWatch bar_alive = bar ? bar->Watch() : TdxBarWatch();
  ControlActivate(by_mouse);
  // The activation may have closed or rebuilt the window.
  if (!Alive(self) || !Alive(bar_alive) || !bar->OwnsControl(this)) return;
  Execute();
}

// Runs the item's command. What is needed from the control is read into locals first, because
// CloseChain can destroy the control together with its menu window; after that, members are
// reached only through unpress, which checks first.
void TdxBarItemControl::Execute() {
  TCustomdxBarControl* bar = bar_control_;
  TdxBarItem* item = Item();
  if (!bar || !item || !link_) return;
  TdxBarWatch self = Watch();
  TdxBarWatch bar_alive = bar->Watch();
  TdxBarWatch item_alive = item->Watch();
  bool in_menu = IsMenu();
  auto* button = dynamic_cast<TdxBarButton*>(item);
  if (in_menu && dynamic_cast<TdxBarButton*>(item)) PlayMenuSound(TdxBarMenuSound::msMenuCommand);
  TdxBarItemLink* origin = link_->OriginLink();
  TdxBarWatch origin_alive = origin->Watch();
  bool closes = ClosesMenusOnExecute();
  // Asked before the menus close, while the control surely still exists.
  bool can_execute = CanExecute();
  if (closes) {
    // An exception from noting the use is swallowed, so it cannot keep the command from running.
    try {
      origin->NoteUsed(true);
      if (origin != link_) link_->NoteUsed(true);
    } catch (...) {
    }
  }
  // Whether the control looks pressed while the command runs. A tool bar button with
  // UnclickAfterDoing does, one without it does not. In a menu that the command closes, nothing
  // does, as the window is about to go. A non-button that leaves menus open is shown pressed even
  // in a menu.
  bool pressed = (!button || button->UnclickAfterDoing) && (!closes || !in_menu);
  if (pressed) SetPressed(true);
  // The watches are tested before OwnsControl, as the command may have destroyed the control or
  // the bar. Errors are swallowed because this also runs in the catch block below, where a second
  // exception would replace the first.
  auto unpress = [&] {
    if (pressed && Alive(self) && Alive(bar_alive) && dxBarIsBarControl(bar) && bar->OwnsControl(this)) {
      try {
        SetPressed(false);
      } catch (...) {
      }
    }
  };
  // Every open menu is closed before the command runs.
  if (closes) bar->CloseChain();
  if (!can_execute || !Alive(item_alive)) {
    unpress();
    return;
  }
  // The item knows the clicked link only while DirectClick runs; both the normal and the failing
  // way out clear it again.
  item->SetClickItemLink(Alive(origin_alive) ? origin : nullptr);
  try {
    item->DirectClick();
  } catch (...) {
    if (Alive(item_alive)) item->SetClickItemLink(nullptr);
    unpress();
    throw;
  }
  // The item may have been destroyed by its own command, hence the test before it is touched.
  if (Alive(item_alive)) item->SetClickItemLink(nullptr);
  unpress();
}

// A disabled control that the bar has selected still shows as selected, unless HideSelection is
// set.
bool TdxBarItemControl::IsSelected() const {
  return bar_control_ && bar_control_->SelectedControl() == this && (Enabled() || !HideSelection);
}

std::string TdxBarItemControl::GetCaption() const { return link_ ? link_->Caption() : std::string(); }
bool TdxBarItemControl::Enabled() const { return Item() && Item()->Enabled(); }
TBitmap* TdxBarItemControl::GetGlyph() const { return link_ ? link_->Glyph() : nullptr; }
int TdxBarItemControl::ImageIndex() const { return Item() ? Item()->ImageIndex() : -1; }
TImageList* TdxBarItemControl::Images() const { return BarManager() ? BarManager()->Images() : nullptr; }
std::string TdxBarItemControl::GetHint() const { return Item() ? Item()->Hint : std::string(); }
TImageList* TdxBarItemControl::HotImages() const { return BarManager() ? BarManager()->HotImages() : nullptr; }
TImageList* TdxBarItemControl::LargeImages() const { return BarManager() ? BarManager()->LargeImages() : nullptr; }
TShortCut TdxBarItemControl::ShortCut() const { return Item() ? Item()->ShortCut() : 0; }

// Distance from the row's left edge to the text column: the glyph column plus 3 pixels in the flat
// style or 1 otherwise, so a 20 pixel column gives 23 or 21. Outside a menu it is 0.
int TdxBarItemControl::MenuTextOffset() const {
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(bar_control_);
  if (!menu) return 0;
  return menu->GlyphColumnWidth() + (IsFlat() ? 3 : 1);
}

bool TdxBarItemControl::HasHint() const { return !GetHint().empty() && IsToolBar(); }

RECT TdxBarItemControl::InnerRect() const { return link_ ? link_->ItemRect : RECT{0, 0, 0, 0}; }

// ---- painting helpers ----------------------------------------------------------------

HBRUSH TdxBarItemControl::BarBrush() const { return bar_control_ ? bar_control_->CurrentBrush() : ::GetSysColorBrush(COLOR_BTNFACE); }

// Converts the font's pixel height to points. At 96 pixels per inch a height of -11 gives 11 * 72
// / 96 = 8.25, rounded to 8. The same 8 is the fallback when no font can be read.
int TdxBarItemControl::FontPointSize() const {
  HFONT font = bar_control_ ? bar_control_->PaintFont() : nullptr;
  LOGFONTW logical{};
  if (!font || !::GetObjectW(font, sizeof(logical), &logical)) return 8;
  int height = logical.lfHeight < 0 ? -logical.lfHeight : logical.lfHeight;
  return ::MulDiv(height, 72, ScreenPixelsPerInch());
}

// The rectangle is shrunk by one pixel at each side, so the caller gets back the area inside the
// frame.
void TdxBarItemControl::DrawLoweredFrame(HDC dc, RECT& rect) {
  if (IsFlat()) {
    ::FrameRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    ::DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
  }
  ::InflateRect(&rect, -1, -1);
}

// Fills the cell, draws the glyph unless caption_only is set, then adds a frame if the cell is
// selected, down or pressed. The chosen brush is also passed to dxBarDrawGlyph, so the glyph's
// background matches the fill.
void TdxBarItemControl::DrawGlyphArea(HDC dc, RECT cell, const GlyphArea& area) {
  TdxBarManager* manager = BarManager();
  TCustomdxBarControl* bar = bar_control_;
  if (!manager || !bar) return;
  bool flat = IsFlat();
  bool down_look = area.down || area.pressed;
  HBRUSH brush = area.plain ? area.plain : BarBrush();
  // Down takes precedence over selected, and the plain brush is left only for a cell that is
  // neither.
  if (area.down) {
    brush = area.selected ? bar->FaceBrush() : bar->SubBrush();
  } else if (area.selected) {
    brush = bar->SelectedBrush();
  }
  ::FillRect(dc, &cell, brush);
  if (!area.caption_only) {
    TBitmap* glyph = GetGlyph();
    bool use_bitmap = glyph && !glyph->Empty();
    TImageList* images = Images();
    if (manager->LargeIcons() && !IsMenu() && LargeImages()) images = LargeImages();
    // Hot images are chosen last and so replace large ones too; an item with its own bitmap keeps
    // the bitmap.
    if (area.selected && Enabled() && HotImages() && !use_bitmap) images = HotImages();
    int width = use_bitmap ? glyph->Width() : (images ? images->Width() : 0);
    int height = use_bitmap ? glyph->Height() : (images ? images->Height() : 0);
    // Large images come at their own size; a glyph bitmap or small images are doubled.
    if (!IsMenu() && manager->LargeIcons() && (use_bitmap || !images || images != LargeImages())) {
      // A 16 by 16 image becomes 32 by 32. Hot images chosen above are doubled as well, as they
      // are not the large list.
      width *= 2;
      height *= 2;
    }
    if (IsMenu() && manager->StretchGlyphs) {
      // Two pixels stay free at each side. In a 20 by 20 cell the room is 16, so a 32 by 32 glyph
      // shrinks to 16 by 16; the width follows the height's ratio. Smaller glyphs are not
      // enlarged.
      int room = std::min(cell.right - cell.left, cell.bottom - cell.top) - 4;
      if (room > 0 && height > room) {
        width = ::MulDiv(width, room, height);
        height = room;
      }
    }
    // The glyph may be centred in a part of the cell, while the fill and the frame still cover the
    // whole cell.
    RECT centre = area.glyph_cell ? *area.glyph_cell : cell;
    if (width > 0 && height > 0) {
      int x = (centre.left + centre.right - width) / 2, y = (centre.top + centre.bottom - height) / 2;
      // Outside the flat style a sunken glyph moves one pixel right and down; down and pressed
      // together move it by two.
      if (!flat && area.down) ++x, ++y;
      if (!flat && area.pressed) ++x, ++y;
      RECT glyph_rect{x, y, x + width, y + height};
      TdxBarGlyphState state;
      state.enabled = Enabled();
      state.flat = flat;
      state.selected = area.selected;
      state.down = down_look;
      dxBarDrawGlyph(dc, brush, cell, glyph_rect, use_bitmap ? glyph : nullptr, images, ImageIndex(), state,
                     manager->ImageListBkColor());
    }
  }
  if (!(area.selected || down_look)) return;
  if (flat) {
    ::FrameRect(dc, &cell, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  } else {
    ::DrawEdge(dc, &cell, down_look ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
}

// Draws the mark on a grid 9 by 7 units in size, centred in the cell. The unit k is one pixel, or
// two from a 16 point font upwards.
void TdxBarItemControl::DrawCheckMark(HDC dc, const RECT& cell, bool enabled) {
  int k = FontPointSize() >= 16 ? 2 : 1;
  int x = (cell.left + cell.right - 9 * k) / 2, y = (cell.top + cell.bottom - 7 * k) / 2;
  bool flat = IsFlat();
  int offset = 0;
  // Draws the tick count times, each one pixel lower. The offset is shared between calls, so the
  // next colour goes on right below the last. With k = 1, an enabled mark outside the flat style
  // has grey at 0, ink at 1 and 2, and the opposite colour at 3 and 4.
  auto strokes = [&](int count, COLORREF color) {
    PenScope pen(dc, color);
    for (int i = 0; i < count; ++i, ++offset) {
      POINT points[3] = {{x + k, y + 2 * k + offset}, {x + 3 * k, y + 4 * k + offset}, {x + 8 * k, y - k + offset}};
      ::Polyline(dc, points, 3);
    }
  };
  if (enabled) {
    bool black_face = ::GetSysColor(COLOR_BTNFACE) == RGB(0, 0, 0);
    // On a black button face the mark turns white, as black would not be visible.
    COLORREF ink = black_face ? RGB(255, 255, 255) : RGB(0, 0, 0);
    if (!flat) strokes(k, RGB(0xC0, 0xC0, 0xC0));
    strokes(2 * k, ink);
    if (!flat) {
      COLORREF opposite = black_face ? RGB(0, 0, 0) : RGB(255, 255, 255);
      strokes(k, opposite);
      PenScope pen(dc, opposite);
      Line(dc, x + k, y + 2 * k + offset, x + 3 * k, y + 4 * k + offset);
      Line(dc, x + 3 * k, y + 4 * k + offset, x + 8 * k, y - k + offset);
    }
  } else {
    // Starting at 1 puts the dark strokes where the enabled mark of the non-flat style has its
    // ink.
    offset = 1;
    strokes(2 * k, ::GetSysColor(COLOR_BTNSHADOW));
    if (!flat) {
      PenScope pen(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      // Right below the dark strokes.
      for (int i = 0; i < k; ++i, ++offset) {
        Line(dc, x + k, y + 2 * k + offset, x + 3 * k, y + 4 * k + offset);
        Line(dc, x + 3 * k, y + 4 * k + offset, x + 8 * k, y - k + offset);
      }
    }
  }
}

void TdxBarItemControl::DrawCaption(HDC dc, const RECT& rect, const std::string& caption, CaptionAlign align,
                                    bool selected, bool enabled, TdxBarPaintKind kind) {
  bool flat = IsFlat();
  int old_mode = ::SetBkMode(dc, TRANSPARENT);
  // One pass in one colour; the disabled look below calls it twice with different rectangles.
  auto draw = [&](RECT r, COLORREF color) {
    ::SetTextColor(dc, color);
    if (kind == TdxBarPaintKind::pkRotated) {
      // Rotated text: the ampersand is removed and its underline drawn by hand.
      std::string text = dxBarStripAmpersands(caption);
      size_t accel = std::string::npos;
      // Finds the ampersand that marks the access key. A doubled one is a literal character and is
      // skipped as a pair: in "A&&B&C" the result is index 4. If several are single, the last
      // wins, and one at the very end marks nothing.
      for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == '&') {
          if (caption[i + 1] == '&') {
            ++i;
            continue;
          }
          accel = i;
        }
      }
      std::wstring wide = ToWide(text);
      SIZE size{0, 0};
      ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
      TEXTMETRICW metrics{};
      ::GetTextMetricsW(dc, &metrics);
      // The text runs downwards, so the alignment works on the height: 40 pixels of text centred
      // in 60 start 10 below the top.
      int length = r.bottom - r.top;
      int top = r.top;
      if (align == CaptionAlign::Center) top += (length - size.cx) / 2;
      if (align == CaptionAlign::Right) top += length - size.cx;
      // The line of text extends to the left of x, so half its height is added to the middle. In a
      // strip from 0 to 22 with a text height of 14, x is 18 and the text covers 4 to 18.
      int x = (r.left + r.right + metrics.tmHeight) / 2;
      ::ExtTextOutW(dc, x, top, ETO_CLIPPED, &r, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
      if (accel != std::string::npos) {
        // The width of the text before the marked character tells how far down its underline
        // starts.
        std::string before = dxBarStripAmpersands(caption.substr(0, accel));
        std::wstring wide_before = ToWide(before), wide_char = ToWide(caption.substr(accel + 1, 1));
        SIZE a{0, 0}, c{0, 0};
        ::GetTextExtentPoint32W(dc, wide_before.c_str(), static_cast<int>(wide_before.size()), &a);
        ::GetTextExtentPoint32W(dc, wide_char.c_str(), 1, &c);
        // The baseline lies tmAscent to the left of x; one pixel further left is just under the
        // letters.
        int ux = x - metrics.tmAscent - 1;
        PenScope pen(dc, color);
        Line(dc, ux, top + a.cx, ux, top + a.cx + c.cx);
      }
      return;
    }
    // Without DT_NOPREFIX, DrawText handles the ampersands and the underline itself, so the
    // caption goes in unstripped.
    unsigned flags = DT_SINGLELINE | DT_VCENTER;
    flags |= align == CaptionAlign::Center ? DT_CENTER : (align == CaptionAlign::Right ? DT_RIGHT : DT_LEFT);
    std::wstring wide = ToWide(caption);
    ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, flags);
  };
  if (enabled) {
    // The flat style keeps the normal text colour on a selected item.
    draw(rect, ::GetSysColor(selected && !flat ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
  } else if (selected || flat) {
    draw(rect, ::GetSysColor(COLOR_GRAYTEXT));
  } else {
    // The engraved look of disabled text: a light copy one pixel right and down goes first, so
    // that the dark text lies over it.
    RECT shifted = rect;
    ::OffsetRect(&shifted, 1, 1);
    draw(shifted, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(rect, ::GetSysColor(COLOR_BTNSHADOW));
  }
  ::SetBkMode(dc, old_mode);
}

// Paints the background of a whole menu row (glyph column, gap and text part) and returns the
// rectangle for the text, which the caller draws. The passed rectangle is a copy, so shrinking it
// here does not reach the caller.
RECT TdxBarItemControl::DrawMenuEntry(HDC dc, RECT rect, bool down, bool glyph_cell, bool selected) {
  TdxBarManager* manager = BarManager();
  TCustomdxBarControl* bar = bar_control_;
  bool flat = IsFlat();
  // The glyph column is square: its width is the row's height.
  int column = rect.bottom - rect.top;
  if (flat) {
    // A one-pixel border: the glyph column's brush beside the column, the bar brush beside
    // the text; a highlight outline when selected.
    HBRUSH column_brush = manager ? manager->FlatGlyphColumnBrush() : BarBrush();
    if (selected) {
      ::FrameRect(dc, &rect, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    } else {
      RECT left{rect.left, rect.top, rect.left + column, rect.bottom};
      ::FrameRect(dc, &left, column_brush);
      RECT right{rect.left + column, rect.top, rect.right, rect.bottom};
      ::FrameRect(dc, &right, BarBrush());
    }
    ::InflateRect(&rect, -1, -1);
    // Measured again after the border is taken off, to keep the column square: a 22 pixel row now
    // gives 20.
    column = rect.bottom - rect.top;
  }
  RECT cell{rect.left, rect.top, rect.left + column, rect.bottom};
  int gap = flat ? 2 : 1;
  RECT gap_rect{cell.right, rect.top, cell.right + gap, rect.bottom};
  RECT text{gap_rect.right, rect.top, rect.right, rect.bottom};
  HBRUSH selected_brush = bar ? bar->SelectedBrush() : ::GetSysColorBrush(COLOR_HIGHLIGHT);
  HBRUSH column_brush = flat && manager ? manager->FlatGlyphColumnBrush() : BarBrush();
  if (glyph_cell) {
    GlyphArea area;
    area.down = down;
    // Outside the flat style a cell without a glyph stays in the bar's colour even when the row is
    // selected; the highlight then begins at the gap.
    area.selected = flat ? selected : selected && HasGlyph();
    area.plain = flat ? (selected ? selected_brush : column_brush) : BarBrush();
    // Without a glyph the cell still gets its fill and, if down or selected, its frame.
    area.caption_only = !HasGlyph();
    DrawGlyphArea(dc, cell, area);
  } else {
    ::FillRect(dc, &cell, flat ? (selected ? selected_brush : column_brush) : (selected ? selected_brush : BarBrush()));
  }
  ::FillRect(dc, &gap_rect, selected ? selected_brush : (flat ? column_brush : BarBrush()));
  ::FillRect(dc, &text, selected ? selected_brush : BarBrush());
  // For a 22 pixel row starting at 0, the flat text begins at 1 + 20 + 2 + 8 = 31, otherwise at 22
  // + 1 + 2 = 25.
  text.left += flat ? 8 : 2;
  return text;
}
