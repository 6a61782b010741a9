/*
 * Implements the bar items that hold links or produce them. A sub-item owns a list of links and
 * may be tied to a detaching bar. A container puts links into the list that shows it through
 * AddListedItemLinks, and DeleteListedItemLinks takes them out again: a list item makes a button
 * for each text, a container item copies its own links. Both call the base version first, which
 * clears earlier output and lets OnGetData supply the entries; produced_ records that there is
 * something to clear.
 */
#include "bars/sub_items.h"

#include <algorithm>

#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "framework/form.h"

// ---- sub-items -----------------------------------------------------------------------

TCustomdxBarSubItem::TCustomdxBarSubItem(TComponent* owner) : TdxBarItem(owner) {
  item_links_ = std::make_unique<TdxBarItemLinks>(BarManager(), this);
  item_links_->SetUseRecentItems(true);
}

TCustomdxBarSubItem::~TCustomdxBarSubItem() {
  // Freed with its manager the bars may be gone already (and have forgotten the item).
  if (detaching_bar_) SetDetachingBar(-1);
  item_links_.reset();
}

int TCustomdxBarSubItem::DetachingBar() const { return detaching_bar_ ? detaching_bar_->Index() : -1; }

void TCustomdxBarSubItem::SetDetachingBar(int value) {
  TdxBarManager* manager = BarManager();
  int count = manager ? manager->Bars().Count() : 0;
  // With 3 bars the indexes 0 to 2 are valid; other values, or an item without a manager, mean -1,
  // no bar.
  if (value < -1 || value >= count || count == 0) value = -1;
  if (value == DetachingBar()) return;
  // The old bar is told before the pointer changes and the new one after, so the bars' own records
  // agree with detaching_bar_.
  if (detaching_bar_) detaching_bar_->RemoveDetachingItem(this);
  detaching_bar_ = value >= 0 ? manager->Bars().Items(value) : nullptr;
  if (detaching_bar_) detaching_bar_->AddDetachingItem(this);
}

void TCustomdxBarSubItem::SetShowCaption(bool value) {
  if (value == show_caption_) return;
  show_caption_ = value;
  if (!IsLoading()) RelayoutBars();
}

void TCustomdxBarSubItem::BarManagerChanged() {
  if (item_links_) item_links_->SetBarManager(BarManager());
}

void TCustomdxBarSubItem::BarNotification(TOperation operation, TdxBar* bar) {
  // The bar is going away, so it is just forgotten, without a call back into it.
  if (operation == TOperation::opRemove && bar == detaching_bar_) detaching_bar_ = nullptr;
}

void TCustomdxBarSubItem::DoPaintBar(TCanvas& canvas, const RECT& rect) {
  if (OnPaintBar) OnPaintBar(this, canvas, rect);
}
void TCustomdxBarSubItem::DoCloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}
void TCustomdxBarSubItem::DoDetaching() {
  if (OnDetaching) OnDetaching(this);
}
void TCustomdxBarSubItem::DoPopup() {
  if (OnPopup) OnPopup(this);
}

// Keeps sub-items from nesting in a circle: if A has a link that refers to B, then B refuses A.
// Items that are not sub-items are accepted.
bool TCustomdxBarSubItem::CanContain(const TdxBarItem* item) const {
  if (item == this) return false;
  auto* sub_item = dynamic_cast<const TCustomdxBarSubItem*>(item);
  if (!sub_item) return true;
  const TdxBarItemLinks& links = *sub_item->item_links_;
  for (int i = 0; i < links.Count(); ++i) {
    if (links.Items(i)->RefersTo(this)) return false;
  }
  return true;
}

// ---- containers ----------------------------------------------------------------------

TCustomdxBarContainerItem::~TCustomdxBarContainerItem() = default;

int TCustomdxBarContainerItem::AddListedItemLinks(TdxBarItemLinks&, int, TdxBarItemLink*, bool call_get_data) {
  // Clearing comes before OnGetData, so the handler's new entries are not mixed with earlier
  // output.
  if (produced_) ClearItems();
  if (call_get_data && OnGetData) OnGetData(this);
  return 0;
}

void TCustomdxBarContainerItem::DeleteListedItemLinks(TdxBarItemLinks&, int, int) {}

// ---- list items ----------------------------------------------------------------------

TdxBarListItem::TdxBarListItem(TComponent* owner) : TCustomdxBarContainerItem(owner) {}

TdxBarListItem::~TdxBarListItem() {
  if (produced_) ClearItems();
  FreeButtons();
}

bool TdxBarListItem::IsSeparator(int index) const { return items_.Strings(index) == "-"; }

// Counts entries without separators. For "Open", "-", "Save" and item_index_ 2 the count is 2 and
// the result 1. SetDataIndex goes the other way, from 1 back to 2, and leaves -1 when the value is
// too large.
int TdxBarListItem::DataIndex() const {
  if (item_index_ < 0 || item_index_ >= items_.Count()) return -1;
  int count = 0;
  for (int i = 0; i <= item_index_; ++i) {
    if (!IsSeparator(i)) ++count;
  }
  return count - 1;
}

void TdxBarListItem::SetDataIndex(int value) {
  item_index_ = -1;
  if (value < 0) return;
  int n = 0;
  for (int i = 0; i < items_.Count(); ++i) {
    if (IsSeparator(i)) continue;
    if (n++ == value) {
      item_index_ = i;
      return;
    }
  }
}

void TdxBarListItem::FreeButtons() {
  while (!buttons_.empty()) {
    TdxBarButton* button = buttons_.back();
    TdxBarWatch watch = button_watches_.back();
    // Both lists are shortened before the delete, so they stay in step if the deletion leads back
    // here. The watch skips a button that was freed elsewhere, for instance by the form that owns
    // it.
    buttons_.pop_back();
    button_watches_.pop_back();
    if (Alive(watch)) delete button;
  }
}

int TdxBarListItem::AddListedItemLinks(TdxBarItemLinks& links, int index, TdxBarItemLink* origin, bool call_get_data) {
  TCustomdxBarContainerItem::AddListedItemLinks(links, index, origin, call_get_data);
  int entries = 0;
  for (int i = 0; i < items_.Count(); ++i) {
    if (!IsSeparator(i)) ++entries;
  }
  bool alive = std::all_of(button_watches_.begin(), button_watches_.end(), [](const TdxBarWatch& w) { return Alive(w); });
  // Buttons made for another list are made again.
  if (static_cast<int>(buttons_.size()) != entries || !alive) FreeButtons();
  bool generate = buttons_.empty();
  TdxBarManager* manager = BarManager();
  TComponent* form = manager ? static_cast<TComponent*>(manager->OwnerForm()) : nullptr;
  int k = 0;
  bool separator = false;
  for (int i = 0; i < items_.Count(); ++i) {
    if (IsSeparator(i)) {
      separator = true;
      continue;
    }
    if (generate) {
      auto* button = new TdxBarButton(form);
      if (ShowCheck && i == item_index_) {
        button->SetButtonStyle(TdxBarButtonStyle::bsChecked);
        button->SetDown(true);
      }
      std::string text;
      GetDisplayText(items_.Strings(i), text);
      if (ShowNumbers) {
        // Positions 0 to 8 give the keys 1 to 9; position 9 gives 9 + 56 = 65, which is A, and 34
        // gives Z.
        char key = k < 9 ? static_cast<char>('1' + k) : static_cast<char>(k + 56);
        text = std::string("&") + key + " " + text;
      }
      button->SetCaption(text);
      // Holds the index in items_ with separators counted, which EntryClick puts back into
      // item_index_.
      button->Tag = i;
      button->OnClick = TNotifyEvent(this, &TdxBarListItem::EntryClick);
      button->SetEnabled(RawEnabled());
      buttons_.push_back(button);
      button_watches_.push_back(button->Watch());
    }
    TdxBarItemLink* link = links.Add();
    link->SetOriginLink(origin);
    // Add appends, so the link is moved to its place after the earlier entries; the minimum keeps
    // the index within the list.
    link->SetIndex(std::min(index + k, links.Count() - 1));
    link->SetItem(buttons_[static_cast<size_t>(k)]);
    // A separator makes no link of its own but starts a group at the next entry, so one at the end
    // of the list leaves no trace.
    link->SetBeginGroup(k == 0 || separator);
    if (origin) link->CopyRecentState(*origin);
    separator = false;
    ++k;
  }
  produced_ = true;
  return k;
}

void TdxBarListItem::DeleteListedItemLinks(TdxBarItemLinks& links, int index, int count) {
  // The index stays put because each delete moves the next link into its place. A link without an
  // origin was not produced here and ends the loop.
  for (int n = 0; n < count && index >= 0 && index < links.Count(); ++n) {
    TdxBarItemLink* link = links.Items(index);
    if (!link->HasOriginLink()) break;
    delete link;
  }
}

void TdxBarListItem::ClearItems() {
  // The first button answers for the whole set: while it still has links, the buttons are kept.
  if (!buttons_.empty() && Alive(button_watches_.front()) && buttons_.front()->LinkCount() == 0) FreeButtons();
  TCustomdxBarContainerItem::ClearItems();
}

void TdxBarListItem::EntryClick(TObject* sender) {
  // Set before DirectClick, so that a click handler already finds the chosen entry.
  if (auto* button = dynamic_cast<TdxBarButton*>(sender)) item_index_ = static_cast<int>(button->Tag);
  DirectClick();
}

void TdxBarListItem::DirectClick() {
  if (CurItemLink()) return;
  TdxBarItem::DirectClick();
}

// ---- container items -----------------------------------------------------------------

int TdxBarContainerItem::AddListedItemLinks(TdxBarItemLinks& links, int index, TdxBarItemLink* origin, bool call_get_data) {
  TCustomdxBarContainerItem::AddListedItemLinks(links, index, origin, call_get_data);
  // Expanding into its own list would add to the very list being read, so nothing is produced.
  if (&links == item_links_.get()) return 0;
  int count = 0;
  for (int j = 0; j < item_links_->Count(); ++j) {
    TdxBarItemLink* own = item_links_->Items(j);
    // Links without an item are passed over and not counted: of three links with one empty, two
    // are copied and 2 is returned.
    if (!own->Item()) continue;
    TdxBarItemLink* link = links.Add();
    link->SetOriginLink(origin);
    link->Assign(*own);
    link->SetIndex(std::min(index + count, links.Count() - 1));
    if (count == 0 && BeginGroupOfFirst()) link->SetBeginGroup(true);
    // Comes after Assign, so the recent state is that of the link that stands for the container,
    // not of the copied one.
    if (origin) link->CopyRecentState(*origin);
    ++count;
  }
  produced_ = true;
  return count;
}

void TdxBarContainerItem::DeleteListedItemLinks(TdxBarItemLinks& links, int index, int count) {
  // Matches the test in AddListedItemLinks: nothing was put into its own list, so nothing may be
  // taken out of it.
  if (&links == item_links_.get()) return;
  for (int n = 0; n < count && index >= 0 && index < links.Count(); ++n) {
    TdxBarItemLink* link = links.Items(index);
    if (!link->HasOriginLink()) break;
    delete link;
  }
}
