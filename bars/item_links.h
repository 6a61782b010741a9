// Item links: one placement of an item on a tool bar, in a sub-menu or in a popup menu,
// with its overrides of the item's caption, glyph, paint style and width. A link
// collection is the ordered content of one bar, sub-item or popup menu; it keeps the
// derived lists the windows lay out, the most-recently-used order and the recent cut.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bars/bar_types.h"
#include "bars/items.h"
#include "framework/control.h"
#include "framework/lists.h"
#include "framework/picture.h"

class TdxBarItemLink : public TCollectionItem {
 public:
  // Made by TdxBarItemLinks::Add, which puts it into the collection.
  TdxBarItemLink();
  ~TdxBarItemLink() override;

  TdxBarItemLinks* Links() const;
  TdxBarManager* BarManager() const;
  TCustomdxBarControl* BarControl() const;

  // ---- published ----
  // The read value: the first shown link never begins a group; a shown link begins one
  // when its flag or that of a hidden link before it is set.
  bool BeginGroup() const;
  bool OwnBeginGroup() const { return begin_group_; }
  void SetBeginGroup(bool value);
  TdxBarItem* Item() const { return item_; }
  // nullptr frees the link. Raises 39009 when a sub-menu would contain itself (the link
  // then stays without item).
  void SetItem(TdxBarItem* item);
  bool MostRecentlyUsed() const { return most_recently_used_; }
  void SetMostRecentlyUsed(bool value);
  const std::string& UserCaption() const { return user_caption_; }
  void SetUserCaption(const std::string& value);
  TdxBarUserDefines UserDefine() const { return user_define_; }
  void SetUserDefine(TdxBarUserDefines value);
  TBitmap& UserGlyph() { return *user_glyph_; }
  void SetUserGlyph(const TBitmap& value);
  TdxBarPaintStyle UserPaintStyle() const { return user_paint_style_; }
  void SetUserPaintStyle(TdxBarPaintStyle value);
  int UserWidth() const { return user_width_; }
  void SetUserWidth(int value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);

  // ---- effective values ----
  std::string Caption() const;
  TBitmap* Glyph() const;
  TdxBarPaintStyle PaintStyle() const;
  int Width() const;

  // ---- state ----
  TdxBarItemControl* Control() const { return control_; }
  // An opaque value for the owner's use (copied by Assign).
  intptr_t Data = 0;
  RECT ItemRect{0, 0, 0, 0};
  int RowHeight = 0;
  int UseCount = 0;
  int LoadedRecentIndex = -1;
  int LoadedUseCount = 0;
  bool PendingVisible = true;
  // A container's own link is left out while its menu shows the produced entries.
  bool TakenOut = false;
  // The container's link that produced this one, or this link.
  TdxBarItemLink* OriginLink() { return origin_link_ ? origin_link_ : this; }
  void SetOriginLink(TdxBarItemLink* link) { origin_link_ = link; }
  bool HasOriginLink() const { return origin_link_ != nullptr; }

  // The next visible link whose own group flag turns over when this link, dragged in
  // customizing mode, is taken away (nullptr when none does).
  TdxBarItemLink* GroupBoundaryKeeper() const;
  int AvailableIndex() const;
  int VisibleIndex() const;
  int ShownIndex() const;
  int RecentIndex() const;  // position in the most-recently-used order
  void MoveRecentIndex(int position);
  // Saves and restores the place in the recent order (the menu expands meanwhile).
  void SaveRecentIndex() { saved_recent_index_ = RecentIndex(); }
  void RestoreRecentIndex() { MoveRecentIndex(saved_recent_index_); }
  // The recent place and use count of another link.
  void CopyRecentState(TdxBarItemLink& source);

  void Assign(const TPersistent& source) override;
  // Records a use for the recent items (counted when `increment`), and up through the
  // sub-item or popup menu that opened the menu.
  void NoteUsed(bool increment);
  void NoteUnused();
  void ResetUsage();
  bool IsAccelerator(uint16_t key, TShiftState shift) const;
  // The link's item is `item`, or a sub-item one of whose links refers to it.
  bool RefersTo(const TdxBarItem* item) const;
  // The item control on the window of the collection (made for the item's exact class).
  void CreateControl();
  void DestroyControl();
  void ClearControl() { control_ = nullptr; }
  TdxBarWatch Watch() const { return liveness_.Watch(); }
  // Marks the design changed and fires the manager's OnItemLinkChange.
  void Changed();
  // The item without the freeing rule (a failed recursion check, removal of the item).
  void ResetItem();

 private:
  friend class TdxBarItemLinks;
  // Initialises the link once it is in its collection.
  void Created();
  bool begin_group_ = false;
  TdxBarItem* item_ = nullptr;
  bool most_recently_used_ = true;
  std::string user_caption_;
  TdxBarUserDefines user_define_ = 0;
  std::unique_ptr<TBitmap> user_glyph_;
  TdxBarPaintStyle user_paint_style_ = TdxBarPaintStyle::psStandard;
  int user_width_ = 0;
  bool visible_ = true;
  TdxBarItemControl* control_ = nullptr;
  TdxBarItemLink* origin_link_ = nullptr;
  int saved_recent_index_ = 0;
  TdxBarLiveness liveness_;
};

class TdxBarItemLinks : public TCollection {
 public:
  // `owner` is the bar, sub-item or popup menu whose content the links are.
  TdxBarItemLinks(TdxBarManager* manager, TPersistent* owner);
  ~TdxBarItemLinks() override;

  TdxBarManager* BarManager() const { return manager_; }
  void SetBarManager(TdxBarManager* manager) { manager_ = manager; }
  TPersistent* Owner() const { return owner_; }
  TCustomdxBarControl* BarControl() const { return bar_control_; }
  void SetBarControl(TCustomdxBarControl* control) { bar_control_ = control; }
  // Frees the window showing the links, when there is one.
  void FreeBarControl();

  TdxBarItemLink* Add();
  TdxBarItemLink* Insert(int index);
  TdxBarItemLink* Items(int index) const { return static_cast<TdxBarItemLink*>(TCollection::Items(index)); }
  int IndexOf(const TdxBarItemLink* link) const;

  int AvailableItemCount() const { return static_cast<int>(available_.size()); }
  TdxBarItemLink* AvailableItems(int index) const;
  int VisibleItemCount() const { return static_cast<int>(visible_.size()); }
  TdxBarItemLink* VisibleItems(int index) const;
  int ShownItemCount() const { return static_cast<int>(shown_.size()); }
  TdxBarItemLink* ShownItems(int index) const;
  int RecentOrderCount() const { return static_cast<int>(recent_.size()); }
  TdxBarItemLink* RecentOrder(int index) const;

  bool UseRecentItems() const { return use_recent_items_; }
  void SetUseRecentItems(bool value) { use_recent_items_ = value; }
  int RecentItemCount() const { return recent_item_count_; }
  void SetRecentItemCount(int count);
  void RestoreRecentItemCount();
  // The number of recent links the usage threshold lets show; -1 for all.
  int GetRecentItemCount() const;
  bool RecentItemsActive() const;

  // Links that fit in the window; the first, last, next and previous selectable ones.
  int FitCount() const;
  TdxBarItemLink* First() const;
  TdxBarItemLink* Last() const;
  TdxBarItemLink* Next(const TdxBarItemLink* link) const;
  TdxBarItemLink* Prev(const TdxBarItemLink* link) const;
  // The next link after `start` (the first when none), wrapping around to it, whose
  // accelerator is the key with that shift state (Alt ignored).
  TdxBarItemLink* FindAccelerator(uint16_t key, TShiftState shift, const TdxBarItemLink* start) const;

  void ApplyLoadedState(bool set_visible);
  void CopyRecentFlags(const TdxBarItemLinks& source);
  void UpdateActions();
  void ClearItemRects();
  void Assign(const TPersistent& source) override;
  // The window showing the links: a tool-bar window for a bar, a menu window otherwise.
  TCustomdxBarControl* CreateBarControl();
  void RebuildLists();
  bool Assigning() const { return assigning_; }
  TNotifyEvent OnChange;

  // Called by the links.
  void LinkRemoved(TdxBarItemLink* link);
  void MoveRecent(TdxBarItemLink* link, int position);

 protected:
  void Update(TCollectionItem* item) override;

 private:
  friend class TdxBarItemLink;
  bool Selectable(const TdxBarItemLink* link) const;
  TdxBarManager* manager_;
  TPersistent* owner_;
  TCustomdxBarControl* bar_control_ = nullptr;
  bool use_recent_items_ = true;
  int recent_item_count_ = -1;
  int saved_recent_item_count_ = -1;
  bool assigning_ = false;
  bool destroying_ = false;
  bool relayout_on_update_ = false;
  std::vector<TdxBarItemLink*> available_, visible_, shown_, recent_;
};
