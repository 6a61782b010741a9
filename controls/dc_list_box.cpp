/*
 * Measures and draws list items as columns. Each change of the items, the font or the redraw lock
 * leads to UpdateColumnWidths, which takes the widest text of every column; DrawItem then lays the
 * cells out from those widths unless a column sets its own. Widths are cached by item text, so the
 * cache holds only for the current fonts.
 */
#include "controls/dc_list_box.h"

#include <algorithm>

#include "controls/dc_highlight.h"
#include "framework/strings.h"

namespace {
constexpr int kColumnIndent = 2;

// The columns of an item's text.
std::vector<std::string> SplitColumns(const std::string& text) {
  std::vector<std::string> columns;
  int position = 1;
  std::string part;
  // A bar at the very end opens no further column: "ab|" gives one column, while "a||b" gives
  // three with an empty one in the middle.
  while (position <= static_cast<int>(text.size())) {
    ExtractColumn(text, position, part);
    columns.push_back(part);
  }
  return columns;
}
}  // namespace

TDCListBox::TDCListBox(TComponent* owner)
    : TListBox(owner),
      columns_([](TCollection* c) -> TCollectionItem* { return new TDCListBoxColumn(c); }) {
  highlight_font_.Assign(Font());
  highlight_font_.SetStyle(Font().Style() | fsBold);
}

TDCListBox::~TDCListBox() = default;

void TDCListBox::SetColumnMode(bool value) {
  if (value == column_mode_) return;
  column_mode_ = value;
  if (value) SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  UpdateColumnWidths();
  Invalidate();
}

int TDCListBox::AutoColumnWidth(int column) const {
  if (column < 0 || column >= static_cast<int>(auto_widths_.size())) return 0;
  return auto_widths_[static_cast<size_t>(column)];
}

void TDCListBox::FontChanged() {
  // The cached widths belong to the old font; if they were kept, UpdateColumnWidths below would
  // find every text already measured and reuse them.
  measured_.clear();
  highlight_font_.Assign(Font());
  highlight_font_.SetStyle(Font().Style() | fsBold);
  TListBox::FontChanged();
  UpdateColumnWidths();
}

void TDCListBox::UpdateColumnWidths() {
  // Nothing is lost by returning under a redraw lock: the message that lifts it calls this method
  // again.
  if (!column_mode_ || redraw_lock_ > 0) return;
  auto_widths_.clear();
  HDC dc = nullptr;
  for (int i = 0; i < Items().Count(); ++i) {
    // An item text seen before is found with its widths; only a newly added key is measured below,
    // and the screen context is fetched only when the first such text turns up.
    auto [found, added] = measured_.try_emplace(Items()[i]);
    std::vector<int>& widths = found->second;
    if (added) {
      if (!dc) dc = ::GetDC(nullptr);
      for (const std::string& column : SplitColumns(found->first)) {
        SIZE size{0, 0};
        // The text still holds its markers, so the bold stretch is measured in the bold font. The
        // added space keeps a gap to the next column.
        HighlightedTextExtent(dc, Font().Handle(), highlight_font_.Handle(), size, column + " ");
        widths.push_back(static_cast<int>(size.cx));
      }
    }
    // Items may differ in their number of columns: widths {30, 20} and {10, 50, 5} combine to {30,
    // 50, 5}.
    if (auto_widths_.size() < widths.size()) auto_widths_.resize(widths.size(), 0);
    for (size_t c = 0; c < widths.size(); ++c) auto_widths_[c] = std::max(auto_widths_[c], widths[c]);
  }
  if (dc) ::ReleaseDC(nullptr, dc);
  // Texts that left the list are forgotten once they outnumber the items.
  if (measured_.size() > 2 * static_cast<size_t>(Items().Count()) + 256) measured_.clear();
}

void TDCListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
      // The list must have changed before the widths are taken from its items.
      TListBox::Dispatch(message);
      UpdateColumnWidths();
      return;
    case WM_SETREDRAW:
      redraw_lock_ += message.WParam ? -1 : 1;
      // Locks nest, one count for each redraw-off. Without the floor at 0 a stray redraw-on would
      // leave -1, and the next lock would only reach 0 and not hold.
      redraw_lock_ = std::max(redraw_lock_, 0);
      TListBox::Dispatch(message);
      UpdateColumnWidths();
      return;
    default:
      TListBox::Dispatch(message);
  }
}

void TDCListBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  // An assigned OnDrawItem takes precedence over the column drawing.
  if (!column_mode_ || OnDrawItem) {
    TListBox::DrawItem(index, rect, state);
    return;
  }
  TCanvas& canvas = Canvas();
  canvas.FillRect(rect);
  HDC dc = canvas.Handle();
  int old_mode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF old_color = ::SetTextColor(dc, ColorToRGB((state & odSelected) ? clHighlightText : Font().Color()));
  std::vector<std::string> columns = SplitColumns(Items()[index]);
  int left = rect.left + kColumnIndent;
  for (size_t c = 0; c < columns.size(); ++c) {
    // Item texts may have more columns than Columns() defines; those are left-aligned and use the
    // automatic width, as does a defined column of size 0.
    int width = static_cast<int>(c) < columns_.Count() ? Column(static_cast<int>(c))->ColumnSize : 0;
    if (width == 0) width = AutoColumnWidth(static_cast<int>(c));
    bool right = static_cast<int>(c) < columns_.Count() &&
                 Column(static_cast<int>(c))->Alignment == TLeftRightAlign::taRightJustify;
    int start = 0, length = 0;
    std::string plain;
    SplitHighlight(columns[c], start, length, plain);
    // A fresh rectangle per column, because DrawHighlightedText moves its edges. With rect.left 0
    // and widths 40 and 30 the cells span 2 to 42 and 42 to 72.
    RECT cell{left, rect.top, left + width, rect.bottom};
    DrawHighlightedText(dc, Font().Handle(), highlight_font_.Handle(), right, start, length, plain, cell);
    left += width;
  }
  ::SetTextColor(dc, old_color);
  ::SetBkMode(dc, old_mode);
}
