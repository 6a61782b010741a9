// The menu window: metrics, placement, the column layout with separators, scroll areas and
// the expand button, painting, and the behaviour of keys, mouse and timers.
#include "bars/submenu_control.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "bars/bar.h"
#include "bars/button_control.h"
#include "bars/customizing_hooks.h"
#include "bars/drawing.h"
#include "bars/hints.h"
#include "bars/item_control.h"
#include "bars/item_drag.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/menu_animation.h"
#include "bars/menu_shading.h"
#include "bars/popup_menu.h"
#include "bars/subitem_control.h"
#include "bars/sub_items.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/handles.h"
#include "framework/resstrings.h"
#include "framework/scope_guard.h"

namespace {

const wchar_t kMenuClass[] = L"ParloxBarMenu";
// The scroll timer runs beside the other two, of which at most one runs at a time, the one noted
// in menu_timer_.
constexpr UINT_PTR kScrollTimer = 1, kExpandHotTimer = 2, kExpandTimer = 3;

// Set by Show and cleared by that menu's destructor, so it does not outlive the window.
TdxBarSubMenuControl* g_last_shown = nullptr;
// Shared by all menus: once one menu has expanded, those opened after it in the chain show their
// full contents too.
bool g_expanded = false;
// A menu closes for Escape, Left or Right handled now: the key counts as held down (the
// keyboard hook hands a key on before the thread's key state has it).
bool g_closing_for_key = false;

// Where a showing bar is before a detach drag floats it, so a taken-back drag can put it
// there again: its dock row and place in the row, or its floating position.
struct ShownBarPlace {
  bool docked = false;
  int row = 0, docked_left = 0, docked_top = 0, float_left = 0, float_top = 0;
  bool one_on_row = false;

  // Has to be built before the drag changes the docking style, since it records the docked state
  // and the place that this change ends.
  explicit ShownBarPlace(TdxBar* bar) {
    if (TdxBarControl* window = bar->Control()) window->StorePlace();
    docked = bar->DockingStyle() != TdxBarDockingStyle::dsNone;
    row = bar->Row();
    one_on_row = bar->OneOnRow;
    docked_left = bar->DockedLeft();
    docked_top = bar->DockedTop();
    float_left = bar->FloatLeft();
    float_top = bar->FloatTop();
  }

  void PutBack(TdxBar* bar) const {
    if (docked) {
      // Docked again by the stored row and point, in the site its undocking stored.
      bar->SetRow(row);
      bar->OneOnRow = one_on_row;
      bar->SetDockedLeft(docked_left);
      bar->SetDockedTop(docked_top);
      bar->SetDocking(bar->DockedDockingStyle(), bar->DockedDockControl());
    } else if (TdxBarControl* window = bar->Control(); window && window->HandleAllocated()) {
      ::SetWindowPos(window->Handle(), nullptr, float_left, float_top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Set for a docked bar as well: the drag may have changed its floating position, which a
    // cancelled drag must leave as it was.
    bar->SetFloatLeft(float_left);
    bar->SetFloatTop(float_top);
  }
};

}  // namespace

TdxBarSubMenuControl* dxBarLastShownPopup() { return g_last_shown; }
bool dxBarMenusExpanded() { return g_expanded; }
void dxBarSetMenusExpanded(bool value) { g_expanded = value; }

// Computes the screen rectangle without touching a window. An offset is the extent of the opener
// that the menu must not cover; 0 means that there is none, and the menu may then slide along that
// axis. With an offset, the menu flips to the opener's other side if that has more room. The width
// is kept, while the height may shrink, and the menu then scrolls.
TdxBarMenuPlacement dxBarPlaceMenu(POINT position, SIZE size, int horizontal_offset, int vertical_offset,
                                   int horizontal_direction, int vertical_direction, const RECT& work, int min_height) {
  TdxBarMenuPlacement result;
  int left = position.x, top = position.y;
  int w = size.cx, h = size.cy;
  // 1, 2, 3: horizontally.
  if (left + w > work.right) {
    if (horizontal_offset == 0) {
      left = work.right - w;
    } else if (left - horizontal_offset - work.left > work.right - left) {
      left = left - horizontal_offset - w;
      result.flipped_horizontally = true;
    }
  }
  if (left < work.left) {
    if (horizontal_offset == 0) {
      left = work.left;
    } else if (horizontal_direction < 0 && work.right - (left + w + horizontal_offset) > left - work.left) {
      left = left + w + horizontal_offset;
      result.flipped_horizontally = true;
    }
  }
  // The left limit is applied last, so a menu wider than the work area keeps its left edge in
  // view.
  left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - w));
  // 4, 5: vertically.
  bool flipped_up = false;
  if (top + h > work.bottom) {
    if (vertical_offset == 0) {
      // A menu at a mere point opens upwards from it if it fits there; one beside an entry slides
      // up until it ends at the work area's bottom. With bottom 1000, top 900 and height 300, the
      // first spans 600 to 900, the second 700 to 1000.
      if (horizontal_offset == 0 && top - h >= work.top) {
        top -= h;
        flipped_up = result.flipped_vertically = true;
      } else {
        top = work.bottom - h;
      }
    } else if (top - vertical_offset - work.top > work.bottom - top) {
      top = top - vertical_offset - h;
      flipped_up = result.flipped_vertically = true;
    } else {
      // More room below than above: the menu keeps its place and loses height.
      h = work.bottom - top;
    }
  }
  if (top < work.top) {
    if (vertical_direction > 0) {
      // Flipped above its opener, the menu is cut at the top, so its lower edge still touches the
      // opener: top -50 and height 300 become 0 and 250.
      if (flipped_up && vertical_offset != 0) {
        h -= work.top - top;
        top = work.top;
      } else {
        // Otherwise the whole menu moves down and is cut at the bottom only if it is too high for
        // the work area.
        top = work.top;
        if (top + h > work.bottom) h = work.bottom - top;
      }
    } else if (vertical_offset != 0 && work.bottom - (top + h + vertical_offset) > top + h - work.top) {
      top = top + h + vertical_offset;
      h = std::min(h, static_cast<int>(work.bottom) - top);
      result.flipped_vertically = true;
    }
  }
  // At least one item row stays: the menu moves up instead of shrinking away.
  if (h < min_height) {
    h = min_height;
    if (top + h > work.bottom) top = std::max(static_cast<int>(work.top), static_cast<int>(work.bottom) - h);
  }
  result.rect = RECT{left, top, left + w, top + h};
  return result;
}

// ---- creation and destruction --------------------------------------------------------

TdxBarSubMenuControl::TdxBarSubMenuControl(TdxBarManager* manager) : TCustomdxBarControl(manager) {
  SetBounds(0, 0, 0, 0);
}

// The order matters: the menus below go first, then the chain and the opener are told while the
// controls still exist, then the controls, the links and the window go. AfterClose runs last, when
// nothing of the menu is needed any more.
TdxBarSubMenuControl::~TdxBarSubMenuControl() {
  dxBarStopMenuAnimation(this, true);
  // Set before anything is closed, so a CloseMenu that comes back to this window returns instead
  // of deleting it a second time.
  closing_ = true;
  destroying_ = true;
  if (child_bar_) {
    auto* child = dynamic_cast<TdxBarSubMenuControl*>(child_bar_);
    // Cleared before the child closes, as the child's destructor looks at its parent's child bar.
    child_bar_ = nullptr;
    if (child) child->CloseMenu();
  }
  if (parent_bar_ && parent_bar_->ChildBar() == this) parent_bar_->SetChildBar(nullptr);
  StopMenuTimer();
  if (scroll_timer_ && HandleAllocated()) ::KillTimer(Handle(), kScrollTimer);
  scroll_timer_ = 0;
  // A window that is only being rebuilt keeps its place in the chain and its opener.
  if (!recreating_) {
    if (active_ || dxBarActiveBarControl() == this) SetActive(false);
    ReleaseOpener();
  }
  DestroyControls();
  RemoveContainerLinks();
  DestroyOrHoldWindowHandle();
  if (g_last_shown == this) g_last_shown = nullptr;
  if (AfterClose) {
    // Moved into a local first, so the callback does not run out of a member that it might change.
    auto after = std::move(AfterClose);
    AfterClose = nullptr;
    // An exception leaving a destructor would end the program, so it goes to the application's
    // handler.
    try {
      after();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  }
}

// Normally destroys the window. While a link of this very menu is being dragged in customizing
// mode, the window is hidden and handed over to the drag instead, so it outlives this object.
void TdxBarSubMenuControl::DestroyOrHoldWindowHandle() {
  TdxBarItemLink* dragged = dxBarDraggedLink();
  bool held = HandleAllocated() && ControlCount() == 0 && dragged && item_links_ && dragged->Links() == item_links_ &&
              manager_ && manager_->IsCustomizing() && dxBarDraggingManager() == manager_;
  if (!held) {
    DestroyWindowHandle();
    return;
  }
  // The window is not destroyed here, so the clean-up of timers, animation and container links is
  // called directly before the handle is given away.
  DestroyWnd();
  ::ShowWindow(Handle(), SW_HIDE);
  dxBarHoldDragWindow(DetachWindowHandle());
}

// Repaints the opener and decides whether the chain it belongs to closes too. With no owner set,
// as after the opener's own Deactivate, it does nothing.
void TdxBarSubMenuControl::ReleaseOpener() {
  TdxBarItemControl* opener = Alive(owner_watch_) ? owner_control_ : nullptr;
  TCustomdxBarControl* bar = opener ? opener->BarControl() : nullptr;
  // The opener may have been taken off its bar or be on its way out with it; then there is nothing
  // to release.
  if (!bar || !dxBarIsBarControl(bar) || bar->IsDestroyingWindow() || !bar->OwnsControl(opener)) return;
  // Nothing is left to go on with when the menu closes because its items or its manager go.
  TCustomForm* form = manager_ ? manager_->OwnerForm() : nullptr;
  TComponent* links_owner = item_links_ ? dynamic_cast<TComponent*>(item_links_->Owner()) : nullptr;
  if (!manager_ || manager_->IsDestroying() || (form && form->IsDestroying()) ||
      (links_owner && links_owner->IsDestroying()) || !opener->Item() || opener->Item()->IsDestroying()) {
    return;
  }
  TdxBarWatch opener_alive = owner_watch_;
  TdxBarWatch bar_alive = bar->Watch();
  opener->Repaint();
  // The repaint may have freed the opener or its bar, and both are used below.
  if (!Alive(opener_alive) || !Alive(bar_alive)) return;
  if (opener->IsMouseDownOn()) {
    // The press that closes the menu lies on the control that opened it: whether the
    // press goes on to it is the control's to say.
    bar->SwallowNextButtonUp = opener->OpensSubMenu();
    // Only a tool bar's chain closes here; when the opener sits in a menu, that menu stays open
    // for the press.
    if (dynamic_cast<TdxBarControl*>(bar)) bar->CloseChain();
    return;
  }
  // Escape, Left and Right held down go on in the bar that opened the menu.
  bool going_on = g_closing_for_key || ::GetKeyState(VK_ESCAPE) < 0 || ::GetKeyState(VK_LEFT) < 0 ||
                  ::GetKeyState(VK_RIGHT) < 0;
  if (!going_on) bar->CloseChain();
}

// The watch is taken together with the pointer: later code tests it before it uses owner_control_,
// as the control may be freed while the menu is open.
void TdxBarSubMenuControl::SetOwnerControl(TdxBarItemControl* control) {
  owner_control_ = control;
  owner_watch_ = control ? control->Watch() : TdxBarWatch();
}

// The links belong to a sub-item or to a popup menu, or to neither; this and PopupMenuOwner give
// null for the other kinds.
TCustomdxBarSubItem* TdxBarSubMenuControl::SubItem() const {
  return item_links_ ? dynamic_cast<TCustomdxBarSubItem*>(item_links_->Owner()) : nullptr;
}

TdxBarPopupMenu* TdxBarSubMenuControl::PopupMenuOwner() const {
  return item_links_ ? dynamic_cast<TdxBarPopupMenu*>(item_links_->Owner()) : nullptr;
}

void TdxBarSubMenuControl::CreateParams(TCreateParams& params) {
  RegisterFrameworkWindowClass(kMenuClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS);
  TCustomdxBarControl::CreateParams(params);
  params.class_name = kMenuClass;
  params.style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  params.ex_style = WS_EX_TOPMOST;
  // For a popup window the parent given here is its owner: Windows keeps the menu above it and
  // destroys the menu with it. An explicit parent takes precedence over the manager's form.
  if (ExplicitParent) {
    params.parent = ExplicitParent;
  } else if (manager_ && manager_->OwnerForm()) {
    params.parent = manager_->OwnerForm()->Handle();
  }
}

void TdxBarSubMenuControl::CreateShading() {
  shading_ = dxBarCreateMenuShading(::GetSysColor(COLOR_BTNFACE), dxBarScreenBitsPerPixel());
}

void TdxBarSubMenuControl::InitializeWnd() {
  DispatchPendingPaintMessages();
  CreateShading();
  // The first position asked for is kept. Place starts from it at each new layout, although the
  // window itself may have been shifted or flipped away from it.
  if (!remembered_set_) {
    remembered_ = position_;
    remembered_set_ = true;
  }
  // The containers' entries have to be in the list before Place measures the menu.
  AddContainerLinks();
  TCustomdxBarControl::InitializeWnd();
  // Active first: the first menu of a new chain sets the expanded flag afresh, and the
  // recent-items limit follows it.
  if (!recreating_) SetActive(true);
  // The limit applies in recent-items mode until the menus are expanded; -1 lifts it, so that all
  // visible links are shown.
  if (item_links_) {
    if (RecentItemsApply() && !dxBarMenusExpanded()) {
      item_links_->SetRecentItemCount(item_links_->GetRecentItemCount());
    } else {
      item_links_->SetRecentItemCount(-1);
    }
  }
  top_index_ = 0;
  Place();
  PlayMenuSound(TdxBarMenuSound::msMenuPopup);
}

// The timers are stopped while the handle they belong to still exists.
void TdxBarSubMenuControl::DestroyWnd() {
  dxBarStopMenuAnimation(this, true);
  StopMenuTimer();
  if (scroll_timer_ && HandleAllocated()) ::KillTimer(Handle(), kScrollTimer);
  scroll_timer_ = 0;
  TCustomdxBarControl::DestroyWnd();
  if (!recreating_) RemoveContainerLinks();
}

void TdxBarSubMenuControl::CreateControls() {
  // The produced links must be in the list before the controls are made, or they would get none.
  AddContainerLinks();
  TCustomdxBarControl::CreateControls();
}

void TdxBarSubMenuControl::DestroyControls() {
  TCustomdxBarControl::DestroyControls();
  // The containers make their links again with the next controls (their contents may
  // have changed meanwhile).
  RemoveContainerLinks();
}

// Puts the entries of each visible container behind its link and notes what was inserted, so
// RemoveContainerLinks can undo it. Calling it again is harmless: while inserts are recorded it
// returns at once.
void TdxBarSubMenuControl::AddContainerLinks() {
  // While customizing, the containers themselves are shown and not their entries.
  if (!item_links_ || IsCustomizing() || !container_inserts_.empty() || changing_containers_) return;
  // The new links change the list: the menu is not laid out again meanwhile.
  changing_containers_ = true;
  TScopeGuard done([this] { changing_containers_ = false; });
  for (int i = 0; i < item_links_->Count(); ++i) {
    TdxBarItemLink* link = item_links_->Items(i);
    auto* container = dynamic_cast<TCustomdxBarContainerItem*>(link->Item());
    // Links that a container produced carry an origin link and are not expanded again.
    if (!container || link->TakenOut || link->HasOriginLink() || !link->Visible()) continue;
    int count = container->AddListedItemLinks(*item_links_, i + 1, link, true);
    bool take_out = container->HidesOwnLink();
    if (take_out) link->TakenOut = true;
    container_inserts_.push_back({link, container, count, take_out, i});
    // Steps over the new entries: a container at 2 with three entries fills 3 to 5, i becomes 5,
    // and the loop goes on at 6.
    i += count;
  }
  // The lists of visible and shown links still reflect the state before the inserts and the
  // taken-out links.
  item_links_->RebuildLists();
}

void TdxBarSubMenuControl::RemoveContainerLinks() {
  if (!item_links_ || container_inserts_.empty()) return;
  changing_containers_ = true;
  TScopeGuard done([this] { changing_containers_ = false; });
  // Undone from the last insert to the first.
  for (auto it = container_inserts_.rbegin(); it != container_inserts_.rend(); ++it) {
    // The index is looked up anew, since links may have moved since the insert. The origin is used
    // only if it is still in the list; a link that has left it may be gone.
    int index = item_links_->IndexOf(it->origin);
    if (index >= 0) it->container->DeleteListedItemLinks(*item_links_, index + 1, it->count);
    if (index >= 0) it->origin->TakenOut = false;
  }
  container_inserts_.clear();
  item_links_->RebuildLists();
}

// ---- metrics -------------------------------------------------------------------------

int TdxBarSubMenuControl::GlyphColumnWidth() const { return IsFlat() ? 20 : 19; }

int TdxBarSubMenuControl::SideBarWidth() const {
  if (TCustomdxBarSubItem* sub_item = SubItem()) return sub_item->BarSize();
  if (TdxBarPopupMenu* popup = PopupMenuOwner()) return popup->BarSize();
  return 0;
}

// Trims the height so that the chevron gets an even size. With a row of 22 in the non-flat style e
// is 17 and the chevron 5, so e becomes 4 * 2 + 6 = 14; with a row of 20, e is 15, the chevron 4,
// and e stays.
int TdxBarSubMenuControl::ExpandButtonHeight() const {
  int e = text_height_ - 6 - (IsFlat() ? 1 : 0) + 1;
  int chevron = (e - 6) / 2;
  if (chevron % 2 != 0) e = (chevron - 1) * 2 + 6;
  return e;
}

bool TdxBarSubMenuControl::HasFlatShadow() const { return IsFlat(); }

int TdxBarSubMenuControl::DetachBarHeight() const { return HasDetachBar() ? (IsFlat() ? 8 : 10) : 0; }
// How far a sub-menu is raised against the entry that opens it; see
// TdxBarSubItemControl::OpenMenu.
int TdxBarSubMenuControl::BorderOffset() const { return IsFlat() ? 2 : 3; }

// Needs an owner control, so the owner must be set before the window is measured.
bool TdxBarSubMenuControl::HasDetachBar() const {
  TCustomdxBarSubItem* sub_item = SubItem();
  return sub_item && sub_item->Detachable && owner_control_;
}

void TdxBarSubMenuControl::CalcMetrics() {
  TCustomdxBarControl::CalcMetrics();
  // Set after the base call, so the menu's row height replaces whatever the base computed.
  text_height_ = MenuItemHeight();
}

// CalcLayout leaves this gap above a link that begins a group, and PaintControl fills it; both
// have to use the same number.
int TdxBarSubMenuControl::BeginGroupSize() const { return IsFlat() ? 5 : 10; }

// A sub-menu takes the font of the bar it hangs from, so a popup menu's own font carries through
// its whole chain.
HFONT TdxBarSubMenuControl::FontHandle() const {
  if (parent_bar_) return parent_bar_->FontHandle();
  if (TdxBarPopupMenu* popup = PopupMenuOwner()) {
    if (popup->UseOwnFont() && popup->FontHandle()) return popup->FontHandle();
  }
  return TCustomdxBarControl::FontHandle();
}

// Nothing to apply: FontHandle picks the font when it is asked.
void TdxBarSubMenuControl::ApplyFont() {}

bool TdxBarSubMenuControl::RecentItemsApply() const { return manager_ && manager_->RecentItemsMode(); }

bool TdxBarSubMenuControl::CustomizingAllowed() const {
  if (TCustomdxBarControl::CustomizingAllowed() || PopupMenuOwner()) return true;
  auto* sub_item = dynamic_cast<TdxBarSubItem*>(SubItem());
  return sub_item && sub_item->AllowCustomizing;
}

// A popup menu marked as the framework's own stays an ordinary menu even while the manager is
// customizing.
bool TdxBarSubMenuControl::IsCustomizing() const {
  TdxBarPopupMenu* popup = PopupMenuOwner();
  return !(popup && popup->FrameworkPopup) && TCustomdxBarControl::IsCustomizing();
}

// The expand button exists as long as the recent-items limit holds back visible links.
bool TdxBarSubMenuControl::MarkExists() const {
  return RecentItemsApply() && item_links_ && item_links_->ShownItemCount() < item_links_->VisibleItemCount();
}

// In client coordinates. With a height of 14 and a client height of 200, the button spans 184 to
// 198.
RECT TdxBarSubMenuControl::ExpandButtonRect() const {
  if (!MarkExists()) return RECT{0, 0, 0, 0};
  int e = ExpandButtonHeight();
  int bottom = ClientHeight() - 2;
  return RECT{SideBarWidth() + 2, bottom - e, ClientWidth() - 2, bottom};
}

// In screen coordinates, because the bar lies outside the client area. NcPaint shifts the
// rectangle to the window's origin.
RECT TdxBarSubMenuControl::DetachRect() const {
  if (!HasDetachBar() || !HandleAllocated()) return RECT{0, 0, 0, 0};
  RECT window;
  ::GetWindowRect(const_cast<TdxBarSubMenuControl*>(this)->Handle(), &window);
  int inset = IsFlat() ? 2 : 3;
  ::InflateRect(&window, -inset, -inset);
  window.bottom = window.top + 7;
  return window;
}

// ---- layout --------------------------------------------------------------------------

SIZE TdxBarSubMenuControl::CalcLayout(bool measure) {
  // A menu without links still gets a size, 100 wide and one row high.
  if (!item_links_) return SIZE{100, text_height_ + 6};
  // Links that are scrolled out or do not fit keep an empty rectangle, which PaintControl takes as
  // not shown.
  item_links_->ClearItemRects();
  bool flat = IsFlat();
  int recent = item_links_->GetRecentItemCount();
  int side = SideBarWidth();
  int client_width = ClientWidth(), client_height = ClientHeight();
  int left = flat ? side + 1 : side + 2;
  int right = flat ? client_width - 1 : client_width - 2;
  int y = flat ? 1 : (HasDetachBar() ? 0 : 2);
  bool expand = MarkExists();
  // Measuring must not cut anything, so the limit is out of reach. In the real layout one text row
  // at the bottom is kept free for the expand button.
  int limit = measure ? 0x3FFFFFFF : client_height - 1 - (flat ? 0 : 1) - (expand ? text_height_ : 0);
  int largest = 0;
  int shown = item_links_->ShownItemCount();
  bool scroll_up = top_index_ >= 1;
  scroll_up_rect_ = RECT{0, 0, 0, 0};
  scroll_down_rect_ = RECT{0, 0, 0, 0};
  fitting_ = 0;
  bool previous_rare = false;
  bool first = true;
  int separator = BeginGroupSize();
  for (int i = top_index_; i < shown; ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    TdxBarItemControl* control = link->Control();
    if (!control) continue;
    bool rare = RecentItemsApply() && dxBarMenusExpanded() && recent >= 0 && link->RecentIndex() >= recent;
    control->RarelyUsed = rare;
    // A run of rarely used links starts after a normal one, or with the first shown link
    // unless the detach bar sits right above it; the normal link after such a run starts
    // a run of its own. Each run start takes a line above it.
    control->StartsShadedRun = first ? rare && !HasDetachBar() : rare != previous_rare;
    // The slot at top_index_ turns into the upper scroll area, and the entry right below it gets
    // no separator. PaintControl makes the same exception; the two must agree, or the gap would be
    // painted over other slots.
    bool after_scroll_area = scroll_up && i == top_index_ + 1;
    if (link->BeginGroup() && !first && !after_scroll_area) y += separator;
    if (control->StartsShadedRun && !flat) ++y;
    int height = control->Height();
    // At least one slot shows, however small the window.
    if (y + height > limit && fitting_ > 0) break;
    int width = control->Width();
    largest = std::max(largest, width);
    // When measuring, the rectangle has the control's own width; in the real layout it reaches to
    // the right edge.
    link->ItemRect = RECT{left, y, measure ? left + width : right, y + height};
    y += height;
    ++fitting_;
    previous_rare = rare;
    first = false;
  }
  can_scroll_down_ = top_index_ + fitting_ < shown;
  if (!measure) {
    // The first and the last slot give their places to the scroll areas. With 10 links, top_index_
    // 2 and 5 slots, link 2 yields to the upper area, link 6 to the lower one, and links 3 to 5
    // are shown.
    if (scroll_up && fitting_ > 0) {
      TdxBarItemLink* link = item_links_->ShownItems(top_index_);
      scroll_up_rect_ = link->ItemRect;
      link->ItemRect = RECT{0, 0, 0, 0};
    }
    if (can_scroll_down_ && fitting_ > 0) {
      TdxBarItemLink* link = item_links_->ShownItems(top_index_ + fitting_ - 1);
      scroll_down_rect_ = link->ItemRect;
      link->ItemRect = RECT{0, 0, 0, 0};
    }
  }
  // The window's size: its frame and, in the flat style, its shadow included.
  int width = shown == 0 ? 100 : largest + side + 6;
  // Adds a row for the expand button, or for a menu in which no entry was laid out.
  if (y <= 2 || expand) y += text_height_;
  // With y = 90 this gives 90 + 1 + 3 = 94, or 90 + 1 + 4 = 95 in the flat style, plus the detach
  // bar.
  int height = y + 1 + (flat ? 4 : 3) + DetachBarHeight();
  return SIZE{width, height};
}

void TdxBarSubMenuControl::Place() {
  if (!HandleAllocated()) return;
  // The whole menu is measured, whatever link it is scrolled to.
  int top_index = top_index_;
  top_index_ = 0;
  SIZE size = CalcLayout(true);
  top_index_ = top_index;
  // Starts from the position first asked for and not from the window's present one, so earlier
  // shifts do not add up.
  POINT position = remembered_set_ ? remembered_ : position_;
  RECT work = dxBarGetWorkArea(position);
  // One row plus the frame: below this height dxBarPlaceMenu moves the menu instead of cutting it.
  int min_height = text_height_ + 1 + (IsFlat() ? 4 : 3) + 2;
  // Every placement starts from the opener's preference; a flip holds for this one only.
  TdxBarMenuPlacement placement = dxBarPlaceMenu(position, size, HorizontalOffset, VerticalOffset, HorizontalDirection,
                                                 VerticalDirection, work, min_height);
  flipped_horizontally_ = placement.flipped_horizontally;
  flipped_vertically_ = placement.flipped_vertically;
  const RECT& r = placement.rect;
  ::SetWindowPos(Handle(), HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  UpdateBoundsFromWindow();
  UpdateShadowRegion();
  // Laid out again with the real client size, as the placement may have cut the height and entries
  // may now need scrolling.
  CalcLayout(false);
}

void TdxBarSubMenuControl::Show() {
  // The window is created, measured and placed here, before it becomes visible.
  HandleNeeded();
  if (BeforeShow) BeforeShow();
  g_last_shown = this;
  // The opener's request to animate is taken once.
  bool animate = AnimateRequest != 0;
  AnimateRequest = 0;
  // Started before the window shows: PaintBar draws nothing while the animation runs.
  if (animate) dxBarStartMenuAnimation(this);
  SetVisible(true);
  ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (SelectFirstOnOpen && item_links_) {
    // Reset first, so the flag counts for this opening alone.
    SelectFirstOnOpen = false;
    if (TdxBarItemLink* first = item_links_->First()) SetSelected(first->Control());
  }
  DispatchPendingPaintMessages();
}

void TdxBarSubMenuControl::Relayout() {
  // Inserting and removing container links changes the list step by step; a layout in between
  // would see half of it. The third flag stops a layout that is set off by this one.
  if (closing_ || changing_containers_ || relaying_out_ || !HandleAllocated()) return;
  relaying_out_ = true;
  TScopeGuard done([this] { relaying_out_ = false; });
  RecreateControls();
  // Placed again from the same point, the menu stays scrolled where it was; only a menu
  // scrolled past the point where its last links fill it moves up.
  Place();
  // With 10 links, 5 slots and top_index_ 7, the menu moves up over 6 and 5 to 4. There link 9 no
  // longer fits, so it goes back to 5, where links 5 to 9 fill it.
  while (CanScrollUp() && !CanScrollDown() && top_index_ > 0) {
    --top_index_;
    CalcLayout(false);
    if (CanScrollDown()) {
      ++top_index_;
      CalcLayout(false);
      break;
    }
  }
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

// The control whose slot the lower scroll area covers. It is not painted itself, but PaintBar
// needs it for the line above that area.
TdxBarItemControl* TdxBarSubMenuControl::ScrollDownSlotControl() const {
  if (!can_scroll_down_ || fitting_ <= 0 || !item_links_) return nullptr;
  int index = top_index_ + fitting_ - 1;
  return index < item_links_->ShownItemCount() ? item_links_->ShownItems(index)->Control() : nullptr;
}

// Limits the index only at the bottom end; a caller that scrolls down checks CanScrollDown first.
void TdxBarSubMenuControl::SetTopIndex(int index) {
  index = std::max(index, 0);
  if (index == top_index_) return;
  top_index_ = index;
  CalcLayout(false);
  if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

// ---- painting ------------------------------------------------------------------------

void TdxBarSubMenuControl::PaintControl(HDC dc, TdxBarItemControl* control, int shown_index, int first_slot) {
  TdxBarItemLink* link = control->ItemLink();
  RECT r = link->ItemRect;
  if (::IsRectEmpty(&r)) return;
  bool flat = IsFlat();
  HBRUSH menu_brush = flat ? ::GetSysColorBrush(COLOR_WINDOW) : ::GetSysColorBrush(COLOR_BTNFACE);
  bool rare = control->RarelyUsed;
  // Valid only while this control is painted; it is reset at the end.
  current_brush_ = rare ? shading_.Brush() : menu_brush;
  TdxBarPaletteScope palette(dc, rare ? shading_.Palette() : nullptr);
  // From the top down: the separator's gap, the line that starts a shaded run, the control.
  int run_line = control->StartsShadedRun && !flat ? 1 : 0;
  // The same condition as in CalcLayout, which left no gap at this place.
  bool after_scroll = CanScrollUp() && shown_index == top_index_ + 1;
  // The top of everything that belongs to this slot; it moves up by the run line and, further
  // down, by the separator's gap.
  int slot_top = r.top - run_line;
  if (link->BeginGroup() && shown_index > first_slot && !after_scroll) {
    int size = BeginGroupSize();
    RECT gap{r.left, r.top - run_line - size, r.right, r.top - run_line};
    slot_top = gap.top;
    if (flat) {
      int offset = control->MenuTextOffset();
      // In the flat style the glyph column runs on through the gap, and the line starts to the
      // right of it.
      RECT column{gap.left, gap.top, gap.left + offset, gap.bottom};
      RECT rest{gap.left + offset, gap.top, gap.right, gap.bottom};
      ::FillRect(dc, &column, manager_->FlatGlyphColumnBrush());
      ::FillRect(dc, &rest, current_brush_);
      int mid = (gap.top + gap.bottom) / 2;
      RECT line{gap.left + offset + manager_->MenuSeparatorIndent(), mid, gap.right, mid + 1};
      ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      ::FillRect(dc, &gap, current_brush_);
      // The etched line takes 2 of the gap's 10 pixels, with 4 above and 4 below.
      RECT line{gap.left + manager_->MenuSeparatorIndent(), gap.top + 4, gap.right - manager_->MenuSeparatorIndent(),
                gap.top + 6};
      ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    }
    // Kept on the control, as it is outside ItemRect.
    control->SeparatorRect = gap;
  }
  if (run_line) {
    // A dark line opens a shaded run, a light one opens the normal run after it. CalcLayout has
    // left the one pixel for it.
    RECT line{r.left, r.top - 1, r.right, r.top};
    ::FillRect(dc, &line, ::GetSysColorBrush(rare ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
  }
  if (rare && !flat) PaintShadedMargins(dc, control, slot_top, shown_index);
  // The clip keeps a control from drawing outside its own slot.
  int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  control->Paint(r, TdxBarPaintKind::pkMenu);
  ::RestoreDC(dc, saved);
  if (IsCustomizing()) {
    if (const auto& frame = dxBarCustomizingHooks().draw_customizing_frame) frame(this, control, dc);
  }
  ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  current_brush_ = nullptr;
}

void TdxBarSubMenuControl::PaintShadedMargins(HDC dc, TdxBarItemControl* control, int slot_top, int shown_index) {
  // The shading reaches the frame: the margin left of the control (right of the side bar)
  // and the 2 pixels right of it, with light corners where the shaded block starts at the
  // top and where it reaches the menu's bottom.
  // (A side bar fills the margin on the left.)
  const RECT& r = control->ItemLink()->ItemRect;
  // With a side bar the rectangle is empty and the fill below is skipped.
  RECT left{SideBarWidth() > 0 ? r.left : 1, slot_top, r.left, r.bottom};
  RECT right{r.right, slot_top, r.right + 2, r.bottom};
  if (left.right > left.left) ::FillRect(dc, &left, shading_.Brush());
  ::FillRect(dc, &right, shading_.Brush());
  COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  int first_slot = top_index_ + (CanScrollUp() ? 1 : 0);
  if (control->StartsShadedRun || shown_index == first_slot) ::SetPixel(dc, r.right + 1, slot_top, light);
  // The last slot that shows an entry: the lower scroll area, if there is one, is not counted.
  int last_slot = top_index_ + fitting_ - (CanScrollDown() ? 1 : 0) - 1;
  if (shown_index == last_slot) ::SetPixel(dc, 0, ClientHeight() - 1, light);
}

// Paints a single control into the paint that is under way; without a paint DC, or for a control
// in a scroll area's slot, it does nothing.
void TdxBarSubMenuControl::DrawControl(TdxBarItemControl* control) {
  HDC dc = paint_dc_;
  if (!dc || !control || !item_links_) return;
  int first_slot = top_index_ + (CanScrollUp() ? 1 : 0);
  int last_slot = top_index_ + fitting_ - (CanScrollDown() ? 1 : 0);
  for (int i = first_slot; i < last_slot && i < item_links_->ShownItemCount(); ++i) {
    if (item_links_->ShownItems(i)->Control() != control) continue;
    // PaintControl leaves the control's rectangle cut out of the clip region, so the state is
    // saved around it.
    int saved = ::SaveDC(dc);
    PaintControl(dc, control, i, first_slot);
    ::RestoreDC(dc, saved);
    return;
  }
}

void TdxBarSubMenuControl::PaintBar() {
  // The animation draws the window itself while it runs.
  if (dxBarMenuAnimating(this)) return;
  HDC dc = paint_dc_;
  if (!dc || locked_ || !item_links_) return;
  bool flat = IsFlat();
  RECT client{0, 0, ClientWidth(), ClientHeight()};
  HBRUSH menu_brush = flat ? ::GetSysColorBrush(COLOR_WINDOW) : ::GetSysColorBrush(COLOR_BTNFACE);
  RECT frame = client;
  if (flat) {
    ::FrameRect(dc, &frame, ::GetSysColorBrush(COLOR_WINDOW));
  } else {
    // Moves the frame's upper edge out of the client area, because the detach bar borders on it
    // there.
    if (HasDetachBar()) frame.top -= 2;
    ::DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT);
    ::InflateRect(&frame, -1, -1);
    ::FrameRect(dc, &frame, BkBrush());
  }
  // The rectangles are computed afresh for the present client size before anything is drawn from
  // them.
  CalcLayout(false);
  int shown = item_links_->ShownItemCount();
  int side = SideBarWidth();
  COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
  // Half the width of the scroll triangles: a row of 21 gives 21 / 3 - 2 = 5, and 2 is the least.
  int half = std::max(2, text_height_ / 3 - 1 - 1);
  // The slots lie right of the side bar already: the triangles are centred in them.
  if (!::IsRectEmpty(&scroll_up_rect_)) {
    ::FillRect(dc, &scroll_up_rect_, menu_brush);
    int cx = (scroll_up_rect_.left + scroll_up_rect_.right) / 2, cy = (scroll_up_rect_.top + scroll_up_rect_.bottom) / 2;
    dxBarFillTriangle(dc, POINT{cx - half, cy + half / 2}, POINT{cx + half, cy + half / 2}, POINT{cx, cy - half / 2}, ink);
  }
  if (!::IsRectEmpty(&scroll_down_rect_)) {
    ::FillRect(dc, &scroll_down_rect_, menu_brush);
    int cx = (scroll_down_rect_.left + scroll_down_rect_.right) / 2,
        cy = (scroll_down_rect_.top + scroll_down_rect_.bottom) / 2;
    dxBarFillTriangle(dc, POINT{cx - half, cy - half / 2}, POINT{cx + half, cy - half / 2}, POINT{cx, cy + half / 2}, ink);
    TdxBarItemControl* slot = ScrollDownSlotControl();
    // The covered control does not paint its run line, so the line is drawn here for it.
    if (!flat && slot && slot->StartsShadedRun) {
      RECT line{scroll_down_rect_.left, scroll_down_rect_.top - 1, scroll_down_rect_.right, scroll_down_rect_.top};
      ::FillRect(dc, &line, ::GetSysColorBrush(slot->RarelyUsed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
    }
  }
  int first_slot = top_index_ + (CanScrollUp() ? 1 : 0);
  int last_slot = top_index_ + fitting_ - (CanScrollDown() ? 1 : 0);
  int bottom_of_items = flat ? 1 : 2;
  // The controls cut their rectangles out of the clip region one after another; the restore after
  // the loop opens it again for the fills below.
  int saved = ::SaveDC(dc);
  for (int i = first_slot; i < last_slot && i < shown; ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    if (!link->Control()) continue;
    link->Control()->LastShown = false;
    PaintControl(dc, link->Control(), i, first_slot);
    // Collects the lowest painted edge, from which the rest of the menu is filled.
    bottom_of_items = std::max(bottom_of_items, static_cast<int>(link->ItemRect.bottom));
  }
  if (last_slot - 1 >= first_slot && last_slot - 1 < shown && item_links_->ShownItems(last_slot - 1)->Control()) {
    item_links_->ShownItems(last_slot - 1)->Control()->LastShown = true;
  }
  ::RestoreDC(dc, saved);
  int inner_left = flat ? side + 1 : side + 2, inner_right = flat ? client.right - 1 : client.right - 2;
  int inner_bottom = flat ? client.bottom - 1 : client.bottom - 2;
  if (!::IsRectEmpty(&scroll_down_rect_)) bottom_of_items = std::max(bottom_of_items, static_cast<int>(scroll_down_rect_.bottom));
  RECT below{inner_left, bottom_of_items, inner_right, inner_bottom};
  // This fill also covers the expand button's place, so the button has to be drawn after it.
  if (below.bottom > below.top) ::FillRect(dc, &below, menu_brush);
  if (shown == 0) {
    RECT empty{inner_left, flat ? 1 : 2, inner_right, inner_bottom};
    ::FillRect(dc, &empty, menu_brush);
  }
  if (MarkExists()) {
    RECT button = ExpandButtonRect();
    // State 1 is the highlighted button, drawn raised and shaded.
    if (mark_state_ == 1) {
      ::DrawEdge(dc, &button, BDR_RAISEDINNER, BF_RECT);
      RECT inside = button;
      ::InflateRect(&inside, -1, -1);
      TdxBarPaletteScope palette(dc, shading_.Palette());
      ::FillRect(dc, &inside, shading_.Brush());
    } else {
      ::FillRect(dc, &button, menu_brush);
    }
    int chevron = std::max(2, (ExpandButtonHeight() - 6) / 2);
    GdiObjectHandle pen(::CreatePen(PS_SOLID, 1, ink));
    HGDIOBJ old = ::SelectObject(dc, pen.get());
    int cx = (button.left + button.right) / 2;
    int top = (button.top + button.bottom) / 2 - chevron;
    // Two chevrons below each other: with a size of 4 and the button's centre at 191, they start
    // at 187 and 192 and have their tips at 191 and 196. LineTo leaves out its end point, hence
    // the one pixel more on the right.
    for (int v = 0; v < 2; ++v) {
      int y = top + v * (chevron + 1);
      ::MoveToEx(dc, cx - chevron, y, nullptr);
      ::LineTo(dc, cx, y + chevron);
      ::LineTo(dc, cx + chevron + 1, y - 1);
    }
    ::SelectObject(dc, old);
  }
  if (side > 0) {
    RECT bar{flat ? 1 : 2, flat ? 1 : 2, (flat ? 1 : 2) + side, inner_bottom};
    TCanvas canvas;
    canvas.SetHandle(dc);
    if (TCustomdxBarSubItem* sub_item = SubItem()) {
      sub_item->DoPaintBar(canvas, bar);
    } else if (TdxBarPopupMenu* popup = PopupMenuOwner()) {
      popup->DoPaintBar(canvas, bar);
    }
    // The canvas has only borrowed the DC, so it gives it up before it goes.
    canvas.SetHandle(nullptr);
  }
}

// ---- behaviour -----------------------------------------------------------------------

void TdxBarSubMenuControl::StartMenuTimer(UINT_PTR id, UINT interval) {
  // Either expand timer replaces the other, so at most one of them is waiting.
  StopMenuTimer();
  if (!HandleAllocated()) return;
  ::SetTimer(Handle(), id, interval, nullptr);
  menu_timer_ = id;
}

void TdxBarSubMenuControl::StopMenuTimer() {
  if (menu_timer_ && HandleAllocated()) ::KillTimer(Handle(), menu_timer_);
  menu_timer_ = 0;
}

void TdxBarSubMenuControl::MenuTimerTick(UINT_PTR id) {
  // A timer that fires is always killed: no timer keeps firing when it is not the current one.
  if (HandleAllocated()) ::KillTimer(Handle(), id);
  // A tick that was already queued when its timer was replaced does nothing.
  if (id != menu_timer_) return;
  menu_timer_ = 0;
  if (id == kExpandHotTimer) {
    // With a sub-menu open, the user is busy elsewhere in the chain, and the button is not
    // highlighted.
    if (!child_bar_) SetMarkState(1);
  } else if (id == kExpandTimer) {
    SetMarkState(2);
  }
}

void TdxBarSubMenuControl::ScrollTimerTick() {
  if (!HandleAllocated()) return;
  POINT screen, cursor;
  ::GetCursorPos(&screen);
  cursor = screen;
  ::ScreenToClient(Handle(), &cursor);
  bool up = scroll_direction_ < 0;
  RECT slot = up ? scroll_up_rect_ : scroll_down_rect_;
  bool can = up ? CanScrollUp() : CanScrollDown();
  // Each tick moves the menu by one link while the cursor stays on the area and there is something
  // left to scroll to.
  if (::PtInRect(&slot, cursor) && can) {
    SetTopIndex(top_index_ + (up ? -1 : 1));
    return;
  }
  ::KillTimer(Handle(), kScrollTimer);
  scroll_timer_ = 0;
  // Forgets the last position, so the mouse move sent below counts as a real one.
  ResetMousePos();
  // Hot tracking (or the manager's drag of an item, which holds the mouse at the form)
  // goes on from where the cursor is.
  TCustomForm* form = manager_ ? manager_->OwnerForm() : nullptr;
  if (dxBarItemDragging() && form && form->HandleAllocated()) {
    ::ScreenToClient(form->Handle(), &screen);
    ::PostMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(screen.x, screen.y));
    return;
  }
  ::SendMessageW(Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
}

void TdxBarSubMenuControl::SetActive(bool value) {
  bool was = active_;
  TCustomdxBarControl::SetActive(value);
  // Only the change from inactive to active starts the wait. After 4 seconds MenuTimerTick sets
  // state 2, which expands the menu; a selection made before that stops this timer.
  if (value && !was && RecentItemsApply() && !dxBarMenusExpanded() && manager_ && manager_->ShowFullMenusAfterDelay()) {
    StartMenuTimer(kExpandTimer, 4000);
  }
}

void TdxBarSubMenuControl::SetSelected(TdxBarItemControl* control) {
  // Each selection starts the wait anew: after 4 seconds on the same entry the expand button
  // lights up.
  if (mark_state_ == 0) {
    StopMenuTimer();
    if (RecentItemsApply() && !dxBarMenusExpanded() && manager_ && manager_->ShowFullMenusAfterDelay() && MarkExists()) {
      StartMenuTimer(kExpandHotTimer, 4000);
    }
  }
  TdxBarWatch self = Watch();
  TCustomdxBarControl::SetSelected(control);
  // The base call may have freed this menu, so no member is touched before this test.
  if (!Alive(self) || !control || !item_links_) return;
  int index = control->ItemLink()->ShownIndex();
  if (index < 0) return;
  bool changed = false;
  if (CanScrollUp() && index <= top_index_) {
    // Puts the entry right below the upper scroll area: for index 3 the top becomes 2, whose slot
    // is the area. For index 1 the top becomes 0 and there is no area any more.
    top_index_ = std::max(index - 1, 0);
    CalcLayout(false);
    changed = true;
  }
  // Goes step by step, as the number of slots changes with the entries' heights. With top 0 and 5
  // slots, index 4 lies under the lower area; top 1 moves it clear.
  while (CanScrollDown() && index >= top_index_ + fitting_ - 1) {
    ++top_index_;
    CalcLayout(false);
    changed = true;
  }
  if (changed && HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

// The states are 0 for idle, 1 for highlighted and 2 for expand. Timers, mouse and presses all go
// through here, so timer and hint follow the state.
void TdxBarSubMenuControl::SetMarkState(int state) {
  if (!RecentItemsApply() || (manager_ && manager_->IsCustomizing())) return;
  // While an entry's own edit window is in use, the button does not light up.
  if (state == 1 && selected_control_ && selected_control_->HasOwnWindow() && selected_control_->Editing()) state = 0;
  if (state == mark_state_) return;
  mark_state_ = state;
  if (state == 2) {
    Expand();
    // Expand has rebuilt the window and the old button is gone, so the repaint and timers below do
    // not apply.
    return;
  }
  if (HandleAllocated()) {
    RECT button = ExpandButtonRect();
    ::InvalidateRect(Handle(), &button, FALSE);
  }
  if (manager_ && manager_->ShowFullMenusAfterDelay()) {
    StopMenuTimer();
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(Handle(), &cursor);
    RECT button = ExpandButtonRect();
    // Resting on the button for a second expands the menu. Without the delay option a hint is
    // shown instead, and a press does it.
    if (state == 1 && ::PtInRect(&button, cursor)) StartMenuTimer(kExpandTimer, 1000);
  } else if (state == 1) {
    RequestHint(manager_, true, LoadResStringDef(dxbar_strings::kExpandMenu));
  } else {
    RequestHint(manager_, false, "");
  }
}

// Shows the full contents by making the window anew at the same position. recreating_ is set
// throughout, so the menu is not activated a second time and its opener is not released.
void TdxBarSubMenuControl::Expand() {
  if (!MarkExists() || !HandleAllocated()) return;
  dxBarSetMenusExpanded(true);
  mark_state_ = 0;
  StopMenuTimer();
  recreating_ = true;
  // The link is remembered and not the control, since DestroyControls frees the controls; the new
  // control is looked up at the end.
  TdxBarItemLink* selected = selected_control_ ? selected_control_->ItemLink() : nullptr;
  DestroyControls();
  own_recreate_handle_ = true;
  DestroyWindowHandle();
  own_recreate_handle_ = false;
  if (item_links_) item_links_->SetRecentItemCount(-1);
  remembered_set_ = true;
  HandleNeeded();
  recreating_ = false;
  // Taken by the Show that follows.
  AnimateRequest = 1;
  Show();
  if (selected && selected->Control()) SetSelected(selected->Control());
}

// Frees this object, so a caller that goes on afterwards has to test a watch first. closing_ makes
// a second call, also one from within the closing, return at once.
void TdxBarSubMenuControl::CloseMenu() {
  if (closing_) return;
  closing_ = true;
  TdxBarItemLinks* links = item_links_;
  if (links && links->BarControl() == this) {
    links->FreeBarControl();  // frees this window
    return;
  }
  // A window that its links do not know has nobody else to free it.
  delete this;
}

// The first menu of a chain has no parent to pass the request to and closes itself, which closes
// the menus below it through the destructor.
void TdxBarSubMenuControl::CloseChain() {
  if (parent_bar_) {
    TCustomdxBarControl::CloseChain();
    return;
  }
  CloseMenu();
  DispatchPendingPaintMessages();
}

// ---- keys and mouse ------------------------------------------------------------------

void TdxBarSubMenuControl::KeyDownMessage(TMessage& message) {
  auto key = static_cast<uint16_t>(message.WParam);
  if (!InActiveChain()) return;
  TdxBarWatch self = Watch();
  bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0, alt = ::GetKeyState(VK_MENU) < 0;
  // Ctrl+Down expands the menu from any entry.
  if (key == VK_DOWN && ctrl && !shift && !alt && MarkExists()) {
    Expand();
    return;
  }
  bool plain = !ctrl && !shift && !alt;
  // Moving on from the last shown entry expands the menu first. The same key is then sent again,
  // so the selection steps on in the full list.
  if ((key == VK_TAB || key == VK_DOWN) && plain && MarkExists() && selected_control_ && item_links_ &&
      selected_control_->ItemLink() == item_links_->ShownItems(item_links_->ShownItemCount() - 1)) {
    Expand();
    if (Alive(self) && HandleAllocated()) ::SendMessageW(Handle(), WM_KEYDOWN, key, message.LParam);
    return;
  }
  // The selected control gets the key before the menu does, and it may close the menu with it.
  if (KeyToSelected(key) || !Alive(self)) return;
  // Restores the flag on every way out of the method. It touches no member, so this works even
  // when the key has freed the menu.
  struct KeyHeld {
    bool on, before;
    ~KeyHeld() {
      if (on) g_closing_for_key = before;
    }
  } held{key == VK_ESCAPE || key == VK_LEFT || key == VK_RIGHT, g_closing_for_key};
  if (held.on) g_closing_for_key = true;
  // A drop-down button's menu hangs from the button's bar without being its child.
  TdxBarItemControl* opener = !parent_bar_ && Alive(owner_watch_) ? owner_control_ : nullptr;
  TCustomdxBarControl* opener_bar = opener ? opener->BarControl() : nullptr;
  switch (key) {
    case VK_RETURN:
      if (selected_control_) selected_control_->Click(false);
      return;
    case VK_ESCAPE: {
      // Escape goes back one level: the parent's selected control closes this menu and the parent
      // stays.
      if (parent_bar_ && parent_bar_->SelectedControl()) {
        TCustomdxBarControl* parent = parent_bar_;
        if (auto* bar = dynamic_cast<TdxBarControl*>(parent)) bar->MenuOpenedByPress = false;
        parent->SelectedControl()->Deactivate(true);  // closes this menu
        return;
      }
      CloseChain();
      return;
    }
    case VK_LEFT: {
      // Left in a sub-menu closes just this menu. In a menu opened from a tool bar, it goes on to
      // the tool bar.
      if (parent_bar_ && parent_bar_->IsMenuWindow()) {
        if (parent_bar_->SelectedControl()) parent_bar_->SelectedControl()->Deactivate(true);
        return;
      }
      if (opener_bar && opener_bar->IsMenuWindow()) {
        opener->Deactivate(true);  // closes this menu
        // The opener closes the menu only if it takes it for its own, so the menu may still be
        // there.
        if (Alive(self)) CloseMenu();
        return;
      }
      PassToRootToolbar(message);
      return;
    }
    case VK_RIGHT:
      PassToRootToolbar(message);
      return;
    default:
      break;
  }
  TCustomdxBarControl::KeyDownMessage(message);
}

// Hands the key to the tool bar at the root of the chain, which moves on to the neighbouring
// title.
void TdxBarSubMenuControl::PassToRootToolbar(TMessage& message) {
  TCustomdxBarControl* top = dxBarRootToolbar(this);
  if (!top || !top->HandleAllocated()) return;
  TdxBarWatch top_alive = top->Watch();
  // Copied because the loop may free this window before the key is sent on.
  WPARAM key = message.WParam;
  LPARAM key_data = message.LParam;
  // Menus the tool bar reaches only through their opener (a drop-down button's menu and
  // what opened from it) close first: the tool bar and the menus in between take the key
  // as theirs again.
  while (Alive(top_alive) && !top->InActiveChain()) {
    TCustomdxBarControl* active = dxBarActiveBarControl();
    auto* first = active ? dynamic_cast<TdxBarSubMenuControl*>(active->ChainRoot()) : nullptr;
    // CloseMenu does nothing for a menu that is closing already, so without this test the loop
    // would not end.
    if (!first || first->closing_) return;
    first->CloseMenu();  // this window may go with it
  }
  if (Alive(top_alive) && top->HandleAllocated()) ::SendMessageW(top->Handle(), WM_KEYDOWN, key, key_data);
}

void TdxBarSubMenuControl::LeftButtonDown(TMessage& message) {
  // During scrolling the cursor rests on a scroll area, where a press has no meaning.
  if (scroll_timer_) return;
  TdxBarWatch self = Watch();
  TCustomdxBarControl::LeftButtonDown(message);
  if (!Alive(self)) return;
  POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  if (detach_hot_) {
    DetachDrag();
    return;
  }
  if (MarkExists()) {
    RECT button = ExpandButtonRect();
    if (::PtInRect(&button, p)) {
      // A first press lights the button, a press on a lit one expands the menu. The mouse lights
      // it by moving over it, so then one press is enough.
      if (mark_state_ == 0) {
        SetSelected(nullptr);
        SetMarkState(1);
      } else if (mark_state_ == 1) {
        SetMarkState(2);
      }
    }
  }
}

void TdxBarSubMenuControl::MouseMoveMessage(TMessage& message) {
  POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  POINT screen = p;
  ::ClientToScreen(Handle(), &screen);
  // A move that is none has been taken from an animating menu already (the animation's
  // filter sees it first); otherwise every move counts here, in customizing mode too, where
  // the base's hot tracking ignores them all.
  if (InActiveChain() && parent_bar_ && owner_control_ && Alive(owner_watch_) &&
      parent_bar_->SelectedControl() != owner_control_ && parent_bar_->OwnsControl(owner_control_)) {
    // On its way into this menu the mouse may have selected another entry of the parent; the
    // opener is selected again.
    parent_bar_->SetSelected(owner_control_);
  }
  RECT detach = DetachRect();
  // Tested in screen coordinates, as DetachRect lies outside the client area.
  bool hot = HasDetachBar() && ::PtInRect(&detach, screen);
  if (hot != detach_hot_) {
    detach_hot_ = hot;
    ::SendMessageW(Handle(), WM_NCPAINT, 1, 0);
    if (hot) {
      RequestHint(manager_, true, LoadResStringDef(dxbar_strings::kDragToFloat));
    } else if (!selected_control_) {
      RequestHint(manager_, false, "");
    }
  }
  if (MarkExists()) {
    RECT button = ExpandButtonRect();
    bool over = ::PtInRect(&button, p) != FALSE;
    if (over && mark_state_ == 0) SetMarkState(1);
    if (!over && mark_state_ == 1) SetMarkState(0);
  }
  bool on_up = CanScrollUp() && ::PtInRect(&scroll_up_rect_, p);
  bool on_down = CanScrollDown() && ::PtInRect(&scroll_down_rect_, p);
  if (on_up || on_down) {
    // A mouse that has not moved since the last reset starts no scrolling.
    bool unmoved = screen.x == last_mouse_pos_.x && screen.y == last_mouse_pos_.y;
    // Scrolling starts without a selected entry and goes on in ScrollTimerTick, every 80 ms.
    if (!scroll_timer_ && !unmoved) {
      SetSelected(nullptr);
      scroll_direction_ = on_up ? -1 : 1;
      scroll_timer_ = ::SetTimer(Handle(), kScrollTimer, 80, nullptr);
    }
    last_mouse_pos_ = screen;
    // The base is not called here, so the link hidden under the area does not get selected.
    return;
  }
  if (scroll_timer_) {
    ::KillTimer(Handle(), kScrollTimer);
    scroll_timer_ = 0;
    ResetMousePos();
  }
  TCustomdxBarControl::MouseMoveMessage(message);
}

void TdxBarSubMenuControl::MouseLeaveMessage(TMessage& message) {
  if (detach_hot_) {
    detach_hot_ = false;
    ::SendMessageW(Handle(), WM_NCPAINT, 1, 0);
  }
  TCustomdxBarControl::MouseLeaveMessage(message);
}

void TdxBarSubMenuControl::NcCalcSize(TMessage& message) {
  // A 1-pixel frame, the detach bar above the client, and the flat style's shadow.
  RECT* r = reinterpret_cast<RECT*>(message.LParam);
  ::InflateRect(r, -1, -1);
  // In the flat style with a detach bar, a window of 100 by 95 gets a client area from 1 to 97 and
  // from 9 to 92: 1 for the frame, 8 for the bar, 2 for the shadow.
  r->top += DetachBarHeight();
  if (HasFlatShadow()) {
    r->right -= 2;
    r->bottom -= 2;
  }
  // A window smaller than its frame gets an empty client area and not a negative one.
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
  message.Result = 0;
}

// Draws the frame, the detach bar and the shadow. A window DC starts at the window's corner, so
// the screen rectangles are shifted there first, and the client area is cut out.
void TdxBarSubMenuControl::NcPaint() {
  if (!HandleAllocated()) return;
  HDC dc = ::GetWindowDC(Handle());
  if (!dc) return;
  RECT window, client;
  ::GetWindowRect(Handle(), &window);
  ::GetClientRect(Handle(), &client);
  ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::OffsetRect(&client, -window.left, -window.top);
  RECT detach = DetachRect();
  ::OffsetRect(&detach, -window.left, -window.top);
  ::OffsetRect(&window, -window.left, -window.top);
  int saved = ::SaveDC(dc);
  ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  RECT frame = window;
  // The shadow's 2 pixels belong to the window but not to the frame.
  if (HasFlatShadow()) {
    frame.right -= 2;
    frame.bottom -= 2;
  }
  RECT inner = frame;
  ::InflateRect(&inner, -1, -1);
  bool detachable = HasDetachBar();
  if (IsFlat()) {
    ::FrameRect(dc, &frame, ::GetSysColorBrush(detachable ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
    ::FrameRect(dc, &inner, ::GetSysColorBrush(COLOR_WINDOW));
  } else {
    ::FillRect(dc, &frame, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(dc, &frame, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
    if (detachable) ::DrawEdge(dc, &inner, BDR_RAISEDINNER, BF_LEFT | BF_TOP | BF_RIGHT);
  }
  if (detachable) {
    if (IsFlat()) {
      ::FillRect(dc, &detach, detach_hot_ ? SelectedBrush() : manager_->FlatGlyphColumnBrush());
      int mid = (detach.top + detach.bottom) / 2;
      int cx = (detach.left + detach.right) / 2;
      COLORREF dots = ::GetSysColor(detach_hot_ ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
      // A row of 17 dots, 2 pixels apart, in the middle of the bar.
      for (int x = cx - 16; x <= cx + 16; x += 2) ::SetPixel(dc, x, mid, dots);
    } else {
      ::FillRect(dc, &detach, ::GetSysColorBrush(detach_hot_ ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    }
  }
  PaintFlatShadow(dc, window);
  ::RestoreDC(dc, saved);
  ::ReleaseDC(Handle(), dc);
}

// Runs its own message loop from the press on the detach bar until the button is released, Escape
// is pressed, the capture is lost or the cursor returns to the zone. Leaving the zone floats the
// bar; only a release outside keeps it there.
void TdxBarSubMenuControl::DetachDrag() {
  // Leaving the detach zone closes this menu and frees it: from there on only locals.
  TCustomdxBarSubItem* sub_item = SubItem();
  TdxBarManager* manager = manager_;
  if (!sub_item || !manager) return;
  // The event comes before the index is read, so a handler can still choose the bar.
  sub_item->DoDetaching();
  int index = sub_item->DetachingBar();
  if (index < 0 || index >= manager->Bars().Count()) return;
  TdxBar* bar = manager->Bars().Items(index);
  TCustomdxBarControl* root = dxBarRootToolbar(this);
  // The bar that this menu hangs from cannot be floated out of its own menu.
  if (root && dynamic_cast<TdxBarControl*>(root) && static_cast<TdxBarControl*>(root)->Bar() == bar) return;
  // The parent holds the capture because this window goes away during the drag. The handle is
  // copied for the same reason.
  TCustomdxBarControl* capture_window = parent_bar_ ? parent_bar_ : this;
  HWND capture = capture_window->Handle();
  TdxBarItemControl* opener = owner_control_;
  TdxBarWatch opener_alive = owner_watch_;
  // The zone is 15 pixels larger all round, so a small movement does not tear the menu off.
  RECT zone = DetachRect();
  ::InflateRect(&zone, 15, 15);
  manager->MenuFloatDragging = true;
  ::SetCapture(capture);
  bool dropped = false, outside = false, escaped = false, taken_back = false;
  int caption = dxBarSmallCaptionHeight();
  // A cancelled drag hides a bar it showed and puts back one that was showing.
  bool was_visible = bar->Visible();
  std::optional<ShownBarPlace> place;
  // Undoes the floating: a bar that was showing goes back to its recorded place, a hidden one is
  // hidden again. The flag keeps this from happening twice.
  auto take_back = [&] {
    taken_back = true;
    if (place) {
      place->PutBack(bar);
    } else {
      bar->SetVisible(false);
    }
  };
  MSG msg;
  for (;;) {
    if (::GetCapture() != capture) break;  // the capture went elsewhere: cancelled
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The quit message is posted again for the outer message loop, which would otherwise miss
      // it.
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Keys do nothing here but Escape, which takes the drag back.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
      if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_ESCAPE) {
        escaped = true;
        break;
      }
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      POINT cursor;
      ::GetCursorPos(&cursor);
      bool in_zone = ::PtInRect(&zone, cursor) != FALSE;
      if (!outside && !in_zone) {
        outside = true;
        if (Alive(opener_alive)) opener->Deactivate(true);  // closes this menu
        // The bar floats, docked or not; a hidden one comes up under the cursor.
        if (was_visible) place.emplace(bar);
        if (!was_visible) {
          // Puts the cursor 100 pixels inside the bar's left edge and at half the caption's
          // height.
          bar->SetFloatLeft(cursor.x - 100);
          bar->SetFloatTop(cursor.y - caption / 2);
        }
        bar->SetDockingStyle(TdxBarDockingStyle::dsNone);
        if (!was_visible) bar->SetVisible(true);
      } else if (outside && in_zone) {
        take_back();
        // Back in the zone, the bar is taken back and the opener's click opens the menu again.
        if (Alive(opener_alive)) opener->Click(true);
        break;
      } else if (outside) {
        TdxBarControl* window = bar->Control();
        if (window && window->IsFloating() && window->HandleAllocated()) {
          ::SetWindowPos(window->Handle(), nullptr, cursor.x - window->Width() / 2, cursor.y - caption / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      // A release before the zone was left is no drop; nothing has been changed by then.
      dropped = outside;
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (::GetCapture() == capture) ::ReleaseCapture();
  // Any end other than a drop after the zone was left counts as cancelled.
  if (!dropped && outside && !taken_back) take_back();
  manager->MenuFloatDragging = false;
  // Escape takes the drag back: the menu the drag closed opens again.
  if (escaped && outside && Alive(opener_alive)) opener->Click(true);
}

void TdxBarSubMenuControl::Dispatch(TMessage& message) {
  // While an animation runs, its filter may take the message, and the menu does not see it.
  if (dxBarMenuAnimationFilter(this, message.Msg)) {
    message.Result = 0;
    return;
  }
  switch (message.Msg) {
    case WM_NCCALCSIZE:
      NcCalcSize(message);
      return;
    case WM_NCPAINT:
      NcPaint();
      message.Result = 0;
      return;
    case WM_NCHITTEST:
      // The whole window counts as client area, so the frame and the detach bar send ordinary
      // mouse messages, on which the handlers above rely.
      message.Result = HTCLIENT;
      return;
    case WM_GETDLGCODE:
      // Asks for arrows, Tab and the other keys, so dialog navigation does not take them from the
      // menu.
      message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
      return;
    case WM_TIMER:
      if (message.WParam == kScrollTimer) {
        ScrollTimerTick();
      } else if (message.WParam == kExpandHotTimer || message.WParam == kExpandTimer) {
        MenuTimerTick(message.WParam);
      }
      message.Result = 0;
      return;
    default:
      break;
  }
  TCustomdxBarControl::Dispatch(message);
}

// ---- container menus -----------------------------------------------------------------

TContainerItemSubMenuControl::TContainerItemSubMenuControl(TdxBarManager* manager, TCustomdxBarContainerItem* container)
    : TdxBarSubMenuControl(manager), container_(container), container_watch_(container ? container->Watch() : TdxBarWatch()) {}

// Runs before the base destructor, so the produced entries are removed while the menu still has
// its links.
TContainerItemSubMenuControl::~TContainerItemSubMenuControl() {
  // The container may have gone before its menu; then there is nothing to give back.
  if (Alive(container_watch_) && item_links_) {
    container_->DeleteListedItemLinks(*item_links_, 0, InsertedCount);
    // The entry whose click closed this menu may still be running: its buttons go at the
    // next fill, not now.
    container_->MarkForClearing();
  }
}
