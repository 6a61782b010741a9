#include "app/menu_bar_standin.h"

#include <algorithm>

#include "framework/form.h"
#include "framework/imagelist.h"

TdxBarItemLink* TdxBar::AddLink() {
  ItemLinks.push_back(std::make_unique<TdxBarItemLink>());
  return ItemLinks.back().get();
}

TdxBarItem::~TdxBarItem() {
  for (TMenuItem* item : menu_items_) item->OnClick = nullptr;
}

void TdxBarItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  for (TMenuItem* item : menu_items_) item->SetCaption(caption);
}

void TdxBarItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  for (TMenuItem* item : menu_items_) item->SetEnabled(enabled);
}

void TdxBarItem::Click() {
  if (enabled_ && OnClick) OnClick(this);
}

void TdxBarItem::MenuItemClick(TObject*) { Click(); }

void TdxBarItem::ForgetMenuItem(TMenuItem* item) {
  menu_items_.erase(std::remove(menu_items_.begin(), menu_items_.end(), item), menu_items_.end());
}

TMenuItem* TdxBarItem::CreateMenuItem(TComponent* owner) {
  auto* item = new TMenuItem(owner);
  item->SetCaption(caption_);
  item->SetShortCut(ShortCut);
  item->SetEnabled(enabled_);
  item->Hint = Hint;
  item->ImageIndex = ImageIndex;
  item->OnClick = TNotifyEvent(this, &TdxBarItem::MenuItemClick);
  menu_items_.push_back(item);
  return item;
}

TdxBarItemLink* TdxBarSubItem::AddLink() {
  ItemLinks.push_back(std::make_unique<TdxBarItemLink>());
  return ItemLinks.back().get();
}

TMenuItem* TdxBarSubItem::CreateMenuItem(TComponent* owner) {
  TMenuItem* menu = TdxBarItem::CreateMenuItem(owner);
  menu->OnClick = nullptr;
  for (const auto& link : ItemLinks) {
    if (!link->Item || !link->Visible) continue;
    if (link->BeginGroup && menu->Count() > 0) {
      auto* line = new TMenuItem(owner);
      line->SetCaption("-");
      menu->Add(line);
    }
    menu->Add(link->Item->CreateMenuItem(owner));
  }
  return menu;
}

TdxBarManager::TdxBarManager(TComponent* owner) : TComponent(owner) {}

TdxBarManager::~TdxBarManager() = default;

TdxBar* TdxBarManager::AddBar() {
  Bars.push_back(std::make_unique<TdxBar>());
  return Bars.back().get();
}

void TdxBarManager::AddFormChild(TComponent*) {}

void TdxBarManager::Loaded() {
  TComponent::Loaded();
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  if (!form) return;
  for (const auto& bar : Bars) {
    if (!bar->IsMainMenu) continue;
    menu_ = new TMainMenu(this);
    for (const auto& link : bar->ItemLinks) {
      if (link->Item && link->Visible) menu_->Items().Add(link->Item->CreateMenuItem(this));
    }
    menu_->AttachTo(form);
    break;
  }
}

void RegisterBarStandInClasses() {
  TClassRegistry& r = TClassRegistry::Get();
  if (r.FindClass("TdxBarManager")) return;
  r.Register<TdxBarItemLink, TPersistent>("TdxBarItemLink")
      .Reference("Item", [](TdxBarItemLink& l, TdxBarItem* i) { l.Item = i; })
      .Property("BeginGroup", [](TdxBarItemLink& l, bool v) { l.BeginGroup = v; })
      .Property("Visible", [](TdxBarItemLink& l, bool v) { l.Visible = v; });
  r.Register<TdxBar, TPersistent>("TdxBar")
      .Property("Caption", [](TdxBar& b, std::string v) { b.Caption = v; })
      .Property("IsMainMenu", [](TdxBar& b, bool v) { b.IsMainMenu = v; })
      .Property("Row", [](TdxBar& b, int v) { b.Row = v; })
      .Collection("ItemLinks", [](TdxBar& b) -> TPersistent* { return b.AddLink(); });
  r.Register<TdxBarItem, TComponent>("TdxBarItem")
      .Property("Caption", [](TdxBarItem& i, std::string v) { i.SetCaption(v); })
      .Property("Category", [](TdxBarItem& i, int v) { i.Category = v; })
      .Property("Enabled", [](TdxBarItem& i, bool v) { i.SetEnabled(v); })
      .Property("Hint", [](TdxBarItem& i, std::string v) { i.Hint = v; })
      .Property("ImageIndex", [](TdxBarItem& i, int v) { i.ImageIndex = v; })
      .Property("ShortCut", [](TdxBarItem& i, int v) { i.ShortCut = static_cast<TShortCut>(v); })
      .Event("OnClick", [](TdxBarItem& i, TNotifyEvent e) { i.OnClick = e; });
  r.Register<TdxBarButton, TdxBarItem>("TdxBarButton");
  r.Register<TdxBarSubItem, TdxBarItem>("TdxBarSubItem")
      .Collection("ItemLinks", [](TdxBarSubItem& s) -> TPersistent* { return s.AddLink(); });
  r.Register<TdxBarManager, TComponent>("TdxBarManager")
      .Property("Categories.Strings", [](TdxBarManager& m, std::vector<std::string> v) { m.Categories = v; })
      .Reference("Images", [](TdxBarManager& m, TImageList* i) { m.Images = i; })
      .Collection("Bars", [](TdxBarManager& m) -> TPersistent* { return m.AddBar(); });
}
