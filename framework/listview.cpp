/*
 * Runs the system list view as a virtual list: captions, sub-items and image indexes stay in
 * TListItem objects, and the window asks for them through notifications that CNNotify answers.
 * Setters on columns and items change their own fields, then call back into the view, which
 * updates the window if there is one. InitializeWnd pushes the stored state into a newly made
 * window. Selection and focus work the other way round: the window keeps them by row index, so
 * they are read from it, and the selected rows are saved when it is destroyed.
 */
#include "listview.h"

#include <algorithm>

#include "imagelist.h"
#include "strings.h"

namespace {
[[noreturn]] void IndexError(int index) { throw EListError("List index out of bounds (" + IntToStr(index) + ")"); }
int FormatOf(TAlignment alignment) {
  return alignment == TAlignment::taRightJustify ? LVCFMT_RIGHT
         : alignment == TAlignment::taCenter     ? LVCFMT_CENTER
                                                 : LVCFMT_LEFT;
}
}  // namespace

// ---- columns -------------------------------------------------------------------------

void TListColumn::SetCaption(const std::string& caption) {
  caption_ = caption;
  // Column setters go through ColumnsChanged, which deletes and inserts all the window's columns
  // again from the stored fields.
  view_.ColumnsChanged();
}
int TListColumn::Width() const {
  // The user may have dragged the column, so the window's width comes before width_. The stored
  // width answers when there is no window, when the column is no longer in the list, or when the
  // window reports 0.
  if (view_.HandleAllocated() && Index() >= 0) {
    int width = static_cast<int>(::SendMessageW(const_cast<TListView&>(view_).Handle(), LVM_GETCOLUMNWIDTH,
                                                static_cast<WPARAM>(Index()), 0));
    if (width > 0) return width;
  }
  return width_;
}
void TListColumn::SetWidth(int width) {
  width_ = width;
  view_.ColumnsChanged();
}
void TListColumn::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  view_.ColumnsChanged();
}
void TListColumn::SetAutoSize(bool value) {
  auto_size_ = value;
  view_.ColumnsChanged();
}
int TListColumn::Index() const { return view_.Columns().IndexOf(this); }

TListColumn* TListColumns::Items(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return columns_[static_cast<size_t>(index)].get();
}
TListColumn* TListColumns::Add() {
  // Columns are held by unique_ptr, so the pointer returned here stays valid when the vector
  // grows. It ends with Delete, Clear or the view itself.
  columns_.push_back(std::make_unique<TListColumn>(view_));
  view_.ColumnsChanged();
  return columns_.back().get();
}
void TListColumns::Delete(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  columns_.erase(columns_.begin() + index);
  view_.ColumnsChanged();
}
void TListColumns::Clear() {
  columns_.clear();
  view_.ColumnsChanged();
}
int TListColumns::IndexOf(const TListColumn* column) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].get() == column) return static_cast<int>(i);
  }
  return -1;
}

// ---- items ---------------------------------------------------------------------------

void TListItem::Changed() {
  // The row is found by a linear search for this object on each change. An item outside the list
  // gives -1 and nothing is redrawn.
  int index = Index();
  if (index >= 0) view_.ItemChanged(index);
}
void TListItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed();
}
void TListItem::SetSubItems(std::vector<std::string> texts) {
  sub_items_ = std::move(texts);
  Changed();
}
void TListItem::AddSubItem(const std::string& text) {
  sub_items_.push_back(text);
  Changed();
}
void TListItem::SetImageIndex(int index) {
  image_index_ = index;
  Changed();
}
int TListItem::Index() const { return view_.Items().IndexOf(this); }

bool TListItem::Selected() const {
  int index = Index();
  // Without a window there is no selection to read, and the test comes before Handle() is used.
  if (index < 0 || !view_.HandleAllocated()) return false;
  return (::SendMessageW(const_cast<TListView&>(view_).Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index),
                         LVIS_SELECTED) & LVIS_SELECTED) != 0;
}
void TListItem::SetSelected(bool value) {
  int index = Index();
  if (index < 0) return;
  LVITEMW item{};
  // The mask limits the change to the selected bit, so the row's focus stays as it is.
  item.stateMask = LVIS_SELECTED;
  item.state = value ? LVIS_SELECTED : 0;
  ::SendMessageW(view_.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
bool TListItem::Focused() const {
  int index = Index();
  if (index < 0 || !view_.HandleAllocated()) return false;
  return (::SendMessageW(const_cast<TListView&>(view_).Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index),
                         LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
}
void TListItem::SetFocused(bool value) {
  int index = Index();
  if (index < 0) return;
  LVITEMW item{};
  item.stateMask = LVIS_FOCUSED;
  item.state = value ? LVIS_FOCUSED : 0;
  ::SendMessageW(view_.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
void TListItem::MakeVisible() {
  int index = Index();
  if (index >= 0) ::SendMessageW(view_.Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}
void TListItem::Delete() {
  int index = Index();
  // This object is destroyed during the call, so nothing after it may touch a member.
  if (index >= 0) view_.Items().Delete(index);  // frees this object
}

TListItem* TListItems::Item(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[static_cast<size_t>(index)].get();
}
TListItem* TListItems::Add() { return Insert(Count()); }
TListItem* TListItems::Insert(int index) {
  if (index < 0 || index > Count()) IndexError(index);
  // The items after this place move up one row, but the TListItem objects stay where they are in
  // memory, so pointers held by callers remain good.
  items_.insert(items_.begin() + index, std::make_unique<TListItem>(view_));
  view_.ItemsChanged();
  return items_[static_cast<size_t>(index)].get();
}
void TListItems::Delete(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  // Must come before the erase. Clearing the row's state makes the control send LVN_ITEMCHANGED at
  // once, and CNNotify looks the item up by index, so OnSelectItem still receives the item being
  // deleted and not its successor.
  view_.ItemDeleting(index);
  items_.erase(items_.begin() + index);
  view_.ItemsChanged();
}
void TListItems::Clear() {
  items_.clear();
  view_.ItemsChanged();
}
int TListItems::IndexOf(const TListItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}
void TListItems::BeginUpdate() {
  // Calls may be nested; the outermost one, which finds the count at 0, turns the window's drawing
  // off.
  if (update_count_++ == 0 && view_.HandleAllocated()) ::SendMessageW(view_.Handle(), WM_SETREDRAW, FALSE, 0);
}
void TListItems::EndUpdate() {
  // An unmatched call is ignored, and an inner one just lowers the count: after two BeginUpdate
  // calls the first EndUpdate goes from 2 to 1 and returns, the second reaches 0 and goes on. The
  // count must be 0 before ItemsChanged, which does nothing while Updating() is true.
  if (update_count_ == 0 || --update_count_ > 0) return;
  view_.ItemsChanged();
  if (view_.HandleAllocated()) {
    ::SendMessageW(view_.Handle(), WM_SETREDRAW, TRUE, 0);
    // Changes made while drawing was off were not painted, so the whole window is marked for
    // repainting once drawing is on again.
    view_.Invalidate();
  }
}

// ---- TListView -----------------------------------------------------------------------

TListView::TListView(TComponent* owner) : TWinControl(owner), columns_(*this), items_(*this) {
  width_ = 250;
  height_ = 150;
  color_ = clWindow;
  SetTabStop(true);
}

TListView::~TListView() {
  // An image list can outlive this view, so the view withdraws from its notifications before it
  // goes.
  if (large_images_) large_images_->RemoveFreeNotification(this);
  if (small_images_) small_images_->RemoveFreeNotification(this);
}

DWORD TListView::ViewStyleBits() const {
  switch (view_style_) {
    case TViewStyle::vsIcon:
      return LVS_ICON;
    case TViewStyle::vsSmallIcon:
      return LVS_SMALLICON;
    case TViewStyle::vsList:
      return LVS_LIST;
    case TViewStyle::vsReport:
      return LVS_REPORT;
  }
  return LVS_ICON;
}

void TListView::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.class_name = WC_LISTVIEWW;
  // LVS_OWNERDATA makes the list virtual: the control keeps a row count and asks for the texts.
  // LVS_SHAREIMAGELISTS stops the control from destroying the image lists together with its
  // window, as their handles come from the TImageList objects.
  params.style |= LVS_OWNERDATA | LVS_SHAREIMAGELISTS | ViewStyleBits();
  // The styles from here on are read when a window is made, which is why the setters of these
  // options call RecreateWnd. ReadOnly is a plain field without a setter, so it has to be set
  // before the window is created.
  if (!multi_select_) params.style |= LVS_SINGLESEL;
  if (!hide_selection_) params.style |= LVS_SHOWSELALWAYS;
  if (!show_column_headers_) params.style |= LVS_NOCOLUMNHEADER;
  if (!ReadOnly) params.style |= LVS_EDITLABELS;
  params.ex_style |= WS_EX_CLIENTEDGE;
}

void TListView::InitializeWnd() {
  ApplyExtendedStyle();
  ApplyImages();
  ApplyColumns();
  ::SendMessageW(hwnd_, LVM_SETITEMCOUNT, static_cast<WPARAM>(items_.Count()), 0);
  // The rows must exist before their state can be set, so this follows LVM_SETITEMCOUNT. Items may
  // have been removed while there was no window, so saved rows past the end are skipped.
  for (int index : saved_selection_) {
    if (index < items_.Count()) items_.Item(index)->SetSelected(true);
  }
  saved_selection_.clear();
}

// Notes the selected rows while the window can still answer, since Selected() is false without
// one. The indexes wait in saved_selection_ until InitializeWnd selects them in the next window.
// Focus is not kept.
void TListView::DestroyWnd() {
  saved_selection_.clear();
  for (int i = 0; i < items_.Count(); ++i) {
    if (items_.Item(i)->Selected()) saved_selection_.push_back(i);
  }
}

void TListView::ApplyExtendedStyle() {
  if (!hwnd_) return;
  DWORD ex = 0;
  if (row_select_) ex |= LVS_EX_FULLROWSELECT;
  if (grid_lines_) ex |= LVS_EX_GRIDLINES;
  ::SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, ex);
}

void TListView::ApplyImages() {
  if (!hwnd_) return;
  ::SendMessageW(hwnd_, LVM_SETIMAGELIST, LVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(large_images_ ? large_images_->Handle() : nullptr));
  ::SendMessageW(hwnd_, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(small_images_ ? small_images_->Handle() : nullptr));
}

void TListView::ApplyColumns() {
  if (!hwnd_) return;
  // Deleting column 0 moves the next one into its place, so repeating it until the control reports
  // failure empties the header.
  while (::SendMessageW(hwnd_, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (int i = 0; i < columns_.Count(); ++i) {
    TListColumn* column = columns_.Items(i);
    std::wstring caption = ToWide(column->Caption());
    LVCOLUMNW lvc{};
    lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    // The first column is always left-aligned by the control.
    lvc.fmt = i == 0 ? LVCFMT_LEFT : FormatOf(column->Alignment());
    // Uses the stored width and not Width(), which would ask the window for a column that has just
    // been deleted.
    lvc.cx = column->width_;
    lvc.pszText = caption.data();
    // Ties the column to its sub-item number, which comes back in CNNotify when the window wants a
    // text: 0 is the caption, and i is SubItems()[i - 1].
    lvc.iSubItem = i;
    ::SendMessageW(hwnd_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&lvc));
  }
  FitAutoSizeColumns();
}

void TListView::FitAutoSizeColumns() {
  // Setting a width below makes the header report a change, which Dispatch answers by calling this
  // method again; fitting_ stops that recursion. Widths are shared out in report view alone, as
  // the other views have no columns.
  if (!hwnd_ || view_style_ != TViewStyle::vsReport || fitting_) return;
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  int fixed = 0, autos = 0;
  for (int i = 0; i < columns_.Count(); ++i) {
    if (columns_.Items(i)->AutoSize()) {
      ++autos;
    } else {
      // Measured in the window and not taken from width_, because the user may have dragged the
      // column.
      fixed += static_cast<int>(::SendMessageW(hwnd_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
    }
  }
  if (autos == 0) return;
  // With a client width of 400 and fixed columns of 100 and 60, two auto-size columns get (400 -
  // 160) / 2 = 120 each. When the fixed columns leave too little, or the share is negative, the
  // MinWidth of each column takes over below and the columns together may be wider than the
  // window.
  const int share = (client.right - client.left - fixed) / autos;
  fitting_ = true;
  for (int i = 0; i < columns_.Count(); ++i) {
    TListColumn* column = columns_.Items(i);
    if (!column->AutoSize()) continue;
    const int width = std::max(share, column->MinWidth);
    // Stored as well, so that ApplyColumns inserts the column at its fitted width next time.
    column->width_ = width;
    ::SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), width);
  }
  fitting_ = false;
}

bool TListView::WidthAllowed(int column, int width) const {
  // A column the list does not know has no limits. A limit of 0 or less is off: with MinWidth 40
  // and MaxWidth 0, a width of 39 is refused and 500 is accepted.
  if (column < 0 || column >= columns_.Count()) return true;
  const TListColumn* c = const_cast<TListColumns&>(columns_).Items(column);
  return (c->MinWidth <= 0 || width >= c->MinWidth) && (c->MaxWidth <= 0 || width <= c->MaxWidth);
}

void TListView::Dispatch(TMessage& message) {
  // The header is a child of the list view, so its notifications arrive here as WM_NOTIFY.
  // HDN_ITEMCHANGING comes before the change and a TRUE result refuses it, so the limits are
  // checked ahead of the inherited handling, which is skipped on refusal. Changes that do not
  // carry a width pass through.
  if (message.Msg == WM_NOTIFY && hwnd_) {
    auto* header = reinterpret_cast<NMHDR*>(message.LParam);
    HWND header_window = reinterpret_cast<HWND>(::SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
    if (header && header->hwndFrom == header_window &&
        (header->code == HDN_ITEMCHANGINGW || header->code == HDN_ITEMCHANGINGA)) {
      auto* change = reinterpret_cast<NMHEADERW*>(header);
      if (change->pitem && (change->pitem->mask & HDI_WIDTH) && !WidthAllowed(change->iItem, change->pitem->cxy)) {
        message.Result = TRUE;  // the column keeps its width
        return;
      }
    }
  }
  TWinControl::Dispatch(message);
  // Runs after the inherited handling, so the control has already taken in its new size.
  if (message.Msg == WM_SIZE) FitAutoSizeColumns();
  if (message.Msg == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
    // A column the user resized: the auto-size columns take what is left.
    if (header && (header->code == HDN_ITEMCHANGEDW || header->code == HDN_ITEMCHANGEDA)) FitAutoSizeColumns();
  }
}

void TListView::SetViewStyle(TViewStyle style) {
  if (style == view_style_) return;
  view_style_ = style;
  if (!hwnd_) return;
  LONG bits = ::GetWindowLongW(hwnd_, GWL_STYLE);
  ::SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>((bits & ~LVS_TYPEMASK) | ViewStyleBits()));
  Invalidate();
}
void TListView::SetRowSelect(bool value) {
  row_select_ = value;
  ApplyExtendedStyle();
}
void TListView::SetGridLines(bool value) {
  grid_lines_ = value;
  ApplyExtendedStyle();
}
void TListView::SetMultiSelect(bool value) {
  if (value == multi_select_) return;
  multi_select_ = value;
  // The style is fixed when the window is made, so a new window is needed. The equality test above
  // avoids rebuilding for nothing.
  RecreateWnd();
}
void TListView::SetHideSelection(bool value) {
  if (value == hide_selection_) return;
  hide_selection_ = value;
  RecreateWnd();
}
void TListView::SetShowColumnHeaders(bool value) {
  if (value == show_column_headers_) return;
  show_column_headers_ = value;
  RecreateWnd();
}
void TListView::SetLargeImages(TImageList* images) {
  ReplaceLink(large_images_, images);
  ApplyImages();
}
void TListView::SetSmallImages(TImageList* images) {
  ReplaceLink(small_images_, images);
  ApplyImages();
}
void TListView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // A freed image list must leave the control too: its handle is gone.
  bool dropped = DropLink(large_images_, component);
  // DropLink stands first so that it runs even when the large list was already dropped: one image
  // list may serve as both.
  dropped = DropLink(small_images_, component) || dropped;
  if (dropped) ApplyImages();
}

TListItem* TListView::Selected() const {
  if (!hwnd_) return nullptr;
  // Starting from -1 searches from the first row. The result is checked against the list because,
  // between BeginUpdate and EndUpdate, the window still has its old row count and may name a row
  // that is gone.
  int index = static_cast<int>(::SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  return index >= 0 && index < items_.Count() ? items_.Item(index) : nullptr;
}
void TListView::SetSelected(TListItem* item) {
  if (!hwnd_) return;
  LVITEMW clear{};
  clear.stateMask = LVIS_SELECTED;
  ::SendMessageW(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  if (item) item->SetSelected(true);
}
int TListView::SelCount() const {
  return hwnd_ ? static_cast<int>(::SendMessageW(hwnd_, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}
TListItem* TListView::ItemFocused() const {
  if (!hwnd_) return nullptr;
  int index = static_cast<int>(::SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  return index >= 0 && index < items_.Count() ? items_.Item(index) : nullptr;
}
TListItem* TListView::GetItemAt(int x, int y) const {
  if (!hwnd_) return nullptr;
  LVHITTESTINFO hit{};
  hit.pt = POINT{x, y};
  // A point that hits no row gives -1, which ends as nullptr below.
  int index = static_cast<int>(::SendMessageW(hwnd_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return index >= 0 && index < items_.Count() ? items_.Item(index) : nullptr;
}
int TListView::TopIndex() const {
  return hwnd_ ? static_cast<int>(::SendMessageW(hwnd_, LVM_GETTOPINDEX, 0, 0)) : 0;
}

void TListView::ItemsChanged() {
  // During an update the work is left to EndUpdate, which calls this again once the count is 0.
  if (!hwnd_ || items_.Updating()) return;
  ::SendMessageW(hwnd_, LVM_SETITEMCOUNT, static_cast<WPARAM>(items_.Count()), LVSICF_NOSCROLL);
  Invalidate();
}
void TListView::ItemChanged(int index) {
  if (!hwnd_ || items_.Updating()) return;
  ::SendMessageW(hwnd_, LVM_REDRAWITEMS, static_cast<WPARAM>(index), index);
}
void TListView::ItemDeleting(int index) {
  if (!hwnd_ || items_.Updating()) return;
  // A virtual list keeps selection by index: take the deleted row out of it.
  LVITEMW clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&clear));
}
void TListView::ColumnsChanged() { ApplyColumns(); }

LRESULT TListView::CNNotify(NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
      LVITEMW& item = info.item;
      // The window's row count can lag behind the list during an update, so a request for a
      // removed row is left unanswered.
      if (item.iItem < 0 || item.iItem >= items_.Count()) return 0;
      TListItem* source = items_.Item(item.iItem);
      // The mask says which parts the window wants; text and image may be asked for together or
      // apart.
      if (item.mask & LVIF_TEXT) {
        std::string text;
        if (item.iSubItem == 0) {
          text = source->Caption();
        } else if (static_cast<size_t>(item.iSubItem) <= source->SubItems().size()) {
          text = source->SubItems()[static_cast<size_t>(item.iSubItem) - 1];
        }
        text_buffer_ = ToWide(text);
        if (item.pszText && item.cchTextMax > 0) {
          // cchTextMax counts the terminator, so one place is kept for it: with room for 260, a
          // text of 300 characters is cut to 259 and then ended.
          size_t n = std::min(text_buffer_.size(), static_cast<size_t>(item.cchTextMax - 1));
          std::copy_n(text_buffer_.begin(), n, item.pszText);
          item.pszText[n] = L'\0';
        }
      }
      if (item.mask & LVIF_IMAGE) item.iImage = source->ImageIndex();
      return 0;
    }
    case LVN_ITEMCHANGED: {
      auto& change = reinterpret_cast<NMLISTVIEW&>(header);
      // The exclusive or picks out changes of the selected bit, so a move of the focus alone
      // raises no event.
      if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_SELECTED)) {
        // An index of -1 means that the change covers all rows, as when SetSelected clears them.
        // There is no single item to report then, so OnSelectItem is skipped and OnChange still
        // runs.
        if (OnSelectItem && change.iItem >= 0 && change.iItem < items_.Count()) {
          OnSelectItem(this, items_.Item(change.iItem), (change.uNewState & LVIS_SELECTED) != 0);
        }
        if (OnChange) OnChange(this);
      }
      return 0;
    }
    case LVN_COLUMNCLICK: {
      auto& click = reinterpret_cast<NMLISTVIEW&>(header);
      // For a header click the column number arrives in iSubItem.
      if (OnColumnClick && click.iSubItem >= 0 && click.iSubItem < columns_.Count()) {
        OnColumnClick(this, columns_.Items(click.iSubItem));
      }
      return 0;
    }
    case NM_CLICK:
      Click();
      return 0;
    default:
      return 0;
  }
}
