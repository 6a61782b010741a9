// Customizing mode, its selection and the tool-bars list; the customizing part is plugged
// into the bars through their customizing hooks here.
#include "bars/customizing_mode.h"

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/button_items.h"
#include "bars/customizing_form.h"
#include "bars/customizing_hooks.h"
#include "bars/customizing_popup.h"
#include "bars/drawing.h"
#include "bars/item_control.h"
#include "bars/item_drag.h"
#include "bars/layout_storage.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/quick_customizing.h"
#include "bars/sub_items.h"
#include "bars/subitem_control.h"
#include "bars/toolbar_control.h"
#include "bars/toolbars_popup.h"
#include "bars/unit_routines.h"
#include "bars/name_editor.h"
#include "framework/application.h"
#include "framework/form_reader_registry.h"
#include "framework/resstrings.h"
#include "framework/scope_guard.h"

namespace {

// Passed to LoadResString, which gives the entry its caption.
constexpr unsigned kCustomizeEntry = 39300;
// Shares the Tag of the list's buttons with the bar indexes 0, 1, 2 and so on, so
// ToolbarsListClick tests for it before it reads a Tag as an index.
constexpr int kCustomizeTag = 1000;

// A plain pointer that may outlive its control, so it counts only while g_selection_alive says so.
// Read it through CustomizingSelection.
TdxBarItemControl* g_selection = nullptr;
TdxBarWatch g_selection_alive;
// The link and the window of the selection: a window that makes its controls again (a
// re-layout) keeps its customizing selection on the link's new control.
TdxBarItemLink* g_selection_link = nullptr;
TdxBarWatch g_selection_link_alive;
TCustomdxBarControl* g_selection_window = nullptr;
TdxBarWatch g_selection_window_alive;

// Control, link and window are stored together, each with its own watch. A null control clears all
// three; if the link stayed, CustomizingSelection could bring the selection back from it.
void StoreSelection(TdxBarItemControl* control) {
  g_selection = control;
  g_selection_alive = control ? control->Watch() : TdxBarWatch();
  g_selection_link = control ? control->ItemLink() : nullptr;
  g_selection_link_alive = g_selection_link ? g_selection_link->Watch() : TdxBarWatch();
  g_selection_window = control ? control->BarControl() : nullptr;
  g_selection_window_alive = g_selection_window ? g_selection_window->Watch() : TdxBarWatch();
}

// Bars without a window are left out, so callers need no null test.
std::vector<TCustomdxBarControl*> BarWindows(TdxBarManager* manager) {
  std::vector<TCustomdxBarControl*> windows;
  for (int i = 0; i < manager->Bars().Count(); ++i) {
    if (TdxBarControl* window = manager->Bars().Items(i)->Control()) windows.push_back(window);
  }
  return windows;
}

// The lists come first, because the window makes its new controls from them. Recreating the
// controls can end the selected one, which is why the selection also remembers its link.
void RefreshLinks(TdxBarItemLinks& links) {
  links.RebuildLists();
  if (TCustomdxBarControl* window = links.BarControl()) {
    window->RecreateControls();
    window->Relayout();
  }
}

// The mode is stored and every bar, sub-menu and popup menu shows its links for it.
void StoreCustomizingMode(TdxBarManager* manager, bool value) {
  // The flag changes before the rebuilding, so that the lists are made for the new mode and not
  // for the old one.
  manager->SetCustomizingFlag(value);
  for (int i = 0; i < manager->Bars().Count(); ++i) RefreshLinks(manager->Bars().Items(i)->ItemLinks());
  for (int i = 0; i < manager->ItemCount(); ++i) {
    // Only the lists are rebuilt here, with no window to lay out: SetCustomizing closes the open
    // menu chains before it comes here, and a menu opened later uses the new lists.
    if (auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(manager->Items(i))) sub_item->ItemLinks().RebuildLists();
  }
  for (TdxBarPopupMenu* menu : manager->PopupMenus()) menu->ItemLinks().RebuildLists();
}

void RepaintBarWindows(TdxBarManager* manager) {
  for (TCustomdxBarControl* window : BarWindows(manager)) {
    window->Invalidate();
    window->Relayout();
  }
}

}  // namespace

TdxBarItemControl* CustomizingSelection() {
  if (Alive(g_selection_alive)) return g_selection;
  // The control is gone, but its link and window may both have survived a re-layout. If either has
  // ended there is nothing to find the selection by.
  if (!Alive(g_selection_link_alive) || !Alive(g_selection_window_alive)) return nullptr;
  TdxBarItemControl* now = g_selection_link->Control();
  // The new control counts only in the same window and while that window is customizing. A link
  // now shown in another window gives null.
  if (!now || now->BarControl() != g_selection_window || !g_selection_window->IsCustomizing()) return nullptr;
  // Stores fresh watches, so the next call finds the control directly.
  StoreSelection(now);
  return now;
}

void SetCustomizingSelection(TdxBarItemControl* control) {
  // Asked for through the function, so a control that has ended arrives as null and is not touched
  // below.
  TdxBarItemControl* old = CustomizingSelection();
  if (control == old) return;
  // Stored before any repainting, because DrawCustomizingFrame asks CustomizingSelection: the old
  // control must paint without the frame and the new one with it.
  StoreSelection(control);
  TCustomdxBarControl* old_window = old ? old->BarControl() : nullptr;
  TCustomdxBarControl* new_window = control ? control->BarControl() : nullptr;
  TdxBarManager* manager = old_window ? old_window->BarManager() : nullptr;
  // The manager is the old window's, so without an old selection this is false. During a drag the
  // old control is not repainted.
  bool dragging = manager && manager->IsCustomizing() && dxBarItemDragging();
  // The old window drops its own selected control only when the selection leaves that window and
  // it still points to the old control. Within one window the selected control is left alone.
  if (old_window && old_window != new_window && old_window->SelectedControl() == old) {
    old_window->ClearSelectedControl();
  }
  if (old_window && !dragging) old_window->RepaintControl(old);
  if (new_window) new_window->RepaintControl(control);
}

void ForgetCustomizingControl(TdxBarItemControl* control) {
  // Stores null directly instead of calling SetCustomizingSelection, which would repaint the
  // control that is going.
  if (control && control == CustomizingSelection()) StoreSelection(nullptr);
}

void SetCustomizing(TdxBarManager* manager, bool value) {
  if (!manager || value == manager->IsCustomizing()) return;
  if (value && CustomizingForm()) return;
  // Quick customizing and open menus show links whose lists are rebuilt below, so they close
  // before the mode changes.
  dxBarCancelQuickCustomizing();
  CloseActiveChain();
  for (TCustomdxBarControl* window : BarWindows(manager)) window->CloseChain();
  // Done while the selected control still exists; StoreCustomizingMode makes the controls again.
  if (!value) SetCustomizingSelection(nullptr);
  StoreCustomizingMode(manager, value);
  {
    // When the dialog cannot be opened the mode goes back, and the error goes on.
    TScopeGuard back([manager, value] {
      // Only switching on is undone. When switching off fails, the mode stays off.
      if (!value) return;
      // The undo runs while the first error is unwinding; a second one leaving the guard then
      // would end the program.
      ExceptionBarrier(manager, [manager] {
        SetCustomizingSelection(nullptr);
        StoreCustomizingMode(manager, false);
        RepaintBarWindows(manager);
      });
    });
    ShowCustomizingForm(manager, value);
    // Reached only when the call above returned without an error, so the undo does not run on the
    // normal way out.
    back.Dismiss();
  }
  RepaintBarWindows(manager);
}

void AddCustomizeEntry(TdxBarManager* manager, TdxBarItemLinks& links, bool begin_group) {
  if (!manager->CanCustomize) return;
  auto* button = new TdxBarButton(nullptr);
  // The button is made without an owner, so it is handed to the temporary items.
  dxBarAddTemporaryItem(button);
  button->SetCaption(LoadResString(kCustomizeEntry));
  button->Tag = kCustomizeTag;
  button->SetEnabled(CustomizingForm() == nullptr);
  // A sender that is not a button becomes null here, and ToolbarsListClick ignores null.
  button->OnClick = TNotifyEvent::FromCallable([manager](TObject* sender) {
    ToolbarsListClick(manager, dynamic_cast<TdxBarButton*>(sender));
  });
  TdxBarItemLink* link = links.Add();
  link->SetItem(button);
  link->SetBeginGroup(begin_group);
}

void BuildToolbarsList(TdxBarManager* manager, TdxBarItemLinks& links) {
  for (int i = 0; i < manager->Bars().Count(); ++i) {
    TdxBar* bar = manager->Bars().Items(i);
    if (!bar->CanClose() || bar->Hidden()) continue;
    auto* button = new TdxBarButton(nullptr);
    dxBarAddTemporaryItem(button);
    button->SetCaption(bar->Caption());
    // The index among all bars, not the row in the list: if bar 1 of bars 0, 1 and 2 is skipped,
    // the two entries carry 0 and 2. It holds only while the order of the bars stays the same.
    button->Tag = i;
    button->SetButtonStyle(TdxBarButtonStyle::bsChecked);
    button->SetDown(bar->Visible());
    button->OnClick = TNotifyEvent::FromCallable([manager](TObject* sender) {
      ToolbarsListClick(manager, dynamic_cast<TdxBarButton*>(sender));
    });
    links.Add()->SetItem(button);
  }
  // Fired between the two parts, so a handler gets the bar entries without the customize entry,
  // which still comes last after whatever the handler adds.
  manager->ShowToolbarsPopup(&links);
  AddCustomizeEntry(manager, links, true);
}

void ToolbarsListClick(TdxBarManager* manager, TdxBarButton* sender) {
  if (!manager || !sender) return;
  if (sender->Tag == kCustomizeTag) {
    SetCustomizing(manager, true);
    return;
  }
  // A Tag that no longer names a bar is ignored, for instance when bars were removed after the
  // list was built.
  if (sender->Tag < 0 || sender->Tag >= manager->Bars().Count()) return;
  TdxBar* bar = manager->Bars().Items(static_cast<int>(sender->Tag));
  // Goes by the bar's present state, not by the button's check mark.
  bar->SetVisible(!bar->Visible());
}

namespace {

// Selects the pressed control first, then lets DragDetect tell a drag from a click. Selecting and
// waiting can both run other code, hence the watches between the steps.
bool CustomizingPress(TCustomdxBarControl* window, TdxBarItemControl* control, POINT client_point) {
  if (!control) {
    // A press beside the controls selects none: the customizing selection goes too.
    TdxBarWatch window_alive = window->Watch();
    window->SetSelected(nullptr);
    if (Alive(window_alive)) SetCustomizingSelection(nullptr);
    return true;
  }
  // Without a link there is nothing to customize, so the present selection stays.
  if (!control->BelongsToManager() || !control->ItemLink()) return true;
  TdxBarWatch alive = control->Watch();
  window->SetSelected(control);
  if (!Alive(alive)) return true;
  SetCustomizingSelection(control);
  POINT screen = client_point;
  ::ClientToScreen(window->Handle(), &screen);
  // DragDetect takes screen coordinates and waits in a message loop until the button is released
  // or the mouse leaves the drag rectangle, so the control may be gone when it returns.
  if (::DragDetect(window->Handle(), screen)) {
    // The mouse left the drag rectangle (the capture went with it): the link's control is
    // deactivated first, so that a menu an earlier click opened closes before the drag.
    if (Alive(alive) && control->Active()) {
      TdxBarWatch window_alive = window->Watch();
      control->Deactivate(true);
      // The button is still down on the control that opened the menu: its release ends
      // the drag and is no press of the bar's to swallow.
      if (Alive(window_alive)) window->SwallowNextButtonUp = false;
    }
    // Tested again, because closing the menu above may have ended the control.
    if (Alive(alive)) dxBarDragItem(window->BarManager(), control->Item(), control->ItemLink(), screen);
    return true;
  }
  // A click without a drag opens a sub-item's menu (or closes it when open), so that
  // the entries inside can be selected and customized too.
  if (auto* sub = dynamic_cast<TdxBarSubItemControl*>(control); sub && Alive(alive)) sub->ControlActivate(true);
  return true;
}

bool CustomizingRightClick(TCustomdxBarControl* window, TdxBarItemControl* control, POINT screen_point) {
  if (!control || !control->BelongsToManager()) return true;
  window->SetSelected(control);
  SetCustomizingSelection(control);
  if (TdxBarItemLink* link = control->ItemLink()) ShowCustomizingPopup(window->BarManager(), link, screen_point);
  return true;
}

// Marks the selection and also the dragged link, which keeps its frame even when it is not
// selected.
void DrawCustomizingFrame(TCustomdxBarControl* window, TdxBarItemControl* control, HDC dc) {
  TdxBarItemLink* link = control ? control->ItemLink() : nullptr;
  if (!link || !dc) return;
  bool dragged = dxBarDraggedLink() == link;
  if (control != CustomizingSelection() && !dragged) return;
  RECT r = link->ItemRect;
  if (::IsRectEmpty(&r)) return;
  if (window && window->IsMenuWindow() && dynamic_cast<TdxBarSubItemControl*>(control)) {
    // A sub-item in a menu: its highlight stays readable under an inverted outline.
    dxBarInvertFrame(dc, r, 2);
    return;
  }
  // The system owns this brush, so it must not be deleted. Two frames one pixel wide make a border
  // of two: for a 20 by 20 item the second is drawn at 1, 1, 19, 19.
  HBRUSH brush = ::GetSysColorBrush(COLOR_WINDOWTEXT);
  ::FrameRect(dc, &r, brush);
  ::InflateRect(&r, -1, -1);
  ::FrameRect(dc, &r, brush);
}

}  // namespace

// Classes are registered only when their names are not yet known, and the hooks are plain
// assignments, so a second call changes nothing.
void dxBarInstallCustomizing() {
  TClassRegistry& registry = TClassRegistry::Get();
  if (!registry.FindClass("TdxBarCustomizingForm")) registry.Register<TdxBarCustomizingForm, TForm>("TdxBarCustomizingForm");
  if (!registry.FindClass("TdxBarNameEd")) registry.Register<TdxBarNameEd, TForm>("TdxBarNameEd");
  TdxBarCustomizingHooks& hooks = dxBarCustomizingHooks();
  hooks.customizing_press = CustomizingPress;
  hooks.customizing_right_click = CustomizingRightClick;
  hooks.draw_customizing_frame = DrawCustomizingFrame;
  dxBarInstallCustomizingTopmost();
  hooks.customize = [](TdxBarManager* manager) { SetCustomizing(manager, true); };
  hooks.show_toolbars_popup = [](TdxBarManager* manager, POINT point) { ShowToolbarsPopup(manager, point); };
  hooks.open_quick_customizing = [](TdxBarControl* window, RECT mark) { return dxBarOpenQuickCustomizing(window, mark); };
  hooks.close_quick_customizing = [](TdxBarControl* window) { dxBarCloseQuickCustomizing(window); };
  // Each step first checks that its object belongs to this manager, so the others keep their
  // state. The layout is stored last, after quick customizing and the mode have ended.
  hooks.manager_destroying = [](TdxBarManager* manager) {
    if (TdxBarQuickControl* quick = dxBarQuickControl(); quick && quick->BarManager() == manager) {
      dxBarCancelQuickCustomizing();
    }
    if (TdxBarCustomizingForm* form = CustomizingForm(); form && form->BarManager() == manager) {
      SetCustomizing(manager, false);
    }
    // Covers a selection that is left when no dialog of this manager was open; otherwise
    // SetCustomizing has already cleared it.
    TdxBarItemControl* selection = CustomizingSelection();
    if (selection && selection->BarControl() && selection->BarControl()->BarManager() == manager) {
      ForgetCustomizingControl(selection);
    }
    dxBarStoreLayout(*manager);
  };
  hooks.refresh_bar = [](TdxBar* bar) { RefreshCustomizingBar(bar); };
  hooks.item_removed = [](TdxBarItem* item) { RemoveCustomizingItem(item); };
  hooks.item_changed = [](TdxBarItem* item) { ItemChangedForCustomizing(item); };
  hooks.item_category_changed = [](TdxBarItem* item) { ItemCategoryChangedForCustomizing(item); };
  hooks.help_button_changed = [](TdxBarManager* manager) {
    if (TdxBarCustomizingForm* form = CustomizingForm(); form && form->BarManager() == manager) {
      RefreshCustomizingHelpButton();
    }
  };
  hooks.options_changed = [](TdxBarManager* manager) {
    if (TdxBarCustomizingForm* form = CustomizingForm(); form && form->BarManager() == manager) RefreshCustomizingOptions();
  };
  hooks.style_changed = [](TdxBarManager* manager) {
    if (TdxBarCustomizingForm* form = CustomizingForm(); form && form->BarManager() == manager) RefreshCustomizingStyle();
  };
  // Gives null also for a dialog whose window has not been created yet.
  hooks.customizing_dialog = []() -> HWND {
    TdxBarCustomizingForm* form = CustomizingForm();
    return form && form->HandleAllocated() ? form->Handle() : nullptr;
  };
}
