// Table layout: column count and border metrics, minimum and maximum column widths with
// spans, the table width, the column widths, rows placed with row spans and vertical
// alignment, the caption, and moving a laid-out table.
//
// Percentage cell widths make the table as wide as the widest row asks (at most 100 %),
// not the sum over all rows. Sums and products are computed in 64 bits.
#include <algorithm>
#include <climits>
#include <deque>

#include "html/html_document.h"
#include "html/html_node_classes.h"

namespace {

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

int32_t At(const std::vector<int32_t>& values, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : 0;
}

int32_t& Slot(std::vector<int32_t>& values, int32_t index) {
  if (static_cast<size_t>(index) >= values.size()) values.resize(static_cast<size_t>(index) + 64, 0);
  return values[static_cast<size_t>(index)];
}

TIpHtmlVAlign3 RowVAlign(TIpHtmlVAlign v) {
  switch (v) {
    case TIpHtmlVAlign::hvaTop: return TIpHtmlVAlign3::hva3Top;
    case TIpHtmlVAlign::hvaBottom: return TIpHtmlVAlign3::hva3Bottom;
    default: return TIpHtmlVAlign3::hva3Middle;
  }
}

// Raises `columns[first..first+span)` to add up to at least `value`: in proportion to what
// they hold, then one pixel each from the first; empty columns share it evenly (the first
// taking the remainder when `remainder_to_first`).
void Spread(std::vector<int32_t>& columns, int32_t first, int32_t span, int64_t value, bool remainder_to_first) {
  if (span < 1) return;
  int64_t sum = 0;
  for (int32_t k = 0; k < span; ++k) sum += At(columns, first + k);
  if (sum != 0) {
    if (value <= sum) return;
    int64_t extra = value - sum;
    for (int32_t k = 0; k < span; ++k) {
      int32_t& column = Slot(columns, first + k);
      column = Clamp32(column + RoundHalfEven(int64_t{column} * extra, sum));
    }
    int64_t now = 0;
    for (int32_t k = 0; k < span; ++k) now += At(columns, first + k);
    for (int32_t k = 0; now < value && k < span; ++k, ++now) ++Slot(columns, first + k);
    // Rounding down everywhere can leave more than one pixel per column short.
    if (now < value) Slot(columns, first) = Clamp32(At(columns, first) + (value - now));
  } else {
    for (int32_t k = 0; k < span; ++k) Slot(columns, first + k) = Clamp32(value / span);
    if (remainder_to_first) Slot(columns, first) = Clamp32(At(columns, first) + value % span);
  }
}

}  // namespace

// ---- Walking the rows ----

template <class RowFunction>
void TIpHtmlNodeTABLE::ForEachRow(bool by_group_kind, RowFunction row_function) {
  auto groups = [&](auto wanted) {
    for (int g = 0; g < ChildCount(); ++g) {
      auto* group = dynamic_cast<TIpHtmlNodeTHeadFootBody*>(ChildNode(g));
      if (group == nullptr || !wanted(group)) continue;
      for (int r = 0; r < group->ChildCount(); ++r) {
        if (auto* row = dynamic_cast<TIpHtmlNodeTR*>(group->ChildNode(r))) row_function(*row);
      }
    }
  };
  if (!by_group_kind) {
    groups([](TIpHtmlNodeTHeadFootBody*) { return true; });
    return;
  }
  groups([](TIpHtmlNodeTHeadFootBody* g) { return dynamic_cast<TIpHtmlNodeTHEAD*>(g) != nullptr; });
  groups([](TIpHtmlNodeTHeadFootBody* g) { return dynamic_cast<TIpHtmlNodeTBODY*>(g) != nullptr; });
  groups([](TIpHtmlNodeTHeadFootBody* g) { return dynamic_cast<TIpHtmlNodeTFOOT*>(g) != nullptr; });
}

std::vector<TIpHtmlNodeTableHeaderOrCell*> TIpHtmlNodeTABLE::CellsOf(TIpHtmlNodeTR& row) {
  std::vector<TIpHtmlNodeTableHeaderOrCell*> cells;
  for (int c = 0; c < row.ChildCount(); ++c) {
    if (auto* cell = dynamic_cast<TIpHtmlNodeTableHeaderOrCell*>(row.ChildNode(c))) cells.push_back(cell);
  }
  return cells;
}

void TIpHtmlNodeTABLE::SkipCovered(int32_t& column) {
  while (column < ColCount && At(RowSp, column) != 0) {
    --Slot(RowSp, column);
    ++column;
  }
}

void TIpHtmlNodeTABLE::MarkCovered(int32_t& column, const TIpHtmlNodeTableHeaderOrCell& cell) {
  for (int32_t k = 0; k < cell.Colspan; ++k) {
    SkipCovered(column);
    if (column >= ColCount) break;
    Slot(RowSp, column) = cell.Rowspan - 1;
    ++column;
  }
}

void TIpHtmlNodeTABLE::EndRow(int32_t column) {
  for (int32_t c = column; c < ColCount; ++c) {
    if (At(RowSp, c) > 0) --Slot(RowSp, c);
  }
}

// ---- A: columns and border metrics ----

void TIpHtmlNodeTABLE::CountColumns() {
  if (ColCount != -1) return;
  int64_t count = 0;
  ForEachRow(false, [&](TIpHtmlNodeTR& row) {
    int64_t sum = 0;
    for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) sum += cell->Colspan;
    count = std::max(count, sum);
  });
  ColCount = Clamp32(std::min<int64_t>(count, kMaxHtmlColSpan));
  CS2 = CellSpacing / 2;
  if (CellSpacing >= 1 && CS2 == 0) CS2 = 1;
  RUV = RUH = 0;
  switch (Rules) {
    case TIpHtmlRules::hrGroups: RUV = RUH = 1; break;
    case TIpHtmlRules::hrRows: RUH = 1; break;
    case TIpHtmlRules::hrCols: RUV = 1; break;
    case TIpHtmlRules::hrAll: RUV = RUH = 1; break;
    default: break;
  }
  BL = BR = BT = BB = 0;
  switch (Frame) {
    case TIpHtmlFrameProp::hfAbove: BT = Border; break;
    case TIpHtmlFrameProp::hfBelow: BB = Border; break;
    case TIpHtmlFrameProp::hfHSides: BT = BB = Border; break;
    case TIpHtmlFrameProp::hfLhs: BL = Border; break;
    case TIpHtmlFrameProp::hfRhs: BR = Border; break;
    case TIpHtmlFrameProp::hfvSides: BL = BR = Border; break;
    case TIpHtmlFrameProp::hfBox:
    case TIpHtmlFrameProp::hfBorder: BL = BR = BT = BB = Border; break;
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
  if (ColCount > 0) {
    RowSp.assign(static_cast<size_t>(ColCount), 0);
    ColTextWidthMin.assign(static_cast<size_t>(ColCount), 0);
    ColTextWidthMax.assign(static_cast<size_t>(ColCount), 0);
    struct Deferred {
      int32_t min, max, column, span;
    };
    std::vector<Deferred> deferred;
    ForEachRow(false, [&](TIpHtmlNodeTR& row) {
      int32_t column = 0;
      SkipCovered(column);
      for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
        SkipCovered(column);
        int32_t cell_min = 0, cell_max = 0;
        cell->CalcMinMaxWidth(*Props, cell_min, cell_max);
        if (cell->Width && cell->Width->LengthType() == TIpHtmlLengthType::hlAbsolute) {
          if (cell->GetContainerWidth() >= cell->Width->LengthValue()) {
            cell_min = std::max<int32_t>(
                cell_min, Clamp32(int64_t{cell->Width->LengthValue()} - 2 * int64_t{CellPadding} - 2 * CS2 - RUV));
          }
          cell_max = cell_min;
        }
        cell->CalcWidthMin = cell_min;
        cell->CalcWidthMax = cell_max;
        if (column < ColCount) {
          int32_t span = std::min(cell->Colspan, ColCount - column);
          if (cell->Colspan < 2) {
            Spread(ColTextWidthMin, column, span, cell_min, false);
            Spread(ColTextWidthMax, column, span, cell_max, false);
            for (int32_t c = 0; c < ColCount; ++c) {
              int32_t low = std::min(At(ColTextWidthMin, c), At(ColTextWidthMax, c));
              int32_t high = std::max(At(ColTextWidthMin, c), At(ColTextWidthMax, c));
              Slot(ColTextWidthMin, c) = low;
              Slot(ColTextWidthMax, c) = high;
            }
          } else {
            deferred.push_back({cell_min, cell_max, column, span});
          }
        }
        MarkCovered(column, *cell);
      }
      EndRow(column);
    });
    for (const Deferred& d : deferred) {
      Spread(ColTextWidthMin, d.column, d.span, d.min, true);
      Spread(ColTextWidthMax, d.column, d.span, d.max, true);
    }
    for (int32_t c = 0; c < ColCount; ++c) Slot(ColTextWidthMax, c) = std::max(At(ColTextWidthMin, c), At(ColTextWidthMax, c));
    int64_t overhead = int64_t{BL} + BR + 2 * int64_t{CS2} + RUV +
                       int64_t{ColCount} * (2 * int64_t{CellPadding} + 2 * int64_t{CS2} + RUV);
    CellOverhead = Clamp32(overhead);
    int64_t sum_min = overhead, sum_max = overhead;
    for (int32_t c = 0; c < ColCount; ++c) {
      sum_min += At(ColTextWidthMin, c);
      sum_max += At(ColTextWidthMax, c);
    }
    CalcMinWidth = Clamp32(sum_min);
    CalcMaxWidth = Clamp32(sum_max);
    RowSp.assign(static_cast<size_t>(ColCount), 0);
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
        if (cell->Width && cell->Width->LengthType() == TIpHtmlLengthType::hlPercent) row_percent += cell->Width->LengthValue();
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
  // D: column widths.
  ColWidth.assign(static_cast<size_t>(ColCount), 0);
  for (int32_t c = 0; c < ColCount; ++c) Slot(ColWidth, c) = CalcTableWidth < max ? At(ColTextWidthMin, c) : At(ColTextWidthMax, c);
  auto column_sum = [&] {
    int64_t sum = 0;
    for (int32_t c = 0; c < ColCount; ++c) sum += At(ColWidth, c);
    return sum;
  };
  const int64_t content = int64_t{CalcTableWidth} - CellOverhead;
  RowSp.assign(static_cast<size_t>(ColCount), 0);
  ForEachRow(false, [&](TIpHtmlNodeTR& row) {
    int64_t spare = content - column_sum();
    if (spare <= 0) return;
    int32_t column = 0;
    SkipCovered(column);
    for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
      SkipCovered(column);
      int64_t request = -1;
      if (cell->Width && cell->Width->LengthType() == TIpHtmlLengthType::hlAbsolute) {
        request = int64_t{cell->Width->LengthValue()} - 2 * int64_t{CellPadding} - 2 * CS2 - RUV;
      } else if (cell->Width && cell->Width->LengthType() == TIpHtmlLengthType::hlPercent) {
        request = RoundHalfEven(int64_t{cell->Width->LengthValue()} * content, 100);
      }
      if (request >= 0 && column < ColCount) {
        int32_t span = std::min(cell->Colspan, ColCount - column);
        int64_t sum = 0;
        for (int32_t k = 0; k < span; ++k) sum += At(ColWidth, column + k);
        int64_t gain = std::min(spare, request - sum);
        if (sum != 0 && gain > 0) {
          for (int32_t k = 0; k < span; ++k) {
            int32_t& w = Slot(ColWidth, column + k);
            w = Clamp32(w + RoundHalfEven(int64_t{w} * gain, sum));
          }
        } else if (sum == 0) {
          for (int32_t k = 0; k < span; ++k) Slot(ColWidth, column + k) = Clamp32(std::min(request, spare) / span);
        }
        spare = content - column_sum();
      }
      MarkCovered(column, *cell);
    }
    EndRow(column);
  });
  const int64_t target = std::max<int64_t>(content, 0);
  int64_t sum = column_sum();
  if (sum > 0 && sum < target) {
    int64_t extra = target - sum;
    for (int32_t c = 0; c < ColCount; ++c) {
      int32_t& w = Slot(ColWidth, c);
      int64_t grown = w + RoundHalfEven(int64_t{w} * extra, sum);
      w = grown <= At(ColTextWidthMax, c) ? Clamp32(grown) : std::max(w, At(ColTextWidthMax, c));
    }
  }
  sum = column_sum();
  if (sum < target) {
    int64_t extra = target - sum;
    int64_t each = extra / ColCount, more = extra % ColCount;
    for (int32_t c = 0; c < ColCount; ++c) {
      if (At(ColWidth, c) >= At(ColTextWidthMax, c)) continue;
      Slot(ColWidth, c) = Clamp32(At(ColWidth, c) + each + (more > 0 ? 1 : 0));
      if (more > 0) --more;
    }
  }
  sum = column_sum();
  if (sum < target) {
    int64_t extra = target - sum;
    for (int32_t c = 0; c < ColCount && extra > 0; ++c) {
      int64_t gain = std::min<int64_t>(At(ColTextWidthMax, c) - At(ColWidth, c), extra);
      if (gain > 0) {
        Slot(ColWidth, c) = Clamp32(At(ColWidth, c) + gain);
        extra -= gain;
      }
    }
  }
  sum = column_sum();
  if (sum < target) {
    int64_t extra = target - sum;
    for (int32_t c = 0; c < ColCount; ++c) Slot(ColWidth, c) = Clamp32(At(ColWidth, c) + extra / ColCount + (c < extra % ColCount ? 1 : 0));
  }
  RowSp.assign(static_cast<size_t>(ColCount), 0);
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
  ColStart.assign(static_cast<size_t>(ColCount), 0);
  int64_t start = int64_t{BL} + CS2 + RUV;
  for (int32_t c = 0; c < ColCount; ++c) {
    Slot(ColStart, c) = Clamp32(start);
    start += int64_t{At(ColWidth, c)} + 2 * int64_t{CellPadding} + 2 * CS2 + RUV;
  }
  // F: the rows.
  int64_t y = int64_t{BorderRect.top} + BT;
  std::deque<std::vector<THtmlRect*>> pending;
  auto pending_row = [&](size_t index) -> std::vector<THtmlRect*>& {
    while (pending.size() <= index) pending.emplace_back(static_cast<size_t>(ColCount), nullptr);
    return pending[index];
  };
  ForEachRow(true, [&](TIpHtmlNodeTR& row) {
    TIpHtmlVAlign3 row_valign = RowVAlign(row.VAlign);
    TIpHtmlAlign row_align = row.Align == TIpHtmlAlign::haDefault ? TIpHtmlAlign::haLeft : row.Align;
    std::vector<int32_t> saved = RowSp;
    std::vector<TIpHtmlNodeTableHeaderOrCell*> cells = CellsOf(row);
    auto place = [&](TIpHtmlNodeTableHeaderOrCell& cell, int32_t column, int64_t offset) {
      int32_t span = std::min(cell.Colspan, ColCount - column);
      int64_t left = int64_t{BorderRect.left} + At(ColStart, column);
      int64_t top = y + CS2 + RUH;
      int64_t right = left + At(ColWidth, column) + 2 * int64_t{CellPadding} + 2 * CS2;
      for (int32_t k = 1; k < span; ++k) {
        right += int64_t{At(ColWidth, column + k)} + 2 * int64_t{CellPadding} + 2 * CS2 + RUV;
      }
      cell.PadRect = {Clamp32(left + CS2), Clamp32(top), Clamp32(right - CS2), Clamp32(top)};
      THtmlRect inner{Clamp32(left + CellPadding + CS2), Clamp32(top + CellPadding + offset),
                      Clamp32(right - CellPadding - CS2), INT32_MAX};
      cell.LayoutInCell(*Props, row_valign, row_align, inner);
      int64_t content_top = int64_t{inner.top};
      int64_t bottom = cell.ElementQueue.empty() ? content_top : int64_t{cell.PageRect.bottom};
      if (cell.Height && cell.Height->Value() > bottom - content_top) bottom = content_top + cell.Height->Value();
      cell.PadRect.bottom = Clamp32(bottom + CellPadding);
      pending_row(static_cast<size_t>(cell.Rowspan - 1))[static_cast<size_t>(column)] = &cell.PadRect;
    };
    auto row_end = [&] {
      int64_t end = 0;
      for (THtmlRect* rect : pending_row(0)) {
        if (rect != nullptr) end = std::max<int64_t>(end, rect->bottom);
      }
      for (THtmlRect* rect : pending_row(0)) {
        if (rect != nullptr) rect->bottom = Clamp32(end);
      }
      return end;
    };
    int32_t column = 0;
    SkipCovered(column);
    for (TIpHtmlNodeTableHeaderOrCell* cell : cells) {
      SkipCovered(column);
      if (column < ColCount) place(*cell, column, 0);
      MarkCovered(column, *cell);
    }
    int64_t end = row_end();
    RowSp = saved;
    column = 0;
    SkipCovered(column);
    for (TIpHtmlNodeTableHeaderOrCell* cell : cells) {
      SkipCovered(column);
      if (column < ColCount) {
        int64_t height = end - y;
        int64_t content = cell->ElementQueue.empty() ? 0 : int64_t{cell->PageRect.Height()};
        TIpHtmlVAlign3 valign = cell->VAlign == TIpHtmlVAlign3::hva3Default ? row_valign : cell->VAlign;
        int64_t offset = valign == TIpHtmlVAlign3::hva3Middle ? (height - content) / 2
                         : valign == TIpHtmlVAlign3::hva3Bottom ? height - content
                                                                : 0;
        if (offset > 0) place(*cell, column, offset);
      }
      MarkCovered(column, *cell);
    }
    end = row_end();
    EndRow(column);
    y = std::max(end, y);
    pending.pop_front();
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

void TIpHtmlNodeTableHeaderOrCell::ApplyCellProps(const TIpHtmlProps& table_props, TIpHtmlAlign align,
                                                  TIpHtmlVAlign3 valign) {
  cell_props_.Assign(table_props);
  cell_props_.SetAlignment(align);
  if (dynamic_cast<TIpHtmlNodeTH*>(this) != nullptr) cell_props_.SetFontStyle(cell_props_.FontStyle() | html_font::Bold);
  if (valign != TIpHtmlVAlign3::hva3Default) cell_props_.SetVAlignment(valign);
  if (BgColor != kNoHtmlColor) cell_props_.SetBgColor(BgColor);
  if (Nowrap) cell_props_.SetNoBreak(true);
}

void TIpHtmlNodeTableHeaderOrCell::CalcMinMaxWidth(const TIpHtmlProps& props, int32_t& min, int32_t& max) {
  ApplyCellProps(props, Align, VAlign);
  TIpHtmlNodeBlock::CalcMinMaxWidth(cell_props_, min, max);
  if (Nowrap) min = max;
}

void TIpHtmlNodeTableHeaderOrCell::LayoutInCell(const TIpHtmlProps& table_props, TIpHtmlVAlign3 row_valign,
                                                TIpHtmlAlign row_align, const THtmlRect& rect) {
  TIpHtmlAlign align = Align == TIpHtmlAlign::haDefault ? row_align : Align;
  TIpHtmlVAlign3 valign = VAlign == TIpHtmlVAlign3::hva3Default ? row_valign : VAlign;
  ApplyCellProps(table_props, align, valign);
  TIpHtmlNodeBlock::Layout(cell_props_, rect);
}

void TIpHtmlNodeTableHeaderOrCell::MoveTo(const THtmlRect& rect) { TIpHtmlNodeBlock::Layout(cell_props_, rect); }

TIpHtmlNodeTableHeaderOrCell::TIpHtmlNodeTableHeaderOrCell(TIpHtmlNode* parent)
    : TIpHtmlNodeBlock(parent), cell_props_(Owner->PropStore()) {}
