/*
 * Keeps the main-menu bar of an MDI frame in step with its active child. dxBarUpdateMDIState
 * compares the child and its maximised state with the values stored in the manager, then has
 * MergeChild take the old child's links out and put the new child's in. The system-menu entry is a
 * temporary item at index 0 of the bar, and its entries are rebuilt from the live Win32 menu each
 * time it drops down. Adding or removing that entry leaves the bar's update lock on, so the caller
 * must restore it, as dxBarUpdateMDIState does at its end.
 */
#include "bars/mdi_menus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/button_items.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/sub_items.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/menus.h"
#include "framework/picture.h"

namespace {

TCustomForm* FormOfWindow(HWND window) {
  return window ? dynamic_cast<TCustomForm*>(TWinControl::FromHandle(window)) : nullptr;
}

// The child's small icon, 16 x 16; the caller destroys it.
HICON SmallIconOf(HWND child) {
  if (!child || !::IsWindow(child)) return nullptr;
  // The window's own icons are tried before those of its class, small before big. These handles
  // belong to the window or class, so a copy is returned that the caller can destroy without
  // harming them.
  auto icon = reinterpret_cast<HICON>(::SendMessageW(child, WM_GETICON, ICON_SMALL, 0));
  if (!icon) icon = reinterpret_cast<HICON>(::SendMessageW(child, WM_GETICON, ICON_BIG, 0));
  if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrW(child, GCLP_HICONSM));
  if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrW(child, GCLP_HICON));
  if (!icon) return nullptr;
  return static_cast<HICON>(::CopyImage(icon, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE));
}

// A bitmap copied into a new bitmap of its own (nullptr for none).
HBITMAP CopyOf(HBITMAP bitmap) {
  return bitmap ? static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0)) : nullptr;
}

// The glyph of a menu entry's item bitmap, one of the program's bitmap resources.
HBITMAP ItemBitmapGlyph(HBITMAP item_bitmap) {
  // The HBMMENU_POPUP values are predefined markers, not real bitmaps, so they cannot be copied
  // and are matched by value. Any other handle gives nullptr, and the caller goes on to its next
  // glyph source.
  const wchar_t* name = nullptr;
  if (item_bitmap == HBMMENU_POPUP_CLOSE) name = L"DXBARCLOSE";
  if (item_bitmap == HBMMENU_POPUP_RESTORE) name = L"DXBARRESTORE";
  if (item_bitmap == HBMMENU_POPUP_MAXIMIZE) name = L"DXBARMAXIMIZE";
  if (item_bitmap == HBMMENU_POPUP_MINIMIZE) name = L"DXBARMINIMIZE";
  return name ? ::LoadBitmapW(::GetModuleHandleW(nullptr), name) : nullptr;
}

// The form's main-menu bar keeps its bounds while the bar on it shows or hides.
void SetBarVisibleKeepingBounds(TdxBar* bar, TCustomForm* form, bool visible) {
  RECT bounds{0, 0, 0, 0};
  bool keep = form && form->HandleAllocated();
  if (keep) ::GetWindowRect(form->Handle(), &bounds);
  // GetWindowRect gives screen coordinates, but SetWindowPos places a child window in its parent's
  // client coordinates. With the parent's client origin at (100, 150), a left top corner of (130,
  // 200) becomes (30, 50); without this the form would jump.
  if (keep && ::GetParent(form->Handle())) {
    ::MapWindowPoints(nullptr, ::GetParent(form->Handle()), reinterpret_cast<POINT*>(&bounds), 2);
  }
  bar->SetVisible(visible);
  if (keep) {
    ::SetWindowPos(form->Handle(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Merges the child's main-menu bar into the frame's (activate) or takes it out again.
void MergeChild(TdxBarManager* manager, HWND child, bool activate, bool skip, bool keep_locked, bool saved_lock) {
  TdxBar* main_bar = manager->MainMenuBar();
  TCustomForm* child_form = FormOfWindow(child);
  // A child going away may have left its form already: its entry goes all the same.
  if (main_bar && child && !activate) dxBarRemoveSystemMenuItem(manager);
  if (!main_bar || !child_form) return;
  // The system-menu entry depends on the maximised state alone, so it is settled before skip and
  // before any question of merging links.
  if (activate && ::IsZoomed(child)) {
    dxBarAddSystemMenuItem(manager, child);
  } else {
    dxBarRemoveSystemMenuItem(manager);
  }
  // Set when the child stays the same and AlwaysMerge is on: its links are merged whether or not
  // it is maximised, so they stay as they are.
  if (skip) return;
  TdxBarManager* child_manager = dxBarManagerOfForm(child_form);
  // A child form served by the frame's own manager has no separate bar to merge.
  TdxBar* child_bar = child_manager && child_manager != manager ? child_manager->MainMenuBar() : nullptr;
  if (!child_bar) return;
  if (activate) {
    if (!manager->AlwaysMerge && !::IsZoomed(child)) return;
    // Remembered before the bar is hidden below, so that taking the child out again does not show
    // a bar that was hidden from the start.
    manager->MergedChildBarVisible = child_bar->Visible();
    if (manager->OnMenuMerge) {
      // On activation a handler replaces the built-in copying of links; on the way out it is
      // called in addition to the built-in removal.
      manager->OnMenuMerge(manager, child_manager, true);
    } else {
      main_bar->SetLockUpdate(true);
      TdxBarItemLinks& from = child_bar->ItemLinks();
      for (int i = 0; i < from.Count(); ++i) main_bar->ItemLinks().Add()->Assign(*from.Items(i));
      main_bar->SetLockUpdate(saved_lock);
    }
    SetBarVisibleKeepingBounds(child_bar, child_form, false);
    return;
  }
  main_bar->SetLockUpdate(true);
  TdxBarItemLinks& links = main_bar->ItemLinks();
  // Runs backwards because each deletion shortens the collection. Merged links are known by their
  // item's manager, so the frame's own links stay.
  for (int i = links.Count() - 1; i >= 0; --i) {
    TdxBarItem* item = links.Items(i)->Item();
    if (item && item->BarManager() == child_manager) delete links.Items(i);
  }
  // When one child replaces another, the lock is kept on through both merges, so the bar is not
  // unlocked between them.
  if (!keep_locked) main_bar->SetLockUpdate(saved_lock);
  if (manager->OnMenuMerge) manager->OnMenuMerge(manager, child_manager, false);
  if (!manager->AlwaysMerge && !child_bar->Visible() && manager->MergedChildBarVisible) {
    SetBarVisibleKeepingBounds(child_bar, child_form, true);
  }
}

// Compares pointers without dereferencing them, so it can be asked about a manager that was
// destroyed while its check was pending.
bool IsListed(TdxBarManager* manager) {
  for (int i = 0; i < TdxBarManagerList::Count(); ++i) {
    if (TdxBarManagerList::Items(i) == manager) return true;
  }
  return false;
}

std::vector<TdxBarManager*>& Unchecked() {
  static std::vector<TdxBarManager*> managers;
  return managers;
}

void CALLBACK CheckAgainTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  // The list is emptied before the loop because dxBarUpdateMDIState may queue a manager again.
  // That adds to the fresh list and starts a new timer instead of changing the vector being
  // walked.
  std::vector<TdxBarManager*> managers;
  managers.swap(Unchecked());
  for (TdxBarManager* manager : managers) {
    ExceptionBarrier(nullptr, [&] {
      if (IsListed(manager)) dxBarUpdateMDIState(manager);
    });
  }
}

// The active child's window is made before its form takes it: the state is brought up
// to date once the messages now being handled are done.
void CheckAgainSoon(TdxBarManager* manager) {
  auto& managers = Unchecked();
  if (std::find(managers.begin(), managers.end(), manager) != managers.end()) return;
  // One timer serves all queued managers, so it is started only when the list goes from empty to
  // its first entry.
  if (managers.empty()) ::SetTimer(nullptr, 0, 0, &CheckAgainTimer);
  managers.push_back(manager);
}

}  // namespace

// ---- the system-menu entry -----------------------------------------------------------

TdxBarItemControl* CreateSystemMenuSubItemControl(TdxBarItemLink* link) { return new TSystemMenuSubItemControl(link); }

HWND TSystemMenuSubItemControl::Child() const {
  auto* item = dynamic_cast<TSystemMenuSubItem*>(Item());
  return item ? item->Child : nullptr;
}

bool TSystemMenuSubItemControl::CanSelect() const {
  TdxBarManager* manager = BarManager();
  return !(manager && manager->IsCustomizingOrDesigning());
}

int TSystemMenuSubItemControl::Width() const { return ::GetSystemMetrics(SM_CXSMICON); }
int TSystemMenuSubItemControl::Height() const { return ::GetSystemMetrics(SM_CYSMICON); }

void TSystemMenuSubItemControl::DoubleClick() {
  // The window is read first; after the chain is closed only this local is used, not the control's
  // members.
  HWND child = Child();
  if (TCustomdxBarControl* bar = BarControl()) bar->CloseChain();
  if (!child || !::IsWindow(child)) return;
  // Runs the default entry of the child's system menu, as a double click on a window's own icon
  // does. GetMenuDefaultItem returns -1 when there is none.
  UINT command = ::GetMenuDefaultItem(::GetSystemMenu(child, FALSE), FALSE, 0);
  if (command != static_cast<UINT>(-1)) ::SendMessageW(child, WM_SYSCOMMAND, command, 0);
}

void TSystemMenuSubItemControl::Paint(const RECT& rect, TdxBarPaintKind) {
  TCustomdxBarControl* bar = BarControl();
  HDC dc = bar ? bar->PaintDC() : nullptr;
  if (!dc || ::IsRectEmpty(&rect)) return;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Background and icon are drawn off screen and copied in one step, which avoids flicker. A child
  // without an icon leaves just the background.
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  RECT local{0, 0, w, h};
  ::FillRect(memory, &local, bar->CurrentBrush());
  if (HICON icon = SmallIconOf(Child())) {
    ::DrawIconEx(memory, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
    ::DestroyIcon(icon);
  }
  ::BitBlt(dc, rect.left, rect.top, w, h, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

void TSystemMenuSubItem::DoPopup() {
  TCustomdxBarSubItem::DoPopup();
  if (!Child || !::IsWindow(Child)) return;
  dxBarFreeTemporaryItems();
  TdxBarItemLinks& links = ItemLinks();
  while (links.Count() > 0) delete links.Items(links.Count() - 1);
  // Must come before the build, which copies the grey and checked states into the new items once
  // and does not follow later changes to the menu.
  dxBarUpdateSystemMenuStates(Child);
  // The child handles WM_INITMENUPOPUP during the call above and may be destroyed by it.
  if (!::IsWindow(Child)) return;
  dxBarBuildMenuItems(this, ::GetSystemMenu(Child, FALSE), Child);
}

void dxBarUpdateSystemMenuStates(HWND child) {
  HMENU menu = child && ::IsWindow(child) ? ::GetSystemMenu(child, FALSE) : nullptr;
  if (!menu) return;
  // The states the window manager gives the system menu before it shows it.
  auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
  bool zoomed = ::IsZoomed(child), iconic = ::IsIconic(child);
  auto enable = [menu](UINT command, bool grey) {
    ::EnableMenuItem(menu, command, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
  };
  // The second argument is true for grey. A maximised child with a sizing frame and both boxes
  // gets Size, Move and Maximize grey, and Minimize and Restore enabled.
  enable(SC_SIZE, !(style & WS_THICKFRAME) || zoomed || iconic);
  enable(SC_MOVE, zoomed);
  enable(SC_MINIMIZE, !(style & WS_MINIMIZEBOX) || iconic);
  enable(SC_MAXIMIZE, !(style & WS_MAXIMIZEBOX) || zoomed);
  enable(SC_RESTORE, !zoomed && !iconic);
  // Close is greyed here but not enabled otherwise, so a state the child has set itself is kept.
  if (::GetClassLongPtrW(child, GCL_STYLE) & CS_NOCLOSE) enable(SC_CLOSE, true);
  // The window itself may change its entries as for a system menu about to open.
  ::SendMessageW(child, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
}

// ---- building items from a Win32 menu ------------------------------------------------

void dxBarBuildMenuItems(TCustomdxBarSubItem* sub_item, HMENU menu, HWND target) {
  if (!sub_item || !menu) return;
  int count = ::GetMenuItemCount(menu);
  // A separator makes no item; it marks the next entry as the start of a group. Several in a row
  // count as one, and a trailing one has no effect.
  bool begin_group = false;
  for (int position = 0; position < count; ++position) {
    char text[1024] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = sizeof(text) - 1;
    if (!::GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info)) continue;
    if (info.fType & MFT_SEPARATOR) {
      begin_group = true;
      continue;
    }
    // Asked for in a second call because MIIM_BITMAP cannot be combined with MIIM_TYPE.
    MENUITEMINFOA bitmap_info{};
    bitmap_info.cbSize = sizeof(bitmap_info);
    bitmap_info.fMask = MIIM_BITMAP;
    HBITMAP item_bitmap = ::GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &bitmap_info)
                              ? bitmap_info.hbmpItem
                              : nullptr;
    std::string entry;
    // For a bitmap entry dwTypeData holds a bitmap handle instead of pointing to the buffer, so
    // any text has to be fetched separately.
    if (info.fType & MFT_BITMAP) {
      if (::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text) - 1, MF_BYPOSITION) > 0) entry = text;
    } else {
      entry = text;
    }
    // Splits at the first tab: "&Close\tCtrl+F4" gives the caption "&Close" and the shortcut text
    // "Ctrl+F4".
    std::string caption = entry, shortcut_text;
    if (size_t tab = entry.find('\t'); tab != std::string::npos) {
      caption = entry.substr(0, tab);
      shortcut_text = entry.substr(tab + 1);
    }
    TdxBarItem* item;
    if (info.hSubMenu) {
      auto* sub = new TdxBarSubItem(nullptr);
      dxBarAddTemporaryItem(sub);
      // Set before the recursion, since deeper sub-menus take their manager from this sub-item's
      // links.
      sub->ItemLinks().SetBarManager(sub_item->ItemLinks().BarManager());
      dxBarBuildMenuItems(sub, info.hSubMenu, target);
      item = sub;
    } else {
      auto* button = new TdxBarButton(nullptr);
      dxBarAddTemporaryItem(button);
      button->Tag = static_cast<int>(info.wID);
      UINT command = info.wID;
      // Window and command are captured by value, and the window is checked again at the click
      // because it may be gone by then.
      button->OnClick = TNotifyEvent::FromCallable([target, command](TObject*) {
        if (::IsWindow(target)) ::SendMessageW(target, WM_SYSCOMMAND, command, 0);
      });
      if (info.fState & MFS_CHECKED) {
        button->SetButtonStyle(TdxBarButtonStyle::bsChecked);
        button->SetDown(true);
      }
      item = button;
    }
    item->SetCaption(caption);
    item->SetEnabled(!(info.fState & (MFS_GRAYED | MFS_DISABLED)));
    HBITMAP glyph = ItemBitmapGlyph(item_bitmap);
    // Copies are used so that the menu's own bitmaps are not handed over to the item's TBitmap.
    if (!glyph) glyph = CopyOf((info.fState & MFS_CHECKED) ? info.hbmpChecked : info.hbmpUnchecked);
    if (!glyph && (info.fType & MFT_BITMAP)) glyph = CopyOf(reinterpret_cast<HBITMAP>(info.dwTypeData));
    if (glyph) {
      TBitmap bitmap;
      bitmap.SetHandle(glyph);
      item->SetGlyph(bitmap);
    }
    if (!shortcut_text.empty()) item->SetShortCut(TextToShortCut(shortcut_text));
    TdxBarItemLink* link = sub_item->ItemLinks().Add();
    link->SetItem(item);
    link->SetBeginGroup(begin_group);
    begin_group = false;
  }
}

// ---- the MDI state -------------------------------------------------------------------

HWND dxBarMDIClientOf(HWND frame) { return frame ? ::FindWindowExW(frame, nullptr, L"MDICLIENT", nullptr) : nullptr; }

HWND dxBarActiveMDIChildOf(HWND frame) {
  HWND client = dxBarMDIClientOf(frame);
  return client ? reinterpret_cast<HWND>(::SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

// Does nothing if the entry already stands for this child, so repeated calls neither rebuild it
// nor touch the lock. An entry for another child is replaced.
void dxBarAddSystemMenuItem(TdxBarManager* manager, HWND child) {
  TdxBar* main_bar = manager ? manager->MainMenuBar() : nullptr;
  if (!main_bar || !child || !::GetSystemMenu(child, FALSE)) return;
  TdxBarItemLinks& links = main_bar->ItemLinks();
  if (links.Count() > 0) {
    if (auto* present = dynamic_cast<TSystemMenuSubItem*>(links.Items(0)->Item()); present && present->Child == child) {
      return;
    }
  }
  dxBarRemoveSystemMenuItem(manager);
  main_bar->SetLockUpdate(true);
  dxBarFreeTemporaryItems();
  auto* item = new TSystemMenuSubItem(manager->OwnerForm());
  dxBarAddTemporaryItem(item);
  item->Child = child;
  links.Insert(0)->SetItem(item);
}

void dxBarRemoveSystemMenuItem(TdxBarManager* manager) {
  TdxBar* main_bar = manager ? manager->MainMenuBar() : nullptr;
  if (!main_bar) return;
  TdxBarItemLinks& links = main_bar->ItemLinks();
  // Looking at the first link is enough, because the entry is inserted at index 0. Without an
  // entry the lock is left unchanged.
  if (links.Count() == 0 || !dynamic_cast<TSystemMenuSubItem*>(links.Items(0)->Item())) return;
  main_bar->SetLockUpdate(true);
  delete links.Items(0);
  dxBarFreeTemporaryItems();
}

void dxBarUpdateMDIState(TdxBarManager* manager, HWND going) {
  if (!manager || !manager->OwnerForm() || !manager->OwnerForm()->HandleAllocated()) return;
  HWND child = dxBarActiveMDIChildOf(manager->OwnerForm()->Handle());
  // A child that goes, is hidden or has no form yet (its window is being made) is not the
  // active child the bar follows; a later message brings the form's child in.
  if (child == going || (child && (!::IsWindow(child) || !::IsWindowVisible(child)))) child = nullptr;
  if (child && !FormOfWindow(child)) {
    // Returns before any stored state changes, so the later check still sees the difference from
    // the previous child.
    CheckAgainSoon(manager);
    return;
  }
  bool maximized = child && ::IsZoomed(child);
  // The caption buttons of a maximised child show the states of its system menu.
  if (maximized) dxBarUpdateSystemMenuStates(child);
  // The previous values are kept in locals because the choice below needs old and new side by
  // side.
  bool was_maximized = manager->MDIChildMaximized;
  manager->MDIChildMaximized = maximized;
  TdxBar* main_bar = manager->MainMenuBar();
  bool saved_lock = main_bar && main_bar->LockUpdate();
  HWND old_child = manager->ActiveMDIChild;
  try {
    // Going from child A to child B takes A out first, then merges B. A null window on either
    // side, for the first child or after the last, makes its call do next to nothing.
    if (child != old_child) {
      MergeChild(manager, old_child, false, false, true, saved_lock);
      MergeChild(manager, child, true, false, false, saved_lock);
    } else if (maximized != was_maximized) {
      // The same child was maximised or restored: the new state serves as the activate flag, so
      // restoring takes the merged links out unless AlwaysMerge keeps them.
      MergeChild(manager, child, maximized, manager->AlwaysMerge, false, saved_lock);
    }
  } catch (...) {
    if (main_bar) main_bar->SetLockUpdate(saved_lock);
    // Stored on failure too, so the next call does not treat the same child as new and merge it a
    // second time.
    manager->ActiveMDIChild = child;
    throw;
  }
  // Puts back the lock state found on entry; a bar the caller had already locked stays locked.
  if (main_bar) main_bar->SetLockUpdate(saved_lock);
  if (maximized != was_maximized && main_bar && main_bar->Control()) main_bar->Control()->Relayout();
  manager->ActiveMDIChild = child;
}
