// The drop-down list of a combo item: a top-most tool window holding an owner-drawn list
// box whose entries the combo measures and draws. It never takes the focus (the combo's
// editor keeps it); the combo sends it the keys that move its selection, and a click on an
// entry chooses that entry.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/canvas.h"
#include "framework/wincontrol.h"

class TdxBarCustomCombo;

class TdxBarDropDownListBox : public TCustomControl {
 public:
  explicit TdxBarDropDownListBox(TdxBarCustomCombo* combo);
  ~TdxBarDropDownListBox() override;

  HWND ListHandle() const { return list_; }
  // The entries (a copy of the combo's Items).
  void SetItems(const std::vector<std::string>& items);
  int Count() const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  int TopIndex() const;
  void SetTopIndex(int index);
  TCanvas& ListCanvas() { return list_canvas_; }
  // The entries' font: a copy of the font of the bar window showing the combo (the
  // manager's font when there is none), in the window-text colour.
  const TFont& ListFont() const { return font_; }
  void TakeFont(HFONT bar_font);
  // The owner window of the list (the manager's form), nullptr when it hangs free.
  void SetOwnerWindow(HWND owner);
  // Takes the mouse after opening while the left button is down (the press that opened it).
  bool CapturedAfterDropDown = false;
  void CaptureMouse();
  // A keyboard selection moved to an entry / an entry was chosen with the mouse.
  std::function<void(int index)> OnSelect;
  std::function<void(int index)> OnChoose;

  void Dispatch(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;

 private:
  static LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT ListMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  int EntryAt(POINT list_point) const;
  // A raised edge, or in the flat style a shadow frame with a window-coloured one inside.
  void PaintBorder();
  void Choose(int index);

  TdxBarCustomCombo* combo_;
  // The press that opened the list has not yet come into it.
  bool pressed_in_combo_ = false;
  HWND owner_ = nullptr;
  HWND list_ = nullptr;
  WNDPROC list_proc_ = nullptr;
  TCanvas list_canvas_;
  TFont font_;
  std::vector<std::string> items_;
};
