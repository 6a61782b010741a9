// A list box whose items hold columns separated by "|", each with an optional stretch
// between "~" markers drawn bold. In column mode it is owner-drawn with a fixed item
// height and sizes columns without a width of their own to their widest text.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/drag_dock.h"
#include "framework/lists.h"
#include "framework/stdctrls.h"

enum class TLeftRightAlign { taLeftJustify, taRightJustify };

// (sender, index, var height)
using TMeasureItemEvent = TEvent<TObject*, int, int&>;

class TDCListBoxColumn : public TCollectionItem {
 public:
  explicit TDCListBoxColumn(TCollection* collection) : TCollectionItem(collection) {}
  TLeftRightAlign Alignment = TLeftRightAlign::taLeftJustify;
  int ColumnSize = 0;  // 0: the column's automatic width
};

class TDCListBox : public TListBox {
 public:
  explicit TDCListBox(TComponent* owner);
  ~TDCListBox() override;

  TCollection& Columns() { return columns_; }
  TDCListBoxColumn* Column(int index) const { return static_cast<TDCListBoxColumn*>(columns_.Items(index)); }
  bool ColumnMode() const { return column_mode_; }
  void SetColumnMode(bool value);
  // The automatic width of a column (0 when it has none).
  int AutoColumnWidth(int column) const;
  // The bold copy of the font, for the highlighted stretches.
  TFont& HighlightFont() { return highlight_font_; }
  TDragDockSettings DragDock;
  // Kept for the form: the fixed-height lists measure no item.
  TMeasureItemEvent OnMeasureItem;
  void Dispatch(TMessage& message) override;

 protected:
  void FontChanged() override;
  void DrawItem(int index, RECT rect, TOwnerDrawState state) override;
  // Recomputes the automatic column widths (column mode, no redraw lock).
  void UpdateColumnWidths();

 private:
  TFont highlight_font_;
  TCollection columns_;
  std::vector<int> auto_widths_;
  // The column widths of each item text measured so far (dropped when the font changes):
  // recomputing after every added item then measures only the new one.
  std::unordered_map<std::string, std::vector<int>> measured_;
  bool column_mode_ = false;
  int redraw_lock_ = 0;
};
