// The drop-down list of an edit control with buttons: a list box in a window of its own
// (outside the form, never activated) that selects the item starting with the control's
// text, tracks the mouse while the button is held, and closes the control's list on a
// button release, Enter or Escape.
#pragma once

#include "controls/dc_edit.h"
#include "controls/dc_list_box.h"

class TPopupListBox : public TDCListBox, public IDCEditPart {
 public:
  explicit TPopupListBox(TComponent* owner);

  // Show names beside the pictures of the variants.
  bool DisplayNames() const { return display_names_; }
  void SetDisplayNames(bool value);
  // The variants' current value.
  int CurrentValue() const { return current_value_; }

  // Placed into an edit control by a form, it becomes that control's drop-down.
  void SetParent(TWinControl* parent) override;
  void Dispatch(TMessage& message) override;

  // The list's height for its items: 1 to 7 items.
  int VisibleItemCount();
  // Closes the edit's list, accepting or not.
  void CloseOwner(bool accept);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void InitializeWnd() override;
  void CNCommand(WORD code) override;
  void FontChanged() override;
  // Fills the items when the window is made, before it exists (the plain list has none
  // of its own).
  virtual void FillItems() {}
  // The text the edit gets (WM_GETTEXT) and the selection a text gives (WM_SETTEXT).
  virtual std::string SelectedText();
  virtual void SelectText(const std::string& text);
  bool display_names_ = false;
  int current_value_ = 0;

 private:
  void TrackMouse(POINT p);
};
