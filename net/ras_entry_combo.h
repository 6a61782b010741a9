// A drop-down list of phonebook entries: filled from its dialer when it drops down, and
// choosing an entry makes it the dialer's EntryName.
#pragma once

#include <string>

#include "framework/cursors.h"
#include "framework/drag_dock.h"
#include "framework/stdctrls.h"

class TIpCustomRasDialer;

class TIpRasEntryComboBox : public TComboBox {
 public:
  explicit TIpRasEntryComboBox(TComponent* owner);
  ~TIpRasEntryComboBox() override;

  TIpCustomRasDialer* RasDialer() const { return ras_dialer_; }
  void SetRasDialer(TIpCustomRasDialer* dialer) { ras_dialer_ = dialer; }
  // The library version text; setting it does nothing.
  std::string Version() const;
  void SetVersion(const std::string&) {}

  // Items := the dialer's phonebook entries (nothing without a dialer).
  void FillList();

  // The mouse cursor over the list (crDefault: the system's arrow).
  TCursor Cursor = crDefault;
  // Kept for the form: the system draws the list in its own style and in its font's
  // height, whatever these say. Setting Ctl3D clears ParentCtl3D.
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool value);
  bool ParentCtl3D = true;
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  // The drag cursor, mode and handlers a form gives the list (only kept: the list
  // starts no drag).
  TDragDockSettings DragDock;

 protected:
  // The list drops down: FillList, then OnDropDown.
  virtual void DropDown();
  // The choice changed: the dialer's EntryName := Text, then OnChange.
  virtual void Change();
  void CNCommand(WORD code) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

 public:
  TNotifyEvent OnDropDown;

 private:
  TIpCustomRasDialer* ras_dialer_ = nullptr;
  bool ctl3d_ = true;
  int item_height_ = 16;
};
