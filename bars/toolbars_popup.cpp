/*
 * Opens a modal-style list of a manager's tool bars at a screen point, replacing whatever menu
 * chain was open. A manager without an owner form gets nothing, and an empty list leaves the open
 * chain alone.
 */
#include "bars/toolbars_popup.h"

#include <memory>

#include "bars/bar_control.h"
#include "bars/customizing_mode.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/unit_routines.h"
#include "framework/form.h"

void ShowToolbarsPopup(TdxBarManager* manager, POINT screen_point) {
  if (!manager || !manager->OwnerForm()) return;
  dxBarFreeTemporaryItems();
  auto popup = std::make_unique<TdxBarPopupMenu>(nullptr);
  popup->SetBarManager(manager);
  popup->SetUseRecentItems(false);
  popup->FrameworkPopup = true;
  BuildToolbarsList(manager, popup->ItemLinks());
  if (popup->ItemLinks().Count() == 0) return;
  CloseActiveChain();
  // A command picked in the popup may free the popup itself, so the watch is taken before it opens
  // and decides afterwards who still owns it.
  TdxBarWatch alive = popup->Watch();
  popup->Popup(screen_point.x, screen_point.y);
  if (!Alive(alive)) (void)popup.release();  // freed with its manager by a command it ran
}
