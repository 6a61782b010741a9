/*
 * Keeps the ordered links through which items appear on bars and in menus, and works out which of
 * them can be seen. One collection holds the links in their order and derives three lists from
 * them: available (the item can be shown), visible (the link is too) and shown (what remains after
 * the limit on recent items). A fourth list holds the links by how recently they were used, and
 * both it and the use counts feed that limit. Changes to an item, visibility or usage rebuild the
 * derived lists first, because creating controls, layout and keyboard navigation all look
 * positions up in them. A link has a control only while its collection has a bar window and the
 * link is in the visible list.
 */
#include "bars/item_links.h"

#include <algorithm>
#include <climits>

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/button_control.h"
#include "bars/button_items.h"
#include "bars/item_control.h"
#include "bars/item_drag.h"
#include "bars/manager.h"
#include "bars/submenu_control.h"
#include "bars/sub_items.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/checked.h"
#include "framework/resstrings.h"
#include "framework/strings.h"

namespace {

TdxBarItemLinks* LinksOf(const TCollectionItem* item) { return static_cast<TdxBarItemLinks*>(item->Collection()); }

template <class T>
int IndexIn(const std::vector<T*>& list, const T* value) {
  auto it = std::find(list.begin(), list.end(), value);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

// ---- links ---------------------------------------------------------------------------

TdxBarItemLink::TdxBarItemLink() : TCollectionItem(nullptr), user_glyph_(std::make_unique<TBitmap>()) {}

// Runs after the collection has taken the link in, because the constructor has no collection to
// reach the manager through. A link that skips this is missing from recent_, and MoveRecent
// ignores such links. The link has no item yet when OnItemLinkAdd is called.
void TdxBarItemLink::Created() {
  TdxBarItemLinks* links = Links();
  TdxBarManager* manager = BarManager();
  UseCount = manager ? manager->InitialUseCount() : 0;
  links->recent_.push_back(this);
  if (manager && !manager->IsLoading() && manager->OnItemLinkAdd) manager->OnItemLinkAdd(manager, this);
}

// Finds the next visible link when its group flag must flip as the dragged link goes; it must run
// while this link is still in the lists. With A | B C, dragging B away hands the flag to C, giving
// A | C. Dragging A away makes B the first link, so B's flag is dropped.
TdxBarItemLink* TdxBarItemLink::GroupBoundaryKeeper() const {
  TdxBarItemLinks* links = Links();
  TdxBarManager* manager = BarManager();
  if (!links || !item_ || !manager || manager->IsDestroying() || !manager->IsCustomizing()) return nullptr;
  if (dxBarDragSourceLink() != this) return nullptr;
  int index = VisibleIndex();
  if (index < 0 || index + 1 >= links->VisibleItemCount()) return nullptr;
  TdxBarItemLink* next = links->VisibleItems(index + 1);
  bool first = index == 0;
  if ((first && next->BeginGroup()) || (BeginGroup() && !next->BeginGroup())) return next;
  return nullptr;
}

TdxBarItemLink::~TdxBarItemLink() {
  TdxBarItemLinks* links = Links();
  TdxBarManager* manager = BarManager();
  // A dragged link taken away leaves the group boundary where it was: the next link's
  // own flag turns over.
  TdxBarItemLink* boundary = GroupBoundaryKeeper();
  if (links) {
    if (manager && !manager->IsDestroying() && manager->OnItemLinkDelete) {
      // An exception leaving a destructor would end the program, so whatever the handler throws
      // stops here.
      try {
        manager->OnItemLinkDelete(manager, this);
      } catch (...) {
      }
    }
    if (control_) {
      TCustomdxBarControl* window = links->BarControl();
      // The window and the manager drop their selection before the control is deleted, or they
      // would keep a pointer to a dead control.
      if (window && !window->IsDestroyingWindow() && window->SelectedControl() == control_) {
        if (manager && manager->SelectedItem() == control_) manager->SetSelectedItem(nullptr);
        window->SetSelected(nullptr);
      }
      DestroyControl();
    }
  }
  if (item_) item_->RemoveLink(this);
  item_ = nullptr;
  if (links) {
    // The link leaves all four lists before the neighbour's flag changes, since that change can
    // call handlers that walk the lists.
    links->LinkRemoved(this);
    if (boundary) boundary->SetBeginGroup(!boundary->begin_group_);
    TCustomdxBarControl* window = links->BarControl();
    // Only a note for Update, which does the relayout once and clears the flag.
    links->relayout_on_update_ = window && window->HandleAllocated() && !window->IsDestroyingWindow();
  }
}

TdxBarItemLinks* TdxBarItemLink::Links() const { return LinksOf(this); }

TdxBarManager* TdxBarItemLink::BarManager() const {
  TdxBarItemLinks* links = Links();
  return links ? links->BarManager() : nullptr;
}

TCustomdxBarControl* TdxBarItemLink::BarControl() const {
  TdxBarItemLinks* links = Links();
  return links ? links->BarControl() : nullptr;
}

// ---- properties ----------------------------------------------------------------------

bool TdxBarItemLink::BeginGroup() const {
  TdxBarItemLinks* links = Links();
  if (!links) return begin_group_;
  int shown = ShownIndex();
  if (shown < 0) return begin_group_;
  // The first shown link has nothing before it to be separated from, whatever its own flag says.
  if (shown == 0) return false;
  if (begin_group_) return true;
  // A hidden link between the previous shown one and this one passes its flag on.
  const TdxBarItemLink* previous = links->ShownItems(shown - 1);
  // With A, B, C available, B hidden and flagged, and only A and C shown, the range runs from 0 to
  // 2, so B at 1 is examined and C begins the group.
  int from = previous->AvailableIndex(), to = AvailableIndex();
  for (int i = from + 1; i < to; ++i) {
    if (links->AvailableItems(i)->begin_group_) return true;
  }
  return false;
}

void TdxBarItemLink::SetBeginGroup(bool value) {
  if (value == begin_group_) return;
  begin_group_ = value;
  if (control_) control_->Changed();
  Changed();
}

// Detaches the item but keeps the link, which then drops out of the derived lists;
// SetItem(nullptr) deletes the link instead.
void TdxBarItemLink::ResetItem() {
  if (!item_) return;
  if (control_) DestroyControl();
  item_->RemoveLink(this);
  item_ = nullptr;
  if (Links()) Links()->RebuildLists();
}

void TdxBarItemLink::SetItem(TdxBarItem* item) {
  if (item == item_) return;
  if (!item) {
    // The link is gone after this call, so a caller passing nullptr must not touch it again.
    delete this;
    return;
  }
  TdxBarItemLinks* links = Links();
  if (control_) DestroyControl();
  if (item_) item_->RemoveLink(this);
  item_ = item;
  if (auto* sub_item = links ? dynamic_cast<TCustomdxBarSubItem*>(links->Owner()) : nullptr) {
    // The check comes after the old item was released and before the new one learns of the link.
    // On refusal the link stays in the collection without an item, and the exception tells the
    // caller.
    if (!sub_item->CanContain(item)) {
      item_ = nullptr;
      if (links) links->RebuildLists();
      throw EdxBarError(LoadResString(dxbar_strings::kRecursiveSubItems));
    }
  }
  item_->AddLink(this);
  if (!links) return;
  // The lists must know the new item before the steps below: VisibleIndex would otherwise still be
  // -1 and no control would be created.
  links->RebuildLists();
  auto* component_owner = dynamic_cast<TComponent*>(links->Owner());
  if (component_owner && !component_owner->IsLoading()) ResetUsage();
  if (links->BarControl() && VisibleIndex() >= 0) {
    CreateControl();
    if (control_) control_->VisibleChanged();
  }
  Changed();
}

void TdxBarItemLink::SetMostRecentlyUsed(bool value) {
  if (value == most_recently_used_) return;
  most_recently_used_ = value;
  ResetUsage();
  if (TCustomdxBarControl* window = BarControl()) window->Relayout();
  Changed();
}

void TdxBarItemLink::SetUserCaption(const std::string& value) {
  if (value == user_caption_) return;
  user_caption_ = value;
  user_define_ |= udCaption;
  if (control_) control_->CaptionChanged();
  Changed();
}

// Clearing a flag also resets the value stored for it, so switching the flag on again later does
// not bring the old override back.
void TdxBarItemLink::SetUserDefine(TdxBarUserDefines value) {
  if (value == user_define_) return;
  user_define_ = value;
  if (!(value & udCaption)) user_caption_.clear();
  if (!(value & udGlyph)) user_glyph_ = std::make_unique<TBitmap>();
  if (!(value & udPaintStyle)) user_paint_style_ = TdxBarPaintStyle::psStandard;
  if (!(value & udWidth)) user_width_ = 0;
  if (control_) {
    control_->CaptionChanged();
    // control_ is read again, so a control that went away during CaptionChanged is not called.
    if (control_) control_->GlyphChanged();
  }
  Changed();
}

void TdxBarItemLink::SetUserGlyph(const TBitmap& value) {
  user_glyph_->Assign(value);
  user_define_ |= udGlyph;
  if (control_) control_->GlyphChanged();
  Changed();
}

void TdxBarItemLink::SetUserPaintStyle(TdxBarPaintStyle value) {
  if (value == PaintStyle() && (user_define_ & udPaintStyle)) return;
  // A style equal to both the effective and the stored one sets no flag, so the link goes on
  // following its item.
  if (value == PaintStyle() && value == user_paint_style_) return;
  user_paint_style_ = value;
  user_define_ |= udPaintStyle;
  if (auto* button = dynamic_cast<TdxBarButtonControl*>(control_)) button->PaintStyleChanged();
  Changed();
}

void TdxBarItemLink::SetUserWidth(int value) {
  ClampItemWidth(value);
  // The comparison is with the effective width, so giving an edit link the width its item already
  // has creates no override.
  if (value == Width()) return;
  user_width_ = value;
  user_define_ |= udWidth;
  if (control_) control_->WidthChanged();
  Changed();
}

void TdxBarItemLink::SetVisible(bool value) {
  TdxBarItemLinks* links = Links();
  TdxBarManager* manager = BarManager();
  // While loading or assigning, the value is only recorded; ApplyLoadedState or the collection's
  // Assign applies it once the links are complete.
  if ((manager && manager->IsLoading()) || (links && links->Assigning())) {
    PendingVisible = value;
    return;
  }
  if (value == visible_) return;
  visible_ = value;
  PendingVisible = value;
  // In design mode RebuildLists lists links regardless of this flag, so neither the lists nor the
  // controls need to change.
  if (links && !(manager && manager->IsDesigning())) {
    links->RebuildLists();
    if (value) {
      NoteUsed(false);
      if (links->BarControl()) {
        CreateControl();
        if (control_) control_->VisibleChanged();
      }
    } else {
      NoteUnused();
      if (TdxBarItemControl* control = control_) {
        // The window is fetched through the control, so it has to be read before the control is
        // destroyed; the relayout then no longer meets that control.
        TCustomdxBarControl* window = control->BarControl();
        DestroyControl();
        if (window && dxBarIsBarControl(window)) window->Relayout();
      }
    }
  }
  Changed();
}

// ---- effective values ----------------------------------------------------------------

std::string TdxBarItemLink::Caption() const {
  // A link without an item falls back on its own caption, even if the override flag is not set.
  if ((user_define_ & udCaption) || !item_) return user_caption_;
  return item_->Caption();
}

// The bitmap stays owned by the link or the item. A pointer to the link's own bitmap goes stale
// when SetUserDefine clears udGlyph, as that replaces the object.
TBitmap* TdxBarItemLink::Glyph() const {
  if ((user_define_ & udGlyph) || !item_) return user_glyph_.get();
  return &item_->Glyph();
}

TdxBarPaintStyle TdxBarItemLink::PaintStyle() const {
  if ((user_define_ & udPaintStyle) || !item_) return user_paint_style_;
  if (auto* button = dynamic_cast<TdxBarButton*>(item_)) return button->PaintStyle();
  return TdxBarPaintStyle::psStandard;
}

int TdxBarItemLink::Width() const {
  if (user_define_ & udWidth) return user_width_;
  if (auto* edit = dynamic_cast<TdxBarEdit*>(item_)) return edit->Width();
  return 0;
}

// ---- positions -----------------------------------------------------------------------

int TdxBarItemLink::AvailableIndex() const {
  // -1 covers both a link without a collection and one that is not in the list; the three lookups
  // that follow work the same way.
  TdxBarItemLinks* links = Links();
  return links ? IndexIn(links->available_, this) : -1;
}
int TdxBarItemLink::VisibleIndex() const {
  TdxBarItemLinks* links = Links();
  return links ? IndexIn(links->visible_, this) : -1;
}
int TdxBarItemLink::ShownIndex() const {
  TdxBarItemLinks* links = Links();
  return links ? IndexIn(links->shown_, this) : -1;
}
int TdxBarItemLink::RecentIndex() const {
  TdxBarItemLinks* links = Links();
  return links ? IndexIn(links->recent_, this) : -1;
}

void TdxBarItemLink::MoveRecentIndex(int position) {
  if (TdxBarItemLinks* links = Links()) links->MoveRecent(this, position);
}

// Takes over the count and the position the source has in its own collection; MoveRecent clamps
// that position if this collection is shorter.
void TdxBarItemLink::CopyRecentState(TdxBarItemLink& source) {
  UseCount = source.UseCount;
  MoveRecentIndex(source.RecentIndex());
}

// ---- assignment ----------------------------------------------------------------------

void TdxBarItemLink::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TdxBarItemLink*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  Data = other->Data;
  SetUserCaption(other->user_caption_);
  SetUserGlyph(*other->user_glyph_);
  SetUserPaintStyle(other->user_paint_style_);
  SetUserWidth(other->user_width_);
  TdxBarItem* item = other->item_;
  // While bars are being reset, the item is looked up by name on this manager's owner form instead
  // of being taken from the source link.
  if (item && TdxBarManager::ResettingBars()) {
    TdxBarManager* manager = BarManager();
    TComponent* form = manager ? reinterpret_cast<TComponent*>(manager->OwnerForm()) : nullptr;
    item = form ? dynamic_cast<TdxBarItem*>(form->FindComponent(other->item_->Name())) : nullptr;
  }
  if (item) SetItem(item);
  // The setters above may have switched override flags on. Setting the source's flags now removes
  // those it does not have, together with their values.
  SetUserDefine(other->user_define_);
  // The effective value is copied, so a group start that the source gets from a hidden neighbour
  // becomes this link's own flag.
  SetBeginGroup(other->BeginGroup());
  SetVisible(other->visible_);
}

// ---- usage ---------------------------------------------------------------------------

void TdxBarItemLink::NoteUsed(bool increment) {
  if (!item_ || !item_->ShownNow() || !visible_) return;
  TdxBarItemLinks* links = Links();
  if (!links) return;
  // Must be read before MoveRecent, which rebuilds the lists and may itself bring the link into
  // the shown ones.
  bool was_shown = ShownIndex() >= 0;
  links->MoveRecent(this, 0);
  if (increment) checked::Inc(UseCount);
  TdxBarManager* manager = links->BarManager();
  auto* window = dynamic_cast<TdxBarControl*>(links->BarControl());
  // Only a docked bar on which the link was not shown before needs a new layout. It is posted, so
  // it runs later from the message queue and not in the middle of this call.
  if (window && !window->IsFloating() && !was_shown && manager &&
      manager->Style() != TdxBarManagerStyle::bmsStandard && window->HandleAllocated()) {
    ::PostMessageW(window->Handle(), WM_DXBAR_RELAYOUT, 0, 0);
  }
  // Up through the item that opened the menu.
  TdxBarItem* opener = nullptr;
  if (auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(links->Owner())) opener = sub_item;
  // A menu whose links do not belong to a sub item is traced through the control that opened it.
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(links->BarControl())) {
    if (!opener && menu->OwnerControl()) opener = menu->OwnerControl()->Item();
  }
  if (opener && opener->ClickItemLink()) opener->ClickItemLink()->OriginLink()->NoteUsed(increment);
}

// Sends the link to the end of the recent order; unlike NoteUsed, it does not pass this on to the
// opener.
void TdxBarItemLink::NoteUnused() {
  TdxBarItemLinks* links = Links();
  if (!links) return;
  bool was_shown = ShownIndex() >= 0;
  links->MoveRecent(this, links->RecentOrderCount() - 1);
  TdxBarManager* manager = links->BarManager();
  auto* window = dynamic_cast<TdxBarControl*>(links->BarControl());
  if (window && was_shown && manager && manager->Style() != TdxBarManagerStyle::bmsStandard &&
      window->HandleAllocated()) {
    ::PostMessageW(window->Handle(), WM_DXBAR_RELAYOUT, 0, 0);
  }
}

// Restarts the usage from the most_recently_used_ flag: either the initial count and the front of
// the order, or zero and the end.
void TdxBarItemLink::ResetUsage() {
  TdxBarManager* manager = BarManager();
  if (most_recently_used_) {
    UseCount = manager ? manager->InitialUseCount() : 0;
    NoteUsed(false);
  } else {
    UseCount = 0;
    NoteUnused();
  }
}

// ---- accelerators --------------------------------------------------------------------

bool TdxBarItemLink::IsAccelerator(uint16_t key, TShiftState shift) const {
  std::string caption = Caption();
  char accelerator = 0;
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // A doubled ampersand is a literal one and is skipped as a pair. The loop does not stop at a
    // hit, so the last single ampersand decides.
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    accelerator = caption[i + 1];
  }
  if (!accelerator) return false;
  std::string lower = AnsiLowerCase(std::string(1, accelerator));
  // Shift is ignored for an accelerator written as a capital: "&File" gives 'F', is looked up as
  // 'f', and matches the F key with or without Shift.
  if (lower[0] != accelerator) shift &= ~static_cast<TShiftState>(ssShift);
  SHORT scan = ::VkKeyScanA(lower[0]);
  // The current keyboard layout has no key for this character.
  if (scan == -1) return false;
  TShiftState required = 0;
  if (scan & 0x100) required |= ssShift;
  if (scan & 0x200) required |= ssCtrl;
  // Alt is compared but never required, so the caller has to strip it first, as FindAccelerator
  // does.
  return (scan & 0xFF) == key && (shift & (ssShift | ssCtrl | ssAlt)) == required;
}

// Searches the item and, through nested sub items, everything below it. The recursion ends only if
// no sub item contains itself at some depth, which the CanContain check in SetItem is there to
// prevent.
bool TdxBarItemLink::RefersTo(const TdxBarItem* item) const {
  if (!item_) return false;
  if (item_ == item) return true;
  if (auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(item_)) {
    TdxBarItemLinks& links = sub_item->ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
      if (links.Items(i)->RefersTo(item)) return true;
    }
  }
  return false;
}

// ---- controls ------------------------------------------------------------------------

void TdxBarItemLink::CreateControl() {
  TdxBarItemLinks* links = Links();
  if (control_ || !item_ || !links || !links->BarControl() || VisibleIndex() < 0) return;
  TCustomdxBarControl* window = links->BarControl();
  if (dynamic_cast<TdxBarWindowItem*>(item_) && window->ShowsWindowItemsAsButtons()) {
    control_ = new TdxBarButtonControl(this);
    return;
  }
  const TdxBarItemControlEntry* entry = dxBarItemControlEntryOf(*item_);
  if (entry && entry->create_control) control_ = entry->create_control(this);
}

void TdxBarItemLink::DestroyControl() {
  TdxBarItemControl* control = control_;
  // Cleared before the delete, so code running during the control's destruction finds no control
  // on the link.
  control_ = nullptr;
  delete control;
}

void TdxBarItemLink::Changed() {
  TdxBarItemLinks* links = Links();
  TdxBarManager* manager = BarManager();
  if (!links || !manager) return;
  if (links->BarControl() && links->BarControl()->IsCustomizing()) manager->DesignerModified();
  if (!manager->IsLoading() && manager->OnItemLinkChange) manager->OnItemLinkChange(manager, this);
}

// ---- collections ---------------------------------------------------------------------

TdxBarItemLinks::TdxBarItemLinks(TdxBarManager* manager, TPersistent* owner)
    : TCollection([](TCollection*) -> TCollectionItem* { return new TdxBarItemLink(); }), manager_(manager),
      owner_(owner) {}

TdxBarItemLinks::~TdxBarItemLinks() {
  // Makes Update return at once while Clear removes the links. The window goes before the links so
  // that it does not outlive what it displays.
  destroying_ = true;
  FreeBarControl();
  BeginUpdate();
  Clear();
}

void TdxBarItemLinks::FreeBarControl() {
  TCustomdxBarControl* control = bar_control_;
  // A window already being destroyed is left alone, as deleting it here would destroy it a second
  // time.
  if (!control || control->IsDestroyingWindow()) return;
  bar_control_ = nullptr;
  delete control;
}

TdxBarItemLink* TdxBarItemLinks::Add() {
  auto* link = static_cast<TdxBarItemLink*>(TCollection::Add());
  link->Created();
  return link;
}

TdxBarItemLink* TdxBarItemLinks::Insert(int index) {
  // An index equal to Count is valid and means the end. The check precedes Add, so a bad index
  // leaves no stray link behind.
  if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  TdxBarItemLink* link = Add();
  link->SetIndex(index);
  return link;
}

int TdxBarItemLinks::IndexOf(const TdxBarItemLink* link) const { return link ? link->Index() : -1; }

TdxBarItemLink* TdxBarItemLinks::AvailableItems(int index) const {
  return index >= 0 && index < AvailableItemCount() ? available_[static_cast<size_t>(index)] : nullptr;
}
TdxBarItemLink* TdxBarItemLinks::VisibleItems(int index) const {
  return index >= 0 && index < VisibleItemCount() ? visible_[static_cast<size_t>(index)] : nullptr;
}
TdxBarItemLink* TdxBarItemLinks::ShownItems(int index) const {
  return index >= 0 && index < ShownItemCount() ? shown_[static_cast<size_t>(index)] : nullptr;
}
TdxBarItemLink* TdxBarItemLinks::RecentOrder(int index) const {
  return index >= 0 && index < RecentOrderCount() ? recent_[static_cast<size_t>(index)] : nullptr;
}

void TdxBarItemLinks::LinkRemoved(TdxBarItemLink* link) {
  recent_.erase(std::remove(recent_.begin(), recent_.end(), link), recent_.end());
  available_.erase(std::remove(available_.begin(), available_.end(), link), available_.end());
  visible_.erase(std::remove(visible_.begin(), visible_.end(), link), visible_.end());
  shown_.erase(std::remove(shown_.begin(), shown_.end(), link), shown_.end());
}

void TdxBarItemLinks::MoveRecent(TdxBarItemLink* link, int position) {
  auto it = std::find(recent_.begin(), recent_.end(), link);
  if (it == recent_.end()) return;
  recent_.erase(it);
  // The size is taken after the erase: with 4 links, 3 remain and position 3 is the end. Larger
  // positions also land there, and negative ones at the front.
  position = std::clamp(position, 0, static_cast<int>(recent_.size()));
  recent_.insert(recent_.begin() + position, link);
  RebuildLists();
}

// Derives the three lists from the collection order, the items' state and the recent limit. A
// limit of -1 shows every visible link, 0 shows none, and design mode ignores both the limit and
// the visibility flags.
void TdxBarItemLinks::RebuildLists() {
  available_.clear();
  visible_.clear();
  shown_.clear();
  bool designing = manager_ && manager_->IsDesigning();
  for (int i = 0; i < Count(); ++i) {
    TdxBarItemLink* link = Items(i);
    if (!link->item_ || link->TakenOut) continue;
    if (!designing && !link->item_->ShownNow()) continue;
    available_.push_back(link);
    if (designing || link->visible_) {
      visible_.push_back(link);
      if (designing || recent_item_count_ == -1) shown_.push_back(link);
    }
  }
  if (designing || recent_item_count_ <= 0) return;
  for (TdxBarItemLink* link : recent_) {
    if (static_cast<int>(shown_.size()) >= recent_item_count_) break;
    if (std::find(visible_.begin(), visible_.end(), link) != visible_.end()) shown_.push_back(link);
  }
  // Links are picked by recency but displayed in bar order. With A B C D visible, recent order D B
  // A C and a limit of 2, D and B are picked and shown as B, D.
  std::sort(shown_.begin(), shown_.end(),
            [&](TdxBarItemLink* a, TdxBarItemLink* b) { return IndexIn(visible_, a) < IndexIn(visible_, b); });
}

void TdxBarItemLinks::Update(TCollectionItem*) {
  if (destroying_) return;
  if (manager_) manager_->DesignerModified();
  RebuildLists();
  if (relayout_on_update_) {
    relayout_on_update_ = false;
    if (bar_control_ && dxBarIsBarControl(bar_control_) && !bar_control_->IsDestroyingWindow()) bar_control_->Relayout();
  }
  if (OnChange) OnChange(this);
}

// ---- recent items --------------------------------------------------------------------

bool TdxBarItemLinks::RecentItemsActive() const {
  if (!manager_ || manager_->Style() == TdxBarManagerStyle::bmsStandard) return false;
  const TdxBarItemLinks* links = this;
  // Submenus do not decide for themselves: the walk goes up through the parent windows, and the
  // topmost collection reached gives the setting.
  while (dynamic_cast<TCustomdxBarSubItem*>(links->owner_)) {
    TCustomdxBarControl* window = links->bar_control_;
    TCustomdxBarControl* parent = window ? window->ParentBar() : nullptr;
    if (!parent || !parent->ItemLinks()) break;
    links = parent->ItemLinks();
  }
  return links->use_recent_items_;
}

void TdxBarItemLinks::SetRecentItemCount(int count) {
  // Only one earlier value is kept, so each call should be paired with RestoreRecentItemCount
  // before the next.
  saved_recent_item_count_ = recent_item_count_;
  recent_item_count_ = RecentItemsActive() ? count : -1;
  RebuildLists();
}

void TdxBarItemLinks::RestoreRecentItemCount() {
  recent_item_count_ = saved_recent_item_count_;
  RebuildLists();
}

// Returns how many leading links of the recent order to show, or -1 for no limit. The count
// reaches as far as the last of them whose use count meets the threshold.
int TdxBarItemLinks::GetRecentItemCount() const {
  if (!RecentItemsActive()) return -1;
  int min_count = INT_MAX, max_count = 0;
  for (TdxBarItemLink* link : visible_) {
    min_count = std::min(min_count, link->UseCount);
    max_count = std::max(max_count, link->UseCount);
  }
  if (visible_.empty()) return -1;
  int percents = manager_ ? manager_->MostRecentItemsPercents() : 100;
  // With counts 12, 5, 2, 3 in recent order and 80 percent, the threshold is 2 + 10 * 20 / 100 =
  // 4. Searching from the back, 3 and 2 fail and 5 at index 1 passes, so the result is 2.
  int threshold = min_count + ::MulDiv(max_count - min_count, 100 - percents, 100);
  int count = VisibleItemCount();
  for (int p = std::min(count, RecentOrderCount()) - 1; p >= 0; --p) {
    if (recent_[static_cast<size_t>(p)]->UseCount >= threshold) return p + 1 == count ? -1 : p + 1;
  }
  return 0;
}

// ---- navigation ----------------------------------------------------------------------

int TdxBarItemLinks::FitCount() const {
  // Only a bar can cut links off; in menus all shown links count. On a bar the count stops at the
  // first link that is not laid out or sticks out of the client area, and without a window it is
  // 0.
  if (!dynamic_cast<TdxBar*>(owner_)) return ShownItemCount();
  RECT client{0, 0, 0, 0};
  if (bar_control_ && bar_control_->HandleAllocated()) ::GetClientRect(bar_control_->Handle(), &client);
  int count = 0;
  for (TdxBarItemLink* link : shown_) {
    const RECT& r = link->ItemRect;
    if (::IsRectEmpty(&r) || r.left < client.left || r.top < client.top || r.right > client.right ||
        r.bottom > client.bottom) {
      break;
    }
    ++count;
  }
  return count;
}

bool TdxBarItemLinks::Selectable(const TdxBarItemLink* link) const {
  return link && link->Control() && link->Control()->CanSelect();
}

TdxBarItemLink* TdxBarItemLinks::First() const {
  int fit = FitCount();
  for (int i = 0; i < fit; ++i) {
    if (Selectable(shown_[static_cast<size_t>(i)])) return shown_[static_cast<size_t>(i)];
  }
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::Last() const {
  for (int i = FitCount() - 1; i >= 0; --i) {
    if (Selectable(shown_[static_cast<size_t>(i)])) return shown_[static_cast<size_t>(i)];
  }
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::Next(const TdxBarItemLink* link) const {
  int fit = FitCount();
  if (fit == 0) return nullptr;
  int start = link ? IndexIn(shown_, link) : -1;
  if (start >= fit) start = -1;
  for (int step = 1; step <= fit; ++step) {
    // Wraps around: with fit 3 and start 2, step 1 gives 0. The last step returns to the start
    // itself, so a lone selectable link is its own successor.
    int i = ((start < 0 ? -1 : start) + step) % fit;
    if (Selectable(shown_[static_cast<size_t>(i)])) return shown_[static_cast<size_t>(i)];
  }
  return nullptr;
}

TdxBarItemLink* TdxBarItemLinks::Prev(const TdxBarItemLink* link) const {
  int fit = FitCount();
  if (fit == 0) return nullptr;
  int start = link ? IndexIn(shown_, link) : -1;
  // No link, or one beyond the fitting ones, counts as index 0, so the search begins at the last
  // fitting link.
  if (start < 0 || start >= fit) start = 0;
  for (int step = 1; step <= fit; ++step) {
    // The remainder of a negative number is negative in C++: with fit 4, start 0 and step 1 it is
    // -1, and adding fit gives 3.
    int i = ((start - step) % fit + fit) % fit;
    if (Selectable(shown_[static_cast<size_t>(i)])) return shown_[static_cast<size_t>(i)];
  }
  return nullptr;
}

// Searches from the link after `start` and wraps round, so repeated presses of the same key step
// through links that share an accelerator.
TdxBarItemLink* TdxBarItemLinks::FindAccelerator(uint16_t key, TShiftState shift, const TdxBarItemLink* start) const {
  shift &= ~static_cast<TShiftState>(ssAlt);
  auto matches = [&](TdxBarItemLink* link) {
    return link && link->Item() && link->Item()->HasAccel(link) && link->IsAccelerator(key, shift);
  };
  // On a bar only links that Next can reach, fitting and selectable, are candidates.
  if (dynamic_cast<TdxBarControl*>(bar_control_)) {
    const TdxBarItemLink* first = Next(start);
    const TdxBarItemLink* link = first;
    while (link) {
      if (matches(const_cast<TdxBarItemLink*>(link))) return const_cast<TdxBarItemLink*>(link);
      link = Next(link);
      if (link == first) break;
    }
    return nullptr;
  }
  // Elsewhere the visible list is searched, so links held back by the recent limit are found as
  // well.
  int count = VisibleItemCount();
  if (count == 0) return nullptr;
  int from = start ? IndexIn(visible_, start) : -1;
  for (int step = 1; step <= count; ++step) {
    int i = ((from < 0 ? -1 : from) + step) % count;
    if (matches(visible_[static_cast<size_t>(i)])) return visible_[static_cast<size_t>(i)];
  }
  return nullptr;
}

// ---- loading and copying -------------------------------------------------------------

void TdxBarItemLinks::ApplyLoadedState(bool set_visible) {
  // Going backwards keeps the order of recently used links: with A, B, C visible and flagged, C
  // goes to the front, then B, then A, leaving A B C.
  for (int i = Count() - 1; i >= 0; --i) {
    if (i < Count() && Items(i)->Item()) Items(i)->ResetUsage();
  }
  if (set_visible) {
    for (int i = Count() - 1; i >= 0; --i) {
      if (i >= Count()) continue;
      TdxBarItemLink* link = Items(i);
      bool pending = link->PendingVisible;
      if (pending != link->visible_) {
        link->SetVisible(pending);
      }
    }
  }
  // Positions are filled in ascending order, so placing a link does not shift those placed before
  // it. The index is reset to -1 afterwards, so a saved position is applied only once.
  for (int position = 0; position < Count(); ++position) {
    for (int i = 0; i < Count(); ++i) {
      TdxBarItemLink* link = Items(i);
      if (link->LoadedRecentIndex != position) continue;
      link->UseCount = link->LoadedUseCount;
      MoveRecent(link, position);
      link->LoadedRecentIndex = -1;
    }
  }
}

// Pairs the links of both collections by index. The flags are written directly, without the
// relayout and change event of SetMostRecentlyUsed; ApplyLoadedState then derives the usage from
// them.
void TdxBarItemLinks::CopyRecentFlags(const TdxBarItemLinks& source) {
  for (int i = 0; i < Count() && i < source.Count(); ++i) {
    Items(i)->most_recently_used_ = source.Items(i)->most_recently_used_;
  }
  ApplyLoadedState(false);
  // Visible links go before the others, each group in its order.
  std::stable_partition(recent_.begin(), recent_.end(), [&](TdxBarItemLink* link) {
    return std::find(visible_.begin(), visible_.end(), link) != visible_.end();
  });
  RebuildLists();
}

void TdxBarItemLinks::UpdateActions() {
  for (int i = 0; i < Count(); ++i) {
    TdxBarItem* item = Items(i)->Item();
    if (item && item->Action()) item->Action()->Update();
  }
}

// FitCount stops at an empty rectangle, so on a bar First, Last, Next and Prev find nothing until
// a layout fills the rectangles again.
void TdxBarItemLinks::ClearItemRects() {
  for (int i = 0; i < Count(); ++i) {
    Items(i)->ItemRect = RECT{0, 0, 0, 0};
    Items(i)->RowHeight = 0;
  }
}

void TdxBarItemLinks::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TdxBarItemLinks*>(&source);
  if (!other) {
    TCollection::Assign(source);
    return;
  }
  TSystemMenuSubItem* system_item = nullptr;
  // A system menu item in first place is not part of the source. It is remembered before Clear
  // removes its link, and gets a new link at index 0 at the end, where the next Assign looks for
  // it.
  if (Count() > 0) system_item = dynamic_cast<TSystemMenuSubItem*>(Items(0)->Item());
  assigning_ = true;
  try {
    BeginUpdate();
    Clear();
    for (int i = 0; i < other->Count(); ++i) {
      TdxBarItemLink* from = other->Items(i);
      TdxBarItem* item = from->Item();
      if (item && TdxBarManager::ResettingBars()) {
        TComponent* form = manager_ ? reinterpret_cast<TComponent*>(manager_->OwnerForm()) : nullptr;
        item = form ? dynamic_cast<TdxBarItem*>(form->FindComponent(item->Name())) : nullptr;
      }
      if (!item) continue;  // an item that cannot be found is left out
      Add()->Assign(*from);
    }
    EndUpdate();
  } catch (...) {
    assigning_ = false;
    EndUpdate();
    throw;
  }
  assigning_ = false;
  // assigning_ must be off by now, or SetVisible would only record the value again instead of
  // applying it.
  for (int i = 0; i < Count(); ++i) {
    TdxBarItemLink* link = Items(i);
    link->SetVisible(link->PendingVisible);
  }
  if (system_item) {
    TdxBarItemLink* link = Add();
    link->SetItem(system_item);
    link->SetIndex(0);
  }
}

// Returns the existing window if there is one; otherwise a bar gets a bar window and any other
// owner a menu window.
TCustomdxBarControl* TdxBarItemLinks::CreateBarControl() {
  if (bar_control_) return bar_control_;
  TCustomdxBarControl* control = nullptr;
  if (auto* bar = dynamic_cast<TdxBar*>(owner_)) {
    control = new TdxBarControl(manager_, bar);
  } else {
    TdxBarManager* manager = manager_;
    if (auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(owner_)) {
      // A sub item opened through a link uses that link's manager, which need not be the one this
      // collection was created with.
      if (sub_item->ClickItemLink() && sub_item->ClickItemLink()->BarManager()) {
        manager = sub_item->ClickItemLink()->BarManager();
      }
    }
    control = new TdxBarSubMenuControl(manager);
  }
  control->SetItemLinks(this);
  return control;
}
