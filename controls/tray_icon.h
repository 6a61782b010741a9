// Notification-area icon: shows the application's icon with a hint, forwards clicks,
// shows a popup menu on a right click, and can hide the owner form to the tray instead
// of minimising (or closing) it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "controls/version_info.h"
#include "framework/menus.h"
#include "framework/picture.h"

class TImageList;
class TTimer;
class TUtilityWindow;
class TCustomForm;

using TTrayClickEvent = TEvent<TObject*, TMouseButton, TShiftState>;
using TTrayDblClickEvent = TEvent<TObject*, TMouseButton, TShiftState, bool&>;

// The window message the tray sends for the icon.
constexpr UINT kTrayCallbackMessage = 1791;

class TStCustomTrayIcon : public TStShellComponent {
 public:
  // Raises EStTrayIconError "Cannot have more than one StTrayIcon per application".
  explicit TStCustomTrayIcon(TComponent* owner);
  ~TStCustomTrayIcon() override;
  void Loaded() override;

  bool Active() const { return active_; }
  void SetActive(bool value);
  bool Animate() const { return animate_; }
  void SetAnimate(bool value);
  bool CloseToTray = true;
  bool HideOnRestore = false;
  bool MinimizeToTray = false;
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value);
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value);
  TIcon& Icon() { return icon_; }
  void SetIcon(HICON icon);
  // An icon file's bytes as the icon (a form's stored icon).
  void LoadIconData(const std::string& bytes);
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  int Interval() const { return interval_; }
  void SetInterval(int value);
  // The popup menu shown on a right click (the built-in one unless set).
  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu);

  TTrayClickEvent OnClick;
  TTrayDblClickEvent OnDblClick;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

  bool IconAdded() const { return added_; }
  void Restore();
  HWND CallbackWindow() const;
  // The tip text the tray holds (at most 63 characters).
  std::string TipText() const;
  // The icon the tray shows: the one last given (Icon, or a frame of Images chosen or
  // reached by the animation), else the application's icon.
  HICON ShownIcon() const;

  void Dispatch(TMessage& message) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  static LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT OwnerMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, WNDPROC previous);
  TCustomForm* OwnerForm() const;
  void AddIcon();
  void RemoveIcon();
  void UpdateIcon();
  bool Notify(DWORD action);
  void SubclassOwner();
  void ReleaseOwner();
  void HideOwner();
  void DoubleClick(TMouseButton button, TShiftState shift);
  void Tick(TObject*);
  void CloseClick(TObject*);
  void RestoreClick(TObject*);
  // Shows that frame of Images when there is one; true when it did.
  bool ShowImageFrame(int index);
  // Shows Icon, or without one the chosen frame of Images.
  void ShowOwnIcon();

  bool active_ = true;
  bool animate_ = false;
  bool resume_animation_ = false;
  std::string hint_;
  bool show_hint_ = true;
  TIcon icon_;
  TIcon shown_;  // a copy of what the tray shows
  TImageList* images_ = nullptr;
  int image_index_ = 0;
  int frame_index_ = 0;
  int interval_ = 250;
  TPopupMenu* popup_menu_ = nullptr;
  TPopupMenu* builtin_menu_ = nullptr;
  TTimer* timer_ = nullptr;
  std::unique_ptr<TUtilityWindow> window_;
  bool added_ = false;
  // The owner form's window while it is subclassed.
  HWND owner_window_ = nullptr;
  int start_counter_ = 0;
};

class TStTrayIcon : public TStCustomTrayIcon {
 public:
  explicit TStTrayIcon(TComponent* owner) : TStCustomTrayIcon(owner) {}
};
