/*
 * Builds and runs the menu that edits one bar link in customizing mode. ShowCustomizingPopup
 * creates the rows, sets them from the link and runs the menu; while it is open, clicks and text
 * changes find the link through one shared state, which watches it in case it is deleted. That
 * state is cleared as soon as the menu's loop ends. A blank name is only noted during the loop and
 * reported once the menu is freed. Separately, a hook is installed that moves the Customize dialog
 * into or out of the topmost windows.
 */
#include "bars/customizing_popup.h"

#include <memory>

#include "bars/bar_control.h"
#include "bars/button_items.h"
#include "bars/customizing_form.h"
#include "bars/customizing_mode.h"
#include "bars/inplace_edit.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/resstrings.h"
#include "framework/strings.h"

namespace {

// The captions follow each other in row order: row 3 loads string 39153. A new row needs its
// string at the matching place.
constexpr unsigned kFirstRowCaption = 39150;
constexpr unsigned kBlankName = 39010;
constexpr int kStyleGroup = -1000;

// A popup that is not null means a menu is open, and ShowCustomizingPopup then refuses a second
// one.
struct PopupState {
  TdxBarItemLink* link = nullptr;
  TdxBarWatch link_alive;
  TdxBarPopupMenu* popup = nullptr;
  bool blank_name = false;
};

PopupState& State() {
  static PopupState state;
  return state;
}

// Null once the link has been destroyed, so handlers must ask again each time and not keep the
// pointer.
TdxBarItemLink* Customized() { return Alive(State().link_alive) ? State().link : nullptr; }

void SetCustomized(TdxBarItemLink* link) {
  State().link = link;
  State().link_alive = link ? link->Watch() : TdxBarWatch();
}

// Rows are found by position. One outside the list gives null, which the callers skip.
TdxBarItem* RowItem(TdxBarItemLinks& rows, int row) {
  return row >= 0 && row < rows.Count() ? rows.Items(row)->Item() : nullptr;
}
TdxBarButton* RowButton(TdxBarItemLinks& rows, int row) { return dynamic_cast<TdxBarButton*>(RowItem(rows, row)); }

void Relayout(TCustomdxBarControl* window) {
  if (window && window->HandleAllocated()) window->Relayout();
}

// The name row took a new text: a name, or a blank that closes the menu.
void NameChanged(TdxBarEdit* edit) {
  TdxBarItemLink* link = Customized();
  if (!edit || !link) return;
  if (!edit->Text().empty()) {
    link->SetUserCaption(edit->Text());
    return;
  }
  // Only noted here, since the menu is still running; ShowCustomizingPopup shows the message after
  // the loop.
  State().blank_name = true;
  CloseActiveChain();
}

void ReportBlankName(TdxBarManager* manager) {
  std::string title = Application ? Application->Title : std::string();
  HWND parent = manager ? manager->DialogParentWindow() : nullptr;
  ::MessageBoxW(parent, ToWide(LoadResString(kBlankName)).c_str(), ToWide(title).c_str(), MB_OK | MB_ICONERROR);
}

// The menu closed after customizing ended: the link's control loses its selection.
void PopupClosed(TdxBarManager* manager) {
  TdxBarItemLink* link = Customized();
  // While customizing goes on the selection stays, so that the link keeps its frame after its menu
  // closes.
  if (!manager || manager->IsCustomizing() || !link) return;
  TdxBarItemControl* control = link->Control();
  TCustomdxBarControl* window = control ? control->BarControl() : nullptr;
  if (!window || window->SelectedControl() != control) return;
  manager->SetSelectedItem(nullptr);
  window->ClearSelectedControl();
}

}  // namespace

TdxBarItemLink* CustomizedLink() { return Customized(); }
TdxBarPopupMenu* OpenCustomizingPopup() { return State().popup; }

void CreateCustomizingPopupRows(TdxBarManager* manager, TdxBarItemLinks& rows) {
  // The row number serves as position, Tag and caption offset at once, so the rows must be added
  // in this order without gaps.
  for (int row = 0; row < kCustomizingPopupRows; ++row) {
    TdxBarItem* item = nullptr;
    if (row == crName) {
      item = new TdxBarEdit(nullptr);
    } else {
      auto* button = new TdxBarButton(nullptr);
      if (row >= crDefaultStyle) button->SetButtonStyle(TdxBarButtonStyle::bsChecked);
      // One shared group makes the style rows exclude each other, which is why
      // InitCustomizingPopup only puts one down and releases none.
      if (row >= crDefaultStyle && row <= crImageAndText) button->SetGroupIndex(kStyleGroup);
      item = button;
    }
    dxBarAddTemporaryItem(item);
    item->SetCaption(LoadResString(kFirstRowCaption + static_cast<unsigned>(row)));
    item->Tag = row;
    if (row != crName) {
      // Holds the list by reference, so the list must live as long as these items can be clicked.
      // The name row has no click; it reports through OnChange.
      item->OnClick = TNotifyEvent::FromCallable([&rows](TObject* sender) {
        if (auto* clicked = dynamic_cast<TdxBarItem*>(sender)) CustomizingPopupRowClick(rows, static_cast<int>(clicked->Tag));
      });
    }
    TdxBarItemLink* link = rows.Add();
    link->SetItem(item);
    link->SetBeginGroup(row == crName || row == crDefaultStyle || row == crBeginGroup);
  }
  // Fired when all rows are there but before InitCustomizingPopup sets their states.
  if (manager) manager->ShowCustomizingPopup(&rows);
}

void InitCustomizingPopup(TdxBarItemLinks& rows, TdxBarItemLink* link) {
  SetCustomized(link);
  if (!link) return;
  if (auto* edit = dynamic_cast<TdxBarEdit*>(RowItem(rows, crName))) {
    // The row shows the caption before it listens: showing it makes no user caption of it.
    edit->OnChange = nullptr;
    edit->SetText(link->Caption());
    edit->OnChange = TNotifyEvent::FromCallable([](TObject* sender) { NameChanged(dynamic_cast<TdxBarEdit*>(sender)); });
  }
  bool styled = dynamic_cast<TdxBarButton*>(link->Item()) != nullptr;
  // The reverse of the sum in CustomizingPopupRowClick: paint style 2 puts down the row two after
  // crDefaultStyle, and clicking that row stores style 2. An item that is not a button shows the
  // default style, disabled.
  int down = styled ? crDefaultStyle + static_cast<int>(link->PaintStyle()) : crDefaultStyle;
  for (int row = crDefaultStyle; row <= crImageAndText; ++row) {
    if (TdxBarButton* button = RowButton(rows, row)) {
      button->SetEnabled(styled);
      if (row == down) button->SetDown(true);
    }
  }
  if (TdxBarButton* group = RowButton(rows, crBeginGroup)) {
    // The first link, index 0, has nothing before it to be separated from.
    group->SetEnabled(link->Index() > 0);
    group->SetDown(link->BeginGroup());
  }
  if (TdxBarButton* visible = RowButton(rows, crVisible)) visible->SetDown(link->Visible());
  if (TdxBarButton* recent = RowButton(rows, crMostRecentlyUsed)) recent->SetDown(link->MostRecentlyUsed());
}

void CustomizingPopupRowClick(TdxBarItemLinks& rows, int row) {
  (void)rows;
  TdxBarItemLink* link = Customized();
  if (!link) return;
  // Manager, links and window are read before the command, because crDelete frees the link they
  // come from.
  TdxBarManager* manager = link->BarManager();
  TdxBarItemLinks* links = link->Links();
  TCustomdxBarControl* window = links ? links->BarControl() : nullptr;
  TdxBarWatch window_alive = window ? window->Watch() : TdxBarWatch();
  switch (row) {
    case crReset:
      link->SetUserDefine(0);
      break;
    case crDelete:
      // The state and the selection let go of the link while it and its control still exist; the
      // delete comes last.
      SetCustomized(nullptr);
      if (link->Control() && link->Control() == CustomizingSelection()) SetCustomizingSelection(nullptr);
      delete link;
      break;
    case crDefaultStyle:
    case crTextOnlyAlways:
    case crTextOnlyInMenus:
    case crImageAndText:
      link->SetUserPaintStyle(static_cast<TdxBarPaintStyle>(row - crDefaultStyle));
      break;
    case crBeginGroup:
      link->SetBeginGroup(!link->BeginGroup());
      break;
    case crVisible:
      link->SetVisible(!link->Visible());
      break;
    case crMostRecentlyUsed:
      link->SetMostRecentlyUsed(!link->MostRecentlyUsed());
      break;
    default:
      // Leaves at once, so a row without a command neither marks the design as modified nor lays
      // out the window.
      return;
  }
  if (manager) manager->DesignerModified();
  // The command may have ended the window, so the watch taken before it decides.
  if (Alive(window_alive)) Relayout(window);
}

void ShowCustomizingPopup(TdxBarManager* manager, TdxBarItemLink* link, POINT screen_point) {
  PopupState& state = State();
  if (!manager || !link || state.popup) return;
  dxBarFreeTemporaryItems();
  auto popup = std::make_unique<TdxBarPopupMenu>(nullptr);
  popup->SetBarManager(manager);
  popup->SetUseRecentItems(false);
  popup->FrameworkPopup = true;
  CreateCustomizingPopupRows(manager, popup->ItemLinks());
  InitCustomizingPopup(popup->ItemLinks(), link);
  popup->OnCloseUp = TNotifyEvent::FromCallable([manager](TObject*) { PopupClosed(manager); });
  state.popup = popup.get();
  state.blank_name = false;
  {
    // The popup is forgotten as soon as its loop ends, before any message below.
    struct Reset {
      // Runs on every way out of the block, the early return and an error included.
      ~Reset() {
        State().popup = nullptr;
        SetCustomized(nullptr);
      }
    } reset;
    TdxBarWatch alive = popup->Watch();
    popup->Popup(screen_point.x, screen_point.y);
    // The menu was already destroyed during its loop. The unique_ptr must give it up or it would
    // be freed twice, and the manager is not used again.
    if (!Alive(alive)) {
      (void)popup.release();  // freed with its manager by a command it ran
      return;
    }
  }
  // The menu is freed before the message box opens.
  popup.reset();
  if (state.blank_name) {
    state.blank_name = false;
    ReportBlankName(manager);
  }
}

void dxBarInstallCustomizingTopmost() {
  dxBarCustomizingTopmostHook() = [](TdxBarManager*, bool topmost) {
    TdxBarCustomizingForm* dialog = CustomizingForm();
    // A dialog that is not the active window keeps its place in the window order.
    if (!dialog || !dialog->HandleAllocated() || ::GetActiveWindow() != dialog->Handle()) return;
    ::SetWindowPos(dialog->Handle(), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  };
}
