// Table layout: column count and border metrics, minimum and maximum column widths with
// spans, the table width, the column widths, rows placed with row spans and vertical
// alignment, the caption, and moving a laid-out table.
//
// Percentage cell widths make the table as wide as the widest row asks (at most 100 %),
// not the sum over all rows. Sums and products are computed in 64 bits. The work and the
// memory grow with the cells, never with rows × columns: the columns are kept as runs of
// equal columns and row spans as runs of covered columns (html_table_grid.h), so spans at
// their limits cost no more than ordinary cells.
#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "html/html_document.h"
#include "html/html_node_classes.h"
#include "html/html_table_grid.h"
#include "html/html_table_rows.h"

namespace {

using Run = THtmlColumnRuns::Run;
constexpr THtmlColumnRuns::Field kMin = &Run::min, kMax = &Run::max, kWidth = &Run::width;

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

TIpHtmlVAlign3 RowVAlign(TIpHtmlVAlign v) {
  switch (v) {
    case TIpHtmlVAlign::hvaTop: return TIpHtmlVAlign3::hva3Top;
    case TIpHtmlVAlign::hvaBottom: return TIpHtmlVAlign3::hva3Bottom;
    default: return TIpHtmlVAlign3::hva3Middle;
  }
}

}  // namespace

void TIpHtmlNodeTABLE::RowCells::iterator::Settle() {
  for (const int count = row_.ChildCount(); index_ < count; ++index_) {
    cell_ = row_.ChildNode(index_)->AsCell();
    if (cell_ != nullptr) return;
  }
}

TIpHtmlNodeTABLE::RowCells::iterator TIpHtmlNodeTABLE::RowCells::end() const { return iterator(row_, row_.ChildCount()); }

// ---- A: columns and border metrics ----

void TIpHtmlNodeTABLE::CountColumns() {
  if (ColCount != -1) return;
  // As many columns as the widest row takes beside the cells that span down into it from
  // the rows above, up to the bound.
  int32_t count = 0;
  THtmlSpanGrid grid(kMaxHtmlColSpan);
  ForEachRow(true, [&](TIpHtmlNodeTR& row) {
    grid.NextRow();
    int32_t column = 0;
    for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
      column = grid.Place(grid.Free(column), cell->Colspan, cell->Rowspan);
    }
    count = std::max(count, column);
  });
  ColCount = count;
  CS2 = cell_spacing_ / 2;
  if (cell_spacing_ >= 1 && CS2 == 0) CS2 = 1;
  RUV = RUH = 0;
  switch (rules_) {
    case TIpHtmlRules::hrGroups: RUV = RUH = 1; break;
    case TIpHtmlRules::hrRows: RUH = 1; break;
    case TIpHtmlRules::hrCols: RUV = 1; break;
    case TIpHtmlRules::hrAll: RUV = RUH = 1; break;
    default: break;
  }
  BL = BR = BT = BB = 0;
  switch (frame_) {
    case TIpHtmlFrameProp::hfAbove: BT = border_; break;
    case TIpHtmlFrameProp::hfBelow: BB = border_; break;
    case TIpHtmlFrameProp::hfHSides: BT = BB = border_; break;
    case TIpHtmlFrameProp::hfLhs: BL = border_; break;
    case TIpHtmlFrameProp::hfRhs: BR = border_; break;
    case TIpHtmlFrameProp::hfvSides: BL = BR = border_; break;
    case TIpHtmlFrameProp::hfBox:
    case TIpHtmlFrameProp::hfBorder: BL = BR = BT = BB = border_; break;
    default: break;
  }
}

// ---- B: minimum and maximum width ----

void TIpHtmlNodeTABLE::CalcMinMaxWidth(int32_t& min, int32_t& max) {
  if (CalcMinWidth == -1 || CalcMaxWidth == -1) ComputeMinMaxWidth();
  min = CalcMinWidth;
  max = CalcMaxWidth;
}

void TIpHtmlNodeTABLE::ComputeMinMaxWidth() {
  CountColumns();
  CalcMinWidth = CalcMaxWidth = 0;
  Columns.Reset(std::max(ColCount, 0));
  if (ColCount > 0) {
    struct Deferred {
      int32_t min, max, column, span;
    };
    std::vector<Deferred> deferred;
    // The rows in the order they are placed: a span from one group into the next covers
    // the columns it covers there.
    THtmlSpanGrid grid(ColCount);
    ForEachRow(true, [&](TIpHtmlNodeTR& row) {
      grid.NextRow();
      int32_t column = grid.Free(0);
      for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
        column = grid.Free(column);
        int32_t cell_min = 0, cell_max = 0;
        cell->CalcMinMaxWidth(*Props, cell_min, cell_max);
        if (cell->Width() && cell->Width()->LengthType() == TIpHtmlLengthType::hlAbsolute) {
          if (cell->GetContainerWidth() >= cell->Width()->LengthValue()) {
            cell_min = std::max<int32_t>(
                cell_min, Clamp32(int64_t{cell->Width()->LengthValue()} - 2 * int64_t{cell_padding_} - 2 * CS2 - RUV));
          }
          cell_max = cell_min;
        }
        cell->CalcWidthMin = cell_min;
        cell->CalcWidthMax = cell_max;
        if (column < ColCount) {
          int32_t span = std::min(cell->Colspan, ColCount - column);
          if (cell->Colspan < 2) {
            Columns.Spread(kMin, column, span, cell_min, false);
            Columns.Spread(kMax, column, span, cell_max, false);
            // Only the cell's own column can have changed.
            if (span == 1) {
              auto [from, to] = Columns.Range(column, column + 1);
              for (int i = from; i < to; ++i) {
                Run& run = Columns.RunAt(i);
                if (run.min > run.max) std::swap(run.min, run.max);
              }
            }
          } else {
            deferred.push_back({cell_min, cell_max, column, span});
          }
        }
        column = grid.Place(column, cell->Colspan, cell->Rowspan);
      }
    });
    for (const Deferred& d : deferred) {
      Columns.Spread(kMin, d.column, d.span, d.min, true);
      Columns.Spread(kMax, d.column, d.span, d.max, true);
    }
    int64_t overhead = int64_t{BL} + BR + 2 * int64_t{CS2} + RUV +
                       int64_t{ColCount} * (2 * int64_t{cell_padding_} + 2 * int64_t{CS2} + RUV);
    CellOverhead = Clamp32(overhead);
    int64_t sum_min = overhead, sum_max = overhead;
    for (int i = 0; i < Columns.RunCount(); ++i) {
      Run& run = Columns.RunAt(i);
      run.max = std::max(run.min, run.max);
      sum_min += int64_t{run.count} * run.min;
      sum_max += int64_t{run.count} * run.max;
    }
    CalcMinWidth = Clamp32(sum_min);
    CalcMaxWidth = Clamp32(sum_max);
  }
  if (Width && Width->LengthType() == TIpHtmlLengthType::hlAbsolute) {
    CalcMinWidth = std::max(CalcMinWidth, Width->LengthValue());
    CalcMaxWidth = std::max(CalcMaxWidth, CalcMinWidth);
  }
}

// ---- C to G: the layout at an available width ----

THtmlSize TIpHtmlNodeTABLE::GetDimensions(int32_t available_width) {
  if (!size_width_set_ || size_width_ != available_width) {
    size_width_set_ = false;
    CalcSize(available_width);
    size_width_ = available_width;
    size_width_set_ = true;
  }
  return {BorderRect2.Width(), BorderRect2.Height()};
}

void TIpHtmlNodeTABLE::CalcSize(int32_t available) {
  CalcTableWidth = 0;
  int32_t min = 0, max = 0;
  CalcMinMaxWidth(min, max);
  BorderRect = BorderRect2 = {0, 0, available, INT32_MAX};
  FCaption = nullptr;
  if (ColCount <= 0) {
    BorderRect = BorderRect2 = {};
    return;
  }
  // C: the table width.
  int64_t width = 0;
  if (!Width || Width->LengthType() == TIpHtmlLengthType::hlUndefined) {
    int64_t percent = 0;
    ForEachRow(false, [&](TIpHtmlNodeTR& row) {
      int64_t row_percent = 0;
      for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
        if (cell->Width() && cell->Width()->LengthType() == TIpHtmlLengthType::hlPercent) row_percent += cell->Width()->LengthValue();
      }
      percent = std::max(percent, row_percent);
    });
    percent = std::min<int64_t>(percent, 100);
    width = percent != 0 ? std::max<int64_t>(min, RoundHalfEven(percent * available, 100))
                         : std::max<int64_t>(min, std::min<int64_t>(max, available));
  } else if (Width->LengthType() == TIpHtmlLengthType::hlAbsolute) {
    width = std::max<int64_t>(Width->LengthValue(), min);
  } else {
    width = std::max<int64_t>(min, RoundHalfEven(int64_t{Width->LengthValue()} * available, 100));
  }
  CalcTableWidth = Clamp32(width);
  SizeColumns();
  // E: caption above, column starts.
  for (int k = 0; k < ChildCount(); ++k) {
    auto* caption = dynamic_cast<TIpHtmlNodeCAPTION*>(ChildNode(k));
    if (caption == nullptr) continue;
    FCaption = caption;
    if (caption->Align != TIpHtmlVAlignment2::hva2Bottom) {
      caption->Layout(*Props, BorderRect2);
      BorderRect.top = caption->PageRect.bottom;
    }
  }
  const int64_t cell_extra = 2 * int64_t{cell_padding_} + 2 * CS2;
  int64_t start = int64_t{BL} + CS2 + RUV;
  for (int i = 0; i < Columns.RunCount(); ++i) {
    Run& run = Columns.RunAt(i);
    run.start = start;
    run.step = int64_t{run.width} + cell_extra + RUV;
    start += run.step * run.count;
  }
  // F: the rows. Cells whose row span ends in a row share that row's bottom; they are
  // listed by that row. A span reaching past the last row ends there, so that the table
  // holds its cells.
  int64_t y = int64_t{BorderRect.top} + BT;
  int64_t last_row = -1;
  ForEachRow(true, [&](TIpHtmlNodeTR&) { ++last_row; });
  std::map<int64_t, std::vector<THtmlRect*>> ending;
  // A finished row's list and the row's placed cells keep their room for the next row.
  std::vector<THtmlRect*> spare_list;
  std::vector<std::pair<TIpHtmlNodeTableHeaderOrCell*, int32_t>> placed;
  THtmlSpanGrid grid(ColCount);
  int64_t row_index = -1;
  ForEachRow(true, [&](TIpHtmlNodeTR& row) {
    grid.NextRow();
    ++row_index;
    TIpHtmlVAlign3 row_valign = RowVAlign(row.VAlign);
    TIpHtmlAlign row_align = row.Align == TIpHtmlAlign::haDefault ? TIpHtmlAlign::haLeft : row.Align;
    auto place = [&](TIpHtmlNodeTableHeaderOrCell& cell, int32_t column, int64_t offset) {
      int32_t last = column + std::max(std::min(cell.Colspan, ColCount - column), 1) - 1;
      int64_t left = int64_t{BorderRect.left} + Clamp32(Columns.Start(column));
      int64_t top = y + CS2 + RUH;
      int64_t right = left + (Columns.Start(last) - Columns.Start(column)) + Columns.Get(kWidth, last) + cell_extra;
      cell.PadRect = {Clamp32(left + CS2), Clamp32(top), Clamp32(right - CS2), Clamp32(top)};
      THtmlRect inner{Clamp32(left + cell_padding_ + CS2), Clamp32(top + cell_padding_ + offset),
                      Clamp32(right - cell_padding_ - CS2), INT32_MAX};
      cell.LayoutInCell(*Props, row_valign, row_align, inner);
      int64_t content_top = int64_t{inner.top};
      int64_t bottom = cell.ElementQueue.empty() ? content_top : int64_t{cell.PageRect.bottom};
      if (const TIpHtmlPixels* height = cell.Height(); height != nullptr && height->Value() > bottom - content_top) {
        bottom = content_top + height->Value();
      }
      cell.PadRect.bottom = Clamp32(bottom + cell_padding_);
    };
    auto row_end = [&] {
      int64_t end = 0;
      auto found = ending.find(row_index);
      if (found == ending.end()) return end;
      for (THtmlRect* rect : found->second) end = std::max<int64_t>(end, rect->bottom);
      for (THtmlRect* rect : found->second) rect->bottom = Clamp32(end);
      return end;
    };
    placed.clear();
    int32_t column = grid.Free(0);
    for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
      column = grid.Free(column);
      if (column < ColCount) {
        place(*cell, column, 0);
        ending.try_emplace(std::min(row_index + cell->Rowspan - 1, last_row), std::move(spare_list))
            .first->second.push_back(&cell->PadRect);
        placed.emplace_back(cell, column);
      }
      column = grid.Place(column, cell->Colspan, cell->Rowspan);
    }
    int64_t end = row_end();
    for (auto [cell, at] : placed) {
      int64_t height = end - y;
      int64_t content = cell->ElementQueue.empty() ? 0 : int64_t{cell->PageRect.Height()};
      TIpHtmlVAlign3 valign = cell->VAlign == TIpHtmlVAlign3::hva3Default ? row_valign : cell->VAlign;
      int64_t offset = valign == TIpHtmlVAlign3::hva3Middle ? (height - content) / 2
                       : valign == TIpHtmlVAlign3::hva3Bottom ? height - content
                                                              : 0;
      if (offset > 0) place(*cell, at, offset);
    }
    end = row_end();
    y = std::max(end, y);
    if (auto found = ending.find(row_index); found != ending.end()) {
      spare_list = std::move(found->second);
      spare_list.clear();
      ending.erase(found);
    }
  });
  // G: the bottom and a caption below.
  y += int64_t{CS2} + RUH + BB;
  BorderRect.right = BorderRect2.right = Clamp32(int64_t{BorderRect.left} + CalcTableWidth);
  BorderRect.bottom = BorderRect2.bottom = Clamp32(y);
  if (BorderRect.Height() > 0 && BorderRect.Width() == 0) ++BorderRect.right;
  if (BorderRect2.Height() > 0 && BorderRect2.Width() == 0) ++BorderRect2.right;
  if (FCaption != nullptr && FCaption->Align == TIpHtmlVAlignment2::hva2Bottom) {
    FCaption->Layout(*Props, {BorderRect.left, BorderRect.bottom, BorderRect.right, INT32_MAX});
    BorderRect2.bottom = FCaption->PageRect.bottom;
  }
}

// D: the column widths at CalcTableWidth.
void TIpHtmlNodeTABLE::SizeColumns() {
  int32_t max = CalcMaxWidth;
  for (int i = 0; i < Columns.RunCount(); ++i) {
    Run& run = Columns.RunAt(i);
    run.width = CalcTableWidth < max ? run.min : run.max;
  }
  const int64_t content = int64_t{CalcTableWidth} - CellOverhead;
  int64_t sum = Columns.Sum(kWidth, 0, ColCount);
  // Explicit cell widths. Widths only grow here: once no room is left, no later row has any.
  THtmlSpanGrid grid(ColCount);
  bool room = true;
  ForEachRow(true, [&](TIpHtmlNodeTR& row) {
    if (!room) return;
    int64_t spare = content - sum;
    if (spare <= 0) {
      room = false;
      return;
    }
    grid.NextRow();
    int32_t column = grid.Free(0);
    for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
      column = grid.Free(column);
      int64_t request = -1;
      if (cell->Width() && cell->Width()->LengthType() == TIpHtmlLengthType::hlAbsolute) {
        request = int64_t{cell->Width()->LengthValue()} - 2 * int64_t{cell_padding_} - 2 * CS2 - RUV;
      } else if (cell->Width() && cell->Width()->LengthType() == TIpHtmlLengthType::hlPercent) {
        request = RoundHalfEven(int64_t{cell->Width()->LengthValue()} * content, 100);
      }
      int32_t span = column < ColCount ? std::min(cell->Colspan, ColCount - column) : 0;
      if (request >= 0 && span > 0) {
        const int32_t end = column + span;
        int64_t span_sum = Columns.Sum(kWidth, column, end);
        int64_t gain = std::min(spare, request - span_sum);
        // Nothing changes when even the widest column's share rounds to 0.
        if (span_sum != 0 && gain > 0 && int64_t{Columns.Max(kWidth, column, end)} * gain > span_sum / 2) {
          auto [from, to] = Columns.Range(column, end);
          for (int i = from; i < to; ++i) {
            Run& run = Columns.RunAt(i);
            int32_t grown = Clamp32(run.width + RoundHalfEven(int64_t{run.width} * gain, span_sum));
            sum += int64_t{run.count} * (int64_t{grown} - run.width);
            run.width = grown;
          }
        } else if (span_sum == 0) {
          // Never narrower than nothing, even when an earlier cell used up the room.
          int32_t share = Clamp32(std::max<int64_t>(std::min(request, spare), 0) / span);
          auto [from, to] = Columns.Range(column, end);
          for (int i = from; i < to; ++i) {
            Run& run = Columns.RunAt(i);
            sum += int64_t{run.count} * (int64_t{share} - run.width);
            run.width = share;
          }
        }
        spare = content - sum;
      }
      column = grid.Place(column, cell->Colspan, cell->Rowspan);
    }
  });
  // The room left is shared: in proportion up to each column's maximum, then evenly among
  // the columns below their maximum, then up to the maxima from the first column, then
  // evenly among all.
  const int64_t target = std::max<int64_t>(content, 0);
  if (sum > 0 && sum < target) {
    int64_t extra = target - sum, before = sum;
    for (int i = 0; i < Columns.RunCount(); ++i) {
      Run& run = Columns.RunAt(i);
      int64_t grown = run.width + RoundHalfEven(int64_t{run.width} * extra, before);
      int32_t now = grown <= run.max ? Clamp32(grown) : std::max(run.width, run.max);
      sum += int64_t{run.count} * (int64_t{now} - run.width);
      run.width = now;
    }
  }
  if (sum < target) {
    int64_t extra = target - sum;
    int64_t each = extra / ColCount, more = extra % ColCount;
    for (int i = 0; i < Columns.RunCount(); ++i) {
      Run& run = Columns.RunAt(i);
      if (run.width >= run.max) continue;
      if (more > 0 && more < run.count) Columns.Split(Clamp32(int64_t{run.first} + more));
      Run& part = Columns.RunAt(i);
      int64_t add = each + (more > 0 ? 1 : 0);
      if (more > 0) more -= part.count;
      sum += int64_t{part.count} * (int64_t{Clamp32(part.width + add)} - part.width);
      part.width = Clamp32(part.width + add);
    }
  }
  if (sum < target) {
    int64_t extra = target - sum;
    for (int i = 0; i < Columns.RunCount() && extra > 0; ++i) {
      Run& run = Columns.RunAt(i);
      int64_t gain = int64_t{run.max} - run.width;
      if (gain <= 0) continue;
      int64_t whole = std::min<int64_t>(run.count, extra / gain);
      if (whole < run.count) {
        // These columns take their whole gain, the next one what is left, the rest nothing.
        if (whole > 0) {
          Columns.Split(Clamp32(int64_t{run.first} + whole));
        } else {
          Columns.Split(run.first + 1);
        }
      }
      Run& part = Columns.RunAt(i);
      int64_t each = whole > 0 ? gain : extra;
      sum += int64_t{part.count} * each;
      extra -= int64_t{part.count} * each;
      part.width = Clamp32(part.width + each);
    }
  }
  if (sum < target) {
    int64_t extra = target - sum;
    Columns.Add(kWidth, 0, ColCount, extra / ColCount);
    if (extra % ColCount > 0) Columns.Add(kWidth, 0, Clamp32(extra % ColCount), 1);
  }
}

// ---- H: placing the table ----

void TIpHtmlNodeTABLE::SetRect(const THtmlRect& target) {
  if (ColCount <= 0) return;
  int32_t dx = target.left - BorderRect2.left, dy = target.top - BorderRect2.top;
  if (dx == 0 && dy == 0) return;
  auto move = [&](THtmlRect& r) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  };
  move(BorderRect);
  move(BorderRect2);
  if (FCaption != nullptr && !FCaption->PageRect.IsEmpty()) {
    THtmlRect r = FCaption->PageRect;
    move(r);
    FCaption->Layout(*Props, r);
  }
  ForEachRow(false, [&](TIpHtmlNodeTR& row) {
    for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
      if (!cell->PadRect.IsEmpty()) move(cell->PadRect);
      if (!cell->PageRect.IsEmpty()) {
        THtmlRect r = cell->PageRect;
        move(r);
        cell->MoveTo(r);
      }
    }
  });
}

// ---- The table as an inline object ----

void TIpHtmlNodeTABLE::SetProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  Props->SetNoBreak(false);
  // A BASEFONT in the caption is the caption's, not the text's after the table.
  TIpHtmlBaseFontScope base_font(*Owner, Owner->BaseFontInForce);
  TIpHtmlNodeMulti::SetProps(*Props);
}

void TIpHtmlNodeTABLE::Enqueue() {
  bool floating = Align() == TIpHtmlImageAlign::hiaLeft || Align() == TIpHtmlImageAlign::hiaRight;
  if (!floating) EnqueueElement(Owner->SoftBreak());
  EnqueueElement(Element);
  if (!floating) EnqueueElement(Owner->SoftBreak());
}

int32_t TIpHtmlNodeTABLE::GetContainerWidth() {
  if (Width && Width->LengthType() == TIpHtmlLengthType::hlAbsolute) return Width->LengthValue();
  return TIpHtmlNodeAlignInline::GetContainerWidth();
}

void TIpHtmlNodeTABLE::InvalidateSize() {
  size_width_set_ = false;
  CalcMinWidth = CalcMaxWidth = -1;
  TIpHtmlNodeAlignInline::InvalidateSize();
}

// ---- Cells ----

void TIpHtmlNodeTableHeaderOrCell::ApplyCellProps(TIpHtmlProps& cell_props, const TIpHtmlProps& table_props,
                                                  TIpHtmlAlign align, TIpHtmlVAlign3 valign) {
  cell_props.Assign(table_props);
  cell_props.SetAlignment(align);
  if (IsHeader()) cell_props.SetFontStyle(cell_props.FontStyle() | html_font::Bold);
  if (valign != TIpHtmlVAlign3::hva3Default) cell_props.SetVAlignment(valign);
  if (BgColor() != kNoHtmlColor) cell_props.SetBgColor(BgColor());
  if (Nowrap()) cell_props.SetNoBreak(true);
}

void TIpHtmlNodeTableHeaderOrCell::CalcMinMaxWidth(const TIpHtmlProps& props, int32_t& min, int32_t& max) {
  TIpHtmlProps cell_props(Owner->PropStore());
  ApplyCellProps(cell_props, props, Align, VAlign);
  TIpHtmlNodeBlock::CalcMinMaxWidth(cell_props, min, max);
  if (Nowrap()) min = max;
}

void TIpHtmlNodeTableHeaderOrCell::LayoutInCell(const TIpHtmlProps& table_props, TIpHtmlVAlign3 row_valign,
                                                TIpHtmlAlign row_align, const THtmlRect& rect) {
  // A header cell without an alignment of its own is centred.
  TIpHtmlAlign align = Align != TIpHtmlAlign::haDefault ? Align : IsHeader() ? TIpHtmlAlign::haCenter : row_align;
  TIpHtmlVAlign3 valign = VAlign == TIpHtmlVAlign3::hva3Default ? row_valign : VAlign;
  TIpHtmlProps cell_props(Owner->PropStore());
  ApplyCellProps(cell_props, table_props, align, valign);
  TIpHtmlNodeBlock::Layout(cell_props, rect);
}

// The block keeps the props of the last layout.
void TIpHtmlNodeTableHeaderOrCell::MoveTo(const THtmlRect& rect) { TIpHtmlNodeBlock::Layout(*Props, rect); }

TIpHtmlNodeTableHeaderOrCell::TIpHtmlNodeTableHeaderOrCell(TIpHtmlNode* parent) : TIpHtmlNodeBlock(parent) {}
