/*
 * Opens and closes the menus that hang from sub-item controls, and measures and paints those
 * controls. A request comes in through Activate, Deactivate or ControlActivate; it is carried out
 * at once or, inside a menu, after a wait on one timer that the controls share. OpenMenu then runs
 * the item's events, creates the window through CreateSubMenuControl, places it against the link's
 * rectangle and shows it. The window is found through the item's links, so several controls of one
 * item share it, and its owner control tells which of them opened it. Events may free the control,
 * the item or the bar, hence the watches tested after such calls.
 */
#include "bars/subitem_control.h"

#include <algorithm>

#include "bars/bar.h"
#include "bars/drawing.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/submenu_control.h"
#include "bars/sub_items.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"

TdxBarItemControl* CreateSubItemControl(TdxBarItemLink* link) { return new TdxBarSubItemControl(link); }
TdxBarItemControl* CreateContainerItemControl(TdxBarItemLink* link) { return new TdxBarContainerItemControl(link); }

namespace {

// The one control of the program waiting for a delayed open or close.
struct PendingTimer {
  // Not owned: it may be used only while `watch` is alive.
  TdxBarSubItemControl* control = nullptr;
  TdxBarWatch watch;
  // Zero means that no timer runs. The system picks the id, which KillTimer needs again to stop
  // the timer.
  UINT_PTR id = 0;
  // True for a delayed open, false for a delayed close.
  bool opening = false;
};

PendingTimer& Pending() {
  static PendingTimer pending;
  return pending;
}

// Clears the whole record, so Waiting() turns false for the control that waited. A caller that
// still needs the control or its watch copies them first.
void StopPending() {
  PendingTimer& p = Pending();
  if (p.id) ::KillTimer(nullptr, p.id);
  p = PendingTimer{};
}

// The timer belongs to no window, so the control is found through Pending() and not through the
// arguments. Exceptions must not run through the system's callback frames, hence the barrier.
void CALLBACK PendingTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ExceptionBarrier(nullptr, [] { TdxBarSubItemControl::PendingTimerFired(); });
}

}  // namespace

// The record is copied before StopPending clears it. A system timer repeats until it is killed, so
// stopping it here makes the wait a single one. Passing true makes the control act now instead of
// waiting again.
void TdxBarSubItemControl::PendingTimerFired() {
  PendingTimer p = Pending();
  StopPending();
  if (!p.control || !Alive(p.watch)) return;
  if (p.opening) {
    p.control->Activate(true);
  } else {
    p.control->Deactivate(true);
  }
}

bool TdxBarSubItemControl::Waiting() const { return Pending().control == this; }

// A menu opened by another control of the same item stays open; only the owner takes its menu
// along. The wait is dropped first, so that the shared record does not keep a control that is
// gone.
TdxBarSubItemControl::~TdxBarSubItemControl() {
  if (Waiting()) StopPending();
  TCustomdxBarSubItem* sub_item = SubItem();
  if (sub_item && !sub_item->IsDestroying()) {
    if (TdxBarSubMenuControl* menu = SubMenuControl()) {
      if (menu->OwnerControl() == this) {
        menu->SetOwnerControl(nullptr);  // a control that goes is not repainted
        menu->CloseMenu();
      }
    }
  }
}

TCustomdxBarSubItem* TdxBarSubItemControl::SubItem() const { return dynamic_cast<TCustomdxBarSubItem*>(Item()); }

// A result other than null does not mean that this control opened the menu: compare its
// OwnerControl() for that.
TdxBarSubMenuControl* TdxBarSubItemControl::SubMenuControl() const {
  TCustomdxBarSubItem* sub_item = SubItem();
  return sub_item ? dynamic_cast<TdxBarSubMenuControl*>(sub_item->ItemLinks().BarControl()) : nullptr;
}

void TdxBarSubItemControl::CreateSubMenuControl() {
  TCustomdxBarSubItem* sub_item = SubItem();
  if (sub_item) sub_item->ItemLinks().CreateBarControl();
}

// ---- sizes ---------------------------------------------------------------------------

int TdxBarSubItemControl::SubItemHeight() const {
  TdxBarManager* manager = BarManager();
  TCustomdxBarControl* bar = BarControl();
  if (!manager || !bar) return 0;
  // In a menu the entry is as high as the glyph column is wide: 20 + 2 = 22 in the flat style, 19
  // otherwise.
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(bar)) return menu->GlyphColumnWidth() + (IsFlat() ? 2 : 0);
  TCustomdxBarSubItem* sub_item = SubItem();
  bool show_caption = !sub_item || sub_item->ShowCaption();
  // On a rotated control this measure runs across the bar and becomes Width(), so the button's
  // width takes the place of its height.
  int button = IsRotated() ? manager->ButtonWidth() : manager->ButtonHeight();
  if (HasGlyph() || !show_caption) return show_caption ? std::max(button, bar->TextRowHeight()) : button;
  return bar->TextRowHeight();
}

int TdxBarSubItemControl::SubItemWidth() const {
  TdxBarManager* manager = BarManager();
  TCustomdxBarControl* bar = BarControl();
  if (!manager || !bar) return 0;
  int text = bar->TextExtent(dxBarStripAmpersands(GetCaption())).cx;
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(bar)) {
    // Leaves a glyph column's room on both sides of the text: a caption 60 wide gives 60 + 38 + 3
    // = 101, in the flat style 60 + 40 + 3 + 9 = 112.
    return text + 2 * menu->GlyphColumnWidth() + 3 + (IsFlat() ? 9 : 0);
  }
  TCustomdxBarSubItem* sub_item = SubItem();
  bool show_caption = !sub_item || sub_item->ShowCaption();
  int width = show_caption ? text : 0;
  if (!HasGlyph() && show_caption) {
    // Rounded down to an even number, as Paint puts half of it before the text: a digit 13 high
    // adds 12, and the caption starts 6 in.
    width += bar->TextExtent("0").cy & ~1;
  } else {
    width += IsRotated() ? manager->ButtonHeight() : manager->ButtonWidth();
    if (show_caption) width += 4;
  }
  auto* toolbar = dynamic_cast<TdxBarControl*>(bar);
  // Room for the drop-down arrow, the same half row that PaintArrow fills. Titles on the main menu
  // have no arrow.
  if (!(toolbar && toolbar->Bar() && toolbar->Bar()->IsMainMenu())) width += bar->TextRowHeight() / 2;
  return width;
}

int TdxBarSubItemControl::Height() const { return IsRotated() ? SubItemWidth() : SubItemHeight(); }
int TdxBarSubItemControl::Width() const { return IsRotated() ? SubItemHeight() : SubItemWidth(); }

// A glyph changes the measured size, so a repaint alone would not do.
void TdxBarSubItemControl::GlyphChanged() {
  if (BarControl()) BarControl()->Relayout();
}

bool TdxBarSubItemControl::WantsKey(uint16_t key) const {
  return TdxBarItemControl::WantsKey(key) || (IsMenu() && key == VK_RIGHT);
}

void TdxBarSubItemControl::KeyDown(uint16_t key) {
  if (key == VK_RIGHT) {
    // Set before the click, since OpenMenu passes the flag on to the menu it opens.
    HandOver = true;
    Click(false);
  }
}

// ---- opening and closing -------------------------------------------------------------

void TdxBarSubItemControl::Activate(bool immediately) {
  if (!CanOpen()) return;
  TdxBarWatch self = Watch();
  // The item has one menu, and it is open already. If another link's control holds it, that
  // control gives it up before this one goes on.
  if (TdxBarSubMenuControl* menu = SubMenuControl()) {
    TdxBarItemLink* current = Item() ? Item()->CurItemLink() : nullptr;
    if (current && current != ItemLink() && current->Control()) {
      current->Control()->Deactivate(true);
      if (!Alive(self)) return;
    } else {
      // The mouse came back before the delayed close was due: the wait ends and the menu stays
      // open.
      if (Waiting()) StopPending();
      if (menu->OwnerControl() == this || !current) return;
    }
  }
  TdxBarItemControl::Activate(immediately);
  TdxBarItem* item = Item();
  TdxBarManager* manager = BarManager();
  if (!item || (!item->Enabled() && !(manager && manager->IsDesigning()))) return;
  bool customizing = manager && manager->IsCustomizing();
  if (auto* toolbar = dynamic_cast<TdxBarControl*>(BarControl())) {
    // On a tool bar a title opens its menu only in dropped-down mode, which ControlActivate
    // switches on, or while customizing.
    if (!customizing && !toolbar->DroppedDownMode()) return;
  } else if (!immediately && !customizing) {
    PendingTimer& pending = Pending();
    // One timer serves everybody, so another control's wait is settled now. If that control lies
    // in the parent menu, the mouse has come from there into this menu, and closing it would take
    // this menu away: then only its wait is dropped.
    if (pending.control && pending.control != this) {
      TdxBarSubItemControl* other = pending.control;
      TdxBarWatch other_alive = pending.watch;
      StopPending();
      auto* menu = dynamic_cast<TdxBarSubMenuControl*>(BarControl());
      bool in_parent = menu && Alive(other_alive) && other->BarControl() == menu->ParentBar();
      if (Alive(other_alive) && !in_parent) other->Deactivate(true);
      if (!Alive(self)) return;
    } else if (pending.control == this) {
      StopPending();
    }
    // Filled in last, because the stops above reset the record.
    PendingTimer& p = Pending();
    p.control = this;
    p.watch = Watch();
    p.opening = true;
    p.id = ::SetTimer(nullptr, 0, 400, &PendingTimerProc);
    return;
  }
  OpenMenu();
}

void TdxBarSubItemControl::OpenMenu() {
  TdxBarWatch self = Watch();
  TCustomdxBarSubItem* sub_item = SubItem();
  TCustomdxBarControl* bar = BarControl();
  if (!sub_item || !bar) return;
  if (Waiting()) StopPending();
  TdxBarWatch item_alive = sub_item->Watch();
  TdxBarWatch bar_alive = bar->Watch();
  // DoPopup and DirectClick run before the window is made, so links they change show in this
  // opening. Both may free the control or the item.
  sub_item->DoPopup();
  if (!Alive(self) || !Alive(item_alive)) return;
  sub_item->SetClickItemLink(ItemLink());
  sub_item->DirectClick();
  if (!Alive(self) || !Alive(item_alive) || !Alive(bar_alive)) return;
  // One of the events may have opened the menu already; a second window is not made.
  if (SubMenuControl()) return;
  CreateSubMenuControl();
  TdxBarSubMenuControl* menu = SubMenuControl();
  if (!menu || !bar->HandleAllocated()) return;
  const RECT& r = ItemLink()->ItemRect;
  POINT anchor;
  if (IsMenu()) {
    auto* parent_menu = static_cast<TdxBarSubMenuControl*>(bar);
    // Raised by the parent's border: an entry at y = 40 in the non-flat style puts the menu's top
    // at 37.
    anchor = POINT{r.right, r.top - parent_menu->BorderOffset()};
    // The entry's width lets the placement flip over it: an entry from 780 to 900 has its menu
    // start at 900 or, flipped, end at 780.
    menu->HorizontalOffset = r.right - r.left;
    // A menu that had to open to the left has its sub-menus open to the left too.
    menu->HorizontalDirection = parent_menu->PlacedHorizontalDirection();
  } else if (IsVerticalBar()) {
    anchor = POINT{r.right, r.top};
    menu->HorizontalOffset = r.right - r.left;
  } else {
    anchor = POINT{r.left, r.bottom};
    // The title's height, so that a menu without room below can open above the title and not over
    // it.
    menu->VerticalOffset = r.bottom - r.top;
  }
  ::ClientToScreen(bar->Handle(), &anchor);
  // Owner and parent are set before Show makes the window, because its detach bar depends on the
  // owner and its font on the parent.
  menu->SetOwnerControl(this);
  menu->SetPosition(anchor);
  bar->SetChildBar(menu);
  menu->SetParentBar(bar);
  if (!IsMenu()) Repaint();
  // The flag serves one opening and is taken back at once.
  menu->SelectFirstOnOpen = HandOver;
  HandOver = false;
  menu->Show();
}

void TdxBarSubItemControl::Deactivate(bool immediately) {
  if (!CanOpen()) return;
  TCustomdxBarControl* bar = BarControl();
  bool in_toolbar = dynamic_cast<TdxBarControl*>(bar) != nullptr;
  TdxBarManager* manager = BarManager();
  bool customizing = manager && manager->IsCustomizing();
  // Leaving an entry inside a menu delays the close, so that the mouse can cross other entries on
  // its way to the sub-menu. If a control is waiting already, the close happens at once.
  if (!in_toolbar && !immediately && !Pending().control && bar && !bar->IsDestroyingWindow() && !customizing &&
      SubMenuControl()) {
    PendingTimer& p = Pending();
    p.control = this;
    p.watch = Watch();
    p.opening = false;
    p.id = ::SetTimer(nullptr, 0, 400, &PendingTimerProc);
    return;
  }
  TdxBarWatch self = Watch();
  TdxBarSubMenuControl* menu = SubMenuControl();
  // Without an owner the closing menu has no opener to release, so ReleaseOpener does not close
  // the chain this control sits in.
  if (menu && menu->OwnerControl() == this) menu->SetOwnerControl(nullptr);
  TdxBarItemControl::Deactivate(immediately);
  if (Waiting()) StopPending();
  // A menu that belongs to another control by now stays open.
  if (menu && (menu->OwnerControl() == nullptr || menu->OwnerControl() == this)) menu->CloseMenu();
  if (!Alive(self)) return;
  TCustomdxBarSubItem* sub_item = SubItem();
  // Another link of the same item may have become the click link meanwhile; that one is kept.
  if (sub_item && sub_item->ClickItemLink() == ItemLink()) sub_item->SetClickItemLink(nullptr);
  if (!IsMenu()) Repaint();
  // Every closing tells, also of an entry left before its delayed open came.
  if (sub_item) sub_item->DoCloseUp();
}

void TdxBarSubItemControl::ControlActivate(bool by_mouse) {
  TdxBarManager* manager = BarManager();
  TCustomdxBarControl* bar = BarControl();
  TdxBarWatch self = Watch();
  if (SubMenuControl()) {
    bool customizing = bar && bar->IsCustomizing();
    // Outside the standard style, a second press leaves the open menu as it is, unless the bar is
    // being customized.
    if (!customizing && manager && manager->Style() != TdxBarManagerStyle::bmsStandard) return;
    Deactivate(true);
    return;
  }
  // Must come before Activate, which opens nothing on a tool bar without this mode.
  if (auto* toolbar = dynamic_cast<TdxBarControl*>(bar)) toolbar->SetDroppedDownMode(true);
  if (!by_mouse) HandOver = true;
  Activate(true);
  if (!Alive(self) || by_mouse) return;
  TdxBarSubMenuControl* menu = SubMenuControl();
  if (menu && menu->ItemLinks()) {
    if (TdxBarItemLink* first = menu->ItemLinks()->First()) menu->SetSelected(first->Control());
  }
}

// ---- painting ------------------------------------------------------------------------

void TdxBarSubItemControl::PaintArrow(HDC dc, const RECT& rect, TdxBarPaintKind kind) {
  TCustomdxBarControl* bar = BarControl();
  bool selected = IsSelected();
  bool flat = IsFlat();
  if (kind == TdxBarPaintKind::pkMenu) {
    auto* menu = static_cast<TdxBarSubMenuControl*>(bar);
    int column = menu->ArrowColumnWidth();
    RECT strip{rect.right - column, rect.top, rect.right, rect.bottom};
    // A third of the column but at least 3: a column of 15 gives an arrow of 5.
    int size = std::max(3, column / 3);
    dxBarDrawArrowOfSize(dc, strip, size, false, Enabled(), selected && !flat, flat);
    return;
  }
  int half = bar->TextRowHeight() / 2;
  RECT strip = kind == TdxBarPaintKind::pkRotated ? RECT{rect.left, rect.bottom - half, rect.right, rect.bottom}
                                                   : RECT{rect.right - half, rect.top, rect.right, rect.bottom};
  // With a text row of 32 the strip is 16 wide and the size 16 / 3 - 1 = 4; small rows stop at 3.
  int size = std::max(3, half / 3 - 1);
  dxBarDrawArrowOfSize(dc, strip, size, true, Enabled(), false, flat);
}

void TdxBarSubItemControl::Paint(const RECT& rect, TdxBarPaintKind kind) {
  TCustomdxBarControl* bar = BarControl();
  HDC dc = bar ? bar->PaintDC() : nullptr;
  TdxBarManager* manager = BarManager();
  if (!dc || !manager || ::IsRectEmpty(&rect)) return;
  bool selected = IsSelected();
  bool flat = IsFlat();
  if (kind == TdxBarPaintKind::pkMenu) {
    RECT text = DrawMenuEntry(dc, rect, false, true, selected);
    DrawCaption(dc, text, GetCaption(), CaptionAlign::Left, selected, Enabled(), kind);
    PaintArrow(dc, rect, kind);
    return;
  }
  // While its menu is open, the title is drawn pressed, or in the flat style as selected.
  bool open = Active() && SubMenuControl();
  TCustomdxBarSubItem* sub_item = SubItem();
  bool show_caption = !sub_item || sub_item->ShowCaption();
  auto* toolbar = dynamic_cast<TdxBarControl*>(bar);
  bool main_menu = toolbar && toolbar->Bar() && toolbar->Bar()->IsMainMenu();
  bool rotated = kind == TdxBarPaintKind::pkRotated;
  RECT glyph = rect;
  if (rotated) {
    glyph.bottom = glyph.top + manager->ButtonHeight();
  } else {
    glyph.right = glyph.left + manager->ButtonWidth();
  }
  GlyphArea area;
  area.down = open && !flat;
  area.selected = selected || open;
  area.caption_only = !HasGlyph();
  area.glyph_cell = &glyph;
  DrawGlyphArea(dc, rect, area);
  if (show_caption) {
    RECT text = rect;
    // Without a glyph the text starts after half of the padding that SubItemWidth added.
    int start = HasGlyph() ? (rotated ? manager->ButtonHeight() : manager->ButtonWidth())
                           : (bar->TextExtent("0").cy & ~1) / 2;
    if (rotated) {
      text.top += start;
    } else {
      text.left += start;
    }
    if (area.down && !flat) ::OffsetRect(&text, 1, 1);
    DrawCaption(dc, text, GetCaption(), CaptionAlign::Left, selected && !open, Enabled(), kind);
  }
  if (!main_menu) PaintArrow(dc, rect, kind);
}

// ---- container controls --------------------------------------------------------------

TCustomdxBarContainerItem* TdxBarContainerItemControl::Container() const {
  return dynamic_cast<TCustomdxBarContainerItem*>(Item());
}

// In a menu, a container whose entries begin a group shows its caption in brackets, "Files" as
// "(Files)".
std::string TdxBarContainerItemControl::GetCaption() const {
  std::string caption = TdxBarSubItemControl::GetCaption();
  TCustomdxBarContainerItem* container = Container();
  if (IsMenu() && container && container->BeginGroupOfFirst()) return "(" + caption + ")";
  return caption;
}

// Agrees with CreateSubMenuControl, which makes no menu while customizing.
bool TdxBarContainerItemControl::OpensSubMenu() const {
  TdxBarManager* manager = BarManager();
  return !(manager && manager->IsCustomizing());
}

// Inside a menu the container is drawn as a plain entry without the cascade arrow.
void TdxBarContainerItemControl::Paint(const RECT& rect, TdxBarPaintKind kind) {
  if (kind != TdxBarPaintKind::pkMenu) {
    TdxBarSubItemControl::Paint(rect, kind);
    return;
  }
  TCustomdxBarControl* bar = BarControl();
  HDC dc = bar ? bar->PaintDC() : nullptr;
  if (!dc || ::IsRectEmpty(&rect)) return;
  bool selected = IsSelected();
  RECT text = DrawMenuEntry(dc, rect, false, false, selected);
  DrawCaption(dc, text, GetCaption(), CaptionAlign::Left, selected, Enabled(), kind);
}

void TdxBarContainerItemControl::CreateSubMenuControl() {
  TdxBarManager* manager = BarManager();
  TCustomdxBarContainerItem* container = Container();
  if (!container || !manager || manager->IsCustomizing()) return;
  TdxBarItemLinks& links = container->ItemLinks();
  if (links.BarControl()) return;
  auto* menu = new TContainerItemSubMenuControl(manager, container);
  menu->SetItemLinks(&links);
  // The entries go in front of the container's own links. The count is kept because the menu's
  // destructor removes that many links from index 0; a wrong count would leave entries behind or
  // delete the container's own.
  menu->InsertedCount = container->AddListedItemLinks(links, 0, ItemLink(), true);
}
