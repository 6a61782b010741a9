// Until the bar windows show the main menu, the main-menu bar of the form's bar manager is
// shown as a plain Win32 menu bar: the same captions, short-cuts, enabled states and
// handlers as the bar items, which stay the model of the commands.
#pragma once

#include <utility>
#include <vector>

#include "framework/form.h"
#include "framework/menus.h"

class TdxBarItem;
class TdxBarItemLinks;
class TdxBarManager;

class TMenuBarStandIn : public TComponent, public IShortCutHandler {
 public:
  // Builds the menu bar from the manager's main-menu bar and puts it on the form.
  TMenuBarStandIn(TCustomForm* form, TdxBarManager* manager);
  ~TMenuBarStandIn() override;
  // Takes the bar items' enabled states and captions over.
  void Sync();
  bool IsShortCut(uint16_t key, TShiftState shift) override;
  TMainMenu* Menu() const { return menu_; }

 private:
  void AddLinks(TMenuItem& parent, TdxBarItemLinks& links);
  void ItemClick(TObject* sender);
  TCustomForm* form_;
  TMainMenu* menu_ = nullptr;
  std::vector<std::pair<TMenuItem*, TdxBarItem*>> items_;
};
