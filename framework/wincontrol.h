// Windowed controls: a control with its own window. The window is created when it is
// first needed (its parent's window exists and the handle is asked for), so properties
// set while a form loads are applied at creation. Every window, of the program's own
// classes and of the system's (BUTTON, EDIT, SysListView32, ...), is routed through the
// object: messages go to Dispatch behind an exception barrier; what the object does not
// handle reaches DefaultHandler, the window's original procedure. Notifications that a
// system control sends to its parent (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*)
// are reflected to the child object.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "control.h"

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  HWND Handle();
  bool HandleAllocated() const { return hwnd_ != nullptr; }
  void HandleNeeded() { Handle(); }
  // Destroys the window and creates it again with the current properties.
  void RecreateWnd();

  // The object of a window created by this framework; nullptr for other windows.
  static TWinControl* FromHandle(HWND hwnd);

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;  // EListError out of range
  bool ContainsControl(const TControl* control) const;

  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool value);
  int TabOrder() const;
  void SetTabOrder(int order);
  bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  LRESULT Perform(UINT msg, WPARAM wparam, LPARAM lparam);
  // The procedure of every framework window (own classes and subclassed system controls).
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  void Dispatch(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;

  std::string Text() const override;
  void SetBounds(int left, int top, int width, int height) override;
  RECT ClientRect() const override;
  void SetClientSize(int width, int height) override;
  void Invalidate() override;
  void Update();
  bool Showing() const override;

  // Lays the aligned children out again.
  void Realign();
  void DisableAlign() { ++align_disabled_; }
  void EnableAlign();

  // Children in z-order, tab order and alignment order.
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  // Paints the visible windowless children into a context of this window.
  void PaintControls(HDC dc);
  // The windowless child under a client point (nullptr when none).
  TControl* ControlAtPos(POINT p) const;

 protected:
  struct TCreateParams {
    std::wstring class_name;  // empty: the program's own control class
    std::wstring caption;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ex_style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    UINT_PTR id = 0;
  };
  virtual void CreateParams(TCreateParams& params);
  // Creates the window (the parent's first), then the children's.
  virtual void CreateWnd();
  // Called after the window exists: fonts, texts and contents go into it here.
  virtual void InitializeWnd() {}
  // Called before the window is destroyed (contents that live in the window are saved here).
  virtual void DestroyWnd() {}
  virtual void AlignControls(RECT& rect);
  // Adjusts the client rectangle in which children are aligned (page controls, group boxes).
  virtual void AdjustClientRect(RECT& rect) const { (void)rect; }

  // Reflected notifications from the parent window.
  virtual void CNCommand(WORD code) { (void)code; }
  virtual LRESULT CNNotify(NMHDR& header) { (void)header; return 0; }
  virtual void CNDrawItem(DRAWITEMSTRUCT& item) { (void)item; }
  virtual void CNMeasureItem(MEASUREITEMSTRUCT& item) { (void)item; }
  // Colours of a system control; returns the background brush.
  virtual HBRUSH CNCtlColor(HDC dc);

  // Key handling: KeyDown may clear the key to stop its default handling.
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void DoEnter();
  virtual void DoExit();

  void FontChanged() override;
  void ColorChanged() override;
  void TextChanged() override;
  void EnabledChanged() override;
  void VisibleChanged() override;
  void BoundsChanged() override;
  // The controls follow; a child window is made anew with its new styles.
  void BiDiModeChanged() override;

  // Reads the window's current bounds into the control (after the system moved it).
  void UpdateBoundsFromWindow();
  // Destroys the window (children first); the control stays.
  void DestroyWindowHandle() { DestroyHandle(); }
  // Takes the window away from the control without destroying it: its messages no longer
  // reach the control. A window that is kept this way can be given back (a control that
  // switches between two windows, one of them hidden meanwhile).
  HWND DetachWindowHandle();
  // Makes an existing window of the program's classes the control's window again.
  void AttachWindowHandle(HWND hwnd);
  // Erases the background with Color; true when done.
  virtual bool EraseBackground(HDC dc);
  HBRUSH ColorBrush();

  HWND hwnd_ = nullptr;

 private:
  void Attach(HWND hwnd);
  void Detach();
  void DestroyHandle();
  bool HandleKeyMessage(TMessage& message);
  bool ReflectToChild(TMessage& message);
  void ContextMenu(TMessage& message);

  WNDPROC original_proc_ = nullptr;
  bool own_class_ = false;
  std::vector<TControl*> controls_;
  bool tab_stop_ = false;
  int align_disabled_ = 0;
  bool aligning_ = false;
  bool destroying_window_ = false;
  TBrush color_brush_;
};

// A windowed control of the program's own class that paints itself through Paint.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
  TCanvas& Canvas() { return canvas_; }
  void Dispatch(TMessage& message) override;

 protected:
  virtual void Paint() {}

 private:
  TCanvas canvas_;
};

// Window messages of the framework (WM_APP range).
enum : UINT {
  CM_RELEASE = WM_APP + 0x3F00,  // a form frees itself
  CM_DEFERRED_CALL,              // runs a queued call at top level
};

// Registers a window class of the program whose windows are routed to their objects
// (created through TWinControl::CreateWnd). Idempotent.
void RegisterFrameworkWindowClass(const wchar_t* name, UINT class_style, HBRUSH background = nullptr);
bool IsFrameworkWindowClass(const std::wstring& name);
// The program's own plain control class ("ParloxControl").
extern const wchar_t* const kControlWindowClass;
