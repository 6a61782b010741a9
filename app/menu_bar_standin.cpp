/*
 * Mirrors the main-menu bar of a bar manager as a TMainMenu tree. The constructor builds the tree
 * once through AddLinks, which also records each entry beside its bar item in items_. Sync and
 * ItemClick work from that list afterwards: Sync copies state from item to entry, ItemClick passes
 * a click back to the item.
 */
#include "app/menu_bar_standin.h"

#include "bars/bar.h"
#include "bars/items.h"
#include "bars/manager.h"
#include "bars/sub_items.h"

TMenuBarStandIn::TMenuBarStandIn(TCustomForm* form, TdxBarManager* manager) : TComponent(form), form_(form) {
  TdxBar* bar = manager ? manager->MainMenuBar() : nullptr;
  // Without a main-menu bar menu_ stays null and no short-cut handler is added; the destructor
  // tests menu_ for that reason.
  if (!bar) return;
  menu_ = new TMainMenu(this);
  AddLinks(menu_->Items(), bar->ItemLinks());
  Sync();
  menu_->AttachTo(form);
  form->AddShortCutHandler(this);
}

TMenuBarStandIn::~TMenuBarStandIn() {
  if (form_ && menu_) form_->RemoveShortCutHandler(this);
}

void TMenuBarStandIn::AddLinks(TMenuItem& parent, TdxBarItemLinks& links) {
  for (int i = 0; i < links.Count(); ++i) {
    TdxBarItemLink* link = links.Items(i);
    TdxBarItem* item = link->Item();
    if (!item || !link->Visible()) continue;
    // A separator needs an entry above it, so a group that begins at the first visible link gets
    // none.
    if (link->OwnBeginGroup() && parent.Count() > 0) {
      auto* line = new TMenuItem(this);
      line->SetCaption("-");
      parent.Add(line);
    }
    auto* entry = new TMenuItem(this);
    entry->SetCaption(link->Caption());
    entry->SetShortCut(item->ShortCut());
    entry->Hint = item->Hint;
    parent.Add(entry);
    items_.emplace_back(entry, item);
    if (auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(item)) {
      AddLinks(*entry, sub_item->ItemLinks());
    } else {
      entry->OnClick = TNotifyEvent(this, &TMenuBarStandIn::ItemClick);
    }
  }
}

void TMenuBarStandIn::Sync() {
  for (auto& [entry, item] : items_) {
    entry->SetEnabled(item->Enabled());
    entry->SetCaption(item->Caption());
  }
}

bool TMenuBarStandIn::IsShortCut(uint16_t, TShiftState) {
  // A short-cut can arrive without the menu being opened, so the states are refreshed before the
  // key is matched.
  Sync();
  return false;  // the menu's own handler runs next
}

void TMenuBarStandIn::ItemClick(TObject* sender) {
  auto* entry = dynamic_cast<TMenuItem*>(sender);
  if (!entry) return;
  for (auto& [menu_item, item] : items_) {
    if (menu_item == entry) {
      item->DoClick();
      return;
    }
  }
}
