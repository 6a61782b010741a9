// Item controls: the view of one item link inside one bar window (a tool bar or a menu).
// The bar window makes one control per shown link, asks it for its size, tells it to
// paint itself and routes mouse and keys to it; the control turns a click into the
// execution of its item.
#pragma once

#include <windows.h>

#include <string>

#include "bars/bar_types.h"
#include "bars/items.h"
#include "framework/menus.h"

class TImageList;

class TdxBarItemControl : public TObject {
 public:
  explicit TdxBarItemControl(TdxBarItemLink* link);
  ~TdxBarItemControl() override;

  TdxBarItemLink* ItemLink() const { return link_; }
  TCustomdxBarControl* BarControl() const { return bar_control_; }
  TdxBarItem* Item() const;
  TdxBarManager* BarManager() const;
  bool IsFlat() const;
  bool IsMenu() const;          // the bar window is a menu window
  bool IsToolBar() const;       // the bar window is a tool-bar window
  bool IsVerticalBar() const;   // a tool bar docked at the left or right
  bool IsRotated() const;       // ... whose bar turns its controls
  TdxBarPaintKind PaintKind() const;
  bool HasGlyph() const;
  TdxBarItemAlign EffectiveAlign() const;
  // The sizes the layout asks for (iaClient items report their minimum).
  int ItemWidth() const;
  int ItemHeight() const;
  bool IsMouseDownOn() const;
  TdxBarWatch Watch() const { return liveness_.Watch(); }

  // Flags of the control.
  bool Active() const { return active_; }
  bool Pressed() const { return pressed_; }
  void SetPressed(bool value);
  bool HideSelection = false;
  bool StartsNewRow = false;
  bool LastShown = false;
  bool RarelyUsed = false;
  bool StartsShadedRun = false;
  bool Hot = false;
  RECT SeparatorRect{0, 0, 0, 0};

  // ---- notifications from the item and the link ----
  virtual void Changed();
  virtual void CaptionChanged();
  virtual void EnabledChanged();
  virtual void GlyphChanged();
  virtual void PressedChanged();
  virtual void ShortCutChanged();
  virtual void VisibleChanged();
  virtual void AlignChanged();
  // The link's width changed (edit controls).
  virtual void WidthChanged() {}
  // The bar window goes (its handle is destroyed).
  virtual void WindowDestroying() {}

  // ---- behaviour ----
  virtual bool CanExecute() const { return true; }
  virtual bool BelongsToManager() const;
  virtual bool CanSelect() const;
  virtual void Click(bool by_mouse);
  virtual void Activate(bool immediately) { (void)immediately, active_ = true; }
  virtual void Deactivate(bool immediately) { (void)immediately, active_ = false; }
  virtual void ControlActivate(bool by_mouse) { (void)by_mouse; }
  virtual void Execute();
  virtual bool IsSelected() const;
  virtual void KeyDown(uint16_t key) { (void)key; }
  virtual bool WantsKey(uint16_t key) const { (void)key; return false; }
  virtual std::string GetCaption() const;
  virtual bool Enabled() const;
  virtual TBitmap* GetGlyph() const;
  virtual int ImageIndex() const;
  virtual TImageList* Images() const;
  virtual std::string GetHint() const;
  virtual TImageList* HotImages() const;
  virtual TImageList* LargeImages() const;
  virtual TShortCut ShortCut() const;
  virtual int MenuTextOffset() const;
  virtual int Height() const { return 0; }
  virtual int ClientMinHeight() const { return 1; }
  virtual int ClientMinWidth() const { return 1; }
  virtual int Width() const { return 0; }
  virtual bool HasHint() const;
  virtual bool ClosesMenusOnExecute() const { return true; }
  // Whether the control opens a menu of its own (sub-items, containers outside customizing).
  virtual bool OpensSubMenu() const { return false; }
  // Whether a press on it in a tool bar lets the bar take the mouse capture for it.
  virtual bool WantsCapture() const { return false; }
  virtual void Paint(const RECT& rect, TdxBarPaintKind kind) { (void)rect, (void)kind; }
  virtual void Repaint();
  virtual void DoubleClick() {}
  // In-place editing controls (edit and combo) own a window of their own.
  virtual bool HasOwnWindow() const { return false; }
  virtual HWND OwnWindow() const { return nullptr; }
  virtual RECT InnerRect() const;
  virtual bool Editing() const { return false; }
  // The text of the control's editor while it edits; false when it does not edit.
  virtual bool EditorText(std::string& text) const { (void)text; return false; }

 protected:
  // ---- painting helpers ----
  // The lowered frame of a Lowered item; the rectangle shrinks by 1.
  void DrawLoweredFrame(HDC dc, RECT& rect);
  struct GlyphArea {
    bool pressed = false;
    bool down = false;
    bool selected = false;
    bool caption_only = false;  // no glyph cell, only the frame
    HBRUSH plain = nullptr;     // the fill of a plain cell (the bar's brush when none)
    const RECT* glyph_cell = nullptr;  // where the glyph is centred (the cell when none)
  };
  // The glyph cell of a tool-bar control or a menu entry.
  void DrawGlyphArea(HDC dc, RECT cell, const GlyphArea& area);
  // The check mark of a checked button without glyph, centred in the cell.
  void DrawCheckMark(HDC dc, const RECT& cell, bool enabled);
  enum class CaptionAlign { Left, Center, Right };
  void DrawCaption(HDC dc, const RECT& rect, const std::string& caption, CaptionAlign align, bool selected,
                   bool enabled, TdxBarPaintKind kind);
  // A menu entry: border, glyph column, text area and caption; returns the text area.
  RECT DrawMenuEntry(HDC dc, RECT rect, bool down, bool glyph_cell, bool selected);
  // The bar window's brush for a cell.
  HBRUSH BarBrush() const;
  int FontPointSize() const;

 private:
  TdxBarItemLink* link_;
  TCustomdxBarControl* bar_control_;
  bool active_ = false;
  bool pressed_ = false;
  TdxBarLiveness liveness_;
};

// Whether the system is of the Windows 9x family (the dock sites read it).
bool dxBarIsWin9x();
