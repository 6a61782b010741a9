// Menus: menu items with captions, short-cuts, enabled and checked states, a default
// item and click handlers; the main menu of a form (a Win32 menu bar) and popup menus
// with OnPopup. The Win32 menus are built from the items each time they are shown, so
// they always show the items' current state; a handler runs after the menu closed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classes.h"
#include "control.h"
#include "form.h"

// Short-cut: virtual-key code | scShift | scCtrl | scAlt (Alt+X is 0x8058 = 32856).
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCut(uint16_t key, TShiftState shift);
// "F7", "Alt+X", "Ctrl+Shift+S"; empty for 0.
std::string ShortCutToText(TShortCut shortcut);
// The reverse; 0 when the text names no short-cut.
TShortCut TextToShortCut(const std::string& text);

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; Changed(); }
  TShortCut ShortCut() const { return shortcut_; }
  void SetShortCut(TShortCut shortcut) { shortcut_ = shortcut; Changed(); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; Changed(); }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; Changed(); }
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; Changed(); }
  int ImageIndex = -1;
  std::string Hint;
  TNotifyEvent OnClick;

  // A separator is an item whose caption is "-".
  bool IsLine() const { return caption_ == "-"; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const;  // EMenuError out of range
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;
  TMenuItem* Find(const std::string& caption) const;  // by caption without "&"

  virtual void Click();
  UINT Command() const { return command_; }

  // Builds a Win32 popup menu of the children (the caller destroys it).
  HMENU BuildPopup() const;
  // Runs the click of the item with this command id; false when there is none.
  static bool DispatchCommand(UINT command);
  static TMenuItem* FindCommand(UINT command);

  // Called when the item or one below it changed (the owning menu rebuilds its bar).
  TNotifyEvent OnChange;

 protected:
  void Changed();

 private:
  void AppendTo(HMENU menu) const;

  std::string caption_;
  TShortCut shortcut_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  bool default_ = false;
  UINT command_;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

// Base of main and popup menus: holds the root item; nested components go into it.
class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  TMenuItem& Items() { return *items_; }
  // The item with this short-cut that is enabled and visible along its path, or nullptr.
  TMenuItem* FindShortCut(TShortCut shortcut) const;
  class TImageList* Images = nullptr;

 protected:
  TMenuItem* items_;
};

class TMainMenu : public TMenu, public IShortCutHandler {
 public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;
  // Puts the menu bar on the form (and takes it off again with nullptr).
  void AttachTo(TCustomForm* form);
  bool IsShortCut(uint16_t key, TShiftState shift) override;
  // Builds the bar again from the items.
  void Rebuild();
  HMENU Handle() const { return menu_; }

 private:
  void ItemsChanged(TObject*);
  TCustomForm* form_ = nullptr;
  HMENU menu_ = nullptr;
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* owner);
  bool AutoPopup = true;
  TComponent* PopupComponent = nullptr;
  TNotifyEvent OnPopup;
  // Runs OnPopup, shows the menu at the screen point and runs the chosen item's click.
  virtual void Popup(int x, int y);
};

PARLOX_DECLARE_EXCEPTION(EMenuError, Exception);
