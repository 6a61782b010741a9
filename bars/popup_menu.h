// The popup menu component: a stand-alone context menu made of item links of a bar
// manager's items, shown at a screen point in a menu window; the caller waits in a local
// message loop until the menu closes.
#pragma once

#include <memory>

#include "bars/bar_types.h"
#include "bars/item_links.h"
#include "framework/graphics.h"

class TCustomForm;

class TdxBarPopupMenu : public TComponent {
 public:
  // Raises 39005 "There are no TdxBarManagers available" when no manager exists.
  explicit TdxBarPopupMenu(TComponent* owner);
  ~TdxBarPopupMenu() override;

  TdxBarManager* BarManager() const { return manager_; }
  // nullptr is refused unless the menu is being destroyed.
  void SetBarManager(TdxBarManager* manager);
  int BarSize() const { return bar_size_; }
  void SetBarSize(int value) { bar_size_ = value < 0 ? 0 : value; }
  TFont& Font() { return font_; }
  TdxBarItemLinks& ItemLinks() { return *item_links_; }
  bool UseOwnFont() const { return use_own_font_; }
  void SetUseOwnFont(bool value);
  bool UseRecentItems() const { return use_recent_items_; }
  void SetUseRecentItems(bool value);
  TNotifyEvent OnCloseUp;
  TdxBarPaintSubMenuBarEvent OnPaintBar;
  TNotifyEvent OnPopup;

  // Shows the menu with its top-left corner at the screen point and, unless told not to
  // wait, runs a message loop until it closes.
  void Popup(int x, int y);
  void PopupEx(int x, int y, int animate, int avoid_height, int avoid_width);
  virtual void DoPaintBar(TCanvas& canvas, const RECT& rect);
  bool Running() const { return running_; }
  // Whether the menu still exists: a command run from its loop may free it.
  TdxBarWatch Watch() const { return liveness_.Watch(); }
  bool NoWait = false;
  // A popup of the framework itself (the tool-bars list, a link's customizing menu): its
  // entries work as plain menu entries while the manager customizes.
  bool FrameworkPopup = false;
  // A drop-down button shows the menu: the button control, and whether the first entry
  // is selected.
  void SetDroppedFromButton(TdxBarItemControl* control, bool select_first);
  HFONT FontHandle() const { return font_handle_; }
  void RefreshFont();
  // The manager's font changed: a menu without a font of its own takes it.
  void TakeManagerFont();
  void Loaded() override;

  // Called by the menu window.
  void CloseUp();
  void DoPopup();

 private:
  void FontChanged(TObject*);
  // The form told to cancel its modes before the menu opens: the owner when it is a
  // form, else the manager's form.
  TCustomForm* Form() const;
  TdxBarManager* manager_ = nullptr;
  int bar_size_ = 0;
  TFont font_;
  bool font_guard_ = false;
  HFONT font_handle_ = nullptr;
  std::unique_ptr<TdxBarItemLinks> item_links_;
  bool use_own_font_ = false;
  bool use_recent_items_ = false;
  bool running_ = false;
  int avoid_height_ = 0, avoid_width_ = 0, animate_ = 1;
  TdxBarItemControl* dropped_from_ = nullptr;
  TdxBarWatch dropped_from_alive_;
  bool select_first_ = false;
  TdxBarLiveness liveness_;
};
