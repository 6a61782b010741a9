/*
 * Keeps a tree of menu items and turns it into Win32 menus. Each item registers itself under a
 * unique command id, and a chosen id leads through that registry back to the item's Click. A
 * change to an item climbs the parents to the nearest OnChange; a main menu listens at its root
 * and rebuilds its bar, while a popup menu is built anew for each Popup. Short-cuts don't pass
 * through Win32 menus: FindShortCut searches the tree itself. Parents only link to their children
 * and don't delete them.
 */
#include "menus.h"

#include <algorithm>
#include <map>

#include "application.h"
#include "strings.h"

namespace {
// Never destroyed: menu items owned by the application object are freed during the
// program's static destruction, after a function-local map would be gone.
std::map<UINT, TMenuItem*>& Commands() {
  static auto* commands = new std::map<UINT, TMenuItem*>;
  return *commands;
}
// Hands out ids from 1001 to 0xEFFF, which fit the 16 bits WM_COMMAND has for them. After the top
// it starts over and skips ids still held by living items.
UINT NextCommand() {
  static UINT next = 1000;
  do {
    if (++next > 0xEFFF) next = 1001;
  } while (Commands().count(next));
  return next;
}

struct KeyName {
  uint16_t key;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"},
    {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// An invisible window that owns popup menus when the calling thread has no active window. It is
// created once, at the first call, and belongs to the thread that made that call.
HWND PopupOwnerWindow() {
  static HWND window = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ParloxPopupList";
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, L"ParloxPopupList", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}
}  // namespace

// The key code takes the low byte and the modifiers the high bits: Ctrl with "S" (0x53) is 0x4053.
TShortCut ShortCut(uint16_t key, TShiftState shift) {
  TShortCut result = key & 0xFF;
  if (shift & ssShift) result |= scShift;
  if (shift & ssCtrl) result |= scCtrl;
  if (shift & ssAlt) result |= scAlt;
  return result;
}

std::string ShortCutToText(TShortCut shortcut) {
  if (shortcut == 0) return "";
  std::string text;
  // The modifiers come out in this fixed order, so 0x6053 reads "Shift+Ctrl+S".
  if (shortcut & scShift) text += "Shift+";
  if (shortcut & scCtrl) text += "Ctrl+";
  if (shortcut & scAlt) text += "Alt+";
  uint16_t key = shortcut & 0xFF;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return text + static_cast<char>(key);
  if (key >= VK_F1 && key <= VK_F24) return text + "F" + IntToStr(key - VK_F1 + 1);
  for (const auto& named : kKeyNames) {
    if (named.key == key) return text + named.name;
  }
  // A key without a name still gets a text of its own, which TextToShortCut can read back: 186
  // gives "#186".
  return text + "#" + IntToStr(key);
}

TShortCut TextToShortCut(const std::string& text) {
  TShortCut prefix = 0;
  std::string rest = text;
  // Takes modifiers off the front until none is left, so their order in the text doesn't matter.
  for (;;) {
    if (StartsText("Shift+", rest)) {
      prefix |= scShift;
      rest.erase(0, 6);
    } else if (StartsText("Ctrl+", rest)) {
      prefix |= scCtrl;
      rest.erase(0, 5);
    } else if (StartsText("Alt+", rest)) {
      prefix |= scAlt;
      rest.erase(0, 4);
    } else {
      break;
    }
  }
  // Compares with the text ShortCutToText makes for each key code, so both directions share one
  // set of names. "Alt+X" leaves "X", which matches 0x58 and gives 0x8058.
  for (uint16_t key = 1; key < 256; ++key) {
    if (SameText(ShortCutToText(key), rest)) return prefix | key;
  }
  return 0;
}

// ---- TMenuItem -----------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NextCommand()) { Commands()[command_] = this; }

// The id leaves the registry first, so a late command finds nothing. Clearing the children's
// parent_ keeps their own destructors from calling into this freed item.
TMenuItem::~TMenuItem() {
  Commands().erase(command_);
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  if (parent_) parent_->Remove(this);
}

void TMenuItem::SetEnabled(bool enabled) {
  // Setting the same state again must not cost a rebuild of the menu bar.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
  return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // An item has one parent at a time; take it out with Remove before inserting it elsewhere.
  if (item->parent_) throw EMenuError("Menu inserted twice");
  if (index < 0 || index > Count()) throw EMenuError("Menu index out of range");
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed();
}

// Only unlinks the item, which stays alive; an item that isn't a child is ignored.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  Changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Looks at direct children only. "&" is dropped on both sides, so "File" finds "&File".
TMenuItem* TMenuItem::Find(const std::string& caption) const {
  for (TMenuItem* item : items_) {
    if (SameText(StringReplace(item->caption_, "&", "", rfReplaceAll), StringReplace(caption, "&", "", rfReplaceAll)))
      return item;
  }
  return nullptr;
}

void TMenuItem::Changed() {
  for (TMenuItem* item = this; item; item = item->parent_) {
    if (item->OnChange) {
      // The sender is the item that changed, not the one holding the handler. The nearest handler
      // ends the climb, so an OnChange set on an item keeps changes below it from the root.
      item->OnChange(this);
      break;
    }
  }
}

void TMenuItem::Click() {
  if (enabled_ && OnClick) OnClick(this);
}

void TMenuItem::AppendTo(HMENU menu) const {
  if (!visible_) return;
  if (IsLine()) {
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  std::string text = caption_;
  // Windows shows the part after the tab in a column of its own.
  if (shortcut_) text += "\t" + ShortCutToText(shortcut_);
  UINT flags = MF_STRING | (enabled_ ? MF_ENABLED : MF_GRAYED) | (checked_ ? MF_CHECKED : MF_UNCHECKED);
  // An item with children carries a submenu handle in place of its command id. BuildPopup and
  // AppendTo call each other down the tree, and DestroyMenu on the top menu frees the nested ones
  // too.
  if (!items_.empty()) {
    ::AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildPopup()), ToWide(text).c_str());
  } else {
    ::AppendMenuW(menu, flags, command_, ToWide(text).c_str());
  }
  if (default_) ::SetMenuDefaultItem(menu, command_, FALSE);
}

HMENU TMenuItem::BuildPopup() const {
  HMENU menu = ::CreatePopupMenu();
  for (const TMenuItem* item : items_) item->AppendTo(menu);
  return menu;
}

TMenuItem* TMenuItem::FindCommand(UINT command) {
  auto it = Commands().find(command);
  return it == Commands().end() ? nullptr : it->second;
}

// True means the item exists; a disabled one counts as handled although Click does nothing.
bool TMenuItem::DispatchCommand(UINT command) {
  TMenuItem* item = FindCommand(command);
  if (!item) return false;
  item->Click();
  return true;
}

// ---- TMenu ---------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {}
TMenu::~TMenu() { delete items_; }

// Walks the tree with its own stack. A hidden or disabled item is skipped with everything below
// it. An item's children are all compared before the search goes deeper, so for a doubled
// short-cut a top-level item wins; after that the last pushed branch is searched first.
TMenuItem* TMenu::FindShortCut(TShortCut shortcut) const {
  if (shortcut == 0) return nullptr;
  std::vector<const TMenuItem*> stack{items_};
  while (!stack.empty()) {
    const TMenuItem* item = stack.back();
    stack.pop_back();
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* child = item->Items(i);
      if (!child->Visible() || !child->Enabled()) continue;
      if (child->ShortCut() == shortcut) return child;
      stack.push_back(child);
    }
  }
  return nullptr;
}

// ---- TMainMenu -----------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {
  items_->OnChange = TNotifyEvent(this, &TMainMenu::ItemsChanged);
}

TMainMenu::~TMainMenu() {
  // Marks the menu as being destroyed, so that ItemsChanged no longer rebuilds the bar.
  Destroying();
  // The form must let go of the bar before the handle is destroyed.
  AttachTo(nullptr);
  if (menu_) ::DestroyMenu(menu_);
}

void TMainMenu::AttachTo(TCustomForm* form) {
  if (form == form_) return;
  if (form_) {
    form_->RemoveShortCutHandler(this);
    if (!form_->IsDestroying()) form_->SetMenuHandle(nullptr);
  }
  form_ = form;
  if (form_) {
    form_->AddShortCutHandler(this);
    Rebuild();
  }
}

void TMainMenu::ItemsChanged(TObject*) {
  if (!IsDestroying() && (!form_ || !form_->IsDestroying())) Rebuild();
}

// Builds the new bar completely and gives it to the form before destroying the old one, so the
// form doesn't hold a dead handle in between.
void TMainMenu::Rebuild() {
  HMENU bar = ::CreateMenu();
  for (int i = 0; i < items_->Count(); ++i) {
    TMenuItem* item = items_->Items(i);
    if (!item->Visible()) continue;
    UINT flags = MF_STRING | (item->Enabled() ? MF_ENABLED : MF_GRAYED);
    if (item->Count() > 0) {
      ::AppendMenuW(bar, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(item->BuildPopup()), ToWide(item->Caption()).c_str());
    } else {
      ::AppendMenuW(bar, flags, item->Command(), ToWide(item->Caption()).c_str());
    }
  }
  HMENU old = menu_;
  menu_ = bar;
  if (form_) form_->SetMenuHandle(menu_);
  if (old) ::DestroyMenu(old);
}

bool TMainMenu::IsShortCut(uint16_t key, TShiftState shift) {
  TMenuItem* item = FindShortCut(ShortCut(key, shift));
  if (!item) return false;
  item->Click();
  return true;
}

// ---- TPopupMenu ----------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

void TPopupMenu::Popup(int x, int y) {
  // Runs before the build, so changes the handler makes to the items show in this menu.
  if (OnPopup) OnPopup(this);
  HMENU menu = items_->BuildPopup();
  HWND owner = ::GetActiveWindow();
  DWORD pid = 0;
  // TrackPopupMenu needs an owner window of the calling thread.
  if (!owner || ::GetWindowThreadProcessId(owner, &pid) != ::GetCurrentThreadId()) owner = PopupOwnerWindow();
  UINT command = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, x, y, 0, owner, nullptr));
  ::DestroyMenu(menu);
  ::PostMessageW(owner, WM_NULL, 0, 0);
  // 0 means nothing was chosen. The click runs with the menu already destroyed, and looking the
  // item up by id copes with one deleted meanwhile.
  if (command != 0) TMenuItem::DispatchCommand(command);
}
