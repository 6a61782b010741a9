// Dock sites: child windows along the edges of a form that hold docked bar windows in
// rows of columns. A site lays the windows out along its edge, shrinks bars that do not
// fit and sizes itself to the total thickness of its rows. The bar collection drags bar
// windows between sites and into the floating state (dragging.h).
#pragma once

#include <memory>
#include <vector>

#include "bars/bar_types.h"
#include "framework/wincontrol.h"

class TdxDockRow;

class TdxDockCol {
 public:
  TdxDockCol(TdxDockRow* row, TdxBarControl* bar_control) : Row(row), BarControl(bar_control) {}
  TdxDockRow* Row;
  TdxBarControl* BarControl;
  POINT Pos{0, 0};  // the user's position in the site's client area
};

class TdxDockRow {
 public:
  explicit TdxDockRow(TdxDockControl* site) : Site(site) {}
  TdxDockControl* Site;
  std::vector<std::unique_ptr<TdxDockCol>> Cols;
  int ColCount() const { return static_cast<int>(Cols.size()); }
  int IndexOf(const TdxBarControl* bar_control) const;
};

class TdxDockControl : public TCustomControl {
 public:
  // An implicit site (style dsLeft..dsBottom) or a placed one (dsNone).
  TdxDockControl(TComponent* owner, TdxBarManager* manager, TdxBarDockingStyle implicit_style);
  ~TdxDockControl() override;

  TdxBarManager* BarManager() const { return manager_; }
  void SetBarManager(TdxBarManager* manager);
  bool IsImplicit() const { return implicit_style_ != TdxBarDockingStyle::dsNone; }
  TdxBarDockingStyle ImplicitStyle() const { return implicit_style_; }
  TdxBarDockingStyle DockingStyle() const;
  bool IsVertical() const;
  virtual bool AllowDocking() const { return allow_docking_; }
  // Whether the bar may dock here (a placed site inside the bar's own window may not).
  virtual bool AllowsDockingOf(const TdxBar* bar) const;
  void SetAllowDocking(bool value) { allow_docking_ = value; }
  virtual bool SunkenBorder() const;
  virtual void BarManagerChanged() {}
  virtual void UpdateColor();

  // ---- rows ----
  int RowCount() const { return static_cast<int>(rows_.size()); }
  TdxDockRow* Rows(int index) const { return rows_[static_cast<size_t>(index)].get(); }
  TdxDockCol* FindCol(const TdxBarControl* bar_control, int* row_index = nullptr, int* col_index = nullptr) const;

  // ---- docking ----
  void Dock(TdxBarControl* bar_control, POINT screen_point, bool update, bool held);
  void Undock(TdxBarControl* bar_control, bool update = true);
  void RemoveCol(TdxDockCol* col, bool update);
  void MoveWithin(TdxBarControl* bar_control, POINT screen_point);
  void UpdateColPositions();

  // ---- geometry ----
  int RowSize(int row) const;
  RECT RowRect(int row) const;
  virtual int RowsSize() const;
  RECT DockingZone() const;
  // The row for a drag point: its index and whether a new row is wanted there.
  int RowAtPoint(POINT screen_point, bool& new_row) const;
  int ColAtPoint(int row, POINT screen_point) const;
  void RowPoint(int row, bool one_on_row, POINT& screen_point) const;

  // The bar windows of every row, in row and column order.
  std::vector<TdxBarControl*> DockedWindows() const;

  // ---- layout ----
  void UpdateDock();
  void ArrangeRows();
  void AdjustDockSize();
  void RefreshFrames();
  // After a move or size of a bottom site: the status-bar-like windows there work out
  // again whether they show their size grip, and the rows are laid out again.
  void RecheckSizeGrips();
  // Sets redraw off (locked) or on again for the site.
  // Switching the redraw off also hides the window: the flag tells who is to come back.
  void SetRedraw(bool on);
  bool RedrawOff() const { return redraw_off_; }

  void Dispatch(TMessage& message) override;
  // The form's idle pass: every visible bar of the manager lets its items' actions update.
  void InitiateAction() override;

  // The docking zone width.
  static constexpr int kZone = 23;

 protected:
  void CreateParams(TCreateParams& params) override;
  void AlignControls(RECT& rect) override;
  void Notification(TComponent* component, TOperation operation) override;
  void DestroyWnd() override;
  int ClientLength() const;      // along the edge
  int ClientThickness() const;   // across

  TdxBarManager* manager_;
  TdxBarDockingStyle implicit_style_;
  bool allow_docking_ = true;
  std::vector<std::unique_ptr<TdxDockRow>> rows_;
  bool arranging_ = false;
  bool redraw_off_ = false;
  bool checking_grips_ = false;
};

// A dock site placed on a form by its designer (a bar names it as its DockControl).
enum class TdxBarDockAlign { dalNone, dalTop, dalBottom, dalLeft, dalRight };

class TdxBarDockControl : public TdxDockControl {
 public:
  explicit TdxBarDockControl(TComponent* owner);
  TdxBarDockAlign DockAlign() const { return dock_align_; }
  void SetDockAlign(TdxBarDockAlign value);
  bool AllowZeroSizeInDesignTime = false;
  bool UseOwnColor() const { return use_own_color_; }
  void SetUseOwnColor(bool value);
  // Set outside loading, the colour becomes the site's own (UseOwnColor).
  void SetColor(TColor color) override;
  void SetParentColor(bool value);
  bool SunkenBorder() const override;
  void SetSunkenBorder(bool value);
  bool UseOwnSunkenBorder() const { return use_own_sunken_border_; }
  void SetUseOwnSunkenBorder(bool value);
  void SetManager(TdxBarManager* manager);
  int RowsSize() const override;
  bool AllowsDockingOf(const TdxBar* bar) const override;
  void BarManagerChanged() override;
  void UpdateColor() override;
  void Dispatch(TMessage& message) override;

 private:
  bool OwnColorLoading() const;
  TdxBarDockAlign dock_align_ = TdxBarDockAlign::dalTop;
  bool use_own_color_ = false;
  bool own_sunken_border_ = false;
  bool use_own_sunken_border_ = false;
};
