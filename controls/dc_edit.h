// An edit control with buttons: a framed control hosting an inner single-line editor, up
// to two small buttons at its right end, and a drop-down window that opens under it.
// The editor, the drop-down and the value holder are separate objects whose classes are
// exchanged by name among the registered classes (dc_class_registry.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/dc_class_registry.h"
#include "controls/dc_edit_button.h"
#include "framework/drag_dock.h"
#include "framework/form.h"
#include "framework/wincontrol.h"

enum class TFrameBorderStyle {
  fbsSunkenBorder, fbsRaisedBorder, fbsSunkenLine, fbsRaisedLine, fbsLine, fbsLineBorder, fbsSunkenSingle,
  fbsRaisedSingle, fbsNone,
};
enum class TEditBorderStyle { bsNone, bsSingle };

class TCustomDCEdit;

// A part of an edit control (its editor or its drop-down) knows the control it serves.
class IDCEditPart {
 public:
  virtual ~IDCEditPart() = default;
  TCustomDCEdit* Host = nullptr;
};

// What an inner editor offers its edit control: the editor's own message handling, which
// the control's EditWndProc calls after it has seen a message.
class IDCEditor : public IDCEditPart {
 public:
  virtual void EditorDispatch(TMessage& message) = 0;
};

// The edit control a part serves (nullptr when none).
TCustomDCEdit* OwningEdit(const TObject* part);

class TCustomDCEdit : public TCustomControl, private IShortCutHandler {
 public:
  explicit TCustomDCEdit(TComponent* owner);
  ~TCustomDCEdit() override;

  void SetParent(TWinControl* parent) override;
  void Loaded() override;
  void Dispatch(TMessage& message) override;

  // ---- properties ----
  TButtonParams& Button1() { return *button1_params_; }
  TButtonParams& Button2() { return *button2_params_; }
  int ButtonCount() const { return button_count_; }
  void SetButtonCount(int count);
  TEditBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TEditBorderStyle value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  TFrameBorderStyle FrameBorderStyle() const { return frame_border_style_; }
  void SetFrameBorderStyle(TFrameBorderStyle value);
  bool UseFrameBorder() const { return use_frame_border_; }
  void SetUseFrameBorder(bool value);
  TColor LineColor() const { return line_color_; }
  void SetLineColor(TColor value);
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool value);
  bool ParentCtl3D = true;
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  bool ReadOnly() const { return GetReadOnly(); }
  void SetReadOnly(bool value);
  int HelpContext = 0;
  std::string Version;
  TDragDockSettings DragDock;
  // The outer window's text; its accelerator letter focuses the control.
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  // Text is the editor's text (kept while there is no editor).
  std::string Text() const override { return GetText(); }
  void SetText(const std::string& text) override;

  bool DroppedDown() const { return dropped_down_; }
  // The change check: passes the text to the edit source.
  void CheckChange();
  // True drops the list down; false closes it, accepting.
  void SetDroppedDown(bool value);
  bool Focused() const;
  void SetFocus() override;
  // The control's click (its OnClick), passed on to the editor.
  void Click() override;
  void SelectAll();
  bool Modified() const { return GetModified(); }

  // The parts.
  TWinControl* Editor() const { return editor_; }
  TWinControl* Popup() const { return popup_; }
  TEditSource* EditSource() const { return edit_source_; }
  const std::string& EditClassName() const { return edit_class_name_; }
  const std::string& PopupClassName() const { return popup_class_name_; }
  const std::string& EditSourceClassName() const { return edit_source_class_name_; }
  // Exchange a part by class name (stored only while loading; applied in Loaded).
  void SetEditClassName(const std::string& name);
  void SetPopupClassName(const std::string& name);
  void SetEditSourceClassName(const std::string& name);
  // Takes over a drop-down list stored in a form as a child of this control.
  void AdoptPopup(TWinControl* popup);
  // Takes over an editor (an IDCEditor) as the inner editor; the current one is freed.
  void AdoptEditor(TWinControl* editor);

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnButton2Click;

  // ---- virtual operations ----
  virtual void ApplyPendingText();
  virtual std::string GetText() const;
  virtual void UpdateReadOnly();
  // Sees every message of the inner editor first.
  virtual void EditWndProc(TMessage& message);
  virtual void TextToPopup();
  virtual void TextFromPopup();
  virtual bool GetModified() const;
  virtual bool GetReadOnly() const;
  virtual void EditorClassChanging(const TClassInfo*& edit_class) { (void)edit_class; }
  virtual void UpdateEditSource();
  virtual const TClassInfo* GetEditClass() const;
  virtual const TClassInfo* GetPopupClass() const;
  virtual void Change();
  virtual void DropDown();
  virtual void CloseUp(bool accept);

  // Called by an editor when its window exists (again), and before it goes.
  void EditorCreated();
  void EditorDestroying();
  // The control's own WM_GETDLGCODE answer.
  LRESULT DialogCode() const;
  // Shown flat now (Flat, the mouse outside, not focused).
  bool FlatState() const;
  // The frame's first and second colour for the current style.
  TColor FrameColor(bool first) const;
  // The control whose drop-down is open in the process (nullptr when none).
  static TCustomDCEdit* CurrentDropDown();

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Paint() override;
  void Resize() override;
  void FontChanged() override;
  void ColorChanged() override;
  void EnabledChanged() override;
  void VisibleChanged() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void Notification(TComponent* component, TOperation operation) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

  // Lays out the buttons and the editor.
  void Layout();
  void SetEditorClass(const TClassInfo* edit_class);
  void SetPopupClass(const TClassInfo* popup_class);
  void SetEditSourceClass(const TClassInfo* source_class);
  // The first of the control's own components (from the second on) that has the class's
  // exact name and fits the part, not one of the current parts; nullptr when none.
  TComponent* OwnedPartOfClass(const TClassInfo* chosen, bool (*fits)(TComponent*)) const;
  void DropEditor();                     // frees the inner editor
  void TakeEditor(TWinControl* editor);  // makes an IDCEditor the inner editor
  // Runs the focus-leaving work once the focus went to a window outside the control.
  void FocusLeft();
  void FocusArrived();
  void UpdateFlatState();
  bool IsOwnWindow(HWND window) const;
  // Moves the focus to the next (or previous) tab stop among the parent's controls.
  void FocusNeighbour(bool forward);

  TNotifyEvent on_button1_click_;
  bool drop_down_on_click_ = false;
  bool repaint_editor_on_focus_ = true;
  bool source_read_only_ = false;

 private:
  friend class TEditButton;
  friend class TButtonParams;
  // The accelerator letter of the caption (Alt+letter), heard through the form.
  bool IsShortCut(uint16_t key, TShiftState shift) override;
  void ListenForAccelerator();
  static LRESULT CALLBACK MouseHookProc(int code, WPARAM wparam, LPARAM lparam);
  // The drop-down's mouse hook: true when the message goes no further.
  bool HookMouse(UINT message, POINT screen_point);
  void ParamsChanged(TObject* sender);
  void AdjustHeight();
  void PaintFrame();
  void HoverTimerTick();
  void ScrollTimerTick();
  void MouseEntered();
  void MouseLeft();
  // Hover tracking for the flat look: a move over one of the control's windows, and the
  // mouse leaving one of them.
  void NoteMouseMove(HWND window);
  void NoteMouseLeave();
  void ForwardToPopup(TMessage& message);
  void EditorMouse(TMessage& message, bool& handled);
  void PlacePopup();
  void RemoveDropDownHooks();
  void MakePopupTopLevel();

  TEditButton* button1_ = nullptr;
  TEditButton* button2_ = nullptr;
  std::unique_ptr<TButtonParams> button1_params_;
  std::unique_ptr<TButtonParams> button2_params_;
  int button_count_ = 1;
  TWinControl* editor_ = nullptr;
  TWinControl* popup_ = nullptr;
  TEditSource* edit_source_ = nullptr;
  std::string edit_class_name_, popup_class_name_, edit_source_class_name_;
  std::string caption_;
  std::string pending_text_;
  TEditBorderStyle border_style_ = TEditBorderStyle::bsSingle;
  int cached_flat_state_ = 2;
  bool dropped_down_ = false;
  bool editor_subclassed_ = false;
  bool parts_stopped_ = false;
  bool flat_ = false;
  bool modified_ = false;
  bool read_only_ = false;
  bool check_running_ = false;
  bool editor_clicked_ = false;
  bool mouse_outside_ = true;
  bool hover_timer_pending_ = false;
  bool editor_lost_focus_ = false;
  bool enter_guard_ = false;
  bool loading_pending_ = true;
  bool create_parts_ = true;
  bool changes_suppressed_ = false;
  bool closing_up_ = false;
  bool pending_drop_down_ = false;
  TCustomForm* accelerator_form_ = nullptr;
  bool tracking_mouse_ = false;
  bool had_focus_ = false;
  TFrameBorderStyle frame_border_style_ = TFrameBorderStyle::fbsSunkenBorder;
  bool use_frame_border_ = false;
  TColor line_color_ = cl3DDkShadow;
  bool ctl3d_ = true;
  bool auto_size_ = true;
};

// The drop-down placeholder: a control whose drop-down is a TDummyPopup never drops down.
class TDummyPopup : public TWinControl {
 public:
  explicit TDummyPopup(TComponent* owner);
};
