/*
 * Docks bar windows at the edges of a form in rows of columns and computes their places. Dock
 * turns a screen point or the bar's stored row into a row and column and notes the wanted position
 * in the column's Pos. UpdateDock then has ArrangeRows fit each row's windows to the site's
 * length, and AdjustDockSize set the site's thickness from the result. Both steps wait while the
 * manager is locked, and ArrangeRows also while bars load. Sites placed by hand add their own
 * colour, border and alignment, and bring hidden bars back when their window is made again.
 */
#include "bars/dock_control.h"

#include <windowsx.h>

#include <algorithm>

#include "bars/bar.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/quick_customizing.h"
#include "bars/startup.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/form.h"
#include "framework/handles.h"

namespace {

const wchar_t kDockClass[] = L"ParloxDockControl";
// Pixels added to the minimum length of a window that can shrink but has no mark yet, and taken
// from the length available to a truncated window in the standard style.
constexpr int kMark = 11;

bool IsVerticalStyle(TdxBarDockingStyle style) {
  return style == TdxBarDockingStyle::dsLeft || style == TdxBarDockingStyle::dsRight;
}

// Every alignment other than bottom, left and right counts as top, so a site with alNone lays its
// rows out horizontally.
TdxBarDockingStyle DockingStyleOf(TAlign align) {
  switch (align) {
    case TAlign::alBottom:
      return TdxBarDockingStyle::dsBottom;
    case TAlign::alLeft:
      return TdxBarDockingStyle::dsLeft;
    case TAlign::alRight:
      return TdxBarDockingStyle::dsRight;
    default:
      return TdxBarDockingStyle::dsTop;
  }
}

TAlign AlignOf(TdxBarDockingStyle style) {
  switch (style) {
    case TdxBarDockingStyle::dsLeft:
      return TAlign::alLeft;
    case TdxBarDockingStyle::dsRight:
      return TAlign::alRight;
    case TdxBarDockingStyle::dsBottom:
      return TAlign::alBottom;
    default:
      return TAlign::alTop;
  }
}

}  // namespace

// Gives -1 when the window is not in this row; FindCol relies on that to go on to the next row.
int TdxDockRow::IndexOf(const TdxBarControl* bar_control) const {
  for (int i = 0; i < ColCount(); ++i) {
    if (Cols[static_cast<size_t>(i)]->BarControl == bar_control) return i;
  }
  return -1;
}

// ---- creation ------------------------------------------------------------------------

TdxDockControl::TdxDockControl(TComponent* owner, TdxBarManager* manager, TdxBarDockingStyle implicit_style)
    : TCustomControl(owner), manager_(manager), implicit_style_(implicit_style) {
  // A virtual call made here stops at this class, so the override in TdxBarDockControl does not
  // run and a new placed site is not marked as having its own colour.
  SetParentColor(true);
  if (manager_) {
    manager_->AddDockControl(this);
    if (IsImplicit()) {
      // One site takes the manager's bars through the form's idle pass.
      ActionClient = implicit_style == TdxBarDockingStyle::dsTop;
      SetAlign(AlignOf(implicit_style));
      // The site starts without thickness and takes no room on the form until AdjustDockSize finds
      // rows in it.
      if (IsVerticalStyle(implicit_style)) {
        SetWidth(0);
      } else {
        SetHeight(0);
      }
      if (TCustomForm* form = manager_->OwnerForm()) SetParent(form);
    }
  }
}

TdxDockControl::~TdxDockControl() {
  Destroying();
  // With the rows gone first, DestroyWnd finds no docked bars to hide or to note as pending while
  // the site itself is being destroyed.
  rows_.clear();
  if (manager_) manager_->RemoveDockControl(this);
  DestroyWindowHandle();
  if (Parent()) Parent()->RemoveControl(this);
}

// The site leaves the old manager's list before it joins the new one's. BarManagerChanged comes
// last, so it already sees the new manager. Passing null detaches the site.
void TdxDockControl::SetBarManager(TdxBarManager* manager) {
  if (manager == manager_) return;
  if (manager_) manager_->RemoveDockControl(this);
  manager_ = manager;
  if (manager_) manager_->AddDockControl(this);
  BarManagerChanged();
}

// An implicit site keeps the style it was created with. For any other site the style follows Align
// at the moment of the call, so changing Align also changes what counts as length and as
// thickness.
TdxBarDockingStyle TdxDockControl::DockingStyle() const {
  if (IsImplicit()) return implicit_style_;
  return DockingStyleOf(Align());
}

bool TdxDockControl::IsVertical() const { return IsVerticalStyle(DockingStyle()); }

bool TdxDockControl::AllowsDockingOf(const TdxBar*) const { return AllowDocking(); }

bool TdxDockControl::SunkenBorder() const { return manager_ && manager_->SunkenBorder(); }

void TdxDockControl::UpdateColor() {
  // The manager's colour is not the site's own: the plain setters, never a placed site's.
  if (!manager_ || manager_->AutoDockColor()) {
    TCustomControl::SetParentColor(true);
  } else {
    TCustomControl::SetColor(manager_->DockColor());
  }
}

void TdxDockControl::CreateParams(TCreateParams& params) {
  // Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS; Dispatch needs that message to
  // open the Customize dialog.
  RegisterFrameworkWindowClass(kDockClass, CS_DBLCLKS);
  TCustomControl::CreateParams(params);
  params.class_name = kDockClass;
  params.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

void TdxDockControl::DestroyWnd() {
  if (!manager_ || manager_->IsDestroying()) return;
  TCustomForm* form = manager_->OwnerForm();
  if (!form || form->IsDestroying()) return;
  // The docked bars lose their windows with this one: they are hidden now and noted, to
  // come back when a placed site's window is made again.
  std::vector<TdxBar*> docked;
  // The bars are gathered before the first is hidden, so the hiding loop does not walk rows_ while
  // a visibility change could alter it.
  for (const auto& row : rows_) {
    for (const auto& col : row->Cols) {
      if (TdxBar* bar = col->BarControl ? col->BarControl->Bar() : nullptr) docked.push_back(bar);
    }
  }
  auto& pending = manager_->PendingVisibleBars();
  for (TdxBar* bar : docked) {
    // A bar is noted once even if it is pending already, and before it is hidden. The list is the
    // manager's and shared by its sites; the WM_CREATE branch of TdxBarDockControl::Dispatch takes
    // bars out again.
    if (std::find(pending.begin(), pending.end(), bar) == pending.end()) pending.push_back(bar);
    bar->SetVisible(false);
  }
}

int TdxDockControl::ClientLength() const { return IsVertical() ? ClientHeight() : ClientWidth(); }
int TdxDockControl::ClientThickness() const { return IsVertical() ? ClientWidth() : ClientHeight(); }

// Either index pointer may be null. When the window is not docked here the result is null and both
// indexes keep their old values.
TdxDockCol* TdxDockControl::FindCol(const TdxBarControl* bar_control, int* row_index, int* col_index) const {
  for (int r = 0; r < RowCount(); ++r) {
    int c = rows_[static_cast<size_t>(r)]->IndexOf(bar_control);
    if (c < 0) continue;
    if (row_index) *row_index = r;
    if (col_index) *col_index = c;
    return rows_[static_cast<size_t>(r)]->Cols[static_cast<size_t>(c)].get();
  }
  return nullptr;
}

// ---- geometry ------------------------------------------------------------------------

int TdxDockControl::RowSize(int row) const {
  // A row is as thick as its thickest window: heights of 22 and 26 on a horizontal site give 26. A
  // row that does not exist counts as 0.
  if (row < 0 || row >= RowCount()) return 0;
  int size = 0;
  for (const auto& col : rows_[static_cast<size_t>(row)]->Cols) {
    if (!col->BarControl) continue;
    size = std::max(size, IsVertical() ? col->BarControl->Width() : col->BarControl->Height());
  }
  return size;
}

RECT TdxDockControl::RowRect(int row) const {
  if (row < 0 || row >= RowCount()) return RECT{0, 0, 0, 0};
  int offset = 0;
  TdxBarDockingStyle style = DockingStyle();
  bool far_edge = style == TdxBarDockingStyle::dsRight || style == TdxBarDockingStyle::dsBottom;
  bool dragging = manager_ && manager_->Bars().Dragging;
  // During a drag the rows of a right or bottom site are measured back from the far edge. With a
  // thickness of 60 and rows of 20 and 30, row 0 starts at 60 - 20 - 30 = 10 and row 1 at 30;
  // without a drag they start at 0 and 20.
  if (dragging && far_edge) {
    offset = ClientThickness();
    for (int r = row; r < RowCount(); ++r) offset -= RowSize(r);
  } else {
    for (int r = 0; r < row; ++r) offset += RowSize(r);
  }
  int size = RowSize(row);
  if (IsVertical()) return RECT{offset, 0, offset + size, ClientHeight()};
  return RECT{0, offset, ClientWidth(), offset + size};
}

int TdxDockControl::RowsSize() const {
  int size = 0;
  for (int r = 0; r < RowCount(); ++r) size += RowSize(r);
  return size;
}

RECT TdxDockControl::DockingZone() const {
  RECT r{0, 0, 0, 0};
  if (HandleAllocated()) ::GetWindowRect(const_cast<TdxDockControl*>(this)->Handle(), &r);
  r.left -= kZone;
  r.right += kZone;
  // A vertical site catches bars only beside it, while a horizontal one is widened along its
  // length as well.
  if (!IsVertical()) {
    r.top -= kZone;
    r.bottom += kZone;
  }
  return r;
}

// Splits each row's band into three parts: the first answers the row itself, a strip of 5 pixels
// answers a new row after it, and the rest answers the next row. Row -1 stands for a band of kZone
// pixels before the first row, so a bar can also be put in front of all rows.
int TdxDockControl::RowAtPoint(POINT screen_point, bool& new_row) const {
  new_row = false;
  if (RowCount() == 0) {
    new_row = true;
    return 0;
  }
  POINT p = screen_point;
  if (HandleAllocated()) ::ScreenToClient(const_cast<TdxDockControl*>(this)->Handle(), &p);
  int c = IsVertical() ? p.x : p.y;
  TdxBarDockingStyle style = DockingStyle();
  bool far_edge = style == TdxBarDockingStyle::dsRight || style == TdxBarDockingStyle::dsBottom;
  // Centres the 5-pixel strip in the band before the rows, with about m pixels on either side.
  constexpr int m = (kZone - 5) / 2;
  int rows_size = RowsSize();
  for (int r = -1; r < RowCount(); ++r) {
    int a, b;
    if (r == -1) {
      if (far_edge) {
        a = ClientThickness() - rows_size - kZone;
        b = ClientThickness() - rows_size;
      } else {
        a = -kZone;
        b = 0;
      }
    } else {
      RECT rect = RowRect(r);
      a = IsVertical() ? rect.left : rect.top;
      b = IsVertical() ? rect.right : rect.bottom;
    }
    int z1_start, z1_end, z2_end, z3_end;
    // On a right or bottom site the strip is measured from the band's end, so it mirrors the other
    // sites. For a top site with row 0 at 0 to b, a point at m gives new row 1, while one at m + 5
    // and still below b gives row 1 itself, or a new row if there is none.
    if (far_edge) {
      z1_start = a;
      z1_end = b - m - 5;
      z2_end = b - m;
      z3_end = b;
    } else {
      z1_start = a;
      z1_end = a + m;
      z2_end = a + m + 5;
      z3_end = b;
    }
    int result;
    if (c >= z1_start && c < z1_end) {
      result = r;
    } else if (c >= z1_end && c < z2_end) {
      new_row = true;
      result = r + 1;
    } else if (c >= z2_end && c < z3_end) {
      result = r + 1;
    } else {
      continue;
    }
    // Zone 1 of the band before the rows answers row -1: docking clamps it to row 0.
    if (result >= RowCount()) new_row = true;
    return result;
  }
  // The point lies in no band: short of the rows' total size it makes a new first row, beyond it a
  // new last row.
  new_row = true;
  return c < rows_size ? 0 : RowCount();
}

// Gives the index at which a bar is to be inserted: before the first bar whose docked position is
// at or past the point, else at the end. With bars at 0, 100 and 250, x = 120 gives 2 and x = 100
// gives 1.
int TdxDockControl::ColAtPoint(int row, POINT screen_point) const {
  if (row < 0 || row >= RowCount() || rows_[static_cast<size_t>(row)]->Cols.empty()) return 0;
  POINT p = screen_point;
  if (HandleAllocated()) ::ScreenToClient(const_cast<TdxDockControl*>(this)->Handle(), &p);
  if (manager_ && manager_->Bars().Dragging && manager_->Bars().DraggingControl) {
    // The dragged bar's leading edge is compared, not the mouse, so the distance from that edge to
    // the grabbed spot is taken off.
    POINT grab = manager_->Bars().DraggingControl->GrabPoint(DockingStyle());
    if (IsVertical()) {
      p.y -= grab.y;
    } else {
      p.x -= grab.x;
    }
  }
  const auto& cols = rows_[static_cast<size_t>(row)]->Cols;
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
    TdxBarControl* window = cols[static_cast<size_t>(i)]->BarControl;
    TdxBar* bar = window ? window->Bar() : nullptr;
    if (!bar) continue;
    int at = IsVertical() ? bar->DockedTop() : bar->DockedLeft();
    if (at >= (IsVertical() ? p.y : p.x)) return i;
  }
  return static_cast<int>(cols.size());
}

// The reverse of RowAtPoint: moves the point, across the rows only, to the middle of the stretch
// for which RowAtPoint would answer this row. The two must split the bands with the same m and
// 5-pixel strip; a change in one has to be made in the other.
void TdxDockControl::RowPoint(int row, bool one_on_row, POINT& screen_point) const {
  POINT p = screen_point;
  if (HandleAllocated()) ::ScreenToClient(const_cast<TdxDockControl*>(this)->Handle(), &p);
  TdxBarDockingStyle style = DockingStyle();
  bool far_edge = style == TdxBarDockingStyle::dsRight || style == TdxBarDockingStyle::dsBottom;
  constexpr int m = (kZone - 5) / 2;
  auto band = [&](int r, int& a, int& b) {
    if (r < 0) {
      int rows_size = RowsSize();
      a = far_edge ? ClientThickness() - rows_size - kZone : -kZone;
      b = far_edge ? ClientThickness() - rows_size : 0;
      return;
    }
    RECT rect = RowRect(r);
    a = IsVertical() ? rect.left : rect.top;
    b = IsVertical() ? rect.right : rect.bottom;
  };
  int start, end;
  int a0, b0;
  band(row - 1, a0, b0);
  // A bar alone on its row is aimed at the 5-pixel strip of the band before, which answers this
  // row and asks for a new one.
  if (one_on_row && row <= RowCount() - 1) {
    start = far_edge ? b0 - m - 5 : a0 + m;
    end = far_edge ? b0 - m : a0 + m + 5;
  } else {
    int a1, b1;
    band(row, a1, b1);
    int part_start = far_edge ? b0 - m : a0 + m + 5;
    int part_end = b0;
    int row_end = far_edge ? b1 - m - 5 : a1 + m;
    int row_start = a1;
    int own = row_end - row_start;
    // The share of the band before is cut to the size of the row's own share, so a thick neighbour
    // does not pull the middle away. On a top site, if the row before is thicker than 2m + 5, both
    // shares are m and the middle is the edge between the rows.
    if (part_end - part_start > own) part_start = part_end - own;
    start = part_start;
    end = row_end;
  }
  int middle = (start + end) / 2;
  if (IsVertical()) {
    p.x = middle;
  } else {
    p.y = middle;
  }
  if (HandleAllocated()) ::ClientToScreen(const_cast<TdxDockControl*>(this)->Handle(), &p);
  screen_point = p;
}

// ---- docking -------------------------------------------------------------------------

void TdxDockControl::Dock(TdxBarControl* bar_control, POINT screen_point, bool update, bool held) {
  // Chooses the row, then the column, notes the wanted position and, if asked, lays the site out.
  // A bar that is docked here already gets a second column unless its old one is removed first, as
  // MoveWithin does.
  if (!manager_ || !bar_control) return;
  TdxBar* bar = bar_control->Bar();
  TdxBars& bars = manager_->Bars();
  bool new_row = false;
  int index;
  // A held bar goes back to its stored row whatever the point says; the point then gives just its
  // place along the row.
  if (!held) {
    index = RowAtPoint(screen_point, new_row);
  } else {
    index = bar ? bar->Row() : 0;
    new_row = bar && bar->OneOnRow;
  }
  if (bar && bar->WholeRow()) new_row = true;
  bool loading = bars.Loading;
  // A stored row past the rows that is taken as the last one.
  bool stored_row_past_the_rows = false;
  // A stored row is kept while the bars load, but never beyond the number of bars.
  int cap = std::max(bars.Count(), 1);
  if (loading && index > RowCount() - 1) {
    // Empty rows are made up to the stored one, so bars loaded later still find their own row
    // numbers. With 3 bars, no rows yet and a stored row 7, the index becomes 3, rows 0 to 3 are
    // made and the bar takes row 3.
    index = std::min(index, cap);
    while (RowCount() <= index) rows_.push_back(std::make_unique<TdxDockRow>(this));
  } else {
    int last = std::max(RowCount() - 1, 0);
    // With two rows and a stored row 5, last is 1 and the bar would join row 1. The flag remembers
    // the cut, so that if a whole-row bar fills row 1 the new row is made at 2, behind it.
    stored_row_past_the_rows = held && !new_row && index > last;
    // Also lifts the -1 of RowAtPoint to 0. The index may equal the number of rows only when a new
    // row is wanted.
    index = std::clamp(index, 0, new_row ? RowCount() : last);
  }
  // An empty row at the index is used even when a new row was asked for; otherwise the rows filled
  // in during loading would be pushed on instead of taken.
  bool use_empty_row = index < RowCount() && rows_[static_cast<size_t>(index)]->Cols.empty();
  if (index >= RowCount()) new_row = true;
  // A whole-row bar shares its row with no other, so a bar aimed at that row gets a new one at the
  // same index, which moves the whole-row bar's row one further.
  if (!new_row && !use_empty_row) {
    for (const auto& col : rows_[static_cast<size_t>(index)]->Cols) {
      if (col->BarControl != bar_control && col->BarControl && col->BarControl->Bar() &&
          col->BarControl->Bar()->WholeRow()) {
        new_row = true;
      }
    }
    // The stored row lay after the whole-row bar's row: so does the bar's new row.
    if (new_row && stored_row_past_the_rows) ++index;
  }
  TdxDockCol* col;
  if (use_empty_row) {
    rows_[static_cast<size_t>(index)]->Cols.push_back(std::make_unique<TdxDockCol>(rows_[static_cast<size_t>(index)].get(), bar_control));
    col = rows_[static_cast<size_t>(index)]->Cols.back().get();
  } else if (new_row) {
    index = std::min(index, RowCount());
    rows_.insert(rows_.begin() + index, std::make_unique<TdxDockRow>(this));
    TdxDockRow* row = rows_[static_cast<size_t>(index)].get();
    row->Cols.push_back(std::make_unique<TdxDockCol>(row, bar_control));
    col = row->Cols.back().get();
  } else {
    TdxDockRow* row = rows_[static_cast<size_t>(index)].get();
    int at = ColAtPoint(index, screen_point);
    row->Cols.insert(row->Cols.begin() + at, std::make_unique<TdxDockCol>(row, bar_control));
    col = row->Cols[static_cast<size_t>(at)].get();
  }
  POINT p = screen_point;
  // The mouse holds the dragged bar somewhere inside it; taking off the row correction and the
  // grab point leaves the bar's top left corner.
  if (bars.Dragging && bars.DraggingControl == bar_control && !held) {
    p.x -= bars.RowCorrection.x;
    p.y -= bars.RowCorrection.y;
    POINT grab = bar_control->GrabPoint(DockingStyle());
    p.x -= grab.x;
    p.y -= grab.y;
  }
  ::ScreenToClient(Handle(), &p);
  if (IsVertical()) {
    p.y = std::max<LONG>(p.y, 0);
  } else {
    p.x = std::max<LONG>(p.x, 0);
  }
  // This is the wish that ArrangeRows reads along the row; the window may end up elsewhere when
  // there is no room.
  col->Pos = p;
  if (!update) return;
  if (!bar_control->IsDragging() || held) {
    bar_control->SetBounds(p.x, p.y, bar_control->Width(), bar_control->Height());
  }
  UpdateDock();
  // After the layout the position really reached replaces the wish: a bar asked to stand at 500
  // but fitted in at 300 keeps 300. During loading nothing has been arranged, so the stored
  // position stays.
  if (!loading && bar_control->HandleAllocated()) {
    RECT r;
    ::GetWindowRect(bar_control->Handle(), &r);
    POINT actual{r.left, r.top};
    ::ScreenToClient(Handle(), &actual);
    col->Pos = actual;
  }
}

// Deletes the column, so the caller's pointer is dead afterwards. A row left empty goes too, and
// the rows behind it move up by one.
void TdxDockControl::RemoveCol(TdxDockCol* col, bool update) {
  for (auto r = rows_.begin(); r != rows_.end(); ++r) {
    auto& cols = (*r)->Cols;
    auto c = std::find_if(cols.begin(), cols.end(), [&](const std::unique_ptr<TdxDockCol>& x) { return x.get() == col; });
    if (c == cols.end()) continue;
    cols.erase(c);
    if (cols.empty()) rows_.erase(r);
    // The loop must end here, because erasing the row has made the iterator invalid.
    break;
  }
  if (update) UpdateDock();
}

void TdxDockControl::Undock(TdxBarControl* bar_control, bool update) {
  if (TdxDockCol* col = FindCol(bar_control)) RemoveCol(col, update);
}

void TdxDockControl::MoveWithin(TdxBarControl* bar_control, POINT screen_point) {
  // The old column goes without a layout, so Dock tests the point against the rows as they are
  // without this bar and the site is laid out once.
  if (TdxDockCol* col = FindCol(bar_control)) RemoveCol(col, false);
  Dock(bar_control, screen_point, true, false);
}

// Takes the present places of the windows as their wanted ones, so that the next layout starts
// from what is on the screen.
void TdxDockControl::UpdateColPositions() {
  for (const auto& row : rows_) {
    for (const auto& col : row->Cols) {
      if (col->BarControl) col->Pos = POINT{col->BarControl->Left(), col->BarControl->Top()};
    }
  }
}

// ---- layout --------------------------------------------------------------------------

void TdxDockControl::UpdateDock() {
  if (!manager_ || manager_->LockUpdate()) return;
  TCustomForm* form = manager_->OwnerForm();
  if (!form || form->IsDestroying() || IsDestroying()) return;
  // The order matters: the site's thickness comes from the window sizes that ArrangeRows has just
  // set.
  ArrangeRows();
  AdjustDockSize();
}

void TdxDockControl::ArrangeRows() {
  // Moving the windows can bring the layout back here through AlignControls; arranging_ turns such
  // a nested call away.
  if (!manager_ || arranging_ || manager_->Bars().Loading) return;
  TCustomForm* form = manager_->OwnerForm();
  if (!form || form->IsDestroying()) return;
  if (HandleAllocated()) {
    ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  arranging_ = true;
  DisableAlign();
  struct Guard {
    TdxDockControl* site;
    ~Guard() {
      // The flag is cleared before alignment is allowed again, so a layout that EnableAlign may
      // cause is not refused.
      site->arranging_ = false;
      site->EnableAlign();
    }
  } guard{this};
  TdxBarDockingStyle style = DockingStyle();
  bool vertical = IsVertical();
  bool standard = manager_->Style() == TdxBarManagerStyle::bmsStandard;
  int L = ClientLength();
  // One window's measures for this pass. Along the row are min, full, pos and length, with the
  // frame included; across it is the thickness, which gets frame_across added after it is
  // measured.
  struct Placement {
    TdxBarControl* window;
    TdxDockCol* col;
    int min, full, frame_along, frame_across;
    int pos = 0, length = 0, thickness = 0;
    bool multi;
  };
  // The across thickness a window needs for an available length.
  auto thickness_for = [&](Placement& w, int length) {
    // GetSize wants the room inside the frame. A truncated window in the standard style also gives
    // up the mark: length 200 with a frame of 10 leaves 200 - 10 - 11 = 179.
    int available = length - w.frame_along - (w.window->Truncated && standard ? kMark : 0);
    SIZE size = w.window->GetSize(style, available);
    return (vertical ? size.cx : size.cy);
  };
  for (int r = 0; r < RowCount(); ++r) {
    TdxDockRow* row = rows_[static_cast<size_t>(r)].get();
    if (row->Cols.empty()) continue;
    std::vector<Placement> windows;
    int sum_full = 0;
    for (const auto& col : row->Cols) {
      TdxBarControl* window = col->BarControl;
      if (!window || !window->Bar()) continue;
      // The truncation of the last pass is cleared before measuring, since thickness_for depends
      // on it.
      window->Truncated = false;
      if (window->ItemLinks()) window->ItemLinks()->SetRecentItemCount(-1);
      TdxBar* bar = window->Bar();
      Placement w{window, col.get(), 0, 0, vertical ? bar->NonClientHeight(style) : bar->NonClientWidth(style),
                  vertical ? bar->NonClientWidth(style) : bar->NonClientHeight(style), 0, 0, 0, false};
      w.multi = bar->MultiLine();
      w.min = window->MinLength(style) + w.frame_along;
      w.full = window->FullLength(style) + w.frame_along;
      // A window that can shrink will need the mark once it does, so its minimum already includes
      // it. When min equals full nothing can be cut off and no mark is needed.
      if (!window->MarkExists() && w.min != w.full) w.min += kMark;
      sum_full += w.full;
      windows.push_back(w);
    }
    if (windows.empty()) continue;
    // Rows are done in order because RowRect normally adds up the sizes of the rows before, which
    // this loop has already set.
    RECT row_rect = RowRect(r);
    int A = vertical ? row_rect.left : row_rect.top;
    int R = 0;
    int n = static_cast<int>(windows.size());
    auto sum_before = [&](int j, bool full) {
      int sum = 0;
      for (int k = 0; k < j; ++k) sum += full ? windows[static_cast<size_t>(k)].full : windows[static_cast<size_t>(k)].min;
      return sum;
    };
    Placement& first = windows.front();
    if (first.window->Bar()->WholeRow()) {
      first.pos = 0;
      first.length = std::max(L, first.min);
      // Truncated must be set before thickness_for is called, as it decides whether the mark's
      // room is taken off.
      if (!first.multi && first.length < first.full) first.window->Truncated = true;
      first.thickness = thickness_for(first, first.length) + first.frame_across;
      R = std::max(R, first.thickness);
    } else if (L < sum_full) {
      // Too little room: windows are fitted from the last to the first, E being the end of the
      // free space. With L = 300 and two windows of min 60 and full 200, the second wanting 180,
      // it gets 300 - 180 = 120 at 180 and the first the remaining 180 at 0.
      int E = L;
      for (int j = n - 1; j >= 0; --j) {
        Placement& w = windows[static_cast<size_t>(j)];
        int lo = sum_before(j, false), hi = sum_before(j, true);
        int user = vertical ? w.col->Pos.y : w.col->Pos.x;
        // A window starts no earlier than the minimum lengths before it allow, and no later than
        // where their full lengths would end.
        int P = std::clamp(user, lo, std::max(lo, hi));
        TdxBars& bars = manager_->Bars();
        // Dragging a window back lets the next one follow. If the second of three is dragged to 60
        // with a full length of 100, a third that wants 250 is drawn to 160, and that becomes its
        // wanted position.
        if (j > 0 && bars.Dragging && bars.DraggingControl == windows[static_cast<size_t>(j - 1)].window) {
          Placement& before = windows[static_cast<size_t>(j - 1)];
          int before_user = std::max<int>(vertical ? before.col->Pos.y : before.col->Pos.x, sum_before(j - 1, false));
          int moved = before_user + before.full;
          if (moved < P) {
            P = moved;
            if (vertical) {
              w.col->Pos.y = P;
            } else {
              w.col->Pos.x = P;
            }
          }
        }
        int room = E - P;
        if (w.full > room) {
          // A multi-line window is not truncated: it wraps its links, and thickness_for answers
          // with a greater thickness.
          if (!w.multi && w.min != w.full) w.window->Truncated = true;
          w.length = std::max(w.min, room);
          w.thickness = thickness_for(w, w.length);
        } else {
          w.length = w.full;
          w.thickness = w.multi ? thickness_for(w, w.length) : thickness_for(w, w.full);
        }
        // The first window takes all that is left, so the row has no gap at its start.
        if (j == 0) w.length = std::max(w.length, E);
        w.pos = std::clamp(E - w.length, lo, std::max(lo, hi));
        if (j == 0) w.pos = 0;
        E -= w.length;
        w.thickness += w.frame_across;
        R = std::max(R, w.thickness);
      }
    } else {
      // Enough room: each window stands where it wants unless it would run into the next one. With
      // L = 500 and two windows of 100 wanting 50 and 120, the second stays at 120 and the first
      // is pushed back to 20.
      int E = L;
      for (int j = n - 1; j >= 0; --j) {
        Placement& w = windows[static_cast<size_t>(j)];
        w.length = w.full;
        w.thickness = thickness_for(w, w.full) + w.frame_across;
        int user = vertical ? w.col->Pos.y : w.col->Pos.x;
        int pos = user;
        if (pos + w.length > E) pos = E - w.length;
        // Leaves enough space in front for all earlier windows at full length.
        pos = std::max(pos, sum_before(j, true));
        w.pos = pos;
        E = pos;
        R = std::max(R, w.thickness);
      }
    }
    for (int j = 0; j < n; ++j) {
      Placement& w = windows[static_cast<size_t>(j)];
      // Such a window is stretched over the gaps on both sides. In a row of 500 with the window
      // before it ending at 120 and none after it, it runs from 120 for 380.
      if (w.window->Bar()->UseRestSpace()) {
        int start = j == 0 ? 0 : windows[static_cast<size_t>(j - 1)].pos + windows[static_cast<size_t>(j - 1)].length;
        int end = j + 1 < n ? windows[static_cast<size_t>(j + 1)].pos : L;
        w.pos = start;
        w.length = std::max(w.min, end - start);
      }
    }
    Placement& last = windows.back();
    if (last.window->Truncated) last.length = std::max(last.min, L - last.pos);
    for (Placement& w : windows) {
      // All windows of the row become as thick as the thickest, so their edges line up.
      w.thickness = R;
      thickness_for(w, w.length);  // the window lays its links out for the final length
      RECT bounds = vertical ? RECT{A, w.pos, A + R, w.pos + w.length} : RECT{w.pos, A, w.pos + w.length, A + R};
      TdxBarControl* window = w.window;
      if (window->HandleAllocated()) {
        RECT now = window->BoundsRect();
        if (!::EqualRect(&now, &bounds)) {
          ::SetWindowPos(window->Handle(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                         bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
      } else {
        window->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
      }
      window->CalcControlsPositions();
    }
  }
  if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TdxDockControl::AdjustDockSize() {
  int thickness = RowsSize();
  // The sunken border takes one pixel on each side (see WM_NCCALCSIZE): rows of 26 need a site of
  // 28. An empty site stays at 0 and so shows no border.
  if (thickness >= 1 && SunkenBorder()) thickness += 2;
  int old = IsVertical() ? Width() : Height();
  if (thickness == old) return;
  if (IsVertical()) {
    SetWidth(thickness);
  } else {
    SetHeight(thickness);
  }
  // An open menu would no longer hang from its bar; the quick-customizing window (and
  // what it opened) stays, its bar may well have changed the site through it.
  TCustomdxBarControl* active = dxBarActiveBarControl();
  if (!active || dynamic_cast<TdxBarQuickControl*>(dxBarRootBarControl(active))) return;
  if (!active->HandleAllocated() || ::GetCapture() != active->Handle()) active->CloseChain();
}

// SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again even though nothing moves; without it a
// changed border would not alter the client area.
void TdxDockControl::RefreshFrames() {
  if (HandleAllocated()) {
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  for (const auto& row : rows_) {
    for (const auto& col : row->Cols) {
      if (col->BarControl && col->BarControl->HandleAllocated()) {
        ::SetWindowPos(col->BarControl->Handle(), nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      }
    }
  }
  UpdateDock();
}

void TdxDockControl::RecheckSizeGrips() {
  if (!manager_ || checking_grips_) return;
  std::vector<TdxBarControl*> windows;
  for (TdxBarControl* window : DockedWindows()) {
    TdxBar* bar = window->Bar();
    if (bar && bar->BorderStyle() == TdxBarBorderStyle::bbsNone && bar->SizeGrip() && window->HandleAllocated()) {
      windows.push_back(window);
    }
  }
  if (windows.empty()) return;
  // Relayout can move the site, whose WM_WINDOWPOSCHANGED leads back here. The lock declared below
  // is released before the guard, so the layout done on its release still runs with the flag set.
  checking_grips_ = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{checking_grips_};
  // Drawn once, when the lock goes and the rows are laid out again.
  TdxBarManagerLockScope lock(manager_);
  for (TdxBarControl* window : windows) {
    ::SetWindowPos(window->Handle(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    window->Relayout();
  }
}

void TdxDockControl::SetRedraw(bool on) {
  if (!HandleAllocated()) return;
  redraw_off_ = !on;
  ::SendMessageW(Handle(), WM_SETREDRAW, on ? TRUE : FALSE, 0);
}

// Goes through all visible bars of the manager, not just those docked here, which is why the
// constructor makes just one of the implicit sites the action client.
void TdxDockControl::InitiateAction() {
  if (!manager_) return;
  TdxBars& bars = manager_->Bars();
  for (int i = 0; i < bars.Count(); ++i) {
    TdxBar* bar = bars.Items(i);
    if (bar->Visible()) bar->ItemLinks().UpdateActions();
  }
}

// The usual alignment of child controls is replaced by the row layout, so the rectangle is not
// used.
void TdxDockControl::AlignControls(RECT&) {
  if (manager_ && !manager_->IsLoading()) UpdateDock();
}

void TdxDockControl::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // From here on the methods that need a manager do nothing, and the destructor does not call a
  // manager that is gone.
  if (operation == TOperation::opRemove && component == manager_) manager_ = nullptr;
}

// ---- messages ------------------------------------------------------------------------

void TdxDockControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND: {
      RECT r;
      ::GetClientRect(Handle(), &r);
      GdiObjectHandle brush(::CreateSolidBrush(ColorToRGB(Color())));
      ::FillRect(reinterpret_cast<HDC>(message.WParam), &r, static_cast<HBRUSH>(brush.get()));
      message.Result = 1;
      return;
    }
    case WM_MOUSEACTIVATE:
      // A site without a manager is activated as any child window is.
      if (!manager_) break;
      // Without SWP_NOACTIVATE this call both raises and activates the owner form; MA_NOACTIVATE
      // then keeps the click from activating the site itself but still delivers it.
      if (manager_->OwnerForm() && manager_->OwnerForm()->HandleAllocated()) {
        ::SetWindowPos(manager_->OwnerForm()->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      }
      message.Result = MA_NOACTIVATE;
      return;
    case WM_NCCALCSIZE:
      // LParam points to the window rectangle in both forms of this message, as the larger
      // structure begins with it. Shrinking it by 1 leaves room for the edge drawn in WM_NCPAINT.
      if (SunkenBorder()) {
        ::InflateRect(reinterpret_cast<RECT*>(message.LParam), -1, -1);
        message.Result = 0;
        return;
      }
      break;
    case WM_NCPAINT:
      if (SunkenBorder()) {
        HDC dc = ::GetWindowDC(Handle());
        RECT r;
        ::GetWindowRect(Handle(), &r);
        ::OffsetRect(&r, -r.left, -r.top);
        ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        ::ReleaseDC(Handle(), dc);
        message.Result = 0;
        return;
      }
      break;
    case WM_SYSCOLORCHANGE:
      // The Windows 95 family tells child windows only: the left site tells the manager,
      // once for all four.
      if (manager_ && dxBarIsWin95Family() && implicit_style_ == TdxBarDockingStyle::dsLeft) {
        manager_->RefreshColors();
      }
      break;
    case WM_RBUTTONUP:
      if (manager_ && !manager_->IsCustomizing()) {
        POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        ::ClientToScreen(Handle(), &p);
        manager_->ShowToolbarsPopupAt(p);
        message.Result = 0;
        return;
      }
      break;
    case WM_LBUTTONDBLCLK:
      // The Customize dialog opens; the site's own double-click events follow as usual.
      if (manager_ && manager_->CanCustomize) manager_->Customize();
      break;
    case WM_WINDOWPOSCHANGED: {
      // The inherited handling goes first so that the control knows its new bounds before the size
      // grips are checked; the early return keeps it from running twice.
      TCustomControl::Dispatch(message);
      auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
      bool moved = !(pos->flags & SWP_NOMOVE) || !(pos->flags & SWP_NOSIZE);
      if (moved && DockingStyle() == TdxBarDockingStyle::dsBottom) RecheckSizeGrips();
      return;
    }
    default:
      break;
  }
  TCustomControl::Dispatch(message);
}

// ---- placed dock sites ---------------------------------------------------------------

TdxBarDockControl::TdxBarDockControl(TComponent* owner)
    : TdxDockControl(owner, nullptr, TdxBarDockingStyle::dsNone) {
  SetAlign(TAlign::alTop);
}

void TdxBarDockControl::SetManager(TdxBarManager* manager) { SetBarManager(manager); }

namespace {

TAlign AlignOf(TdxBarDockAlign value) {
  switch (value) {
    case TdxBarDockAlign::dalBottom:
      return TAlign::alBottom;
    case TdxBarDockAlign::dalLeft:
      return TAlign::alLeft;
    case TdxBarDockAlign::dalRight:
      return TAlign::alRight;
    case TdxBarDockAlign::dalNone:
      return TAlign::alNone;
    default:
      return TAlign::alTop;
  }
}

}  // namespace

// The list is a copy, so callers can restyle or lay out the windows while they walk it, even if
// the rows change.
std::vector<TdxBarControl*> TdxDockControl::DockedWindows() const {
  std::vector<TdxBarControl*> windows;
  for (const auto& row : rows_) {
    for (const auto& col : row->Cols) {
      if (col->BarControl) windows.push_back(col->BarControl);
    }
  }
  return windows;
}

void TdxBarDockControl::SetDockAlign(TdxBarDockAlign value) {
  if (value == dock_align_) return;
  dock_align_ = value;
  TAlign align = AlignOf(value);
  if (!manager_) {
    SetAlign(align);
    return;
  }
  {
    // The docked windows take the new style together with the site, drawn once after.
    TdxBarManagerLockScope lock(manager_);
    // The style is worked out from the new alignment because the site's own Align still has the
    // old value here.
    for (TdxBarControl* window : DockedWindows()) window->SetDockingStyle(DockingStyleOf(align));
    SetAlign(align);
  }
  if (manager_->IsLoading()) return;
  for (TdxBarControl* window : DockedWindows()) window->Relayout();
  if (Parent()) Parent()->Realign();
}

void TdxBarDockControl::SetColor(TColor color) {
  TdxDockControl::SetColor(color);
  // Setting a colour makes it the site's own, except during loading, when the flag must not change
  // just because a stored colour is read.
  if (!OwnColorLoading()) use_own_color_ = true;
}

void TdxBarDockControl::SetParentColor(bool value) {
  TdxDockControl::SetParentColor(value);
  if (!OwnColorLoading()) use_own_color_ = true;
}

bool TdxBarDockControl::OwnColorLoading() const {
  return IsLoading() || (manager_ && (manager_->IsLoading() || manager_->Bars().Loading));
}

void TdxBarDockControl::SetUseOwnColor(bool value) {
  use_own_color_ = value;
  // The flag has to be off already, because UpdateColor leaves a site with its own colour alone.
  if (!value) UpdateColor();
}

bool TdxBarDockControl::SunkenBorder() const {
  return use_own_sunken_border_ ? own_sunken_border_ : TdxDockControl::SunkenBorder();
}

void TdxBarDockControl::SetSunkenBorder(bool value) {
  own_sunken_border_ = value;
  use_own_sunken_border_ = true;
  RefreshFrames();
}

void TdxBarDockControl::SetUseOwnSunkenBorder(bool value) {
  if (value == use_own_sunken_border_) return;
  bool before = SunkenBorder();
  // Turning the own setting on first copies the border in effect: if the manager's is sunken, the
  // site stays sunken and no frame has to be refreshed.
  if (value) own_sunken_border_ = before;
  use_own_sunken_border_ = value;
  if (SunkenBorder() != before) RefreshFrames();
}

// During loading the given size also survives AdjustDockSize: a bordered site of 30 has a client
// area of 28, and the 2 added there give 30 again, so nothing changes.
int TdxBarDockControl::RowsSize() const {
  // While the site or the bars are read the site keeps the size it was given.
  if (IsLoading() || (manager_ && manager_->Bars().Loading)) return IsVertical() ? ClientWidth() : ClientHeight();
  return TdxDockControl::RowsSize();
}

bool TdxBarDockControl::AllowsDockingOf(const TdxBar* bar) const {
  if (!AllowDocking()) return false;
  TdxBarControl* window = bar ? bar->Control() : nullptr;
  if (!window || !window->HandleAllocated() || !HandleAllocated()) return true;
  HWND site = const_cast<TdxBarDockControl*>(this)->Handle();
  // A site that lies inside the bar's own window cannot take that bar, or the window would become
  // its own ancestor. Until both windows exist this cannot be tested and docking is allowed.
  return site != window->Handle() && !::IsChild(window->Handle(), site);
}

void TdxBarDockControl::BarManagerChanged() {
  if (IsDestroying()) return;
  UpdateColor();
  RefreshFrames();
}

void TdxBarDockControl::UpdateColor() {
  if (use_own_color_) return;
  TdxDockControl::UpdateColor();
}

void TdxBarDockControl::Dispatch(TMessage& message) {
  TdxDockControl::Dispatch(message);
  if (message.Msg == WM_SIZE) {
    // A site without bars takes no room (its minimum thickness).
    bool loading = IsLoading() || (manager_ && manager_->Bars().Loading);
    // Setting the size to 0 brings another WM_SIZE; the test for a size other than 0 ends the
    // round there.
    if (!loading && RowCount() == 0 && (IsVertical() ? Width() : Height()) != 0) {
      if (IsVertical()) {
        SetWidth(0);
      } else {
        SetHeight(0);
      }
    }
    return;
  }
  if (message.Msg != WM_CREATE || !manager_) return;
  // The bars that lost their window with this site's old window come back.
  auto& pending = manager_->PendingVisibleBars();
  // Walks a copy because the loop erases from the list itself. Bars of another site, and those no
  // longer docked, stay pending.
  for (TdxBar* bar : std::vector<TdxBar*>(pending)) {
    if (bar->DockedDockControl() != this || bar->DockingStyle() == TdxBarDockingStyle::dsNone) continue;
    // Taken off the list before it is shown, so a bar being shown no longer counts as pending.
    pending.erase(std::remove(pending.begin(), pending.end(), bar), pending.end());
    bar->SetVisible(true);
  }
}
