// Sub-items open a menu of further links: the main menu's titles and cascading entries.
// Container items produce their entries when the menu holding them opens: a list item
// turns a string list into generated buttons, a container item copies its own links.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bars/items.h"
#include "framework/lists.h"

class TdxBarButton;

class TCustomdxBarSubItem : public TdxBarItem {
 public:
  explicit TCustomdxBarSubItem(TComponent* owner);
  ~TCustomdxBarSubItem() override;

  int BarSize() const { return bar_size_; }
  void SetBarSize(int value) { bar_size_ = value < 0 ? 0 : value; }
  bool Detachable = false;
  int DetachingBar() const;
  void SetDetachingBar(int value);
  bool ShowCaption() const { return show_caption_; }
  void SetShowCaption(bool value);
  TNotifyEvent OnDetaching;
  TdxBarPaintSubMenuBarEvent OnPaintBar;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnPopup;
  TdxBarItemLinks& ItemLinks() { return *item_links_; }

  void BarManagerChanged() override;
  bool CanClicked() const override { return false; }
  bool AcceptsShortCut() const override { return false; }
  bool HintFollowsCaption() const override { return false; }
  void BarNotification(TOperation operation, TdxBar* bar) override;
  virtual void DoPaintBar(TCanvas& canvas, const RECT& rect);
  virtual void DoCloseUp();
  virtual void DoDetaching();
  virtual void DoPopup();
  // Whether the item may be linked into this sub-item's links.
  bool CanContain(const TdxBarItem* item) const;
  // The detaching bar is going away.
  void ForgetDetachingBar() { detaching_bar_ = nullptr; }

 protected:
  std::unique_ptr<TdxBarItemLinks> item_links_;

 private:
  int bar_size_ = 0;
  TdxBar* detaching_bar_ = nullptr;
  bool show_caption_ = true;
};

class TdxBarSubItem : public TCustomdxBarSubItem {
 public:
  explicit TdxBarSubItem(TComponent* owner) : TCustomdxBarSubItem(owner) {}
  bool AllowCustomizing = true;
};

class TCustomdxBarContainerItem : public TCustomdxBarSubItem {
 public:
  explicit TCustomdxBarContainerItem(TComponent* owner) : TCustomdxBarSubItem(owner) {}
  ~TCustomdxBarContainerItem() override;
  TNotifyEvent OnGetData;
  bool Produced() const { return produced_; }
  // Inserts the entries into `links` from `index` on, with `origin` as their origin link;
  // returns how many links were inserted.
  virtual int AddListedItemLinks(TdxBarItemLinks& links, int index, TdxBarItemLink* origin, bool call_get_data);
  // Removes the `count` links inserted at `index`.
  virtual void DeleteListedItemLinks(TdxBarItemLinks& links, int index, int count);
  virtual void ClearItems() { produced_ = false; }
  // The next fill clears the entries made before.
  void MarkForClearing() { produced_ = true; }
  virtual bool BeginGroupOfFirst() const { return true; }
  // The container's own link is taken out of the menu while its entries show.
  virtual bool HidesOwnLink() const { return true; }

 protected:
  bool produced_ = false;
};

class TdxBarListItem : public TCustomdxBarContainerItem {
 public:
  explicit TdxBarListItem(TComponent* owner);
  ~TdxBarListItem() override;

  // The number of the entry ItemIndex among the non-separator strings (-1 for none).
  int DataIndex() const;
  void SetDataIndex(int value);
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int value) { item_index_ = value; }
  TStringList& Items() { return items_; }
  bool ShowCheck = false;
  bool ShowNumbers = true;

  virtual void GetDisplayText(const std::string& source, std::string& text) { text = source; }
  int AddListedItemLinks(TdxBarItemLinks& links, int index, TdxBarItemLink* origin, bool call_get_data) override;
  void DeleteListedItemLinks(TdxBarItemLinks& links, int index, int count) override;
  void ClearItems() override;
  void DirectClick() override;
  int GeneratedButtonCount() const { return static_cast<int>(buttons_.size()); }

 private:
  void EntryClick(TObject* sender);
  void FreeButtons();
  bool IsSeparator(int index) const;
  int item_index_ = -1;
  TStringList items_;
  std::vector<TdxBarButton*> buttons_;
  std::vector<TdxBarWatch> button_watches_;
};

class TdxBarContainerItem : public TCustomdxBarContainerItem {
 public:
  explicit TdxBarContainerItem(TComponent* owner) : TCustomdxBarContainerItem(owner) {}
  int AddListedItemLinks(TdxBarItemLinks& links, int index, TdxBarItemLink* origin, bool call_get_data) override;
  void DeleteListedItemLinks(TdxBarItemLinks& links, int index, int count) override;
};

// The sub-item behind a form's system menu on the main-menu bar.
class TSystemMenuSubItem : public TCustomdxBarSubItem {
 public:
  explicit TSystemMenuSubItem(TComponent* owner) : TCustomdxBarSubItem(owner) {}
  // The MDI child whose system menu the item shows; its entries are made anew from that
  // menu each time it opens.
  HWND Child = nullptr;
  void DoPopup() override;
};
