/*
 * Wraps the standard Windows static, button, edit, combo box and list box windows, and paints
 * panels and group boxes itself. Fields hold a control's state while it has no window:
 * CreateParams turns them into window styles, InitializeWnd sends the rest to the new window, and
 * DestroyWnd, where a class has one here, reads the live state back before the window goes. Combo
 * and list boxes keep their items in a TControlItems, which reports changes through sink_ to the
 * control, and the control forwards them as messages. Notifications from the windows come in
 * through CNCommand.
 */
#include "stdctrls.h"

#include <windowsx.h>

#include <algorithm>

#include "direct_message.h"
#include "form.h"
#include "strings.h"

namespace {

// Switches a control's redrawing; switching it on leaves a hidden control hidden (the
// default handling of the message marks the window visible).
void SetRedraw(HWND hwnd, bool on) {
  LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
  ::SendMessageW(hwnd, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on && (style & WS_VISIBLE) == 0) ::SetWindowLongW(hwnd, GWL_STYLE, ::GetWindowLongW(hwnd, GWL_STYLE) & ~WS_VISIBLE);
}

// Gives a new list or combo window all the items at once: a list that redraws and sets its
// scroll bar at each item takes quadratic time.
void AddAllItems(HWND hwnd, const TControlItems& items, UINT init_storage, UINT add_string) {
  // With nothing to add, the redraw state is left alone.
  if (items.Count() == 0) return;
  SetRedraw(hwnd, false);
  SendItemMessage(hwnd, init_storage, static_cast<WPARAM>(items.Count()), 0);
  for (int i = 0; i < items.Count(); ++i) {
    // The temporary wide string lives until the call returns, so its pointer is valid for the
    // whole send. Items are appended in the order of items_, which keeps the window's indexes
    // equal to those of TControlItems.
    SendItemMessage(hwnd, add_string, 0, reinterpret_cast<LPARAM>(ToWide(items[i]).c_str()));
  }
  SetRedraw(hwnd, true);
}

// Redrawing off while items come and go, on with a repaint afterwards.
void ItemsUpdatingIn(HWND hwnd, bool updating) {
  // The sink may be told of updates before the window exists; the items then go in at
  // InitializeWnd.
  if (hwnd == nullptr) return;
  SetRedraw(hwnd, !updating);
  if (!updating) ::InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

// ---- TControlItems -------------------------------------------------------------------

void TControlItems::CheckIndex(int index) const {
  // Accepts 0 to Count() - 1. Insert makes its own test because it also allows Count(), the place
  // after the last item.
  if (index < 0 || index >= Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}
const std::string& TControlItems::Strings(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}
TObject* TControlItems::Objects(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}
void TControlItems::PutObject(int index, TObject* object) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].object = object;
}
// Replaces an item by a deletion and an insertion at the same index, so the window goes through
// the same two steps as items_.
void TControlItems::Put(int index, const std::string& text) {
  CheckIndex(index);
  // Saved first, as Delete drops the item together with its object.
  TObject* object = items_[static_cast<size_t>(index)].object;
  Delete(index);
  items_.insert(items_.begin() + index, Item{text, object});
  sink_.ItemInserted(index, text);
}
// Appends, or in a sorted list finds the place by binary search, and returns the index used. An
// item that compares equal goes after those already there: adding "b" to "a", "b", "c" gives index
// 2.
int TControlItems::AddObject(const std::string& text, TObject* object) {
  int index = Count();
  if (sorted_) {
    auto it = std::upper_bound(items_.begin(), items_.end(), text,
                               [](const std::string& t, const Item& item) { return AnsiCompareText(t, item.text) < 0; });
    index = static_cast<int>(it - items_.begin());
  }
  // items_ changes before the sink is told, so the control finds the new count and text when it
  // looks back.
  items_.insert(items_.begin() + index, Item{text, object});
  sink_.ItemInserted(index, text);
  return index;
}
void TControlItems::Insert(int index, const std::string& text) {
  // A free choice of place would break the order that the binary search in AddObject relies on.
  if (sorted_) throw EStringListError("Operation not allowed on sorted string list");
  if (index < 0 || index > Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
  items_.insert(items_.begin() + index, Item{text, nullptr});
  sink_.ItemInserted(index, text);
}
void TControlItems::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
  // Comes after the erase: the controls compare their item index with the new Count() to see
  // whether it still exists.
  sink_.ItemDeleted(index);
}
// Makes room here and in the window ahead of many additions; no item is added and Count() stays
// the same.
void TControlItems::Reserve(int count, size_t bytes) {
  if (count <= 0) return;
  items_.reserve(items_.size() + static_cast<size_t>(count));
  sink_.ItemsReserve(count, bytes);
}
void TControlItems::BeginUpdate() {
  // Updates nest, and just the outermost one reaches the window.
  if (update_count_++ == 0) sink_.ItemsUpdating(true);
}
void TControlItems::EndUpdate() {
  // A call without a matching BeginUpdate is ignored. After two BeginUpdate calls the first
  // EndUpdate takes the count from 2 to 1 and returns; the second reaches 0 and turns redrawing
  // on.
  if (update_count_ == 0 || --update_count_ > 0) return;
  sink_.ItemsUpdating(false);
}
void TControlItems::Clear() {
  items_.clear();
  sink_.ItemsCleared();
}
// Searches from the front, so of several equal items the first is found; -1 means none.
int TControlItems::IndexOf(const std::string& text) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (AnsiCompareText(items_[i].text, text) == 0) return static_cast<int>(i);
  }
  return -1;
}
void TControlItems::Assign(const TStringList& source) {
  TControlItemsUpdate update(*this);
  Clear();
  AddStrings(source);
}
void TControlItems::AddStrings(const TStringList& source) {
  TControlItemsUpdate update(*this);
  // Each item goes through AddObject with its object, so a sorted list puts the new ones in their
  // places.
  for (int i = 0; i < source.Count(); ++i) AddObject(source[i], source.Objects(i));
}
void TControlItems::AssignTo(TStringList& list) const {
  list.Clear();
  for (const Item& item : items_) list.AddObject(item.text, item.object);
}
// Splitting and joining lines is left to TStringList, both here and in SetText.
std::string TControlItems::Text() const {
  TStringList list;
  AssignTo(list);
  return list.Text();
}
void TControlItems::SetText(const std::string& text) {
  TStringList list;
  list.SetText(text);
  Assign(list);
}
void TControlItems::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // Must be set before the items are added again below, or AddObject would append them unsorted.
  // Turning sorting off keeps the present order.
  sorted_ = sorted;
  if (!sorted) return;
  // The items are moved out first because Clear empties items_ along with the window. Clearing
  // also drops the control's selection.
  std::vector<Item> old = std::move(items_);
  Clear();
  for (const Item& item : old) AddObject(item.text, item.object);
}

// ---- TLabel --------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TWinControl(owner) {
  width_ = 65;
  height_ = 13;
  SetParentColor(true);
}

void TLabel::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.class_name = L"STATIC";
  // Without SS_NOTIFY a static window sends no click notifications, and CNCommand would have
  // nothing to turn into Click and DblClick.
  params.style |= SS_NOTIFY;
  switch (alignment_) {
    case TAlignment::taLeftJustify:
      params.style |= word_wrap_ ? SS_LEFT : SS_LEFTNOWORDWRAP;
      break;
    case TAlignment::taRightJustify:
      params.style |= SS_RIGHT;
      break;
    case TAlignment::taCenter:
      params.style |= SS_CENTER;
      break;
  }
  // With SS_NOPREFIX an "&" is shown as it stands instead of underlining the next character.
  if (!ShowAccelChar) params.style |= SS_NOPREFIX;
}

// Fits the label to its text on one line. Wrapped text keeps the width it was given, and during
// loading the work waits for Loaded, when all properties are in.
void TLabel::AdjustSize() {
  if (!auto_size_ || word_wrap_ || IsLoading()) return;
  std::string shown = text_;
  // The prefix character takes no room on screen, so "&Open" is measured as "Open".
  if (ShowAccelChar) shown = StringReplace(shown, "&", "", rfReplaceAll);
  SIZE size = MeasureText(Font(), shown);
  SetBounds(left_, top_, size.cx, size.cy);
}

void TLabel::Loaded() {
  TWinControl::Loaded();
  AdjustSize();
}

void TLabel::TextChanged() {
  TWinControl::TextChanged();
  AdjustSize();
}
void TLabel::FontChanged() {
  TWinControl::FontChanged();
  AdjustSize();
}
void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  // The alignment is part of the window style set in CreateParams, so the window is made again.
  RecreateWnd();
}
void TLabel::SetAutoSize(bool value) {
  auto_size_ = value;
  AdjustSize();
}
void TLabel::SetWordWrap(bool value) {
  if (value == word_wrap_) return;
  word_wrap_ = value;
  RecreateWnd();
}
void TLabel::SetTransparent(bool value) {
  transparent_ = value;
  Invalidate();
}
// Sets the text colours for the static window's own painting and returns the brush for its
// background. A transparent label gives the null brush, so nothing is filled and what lies beneath
// stays.
HBRUSH TLabel::CNCtlColor(HDC dc) {
  ::SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color() : clGrayText));
  if (transparent_) {
    ::SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  ::SetBkColor(dc, ColorToRGB(color_));
  return ColorBrush();
}
void TLabel::CNCommand(WORD code) {
  if (code == STN_CLICKED) Click();
  if (code == STN_DBLCLK) DblClick();
}

// ---- TCustomPanel --------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  width_ = 185;
  height_ = 41;
}

void TCustomPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Keeps the panel's own painting from running over its child windows.
  params.style |= WS_CLIPCHILDREN;
  // Lets keyboard navigation with Tab go into the children.
  params.ex_style |= WS_EX_CONTROLPARENT;
  if (border_style_ == TBorderStyle::bsSingle) params.ex_style |= WS_EX_CLIENTEDGE;
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
  if (value == border_style_) return;
  border_style_ = value;
  RecreateWnd();
  // The client edge takes room from the client area, so the children are aligned again.
  Realign();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
  bevel_outer_ = value;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelInner(TBevelCut value) {
  bevel_inner_ = value;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelWidth(int value) {
  bevel_width_ = std::max(value, 1);
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderWidth(int value) {
  border_width_ = std::max(value, 0);
  Realign();
  Invalidate();
}

// Must take off just what Paint draws around the inside, or aligned children would cover the
// bevels. With a border of 2 and both bevels 1 wide the inset is 2 + 1 + 1 = 4. A bvSpace bevel
// counts too, since it takes room without being drawn.
void TCustomPanel::AdjustClientRect(RECT& rect) const {
  int inset = border_width_;
  if (bevel_outer_ != TBevelCut::bvNone) inset += bevel_width_;
  if (bevel_inner_ != TBevelCut::bvNone) inset += bevel_width_;
  ::InflateRect(&rect, -inset, -inset);
}

// Works from the outside in: outer bevel, border, inner bevel, then the caption in what is left of
// r.
void TCustomPanel::Paint() {
  TCanvas& canvas = Canvas();
  RECT r = ClientRect();
  canvas.Brush.SetColor(Color());
  canvas.FillRect(r);
  // Captures r by reference and shrinks it by a pixel on each side for each line, so the next part
  // starts inside this one.
  auto bevel = [&](TBevelCut cut) {
    if (cut == TBevelCut::bvNone) return;
    for (int i = 0; i < bevel_width_; ++i) {
      if (cut != TBevelCut::bvSpace) {
        canvas.DrawEdge(r, cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
      }
      ::InflateRect(&r, -1, -1);
    }
  };
  bevel(bevel_outer_);
  ::InflateRect(&r, -border_width_, -border_width_);
  bevel(bevel_inner_);
  std::string caption = Text();
  if (caption.empty()) return;
  // The caption is drawn without a background, so the face filled above shows between the letters.
  canvas.Brush.SetStyle(TBrushStyle::bsClear);
  canvas.Font.Assign(Font());
  unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  flags |= Alignment == TAlignment::taCenter ? DT_CENTER : Alignment == TAlignment::taRightJustify ? DT_RIGHT : DT_LEFT;
  canvas.DrawText(caption, r, flags);
}

// ---- TGroupBox -----------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
  width_ = 185;
  height_ = 105;
}

void TGroupBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.style |= WS_CLIPCHILDREN;
  params.ex_style |= WS_EX_CONTROLPARENT;
}

// Keeps children below the caption line. The height is measured on "0", not on the caption, so an
// empty caption reserves the same room.
void TGroupBox::AdjustClientRect(RECT& rect) const {
  SIZE size = MeasureText(const_cast<TGroupBox*>(this)->Font(), "0");
  rect.top += size.cy;
  ::InflateRect(&rect, -2, -2);
}

void TGroupBox::Paint() {
  TCanvas& canvas = Canvas();
  RECT r = ClientRect();
  canvas.Brush.SetColor(Color());
  canvas.FillRect(r);
  canvas.Font.Assign(Font());
  std::string caption = Text();
  // An empty caption still needs a text height to place the frame; its width is not used.
  SIZE text = canvas.TextExtent(caption.empty() ? "0" : caption);
  // The top edge runs through the middle of the caption: a text height of 13 puts it 6 pixels
  // down.
  RECT frame{r.left, r.top + text.cy / 2, r.right, r.bottom};
  canvas.DrawEdge(frame, EDGE_ETCHED, BF_RECT);
  if (caption.empty()) return;
  RECT label{8, 0, 8 + text.cx, text.cy};
  canvas.Brush.SetColor(Color());
  // Blanks the piece of the frame behind the caption, so it must come after DrawEdge and before
  // the text.
  canvas.FillRect(label);
  canvas.Brush.SetStyle(TBrushStyle::bsClear);
  canvas.Font.SetColor(Enabled() ? Font().Color() : clGrayText);
  canvas.DrawText(caption, label, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

// ---- buttons -------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TButtonControl::CNCommand(WORD code) {
  if (code == BN_CLICKED) Click();
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  width_ = 75;
  height_ = 25;
}

void TButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.class_name = L"BUTTON";
  // BS_OWNERDRAW is a button type of its own and cannot be joined with the push-button types.
  // Windows then asks for the drawing, which CNDrawItem does.
  if (DrawsItself()) {
    params.style |= BS_OWNERDRAW;
  } else {
    params.style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  }
}

bool TButton::DrawsItself() const { return glyph_ && !glyph_->Empty(); }

void TButton::SetGlyph(TBitmap* glyph) {
  glyph_ = glyph;
  if (!HandleAllocated()) return;
  // Asks the live window which type it was made with. It is made again just when a glyph comes or
  // goes; swapping one glyph for another needs only a repaint.
  bool owner_drawn = (::GetWindowLongW(Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
  if (DrawsItself() != owner_drawn) {
    RecreateWnd();
  } else {
    Invalidate();
  }
}

void TButton::CNDrawItem(DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  bool pushed = (item.itemState & ODS_SELECTED) != 0;
  bool disabled = (item.itemState & ODS_DISABLED) != 0;
  ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  RECT inner = r;
  ::InflateRect(&inner, -4, -3);
  // A pushed button shifts its contents by a pixel, while the frame r stays in place.
  if (pushed) ::OffsetRect(&inner, 1, 1);
  if (DrawsItself()) {
    int w = glyph_->Width(), h = glyph_->Height();
    int top = inner.top + (inner.bottom - inner.top - h) / 2;
    ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(glyph_->Handle()), 0, inner.left, top, w, h,
                 DST_BITMAP | (disabled ? DSS_DISABLED : DSS_NORMAL));
    // The caption is centred in the room right of the glyph, with a gap of 4: a glyph 16 wide
    // moves the left edge by 20.
    inner.left += w + 4;
  }
  std::wstring caption = ToWide(Text());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = r;
    ::InflateRect(&focus, -3, -3);
    ::DrawFocusRect(dc, &focus);
  }
}

void TButton::SetDefault(bool value) {
  if (value == default_) return;
  default_ = value;
  if (HandleAllocated()) ::SendMessageW(Handle(), BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  // 0 means that the button does not close a form. The form's result is set before the inherited
  // Click, so it is already in place when that runs.
  if (ModalResult != 0) {
    if (TCustomForm* form = ParentForm()) form->SetModalResult(ModalResult);
  }
  TButtonControl::Click();
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
  width_ = 97;
  height_ = 17;
  SetParentColor(true);
}

void TCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.class_name = L"BUTTON";
  // An automatic type changes its own check mark on a click, so CNCommand just reads the new state
  // back.
  params.style |= AllowGrayed ? BS_AUTO3STATE : BS_AUTOCHECKBOX;
}

void TCheckBox::InitializeWnd() {
  // Indexed by TCheckBoxState, so the order must stay unchecked, checked, grayed.
  static constexpr WPARAM kCheck[] = {BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE};
  ::SendMessageW(hwnd_, BM_SETCHECK, kCheck[static_cast<int>(state_)], 0);
}

// Keeps what the user last chose, for InitializeWnd to put into the next window.
void TCheckBox::DestroyWnd() { state_ = State(); }

// The window is the authority while it exists; state_ stands in for it otherwise.
TCheckBoxState TCheckBox::State() const {
  if (!hwnd_) return state_;
  LRESULT check = ::SendMessageW(hwnd_, BM_GETCHECK, 0, 0);
  return check == BST_CHECKED ? TCheckBoxState::cbChecked
                              : check == BST_INDETERMINATE ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked;
}

// A change made by the program also ends in Click, as one by the user does. BM_SETCHECK sends no
// BN_CLICKED of its own, so Click is called here, but not while properties are being loaded.
void TCheckBox::SetState(TCheckBoxState state) {
  if (state == State()) return;
  state_ = state;
  if (hwnd_) InitializeWnd();
  if (!IsLoading()) Click();
}

void TCheckBox::CNCommand(WORD code) {
  if (code == BN_CLICKED) {
    state_ = State();
    Click();
  }
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  width_ = 113;
  height_ = 17;
  SetParentColor(true);
}

void TRadioButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.class_name = L"BUTTON";
  // Not the automatic type: the window leaves its mark alone on a click, and SetChecked moves it
  // here and on the other buttons.
  params.style |= BS_RADIOBUTTON;
}

void TRadioButton::InitializeWnd() { ::SendMessageW(hwnd_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0); }

// Checking one button unchecks the other radio buttons with the same parent. Those calls pass
// false and so return before the loop and before Click: just the newly checked button clicks.
// Setting the value it already has does nothing.
void TRadioButton::SetChecked(bool value) {
  if (value == checked_) return;
  // Set before the loop, so the control already counts as checked when its neighbours change.
  checked_ = value;
  if (hwnd_) InitializeWnd();
  if (!value) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i));
      if (other && other != this) other->SetChecked(false);
    }
  }
  if (!IsLoading()) Click();
}

void TRadioButton::CNCommand(WORD code) {
  if (code == BN_CLICKED) SetChecked(true);
}

// ---- edits ---------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  width_ = 121;
  height_ = 21;
  color_ = clWindow;
  SetTabStop(true);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.class_name = L"EDIT";
  params.style |= ES_AUTOHSCROLL;
  params.ex_style |= WS_EX_CLIENTEDGE;
  // The read-only and password styles serve a window being created; on a live one the setters send
  // messages instead.
  if (read_only_) params.style |= ES_READONLY;
  if (password_char_ != '\0') params.style |= ES_PASSWORD;
}

// The length limit and the password character are not styles, so they are sent to each new window.
// A limit of 0 leaves the edit at its own maximum.
void TCustomEdit::InitializeWnd() {
  ::SendMessageW(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(max_length_), 0);
  if (password_char_ != '\0') {
    ::SendMessageW(hwnd_, EM_SETPASSWORDCHAR, ToWide(std::string(1, password_char_))[0], 0);
  }
}

void TCustomEdit::SetMaxLength(int value) {
  max_length_ = std::max(value, 0);
  if (hwnd_) ::SendMessageW(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(max_length_), 0);
}
void TCustomEdit::SetReadOnly(bool value) {
  read_only_ = value;
  if (hwnd_) ::SendMessageW(hwnd_, EM_SETREADONLY, value, 0);
}
void TCustomEdit::SetPasswordChar(char value) {
  if (value == password_char_) return;
  password_char_ = value;
  if (hwnd_) {
    ::SendMessageW(hwnd_, EM_SETPASSWORDCHAR, value ? ToWide(std::string(1, value))[0] : 0, 0);
    Invalidate();
  }
}
void TCustomEdit::SelectAll() {
  // From 0 to -1 is the edit window's way to say the whole text.
  if (hwnd_) ::SendMessageW(hwnd_, EM_SETSEL, 0, -1);
}

void TCustomEdit::DoEnter() {
  // On entry by a mouse press the selection is left to the click, which sets the caret; entry by
  // keyboard selects all. With swapped mouse buttons the right one is tested. GetKeyState is
  // negative while a button is down.
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (AutoSelect && ::GetKeyState(button) >= 0) SelectAll();
  TWinControl::DoEnter();
}
int TCustomEdit::SelStart() const {
  DWORD start = 0;
  if (hwnd_) ::SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return static_cast<int>(start);
}
int TCustomEdit::SelLength() const {
  DWORD start = 0, end = 0;
  if (hwnd_) ::SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The window reports start and end, so the length is the difference; without a window both are
  // 0.
  return static_cast<int>(end - start);
}
// Start and end are the same here, which drops any selection, so the start must be set before the
// length. SetSelStart(2) and then SetSelLength(3) select from 2 to 5.
void TCustomEdit::SetSelStart(int start) {
  if (hwnd_) ::SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(start), start);
}
void TCustomEdit::SetSelLength(int length) {
  int start = SelStart();
  if (hwnd_) ::SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(start), start + length);
}
void TCustomEdit::CNCommand(WORD code) {
  if (code == EN_CHANGE) Change();
}
void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner) {
  width_ = 185;
  height_ = 89;
  AutoSelect = false;
}

void TMemo::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  // The base class sets this style for one-line edits. A multi-line edit wraps its lines just when
  // it is absent, so it comes back below when wrapping is off.
  params.style &= ~ES_AUTOHSCROLL;
  params.style |= ES_MULTILINE | ES_AUTOVSCROLL;
  if (WantReturns) params.style |= ES_WANTRETURN;
  if (!word_wrap_) params.style |= ES_AUTOHSCROLL;
  if (scroll_bars_ == TScrollStyle::ssVertical || scroll_bars_ == TScrollStyle::ssBoth) params.style |= WS_VSCROLL;
  if (scroll_bars_ == TScrollStyle::ssHorizontal || scroll_bars_ == TScrollStyle::ssBoth) params.style |= WS_HSCROLL;
}

std::vector<std::string> TMemo::Lines() const {
  TStringList list;
  list.SetText(Text());
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}
void TMemo::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  // The break goes before each line but the first, so the text has none at its end: "a" and "b"
  // give "a\r\nb".
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  SetText(text);
}
void TMemo::AddLine(const std::string& line) {
  std::string text = Text();
  // The whole text is read and set again for each line, so for many lines one SetLines call is
  // cheaper.
  SetText(text.empty() ? line : text + "\r\n" + line);
}
void TMemo::SetScrollBars(TScrollStyle value) {
  if (value == scroll_bars_) return;
  scroll_bars_ = value;
  // Takes over what was typed while the old window still exists; the scroll bars are a style and
  // need a new one.
  text_ = Text();
  RecreateWnd();
}
void TMemo::SetWordWrap(bool value) {
  if (value == word_wrap_) return;
  word_wrap_ = value;
  text_ = Text();
  RecreateWnd();
}
void TMemo::Dispatch(TMessage& message) {
  if (message.Msg == WM_GETDLGCODE) {
    // The inherited handling fills in Result first; the bits for keys the memo does not want are
    // cleared from it after that.
    TCustomEdit::Dispatch(message);
    // Without DLGC_WANTTAB the Tab key moves the focus on instead of going into the text.
    if (!WantTabs) message.Result &= ~DLGC_WANTTAB;
    if (!WantReturns) message.Result &= ~DLGC_WANTALLKEYS;
    return;
  }
  TCustomEdit::Dispatch(message);
}

// ---- TComboBox -----------------------------------------------------------------------

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), items_(*this) {
  width_ = 145;
  height_ = 21;
  color_ = clWindow;
  SetTabStop(true);
}

void TComboBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.class_name = L"COMBOBOX";
  params.style |= WS_VSCROLL | CBS_AUTOHSCROLL;
  switch (style_) {
    case TComboBoxStyle::csDropDown:
      params.style |= CBS_DROPDOWN;
      break;
    case TComboBoxStyle::csSimple:
      params.style |= CBS_SIMPLE;
      break;
    default:
      params.style |= CBS_DROPDOWNLIST;
      break;
  }
  // For a combo box with a drop-down the window height includes the opened list. A height of 21
  // and a DropDownCount of 8 give 21 + 8 * 16 = 149.
  if (style_ != TComboBoxStyle::csSimple) params.height = height_ + std::max(DropDownCount, 1) * 16;
}

void TComboBox::InitializeWnd() {
  // Straight into the drop-down list: the combo box passes each item on to it with a
  // message of its own, which the thread's hooks see.
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (::GetComboBoxInfo(hwnd_, &info) && info.hwndList != nullptr) {
    AddAllItems(info.hwndList, items_, LB_INITSTORAGE, LB_ADDSTRING);
  } else {
    // Used when the list window cannot be had; the combo box then takes the items itself.
    AddAllItems(hwnd_, items_, CB_INITSTORAGE, CB_ADDSTRING);
  }
  ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(item_index_), 0);
  // Typed text that matches no item is put back last, as selecting index -1 above clears the edit
  // field.
  if (item_index_ < 0 && style_ == TComboBoxStyle::csDropDown) ::SetWindowTextW(hwnd_, ToWide(text_).c_str());
}

void TComboBox::DestroyWnd() {
  item_index_ = ItemIndex();
  text_ = Text();
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  if (style == style_) return;
  // The selection and text are saved before style_ changes, while field and window still agree.
  if (hwnd_) DestroyWnd();
  style_ = style;
  RecreateWnd();
}

int TComboBox::ItemIndex() const {
  if (!hwnd_) return item_index_;
  return static_cast<int>(::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
  // An index out of range means no selection, not an error.
  if (index < -1 || index >= items_.Count()) index = -1;
  item_index_ = index;
  if (index >= 0) text_ = items_[index];
  if (hwnd_) ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string TComboBox::Text() const {
  if (!hwnd_) return text_;
  return TWinControl::Text();
}

// Brings the window in line with text_. A list-only box can show nothing but an item, so unknown
// text selects none; the other styles select a matching item or take the text as typed.
void TComboBox::TextChanged() {
  if (!hwnd_) return;
  int index = items_.IndexOf(text_);
  if (style_ == TComboBoxStyle::csDropDownList || index >= 0) {
    ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  } else {
    ::SetWindowTextW(hwnd_, ToWide(text_).c_str());
  }
}

void TComboBox::CNCommand(WORD code) {
  if (code == CBN_SELCHANGE) {
    item_index_ = ItemIndex();
    // The text comes from items_, because the edit field is not yet updated when this notification
    // arrives.
    if (item_index_ >= 0) text_ = items_[item_index_];
    if (OnSelect) OnSelect(this);
    if (OnChange) OnChange(this);
  } else if (code == CBN_EDITCHANGE) {
    if (OnChange) OnChange(this);
  }
}

void TComboBox::ItemInserted(int index, const std::string& text) {
  if (hwnd_) SendItemMessage(hwnd_, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(ToWide(text).c_str()));
}
void TComboBox::ItemDeleted(int index) {
  if (hwnd_) ::SendMessageW(hwnd_, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  // Forgets an index now past the end: with 3 items and index 2, one deletion leaves 2 items and
  // gives -1.
  if (item_index_ >= items_.Count()) item_index_ = -1;
}
void TComboBox::ItemsCleared() {
  if (hwnd_) ::SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
  item_index_ = -1;
}
void TComboBox::ItemsReserve(int count, size_t bytes) {
  // The count of text is doubled for the window's two-byte characters: 100 becomes 200.
  if (hwnd_) ::SendMessageW(hwnd_, CB_INITSTORAGE, static_cast<WPARAM>(count), static_cast<LPARAM>(bytes * sizeof(wchar_t)));
}
void TComboBox::ItemsUpdating(bool updating) { ItemsUpdatingIn(hwnd_, updating); }

// ---- TListBox ------------------------------------------------------------------------

TListBox::TListBox(TComponent* owner) : TWinControl(owner), items_(*this) {
  width_ = 121;
  height_ = 97;
  color_ = clWindow;
  SetTabStop(true);
}

void TListBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.class_name = L"LISTBOX";
  // LBS_HASSTRINGS makes an owner-drawn list keep its strings too, LBS_NOTIFY sends the selection
  // changes CNCommand needs, and LBS_NOINTEGRALHEIGHT keeps the height from being rounded to whole
  // items.
  params.style |= LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
  params.ex_style |= WS_EX_CLIENTEDGE;
  if (multi_select_) params.style |= LBS_EXTENDEDSEL;
  if (style_ == TListBoxStyle::lbOwnerDrawFixed) params.style |= LBS_OWNERDRAWFIXED;
}

void TListBox::InitializeWnd() {
  if (style_ == TListBoxStyle::lbOwnerDrawFixed) ::SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, item_height_);
  AddAllItems(hwnd_, items_, LB_INITSTORAGE, LB_ADDSTRING);
  if (!multi_select_) ::SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(item_index_), 0);
  // A new list starts with nothing selected, so just the selected items are sent. The top index
  // follows at the end, as it needs the items and a selection can scroll the list.
  for (size_t i = 0; multi_select_ && i < multi_selected_.size(); ++i) {
    if (multi_selected_[i]) ::SendMessageW(hwnd_, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
  }
  ::SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(top_index_), 0);
}

void TListBox::DestroyWnd() {
  item_index_ = ItemIndex();
  top_index_ = TopIndex();
  // Sized to the items and cleared first; the loop then fills it in for a multi-select list alone.
  multi_selected_.assign(static_cast<size_t>(items_.Count()), false);
  for (int i = 0; multi_select_ && i < items_.Count(); ++i) multi_selected_[static_cast<size_t>(i)] = Selected(i);
}

int TListBox::ItemIndex() const {
  if (!hwnd_) return item_index_;
  // Several items may be selected here, so the index is that of the item with the caret, selected
  // or not.
  if (multi_select_) return static_cast<int>(::SendMessageW(hwnd_, LB_GETCARETINDEX, 0, 0));
  return static_cast<int>(::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) index = -1;
  item_index_ = index;
  if (!hwnd_) return;
  if (multi_select_) {
    ::SendMessageW(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
  } else {
    ::SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void TListBox::SetMultiSelect(bool value) {
  if (value == multi_select_) return;
  // Saved while multi_select_ still tells how the window was made, since ItemIndex chooses its
  // message by it.
  if (hwnd_) DestroyWnd();
  multi_select_ = value;
  RecreateWnd();
}

bool TListBox::Selected(int index) const {
  if (index < 0 || index >= items_.Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  // Without a window the kept flags may be fewer than the items; an item beyond them counts as not
  // selected.
  if (!hwnd_ && multi_select_) return static_cast<size_t>(index) < multi_selected_.size() && multi_selected_[static_cast<size_t>(index)];
  if (!hwnd_) return index == item_index_;
  // Above 0 means selected; the error result is negative and so reads as not selected.
  return ::SendMessageW(hwnd_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void TListBox::SetSelected(int index, bool value) {
  if (index < 0 || index >= items_.Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  if (!multi_select_) {
    SetItemIndex(value ? index : -1);
    return;
  }
  if (hwnd_) {
    ::SendMessageW(hwnd_, LB_SETSEL, value, index);
    return;
  }
  // Items added without a window do not lengthen the flags, so they are brought up to the item
  // count before one is set.
  if (multi_selected_.size() < static_cast<size_t>(items_.Count())) multi_selected_.resize(static_cast<size_t>(items_.Count()), false);
  multi_selected_[static_cast<size_t>(index)] = value;
}

int TListBox::SelCount() const {
  // Without a window the count comes from the kept flags.
  if (!hwnd_ && multi_select_) return static_cast<int>(std::count(multi_selected_.begin(), multi_selected_.end(), true));
  if (!hwnd_) return item_index_ >= 0 ? 1 : 0;
  if (!multi_select_) return ItemIndex() >= 0 ? 1 : 0;
  return static_cast<int>(::SendMessageW(hwnd_, LB_GETSELCOUNT, 0, 0));
}

void TListBox::SetStyle(TListBoxStyle style) {
  if (style == style_) return;
  if (hwnd_) DestroyWnd();
  style_ = style;
  RecreateWnd();
}

void TListBox::SetItemHeight(int height) {
  item_height_ = std::max(height, 1);
  // The height matters to an owner-drawn list alone; otherwise it is just kept for a later change
  // of style.
  if (hwnd_ && style_ == TListBoxStyle::lbOwnerDrawFixed) {
    ::SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, item_height_);
    Invalidate();
  }
}

int TListBox::TopIndex() const {
  if (!hwnd_) return top_index_;
  return static_cast<int>(::SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0));
}
void TListBox::SetTopIndex(int index) {
  top_index_ = index;
  if (hwnd_) ::SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
}

// Finds the item under a client-area point. Where there is none, the result is -1 with existing
// set, and otherwise the count, the index at which a new item would be appended.
int TListBox::ItemAtPos(POINT p, bool existing) const {
  if (!hwnd_) return -1;
  RECT client;
  ::GetClientRect(hwnd_, &client);
  if (!::PtInRect(&client, p)) return existing ? -1 : items_.Count();
  // The visible items from the top one, by their rectangles: exact for any count
  // (LB_ITEMFROMPOINT carries only the low 16 bits of an index).
  const int count = items_.Count();
  for (int index = std::max(TopIndex(), 0); index < count; ++index) {
    RECT item{0, 0, 0, 0};
    // Rectangles go downwards from the top item, so the first one at or below the client's bottom
    // ends the search.
    if (::SendMessageW(hwnd_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
        item.top >= client.bottom)
      break;
    if (::PtInRect(&item, p)) return index;
  }
  return existing ? -1 : count;
}

RECT TListBox::ItemRect(int index) const {
  RECT r{0, 0, 0, 0};
  if (hwnd_) ::SendMessageW(hwnd_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

void TListBox::CNCommand(WORD code) {
  if (code == LBN_SELCHANGE) {
    // Updated before Click, so a handler finds the new index in place.
    item_index_ = ItemIndex();
    Click();
  }
}

void TListBox::CNMeasureItem(MEASUREITEMSTRUCT& item) { item.itemHeight = static_cast<UINT>(item_height_); }

void TListBox::CNDrawItem(DRAWITEMSTRUCT& item) {
  TOwnerDrawState state = 0;
  if (item.itemState & ODS_SELECTED) state |= odSelected;
  if (item.itemState & ODS_FOCUS) state |= odFocused;
  if (item.itemState & ODS_DISABLED) state |= odDisabled;
  // The canvas borrows the context for this one call, so the handle is taken off again on both
  // ways out, normal and by exception.
  canvas_.SetHandle(item.hDC);
  canvas_.Font.Assign(Font());
  canvas_.Brush.SetColor((state & odSelected) ? clHighlight : Color());
  canvas_.Pen.SetColor(clBlack);
  try {
    // Every action draws the whole item, then the focus frame when it has the focus: a
    // frame drawn by inversion alone would stay behind when the focus leaves.
    if (static_cast<int>(item.itemID) >= 0 && static_cast<int>(item.itemID) < items_.Count()) {
      DrawItem(static_cast<int>(item.itemID), item.rcItem, state);
    } else {
      // An empty list that has the focus asks for item -1; just the background is filled then.
      canvas_.FillRect(item.rcItem);
    }
    if ((state & odFocused) && !DrawsOwnFocus()) ::DrawFocusRect(item.hDC, &item.rcItem);
  } catch (...) {
    canvas_.SetHandle(nullptr);
    throw;
  }
  canvas_.SetHandle(nullptr);
}

// Uses the brush CNDrawItem has set. A handler in OnDrawItem replaces the whole default drawing,
// background included.
void TListBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  canvas_.FillRect(rect);
  if (state & odSelected) canvas_.Font.SetColor(clHighlightText);
  // Comes after the fill, which needs the solid brush; the text then goes over it without a
  // background.
  canvas_.Brush.SetStyle(TBrushStyle::bsClear);
  canvas_.TextOut(rect.left + 2, rect.top, items_[index]);
}

void TListBox::ItemInserted(int index, const std::string& text) {
  if (hwnd_) SendItemMessage(hwnd_, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(ToWide(text).c_str()));
  // With a window the list box moves its own selection. Without one the flags must shift with the
  // items: an insertion at 1 turns {false, true} into {false, false, true}.
  if (!hwnd_ && static_cast<size_t>(index) < multi_selected_.size()) multi_selected_.insert(multi_selected_.begin() + index, false);
}
void TListBox::ItemDeleted(int index) {
  if (hwnd_) ::SendMessageW(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  // The flag goes with its item, so those after it still match their items.
  if (!hwnd_ && static_cast<size_t>(index) < multi_selected_.size()) multi_selected_.erase(multi_selected_.begin() + index);
  if (item_index_ >= items_.Count()) item_index_ = -1;
}
void TListBox::ItemsCleared() {
  if (hwnd_) ::SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
  // Old flags would otherwise select new items that happen to take the same indexes.
  multi_selected_.clear();
  item_index_ = -1;
}
void TListBox::ItemsReserve(int count, size_t bytes) {
  if (hwnd_) ::SendMessageW(hwnd_, LB_INITSTORAGE, static_cast<WPARAM>(count), static_cast<LPARAM>(bytes * sizeof(wchar_t)));
}
void TListBox::ItemsUpdating(bool updating) { ItemsUpdatingIn(hwnd_, updating); }
