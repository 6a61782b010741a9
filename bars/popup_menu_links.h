// Popup-menu links attach a bar popup menu to a control of the manager's form: a right
// click or the context-menu key on the control opens the menu.
#pragma once

#include "bars/bar_types.h"
#include "framework/lists.h"

class TWinControl;

using TdxBarPopupMenuLinkActionEvent = TEvent<TObject*, POINT, bool, bool&>;

class TdxBarPopupMenuLink : public TCollectionItem {
 public:
  explicit TdxBarPopupMenuLink(TCollection* collection);
  ~TdxBarPopupMenuLink() override;
  TdxBarManager* BarManager() const;
  TWinControl* Control() const { return control_; }
  // A control of another form is stored as nullptr.
  void SetControl(TWinControl* control);
  TdxBarPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TdxBarPopupMenu* menu);
  TdxBarPopupMenuLinkActionEvent OnAction;
  void Assign(const TPersistent& source) override;
  // Shows the menu for a context-menu request at a screen point ((-1, -1) from the
  // keyboard); true when handled.
  bool Popup(HWND window, POINT screen_point);
  void ComponentRemoved(TComponent* component);

 private:
  TWinControl* control_ = nullptr;
  TdxBarPopupMenu* popup_menu_ = nullptr;
};

class TdxBarPopupMenuLinks : public TCollection {
 public:
  explicit TdxBarPopupMenuLinks(TdxBarManager* manager);
  TdxBarManager* BarManager() const { return manager_; }
  TdxBarPopupMenuLink* Add() { return static_cast<TdxBarPopupMenuLink*>(TCollection::Add()); }
  TdxBarPopupMenuLink* Items(int index) const { return static_cast<TdxBarPopupMenuLink*>(TCollection::Items(index)); }
  // Tries every link of the control in order until one shows a menu.
  bool RightClick(TWinControl* control, HWND window, POINT screen_point);
  // Whether a link of the control may show a menu (it has one or an action handler).
  bool MayShowFor(TWinControl* control) const;
  void ComponentRemoved(TComponent* component);

 private:
  TdxBarManager* manager_;
};
