// In-place editing in a bar window: an edit or combo item is painted like any other
// control, but while the user works with it a real system EDIT window lies over its value
// area. The control owns that window, routes its focus, keys and mouse, and writes its text
// back to the item (Enter and Tab always, losing the focus only with AlwaysSaveText).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "bars/bar_control.h"
#include "bars/item_control.h"
#include "framework/classes.h"

class TdxBarEdit;

// Set by the customizing part: makes its windows topmost (true) or not while an editor
// gives the focus back.
std::function<void(TdxBarManager*, bool)>& dxBarCustomizingTopmostHook();
// A system key pressed in an editor goes to the manager's menu keys (the key, the key
// data); by default the keyboard procedure, called directly.
std::function<bool(TdxBarManager*, WPARAM, LPARAM)>& dxBarEditorMenuKeyHook();

class TdxBarWinControl : public TdxBarItemControl {
 public:
  explicit TdxBarWinControl(TdxBarItemLink* link);
  ~TdxBarWinControl() override;

  HWND EditWindow() const { return edit_; }
  bool Focused() const { return focused_; }
  // The editor rectangle as the window procedure sees it: empty when disabled, zero
  // width when the item hides its editor.
  RECT EditorRect() const;

  // ---- the editor ----
  virtual void CreateEditWindow();
  virtual void DestroyEditWindow();
  virtual std::string GetText() const;
  virtual void SetFocused(bool value);
  virtual void SetEditText(const std::string& text);
  // Messages of the editor; what is not consumed reaches DefaultHandler.
  virtual void WndProc(TMessage& message);

  // ---- item control ----
  bool CanExecute() const override;
  void Deactivate(bool immediately) override;
  void ControlActivate(bool by_mouse) override;
  // A second click soon after the first (the end of an edit between them) edits again.
  void DoubleClick() override;
  bool ClosesMenusOnExecute() const override { return false; }
  bool HasOwnWindow() const override { return true; }
  HWND OwnWindow() const override { return edit_; }
  // The editor rectangle: where the editor window lies while it edits.
  RECT InnerRect() const override { return EditorRect(); }
  bool Editing() const override { return focused_; }
  bool EditorText(std::string& text) const override;
  void WindowDestroying() override;

 protected:
  // The item hides its editor (a combo without ShowEditor).
  bool HidesEditor() const;
  TdxBarWindowItem* WindowItem() const;
  void DefaultHandler(TMessage& message);
  // Drops the editor's pending WM_CHAR messages.
  void DiscardPendingChars();
  // Gives up the focus after editing: to the window that had it, else the manager's form.
  void RestoreFocus();
  // The editor is being destroyed: no write-back and no item events.
  bool Dying() const;
  // Sets the editor's text without firing CurChange.
  void SetEditTextGuarded(const std::string& text);
  void SetEditWindowHandle(HWND hwnd) { edit_ = hwnd; }
  // The editor is about to show: it has just taken the bar's font (which resets an edit
  // window's margins).
  virtual void PrepareEditor() {}

  // Set by Paint: the editor's place in bar client coordinates.
  RECT edit_rect_{0, 0, 0, 0};
  bool guard_ = false;

 private:
  static LRESULT CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  void Subclass();
  void Unsubclass();
  void KillFocusMessage(TMessage& message);
  void SysKeyMessage(TMessage& message);
  void KeyDownAfterEvents(TMessage& message);

  HWND edit_ = nullptr;
  WNDPROC previous_proc_ = nullptr;
  bool focused_ = false;
  bool dying_ = false;
  HWND previous_focus_ = nullptr;
  int pending_alt_downs_ = 0;
};

class TdxBarEditControl : public TdxBarWinControl {
 public:
  explicit TdxBarEditControl(TdxBarItemLink* link);
  ~TdxBarEditControl() override;

  TdxBarEdit* Edit() const;
  // The caption part: shown always in a menu, in a tool bar with ShowCaption.
  bool CaptionShown() const;
  int CaptionWidth() const;
  // The height of the editor row (H0 + 6 of the bar window).
  int EditHeight() const;

  void CreateEditWindow() override;
  // The flat style's editor is multi-line: a pasted line break never reaches the item.
  std::string GetText() const override;
  void SetFocused(bool value) override;
  void WndProc(TMessage& message) override;
  void ControlActivate(bool by_mouse) override;
  bool IsSelected() const override;
  void WidthChanged() override;
  int Width() const override;
  int Height() const override;
  int ClientMinWidth() const override;
  void Paint(const RECT& rect, TdxBarPaintKind kind) override;

 protected:
  // Draws the caption part and the value frame; returns the value area inside the frame.
  RECT PaintFrame(HDC dc, const RECT& rect, bool selected);
  // Draws the value (DrawValue of the item) unless the editor covers it.
  void PaintValue(HDC dc, const RECT& area);
  // The width the value area gives up at its right end (the combo's drop button).
  virtual int ButtonPartWidth() const { return 0; }
  virtual void PaintButtonPart(HDC dc, const RECT& area, bool selected) { (void)dc, (void)area, (void)selected; }
  // Read-only as the item says; outside the flat style 2 pixels of margin at each side.
  void PrepareEditor() override;
};

TdxBarItemControl* CreateEditControl(TdxBarItemLink* link);
