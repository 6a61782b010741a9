// The tool-bar window's layout: where the controls of the links go, how big the window
// must be for a docking style and an available length, the more-buttons mark and the
// caption buttons.
#include <algorithm>

#include "bars/bar.h"
#include "bars/dock_control.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/toolbar_control.h"

namespace {
// Room the mark takes along a docked bar, in pixels. Placing and measuring both subtract it, so
// they have to share this value.
constexpr int kMark = 11;
}

bool TdxBarControl::IsVertical() const {
  return docking_style_ == TdxBarDockingStyle::dsLeft || docking_style_ == TdxBarDockingStyle::dsRight;
}
bool TdxBarControl::IsHorizontal() const { return !IsVertical(); }
// A floating window wraps even when its bar is set to one line, so changing docking_style_ alone
// can switch between the one-row and the wrapping calculations.
bool TdxBarControl::MultiLine() const { return IsFloating() || (bar_ && bar_->MultiLine()); }
bool TdxBarControl::SingleLine() const { return !MultiLine(); }

// The gap before a group start: along the row, or between two rows when the group opens a new one.
int TdxBarControl::BeginGroupSize() const { return IsFlat() ? 5 : 6; }

int TdxBarControl::ControlLength(TdxBarItemControl* control) const {
  return IsVertical() ? control->ItemHeight() : control->ItemWidth();
}
int TdxBarControl::ControlCross(TdxBarItemControl* control) const {
  return IsVertical() ? control->ItemWidth() : control->ItemHeight();
}

bool TdxBarControl::MarkExists() const {
  // ShowMark off overrides both reasons for a mark: links hidden behind an aligned control, and
  // quick customizing in a style other than bmsStandard.
  if (!bar_ || !bar_->ShowMark()) return false;
  return hides_rest_ || (manager_ && manager_->Style() != TdxBarManagerStyle::bmsStandard && bar_->AllowQuickCustomizing());
}

bool TdxBarControl::MDIButtonsShown() const {
  HWND child = manager_ ? manager_->ActiveMDIChild : nullptr;
  return bar_ && bar_->IsMainMenu() && manager_->MDIChildMaximized && child && ::IsWindow(child) &&
         ::GetSystemMenu(child, FALSE);
}

bool TdxBarControl::CaptionButtonsShown() const {
  return MDIButtonsShown() || (bar_ && bar_->IsMainMenu() && manager_ && manager_->ShowCloseButton());
}

SIZE TdxBarControl::CaptionButtonZone() const {
  if (!CaptionButtonsShown()) return SIZE{0, 0};
  int w = caption_button_size_.cx, h = caption_button_size_.cy;
  bool mdi = MDIButtonsShown();
  // Three MDI buttons with 2 pixels before the third, or a single button. With buttons of 16 by
  // 14, the MDI zone is 50 by 14 on a horizontal bar and 16 by 44 on a vertical one.
  return SIZE{mdi && !IsVertical() ? 3 * w + 2 : w, mdi && IsVertical() ? 3 * h + 2 : h};
}

RECT TdxBarControl::MarkRect() const {
  RECT client{0, 0, ClientWidth(), ClientHeight()};
  bool standard = manager_ && manager_->Style() == TdxBarManagerStyle::bmsStandard;
  if (IsFloating()) {
    RECT caption = FloatCaptionRect();
    int h = caption.bottom - caption.top;
    if (IsFlat()) {
      // A square as high as the caption, at its right end but left of a close button. For a
      // caption from x = 3 to 203, 15 high, with closing allowed, right becomes 187 and left 172.
      int right = caption.right;
      if (bar_ && bar_->CanClose()) right -= h + 1;
      int left = std::max(static_cast<int>(caption.left), right - h);
      return RECT{left, caption.top, right, caption.bottom};
    }
    return RECT{caption.left, caption.top, caption.left + 13, caption.bottom};
  }
  if (IsVertical()) {
    return RECT{standard ? client.right - 9 : 0, client.bottom - kMark, client.right, client.bottom};
  }
  return RECT{client.right - kMark, 0, client.right, standard ? 9 : client.bottom};
}

// Works as if the bar were horizontal and turns the result at the end for a vertical one. Hence w
// and h are swapped for a vertical bar, and cross is then the window's width.
RECT TdxBarControl::CaptionButtonRect(int button) const {
  SIZE size = caption_button_size_;
  bool vertical = IsVertical();
  int cross = vertical ? ClientWidth() : ClientHeight();
  int length = vertical ? ClientHeight() : ClientWidth();
  int w = vertical ? size.cy : size.cx, h = vertical ? size.cx : size.cy;
  int end = length - (!IsFloating() && MarkExists() ? kMark : 0);
  SIZE zone = CaptionButtonZone();
  int zone_length = vertical ? zone.cy : zone.cx;
  int left;
  if (!MDIButtonsShown()) {
    left = end - w;
  } else {
    // With w = 16 and end = 300, buttons 0, 1 and 2 start at 250, 266 and 284, so the third one
    // ends exactly at 300.
    left = end - zone_length + button * w + (button == 2 ? 2 : 0);
  }
  int top;
  if (SingleLine()) {
    top = (cross - h) / 2;
  } else if (!item_links_ || item_links_->ShownItemCount() == 0) {
    top = (cross - h) / 2;
  } else {
    TdxBarItemLink* last = nullptr;
    for (int i = item_links_->ShownItemCount() - 1; i >= 0 && !last; --i) {
      if (!::IsRectEmpty(&item_links_->ShownItems(i)->ItemRect)) last = item_links_->ShownItems(i);
    }
    int row = last ? last->RowHeight : cross;
    RECT r = last ? last->ItemRect : RECT{0, 0, 0, 0};
    // Across the line in horizontal terms: a vertical window's columns grow from the right.
    int row_end = vertical ? cross - r.left : r.bottom;
    // WrapSize adds a line for the buttons when they do not fit after the last row; enough free
    // space past that row shows that this happened. Otherwise the button is centred in the last
    // row: cross 60, row 24 and h 16 give top = 60 - 4 - 16 = 40.
    bool own_line = row_end <= cross - h;
    top = own_line ? cross - h : cross - (row - h) / 2 - h;
  }
  RECT result{left, top, left + w, top + h};
  if (!vertical) return result;
  // The distance from the top becomes the distance from the right edge, and the position along the
  // bar becomes the vertical one.
  return RECT{cross - result.bottom, result.left, cross - result.top, result.right};
}

// ---- layout --------------------------------------------------------------------------

void TdxBarControl::FinishRow(int first, int last, int row_height, int) {
  // Centring waits until the row is complete, since its height is the largest of its controls. A
  // 22-pixel item in a 24-pixel row moves by 1; on a vertical bar it moves left, because columns
  // are measured from their right edge.
  for (int i = first; i <= last; ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    RECT& r = link->ItemRect;
    if (::IsRectEmpty(&r)) continue;
    if (IsVertical()) {
      ::OffsetRect(&r, ((r.right - r.left) - row_height) / 2, 0);
    } else {
      ::OffsetRect(&r, 0, (row_height - (r.bottom - r.top)) / 2);
    }
    link->RowHeight = row_height;
  }
}

// Places the controls for the present client size. When wrapping, it obeys the StartsNewRow marks
// left by the latest WrapSize run, so GetSize has to run first for the same style and length; the
// length test alone would miss breaks made at group starts.
void TdxBarControl::CalcControlsPositions() {
  if (!item_links_) return;
  item_links_->ClearItemRects();
  bool vertical = IsVertical();
  bool multi = MultiLine();
  bool mark = MarkExists();
  int client_width = ClientWidth(), client_height = ClientHeight();
  int length, row_height = 0, column_width = client_width;
  if (multi) {
    // The caption buttons are not subtracted here: WrapSize has already found them room after the
    // last row or given them a line of their own. A floating bar carries its mark in the caption.
    length = (vertical ? client_height : client_width) - (mark && !IsFloating() ? kMark : 0);
  } else {
    SIZE zone = CaptionButtonZone();
    length = vertical ? client_height - kMark * mark - zone.cy : client_width - kMark * mark - zone.cx;
    row_height = vertical ? client_width : client_height;
  }
  int x = 0, y = 0, row_start = 0;
  int separator = BeginGroupSize();
  int count = item_links_->ShownItemCount();
  int last_placed = -1;
  for (int i = 0; i < count; ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    if (!link->Control()) link->CreateControl();
    TdxBarItemControl* control = link->Control();
    if (!control) continue;
    // Set again for the control that ends a row. ControlAtPos uses the flag to give that control
    // the row's empty space.
    control->LastShown = false;
    int n = ControlLength(control), c = ControlCross(control);
    int s = link->BeginGroup() && x >= 1 ? separator : 0;
    // While x is 0 a control is placed even if it is longer than the row, so a very small window
    // still shows one. The test against row_start keeps a mark on the first link from closing an
    // empty row.
    bool wrap = (x > 0 && x + s + n > length) || (multi && control->StartsNewRow && i > row_start);
    if (wrap && !multi) break;
    if (wrap) {
      if (last_placed >= 0 && item_links_->ShownItems(last_placed)->Control()) {
        item_links_->ShownItems(last_placed)->Control()->LastShown = true;
      }
      FinishRow(row_start, i - 1, row_height, column_width);
      // Here the group's gap lies between the rows, which is why s is then zeroed for the control
      // that opens the new one.
      y += row_height + (link->BeginGroup() ? separator : 0);
      x = 0;
      s = 0;
      row_height = 0;
      row_start = i;
    }
    RECT r;
    if (!multi) {
      r = vertical ? RECT{(row_height - c) / 2, x + s, (row_height - c) / 2 + c, x + s + n}
                   : RECT{x + s, (row_height - c) / 2, x + s + n, (row_height - c) / 2 + c};
    } else {
      // Columns fill from the right edge: with column_width = 60, y = 24 and c = 22 the control
      // spans x = 14 to 36.
      r = vertical ? RECT{column_width - y - c, x + s, column_width - y, x + s + n} : RECT{x + s, y, x + s + n, y + c};
    }
    TdxBarItemAlign align = multi ? TdxBarItemAlign::iaLeft : control->EffectiveAlign();
    if (align != TdxBarItemAlign::iaLeft) {
      int end = vertical ? r.bottom : r.right;
      int shift = 0;
      // Centred in the room still free, not in the whole bar: length 200, x = 40 and a control of
      // 60 give end = 100, shift = 50 and a place from 90 to 150.
      if (align == TdxBarItemAlign::iaCenter) shift = (length - end) / 2;
      if (align == TdxBarItemAlign::iaRight) shift = length - end;
      if (vertical) {
        r.top += shift;
        r.bottom += shift;
        if (align == TdxBarItemAlign::iaClient) r.bottom = std::max<LONG>(length, r.top + control->ClientMinHeight());
      } else {
        r.left += shift;
        r.right += shift;
        if (align == TdxBarItemAlign::iaClient) r.right = std::max<LONG>(length, r.left + control->ClientMinWidth());
      }
      // An aligned control uses up the row, so a following control that has any length fails the
      // fit test and ends the loop.
      x = length;
      if (i + 1 < count) hides_rest_ = true;
    } else {
      x += s + n;
    }
    link->ItemRect = r;
    link->RowHeight = row_height;
    if (multi) row_height = std::max(row_height, c);
    last_placed = i;
  }
  if (last_placed >= 0 && item_links_->ShownItems(last_placed)->Control()) {
    item_links_->ShownItems(last_placed)->Control()->LastShown = true;
  }
  // With nothing placed, last_placed is -1 and the loop in FinishRow does not run.
  if (multi) FinishRow(row_start, last_placed, row_height, column_width);
}

// ---- sizes ---------------------------------------------------------------------------

SIZE TdxBarControl::OneRowSize(int length, int* fitting) {
  int width = 0, height = 0, placed = 0;
  int separator = BeginGroupSize();
  for (int i = 0; i < item_links_->ShownItemCount(); ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    if (!link->Control()) link->CreateControl();
    TdxBarItemControl* control = link->Control();
    if (!control) continue;
    bool vertical = IsVertical();
    int n = vertical ? control->ItemHeight() : control->ItemWidth();
    int c = vertical ? control->ItemWidth() : control->ItemHeight();
    int s = link->BeginGroup() && width > 0 ? separator : 0;
    // The first control counts even if it alone is too long, matching the rule in
    // CalcControlsPositions.
    if (placed > 0 && width + s + n > length) break;
    width += s + n;
    height = std::max(height, c);
    ++placed;
  }
  if (fitting) *fitting = placed;
  return SIZE{width, height};
}

// Fills rows greedily and records the breaks in StartsNewRow. The open row has length p and cross
// size r; t sums the closed rows with their gaps, and m is the longest of them. On overflow the
// break moves back to the row's last group start, if it has one, so that a group stays together.
SIZE TdxBarControl::WrapSize(int length, bool vertical, bool reserve_mark) {
  if (reserve_mark && MarkExists()) length -= kMark;
  int separator = BeginGroupSize();
  int p = 0, r = 0, t = 0, m = 0;
  int group = -1, group_p = 0, group_r = 0;
  bool break_next_group = false;
  int count = item_links_->ShownItemCount();
  for (int i = 0; i < count; ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    if (!link->Control()) link->CreateControl();
    TdxBarItemControl* control = link->Control();
    if (!control) continue;
    int n = vertical ? control->ItemHeight() : control->ItemWidth();
    int c = vertical ? control->ItemWidth() : control->ItemHeight();
    bool begins = link->BeginGroup();
    int s = begins && p >= 1 ? separator : 0;
    bool forced = break_next_group && begins && p > 0;
    bool fits = !(p > 0 && p + s + n > length) && !forced;
    if (fits) {
      control->StartsNewRow = false;
      if (begins && p >= 1) {
        group = i;
        group_p = p;
        group_r = r;
      }
      p += s + n;
      r = std::max(r, c);
      continue;
    }
    if (forced) break_next_group = false;
    if (group >= 0) {
      // The row is broken at its last group start instead; the row that begins there may
      // be broken at a group start of its own.
      TdxBarItemLink* start = item_links_->ShownItems(group);
      TdxBarItemControl* start_control = start->Control();
      start_control->StartsNewRow = true;
      // With length 100, a gap of 6 and widths 40, 40 and 30, the second starting a group, the
      // third would reach 116. The second then opens a new row, m becomes 40, p restarts at 40,
      // and the third brings it to 70.
      t += separator + group_r;
      m = std::max(m, group_p);
      p = vertical ? start_control->ItemHeight() : start_control->ItemWidth();
      r = vertical ? start_control->ItemWidth() : start_control->ItemHeight();
      // The scan resumes just after the group start, which is now the first control of its row.
      // Forgetting it means a further step back must end at a later link, so the loop cannot
      // circle.
      i = group;
      group = -1;
      continue;
    }
    control->StartsNewRow = true;
    // A row that had to break without a group start in it: the next group start breaks
    // too, once (a break it makes itself arms nothing).
    if (!forced) break_next_group = true;
    t += s + r;
    m = std::max(m, p);
    p = n;
    r = c;
    group = -1;
  }
  int along = std::max(p, m), across = t + r;
  if (CaptionButtonsShown()) {
    SIZE zone = CaptionButtonZone();
    int zone_along = vertical ? zone.cy : zone.cx, zone_across = vertical ? zone.cx : zone.cy;
    // The last row takes the buttons if it has room, otherwise they cost an extra line. With p =
    // 70, a zone of 50 and length 100 they need 120, so across grows instead.
    if (p + zone_along <= length) {
      along = std::max(along, p + zone_along);
      if (count == 0) across = std::max(across, zone_across);
    } else {
      across += zone_across;
    }
  }
  return vertical ? SIZE{across, along} : SIZE{along, across};
}

// A one-row bar can shrink along its length to its first control, which is placed whatever the
// room; a wrapping bar must hold its largest one. Callers have to check item_links_ and manager_
// first, as neither is tested here.
TdxBarControl::SizeExtents TdxBarControl::ComputeExtents() {
  SizeExtents e{};
  bool vertical = IsVertical();
  bool multi = MultiLine();
  bool mark = MarkExists();
  SIZE zone = CaptionButtonZone();
  int largest_width = 0, largest_height = 0, sum_width = 0, sum_height = 0;
  int first_width = 0, first_height = 0;
  int separator = BeginGroupSize();
  bool first = true;
  for (int i = 0; i < item_links_->ShownItemCount(); ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    if (!link->Control()) link->CreateControl();
    TdxBarItemControl* control = link->Control();
    if (!control) continue;
    int w = control->ItemWidth(), h = control->ItemHeight();
    largest_width = std::max(largest_width, w);
    largest_height = std::max(largest_height, h);
    int s = link->BeginGroup() && !first ? separator : 0;
    // The full sizes count the separators both ways (across they part the rows or columns).
    sum_width += w + s;
    sum_height += h + s;
    if (first) {
      first_width = w;
      first_height = h;
      first = false;
    }
  }
  // With no control to measure, the manager's button size keeps the bar from shrinking to nothing.
  if (first) {
    largest_width = first_width = manager_->ButtonWidth();
    largest_height = first_height = manager_->ButtonHeight();
  }
  e.min_width = (vertical || multi) ? std::max(largest_width, static_cast<int>(zone.cx)) : first_width + zone.cx;
  // The mark takes room along a docked bar only (a floating bar has it in its caption).
  bool horizontal = !vertical && !IsFloating();
  if (horizontal && mark) e.min_width += kMark;
  e.min_height = (!vertical || multi) ? std::max(largest_height, static_cast<int>(zone.cy)) : first_height + zone.cy;
  if (vertical && mark) e.min_height += kMark;
  e.full_width = (vertical && !multi) ? std::max(largest_width, static_cast<int>(zone.cx))
                                      : sum_width + zone.cx + (horizontal && mark ? kMark : 0);
  e.full_width = std::max(e.full_width, e.min_width);
  e.full_height = (!vertical && !multi) ? std::max(largest_height, static_cast<int>(zone.cy))
                                        : sum_height + zone.cy + (vertical && mark ? kMark : 0);
  e.full_height = std::max(e.full_height, e.min_height);
  return e;
}

TdxBarControl::SizeExtents TdxBarControl::ComputeExtentsFor(TdxBarDockingStyle style) {
  const TdxBarDockingStyle saved = docking_style_;
  docking_style_ = style;
  // The returned extents are computed before this destructor runs, so they belong to the requested
  // style while the caller finds docking_style_ as it was. An exception restores it too.
  struct Restore {
    TdxBarDockingStyle& field;
    TdxBarDockingStyle value;
    ~Restore() { field = value; }
  } restore{docking_style_, saved};
  return ComputeExtents();
}

SIZE TdxBarControl::MinSize(TdxBarDockingStyle style) {
  if (!item_links_ || !manager_) return SIZE{0, 0};
  SizeExtents e = ComputeExtentsFor(style);
  return SIZE{e.min_width, e.min_height};
}

SIZE TdxBarControl::FullSize(TdxBarDockingStyle style) {
  if (!item_links_ || !manager_) return SIZE{0, 0};
  SizeExtents e = ComputeExtentsFor(style);
  return SIZE{e.full_width, e.full_height};
}

int TdxBarControl::MinLength(TdxBarDockingStyle style) {
  SIZE size = MinSize(style);
  return style == TdxBarDockingStyle::dsLeft || style == TdxBarDockingStyle::dsRight ? size.cy : size.cx;
}

int TdxBarControl::FullLength(TdxBarDockingStyle style) {
  SIZE size = FullSize(style);
  return style == TdxBarDockingStyle::dsLeft || style == TdxBarDockingStyle::dsRight ? size.cy : size.cx;
}

// Besides returning a size, this leaves state behind: the StartsNewRow marks when wrapping, and
// the recent-item count on a one-row horizontal bar. Each call overwrites what the one before
// left, so the last call before placing the controls should be for the size really used.
SIZE TdxBarControl::GetSize(TdxBarDockingStyle style, int length) {
  if (!item_links_ || !manager_) return SIZE{23, 22};
  TdxBarDockingStyle saved = docking_style_;
  // IsVertical, MultiLine and the measuring helpers read this member, so it holds the requested
  // style until the end. A return added in between would have to restore it.
  docking_style_ = style;
  bool vertical = IsVertical();
  bool multi = MultiLine();
  bool mark = MarkExists();
  SIZE zone = CaptionButtonZone();
  SizeExtents e = ComputeExtents();
  SIZE result;
  if (!multi && vertical) {
    result = SIZE{e.min_width, e.full_height};
  } else if (!multi) {
    int available = std::max(length, e.min_width) - zone.cx - (mark ? kMark : 0);
    if (item_links_->RecentItemsActive()) {
      // As many of the most recently used links as fit in the row (at least one), in
      // their order on the bar.
      int links = item_links_->VisibleItemCount();
      int shown = 1;
      // Shows one link more each time until the row cannot hold them all. If 4 of 6 links fit and
      // 5 do not, the count ends at 4; if all 6 fit it is set to -1.
      for (int k = 2; k <= links; ++k) {
        item_links_->SetRecentItemCount(k);
        int fitting = 0;
        OneRowSize(available, &fitting);
        if (fitting < item_links_->ShownItemCount()) break;
        shown = k;
      }
      item_links_->SetRecentItemCount(shown < links ? shown : -1);
    }
    SIZE row = OneRowSize(available);
    result.cx = std::max(e.min_width, static_cast<int>(row.cx) + (mark ? kMark : 0)) + zone.cx;
    result.cy = std::max(static_cast<int>(row.cy), std::max(e.min_height, static_cast<int>(zone.cy)));
  } else if (vertical) {
    // Columns within the height given, from the right edge.
    result = WrapSize(std::max(length, e.min_height), true, true);
    if (mark) result.cy += kMark;
    result.cx = std::max(result.cx, static_cast<LONG>(e.min_width));
    result.cy = std::max(result.cy, static_cast<LONG>(e.min_height));
  } else {
    int wrap_length = std::max(length, e.min_width);
    // A floating bar reserves nothing for the mark. For a docked one, WrapSize took kMark off the
    // length, and the next line adds it to the result again.
    result = WrapSize(wrap_length, false, !IsFloating());
    if (!IsFloating() && mark) result.cx += kMark;
    result.cx = std::max(result.cx, static_cast<LONG>(e.min_width));
    result.cy = std::max(result.cy, static_cast<LONG>(e.min_height));
  }
  docking_style_ = saved;
  return result;
}

// GetSize answers how far a bar reaches across for a given length, not the reverse, so shorter and
// shorter lengths are tried: less room along the bar means more rows.
SIZE TdxBarControl::GetSizeAcross(TdxBarDockingStyle style, int across) {
  if (!item_links_) return SIZE{23, 22};
  bool vertical = style == TdxBarDockingStyle::dsLeft || style == TdxBarDockingStyle::dsRight;
  auto along_of = [&](SIZE s) { return static_cast<int>(vertical ? s.cy : s.cx); };
  auto across_of = [&](SIZE s) { return static_cast<int>(vertical ? s.cx : s.cy); };
  // The length shrinks one pixel at a time from one full row (column) until the size
  // across reaches the request or stops changing.
  SIZE size = GetSize(style, 30000);
  int length = along_of(size);
  // GetSize raises a length of 0 to the minimum extent, which gives the lower end of the search.
  int minimum = along_of(GetSize(style, 0));
  while (across_of(size) < across && length > minimum) {
    --length;
    SIZE next = GetSize(style, length);
    if (next.cy != size.cy || next.cx != size.cx) size = next;
    if (along_of(next) > length) length = along_of(next);
  }
  return size;
}

SIZE TdxBarControl::WindowSizeFor(TdxBarDockingStyle style, TdxDockControl* site) {
  int frame_w = bar_ ? bar_->NonClientWidth(style) : 0;
  int frame_h = bar_ ? bar_->NonClientHeight(style) : 0;
  if (style == TdxBarDockingStyle::dsNone) {
    SIZE size = GetSize(style, bar_ ? bar_->FloatClientWidth() : 0);
    return SIZE{size.cx + frame_w, size.cy + frame_h};
  }
  bool vertical = style == TdxBarDockingStyle::dsLeft || style == TdxBarDockingStyle::dsRight;
  int site_length = 0;
  if (site) site_length = vertical ? site->ClientHeight() : site->ClientWidth();
  bool whole_row = bar_ && bar_->WholeRow();
  int length;
  if (whole_row) {
    // GetSize works on the client area, so the frame comes off the site's length first; window
    // adds it again below.
    length = site_length - (vertical ? frame_h : frame_w);
  } else {
    SIZE full = GetSize(style, 30000);
    length = vertical ? full.cy : full.cx;
  }
  SIZE size = GetSize(style, length);
  SIZE window{size.cx + frame_w, size.cy + frame_h};
  // Wrapped rows seldom fill the length exactly, so a whole-row bar takes the site's length as it
  // is.
  if (whole_row && site) {
    if (vertical) {
      window.cy = site_length;
    } else {
      window.cx = site_length;
    }
  }
  return window;
}

// Widens the item across its whole row, undoing the centring. On a horizontal bar, an item 22 high
// at y = 25 in a row of 24 grows by 1 and covers y = 24 to 48.
RECT TdxBarControl::GetControlRect(const TdxBarItemControl* control, int) const {
  RECT r = GetItemRect(control);
  if (::IsRectEmpty(&r) || !control || !control->ItemLink()) return r;
  int row = control->ItemLink()->RowHeight;
  if (IsVertical()) {
    int size = r.right - r.left;
    int grow = (row - size) / 2;
    r.left -= grow;
    r.right = r.left + row;
  } else {
    int size = r.bottom - r.top;
    int grow = (row - size) / 2;
    r.top -= grow;
    r.bottom = r.top + row;
  }
  return r;
}

HRGN TdxBarControl::GetControlRegion(const TdxBarItemControl* control) const {
  HRGN region = TCustomdxBarControl::GetControlRegion(control);
  if (region && control && !::IsRectEmpty(&control->SeparatorRect)) {
    // The gap before a group start joins its control's region. CombineRgn copies the shape, so gap
    // can be deleted right after; a null region from the base class stays null.
    HRGN gap = ::CreateRectRgnIndirect(&control->SeparatorRect);
    ::CombineRgn(region, region, gap, RGN_OR);
    ::DeleteObject(gap);
  }
  return region;
}

TCustomdxBarControl::ControlHit TdxBarControl::ControlAtPos(POINT client_point) const {
  ControlHit hit = TCustomdxBarControl::ControlAtPos(client_point);
  if (hit.control || !item_links_) return hit;
  RECT client{0, 0, ClientWidth(), ClientHeight()};
  if (!::PtInRect(&client, client_point)) return hit;
  bool vertical = IsVertical();
  for (int i = 0; i < item_links_->ShownItemCount(); ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    TdxBarItemControl* control = link->Control();
    if (!control || !control->LastShown || ::IsRectEmpty(&link->ItemRect)) continue;
    RECT r = GetControlRect(control, 1);
    // Comparing just the coordinate across the bar lets a point anywhere along the row match, so
    // empty space beside the controls counts as a hit on the row's last one.
    bool spans = vertical ? client_point.x >= r.left && client_point.x < r.right
                          : client_point.y >= r.top && client_point.y < r.bottom;
    if (!spans) continue;
    hit.control = control;
    hit.outside_inner = true;
    hit.vertical = vertical;
    TdxBarItemAlign align = control->EffectiveAlign();
    int start = vertical ? r.top : r.left;
    int at = vertical ? client_point.y : client_point.x;
    // Free space can also lie before a centred or right-aligned control. For one from x = 90 to
    // 150, a point at 60 sets near_start and one at 170 does not.
    hit.near_start = (align == TdxBarItemAlign::iaCenter || align == TdxBarItemAlign::iaRight) && at < start;
    return hit;
  }
  return hit;
}

bool TdxBarControl::CustomizingAllowed() const {
  // Either permission is enough: the bar's own flag can allow customizing where the base class
  // does not.
  return TCustomdxBarControl::CustomizingAllowed() || (bar_ && bar_->AllowCustomizing);
}
