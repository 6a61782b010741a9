// List view: report and icon styles, columns, items with sub-items, images and data,
// multi-select, begin/end update. The items live in the object; the window asks for
// their texts (a virtual list), so rebuilding thousands of rows costs little.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "wincontrol.h"

class TImageList;
class TListView;

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TListColumn : public TPersistent {
 public:
  explicit TListColumn(TListView& view) : view_(view) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int Width() const;
  void SetWidth(int width);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  // Limits of the width the user may drag the column to; 0: none.
  int MinWidth = 0;
  int MaxWidth = 0;
  // The column takes the width the others leave (at least MinWidth).
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  int Index() const;

 private:
  friend class TListView;
  TListView& view_;
  std::string caption_;
  int width_ = 50;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool auto_size_ = false;
};

class TListColumns {
 public:
  explicit TListColumns(TListView& view) : view_(view) {}
  int Count() const { return static_cast<int>(columns_.size()); }
  TListColumn* Items(int index) const;  // EListError out of range
  TListColumn* Add();
  void Delete(int index);
  void Clear();
  int IndexOf(const TListColumn* column) const;

 private:
  TListView& view_;
  std::vector<std::unique_ptr<TListColumn>> columns_;
};

class TListItem : public TPersistent {
 public:
  explicit TListItem(TListView& view) : view_(view) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // Texts of the columns after the first.
  const std::vector<std::string>& SubItems() const { return sub_items_; }
  void SetSubItems(std::vector<std::string> texts);
  void AddSubItem(const std::string& text);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  void* Data = nullptr;
  int Index() const;
  bool Selected() const;
  void SetSelected(bool value);
  bool Focused() const;
  void SetFocused(bool value);
  void MakeVisible();
  void Delete();

 private:
  void Changed();
  TListView& view_;
  std::string caption_;
  std::vector<std::string> sub_items_;
  int image_index_ = -1;
};

class TListItems {
 public:
  explicit TListItems(TListView& view) : view_(view) {}
  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int index) const;  // EListError out of range
  TListItem* operator[](int index) const { return Item(index); }
  TListItem* Add();
  TListItem* Insert(int index);
  void Delete(int index);
  void Clear();
  int IndexOf(const TListItem* item) const;
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return update_count_ > 0; }

 private:
  friend class TListView;
  TListView& view_;
  std::vector<std::unique_ptr<TListItem>> items_;
  int update_count_ = 0;
};

using TLVSelectItemEvent = TEvent<TObject*, TListItem*, bool>;
using TLVColumnClickEvent = TEvent<TObject*, TListColumn*>;

class TListView : public TWinControl {
 public:
  explicit TListView(TComponent* owner);
  ~TListView() override;

  TListColumns& Columns() { return columns_; }
  TListItems& Items() { return items_; }
  TViewStyle ViewStyle() const { return view_style_; }
  void SetViewStyle(TViewStyle style);
  bool ReadOnly = true;
  bool RowSelect() const { return row_select_; }
  void SetRowSelect(bool value);
  bool GridLines() const { return grid_lines_; }
  void SetGridLines(bool value);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool value);
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool value);
  bool ShowColumnHeaders() const { return show_column_headers_; }
  void SetShowColumnHeaders(bool value);
  TImageList* LargeImages() const { return large_images_; }
  void SetLargeImages(TImageList* images);
  TImageList* SmallImages() const { return small_images_; }
  void SetSmallImages(TImageList* images);

  // The first selected item, nullptr when none.
  TListItem* Selected() const;
  void SetSelected(TListItem* item);
  int SelCount() const;
  TListItem* ItemFocused() const;
  TListItem* GetItemAt(int x, int y) const;
  int TopIndex() const;

  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;
  TNotifyEvent OnChange;

  // Called by the items and columns.
  void ItemsChanged();
  void ItemChanged(int index);
  void ColumnsChanged();
  void ItemDeleting(int index);

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  LRESULT CNNotify(NMHDR& header) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;

 private:
  friend class TListItem;
  friend class TListColumn;
  void ApplyColumns();
  // Gives the auto-size columns the width the others leave.
  void FitAutoSizeColumns();
  // Whether a width the header is about to give a column lies within its limits.
  bool WidthAllowed(int column, int width) const;
  void ApplyExtendedStyle();
  void ApplyImages();
  DWORD ViewStyleBits() const;

  TListColumns columns_;
  TListItems items_;
  TViewStyle view_style_ = TViewStyle::vsIcon;
  bool row_select_ = false;
  bool grid_lines_ = false;
  bool multi_select_ = false;
  bool hide_selection_ = true;
  bool show_column_headers_ = true;
  TImageList* large_images_ = nullptr;
  TImageList* small_images_ = nullptr;
  std::vector<int> saved_selection_;
  std::wstring text_buffer_;
  bool fitting_ = false;
};
