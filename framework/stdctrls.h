// The standard controls: label, panel, group box, buttons, check and radio boxes, edit
// and memo, combo box and list box (owner-draw fixed too).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "lists.h"
#include "picture.h"
#include "wincontrol.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed };
enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed };
enum TOwnerDrawStateFlag : unsigned { odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16 };
using TOwnerDrawState = unsigned;
using TDrawItemEvent = TEvent<TObject*, int, RECT, TOwnerDrawState>;

// The items of a list or combo box: strings with an object each, kept here and mirrored
// into the control's window.
class TControlItems {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void ItemInserted(int index, const std::string& text) = 0;
    virtual void ItemDeleted(int index) = 0;
    virtual void ItemsCleared() = 0;
    // Between BeginUpdate and EndUpdate the control neither redraws nor recomputes its
    // scroll bar at each item.
    virtual void ItemsUpdating(bool) {}
    // Room for `count` more items of about `bytes` text in all, asked for before adding many.
    virtual void ItemsReserve(int, size_t) {}
  };
  explicit TControlItems(Sink& sink) : sink_(sink) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int index) const;  // EStringListError out of range
  const std::string& operator[](int index) const { return Strings(index); }
  void Put(int index, const std::string& text);
  TObject* Objects(int index) const;
  void PutObject(int index, TObject* object);
  int Add(const std::string& text) { return AddObject(text, nullptr); }
  int AddObject(const std::string& text, TObject* object);
  void Insert(int index, const std::string& text);
  void Delete(int index);
  void Clear();
  int IndexOf(const std::string& text) const;  // case-insensitive
  void Assign(const TStringList& source);
  void AddStrings(const TStringList& source);
  void AssignTo(TStringList& list) const;
  std::string Text() const;
  void SetText(const std::string& text);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  // Makes room for `count` more items (of about `bytes` text in all) at once.
  void Reserve(int count, size_t bytes);
  // Pairs around adding or removing many items.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return update_count_ > 0; }

 private:
  void CheckIndex(int index) const;
  struct Item {
    std::string text;
    TObject* object = nullptr;
  };
  Sink& sink_;
  std::vector<Item> items_;
  bool sorted_ = false;
  int update_count_ = 0;
};

// Holds a control's items in BeginUpdate for its lifetime.
class TControlItemsUpdate {
 public:
  explicit TControlItemsUpdate(TControlItems& items) : items_(items) { items_.BeginUpdate(); }
  ~TControlItemsUpdate() { items_.EndUpdate(); }
  TControlItemsUpdate(const TControlItemsUpdate&) = delete;
  TControlItemsUpdate& operator=(const TControlItemsUpdate&) = delete;

 private:
  TControlItems& items_;
};

class TLabel : public TWinControl {
 public:
  explicit TLabel(TComponent* owner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool ShowAccelChar = true;
  TWinControl* FocusControl = nullptr;
  // Takes the size of the text read from the form (AutoSize).
  void Loaded() override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void TextChanged() override;
  void FontChanged() override;
  HBRUSH CNCtlColor(HDC dc) override;
  void CNCommand(WORD code) override;
  void AdjustSize();

 private:
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool auto_size_ = true;
  bool word_wrap_ = false;
  bool transparent_ = false;
};

// A panel's border: none, or a single sunken edge inside its bounds.
enum class TBorderStyle { bsNone, bsSingle };

class TCustomPanel : public TCustomControl {
 public:
  explicit TCustomPanel(TComponent* owner);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle value);  // makes the window anew
  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut value);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int value);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int value);
  TAlignment Alignment = TAlignment::taCenter;

 protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(RECT& rect) const override;
  void Paint() override;

 private:
  TBevelCut bevel_outer_ = TBevelCut::bvRaised;
  TBevelCut bevel_inner_ = TBevelCut::bvNone;
  int bevel_width_ = 1;
  int border_width_ = 0;
  TBorderStyle border_style_ = TBorderStyle::bsNone;
};

class TPanel : public TCustomPanel {
 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

class TGroupBox : public TCustomControl {
 public:
  explicit TGroupBox(TComponent* owner);

 protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(RECT& rect) const override;
  void Paint() override;
};

class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* owner);

 protected:
  void CNCommand(WORD code) override;
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* owner);
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel = false;
  int ModalResult = 0;  // a TModalResult given to the form when clicked
  void Click() override;
  // A picture left of the caption (borrowed; nullptr or an empty picture for none): the
  // button then draws its face, picture and caption itself.
  TBitmap* Glyph() const { return glyph_; }
  void SetGlyph(TBitmap* glyph);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CNDrawItem(DRAWITEMSTRUCT& item) override;

 private:
  bool DrawsItself() const;
  bool default_ = false;
  TBitmap* glyph_ = nullptr;
};

class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(TComponent* owner);
  bool Checked() const { return State() == TCheckBoxState::cbChecked; }
  void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
  TCheckBoxState State() const;
  void SetState(TCheckBoxState state);
  bool AllowGrayed = false;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  void CNCommand(WORD code) override;

 private:
  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
};

class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* owner);
  bool Checked() const { return checked_; }
  // Checking a radio button unchecks its siblings.
  void SetChecked(bool value);

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void CNCommand(WORD code) override;

 private:
  bool checked_ = false;
};

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* owner);
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int value);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);
  char PasswordChar() const { return password_char_; }
  void SetPasswordChar(char value);
  void SelectAll();
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int start);
  void SetSelLength(int length);
  // The whole text is selected when the field takes the focus other than by a click.
  bool AutoSelect = true;
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void CNCommand(WORD code) override;
  void DoEnter() override;
  virtual void Change();

 private:
  int max_length_ = 0;
  bool read_only_ = false;
  char password_char_ = '\0';
};

class TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TMemo : public TCustomEdit {
 public:
  explicit TMemo(TComponent* owner);
  // The lines of the text (split at CR LF / LF / CR).
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  void AddLine(const std::string& line);
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle value);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  bool WantReturns = true;
  bool WantTabs = false;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;

 private:
  TScrollStyle scroll_bars_ = TScrollStyle::ssNone;
  bool word_wrap_ = true;
};

class TComboBox : public TWinControl, private TControlItems::Sink {
 public:
  explicit TComboBox(TComponent* owner);
  TControlItems& Items() { return items_; }
  int ItemIndex() const;
  void SetItemIndex(int index);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);
  int DropDownCount = 8;
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool value) { items_.SetSorted(value); }
  std::string Text() const override;
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  void CNCommand(WORD code) override;
  void TextChanged() override;

 private:
  void ItemInserted(int index, const std::string& text) override;
  void ItemDeleted(int index) override;
  void ItemsCleared() override;
  void ItemsUpdating(bool updating) override;
  void ItemsReserve(int count, size_t bytes) override;
  TControlItems items_;
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  int item_index_ = -1;
};

class TListBox : public TWinControl, private TControlItems::Sink {
 public:
  explicit TListBox(TComponent* owner);
  TControlItems& Items() { return items_; }
  int ItemIndex() const;
  void SetItemIndex(int index);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool value);
  bool Selected(int index) const;
  void SetSelected(int index, bool value);
  int SelCount() const;
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle style);
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  int TopIndex() const;
  void SetTopIndex(int index);
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool value) { items_.SetSorted(value); }
  // The item at a client point; -1 when there is none (with `existing` only a real item).
  int ItemAtPos(POINT p, bool existing) const;
  RECT ItemRect(int index) const;
  TCanvas& Canvas() { return canvas_; }
  TDrawItemEvent OnDrawItem;

 protected:
  void CreateParams(TCreateParams& params) override;
  void InitializeWnd() override;
  void DestroyWnd() override;
  void CNCommand(WORD code) override;
  void CNDrawItem(DRAWITEMSTRUCT& item) override;
  void CNMeasureItem(MEASUREITEMSTRUCT& item) override;
  virtual void DrawItem(int index, RECT rect, TOwnerDrawState state);
  // An owner-drawn list whose DrawItem draws the focus itself (or none) answers true;
  // otherwise the focused row gets a focus rectangle around it.
  virtual bool DrawsOwnFocus() const { return false; }

 private:
  void ItemInserted(int index, const std::string& text) override;
  void ItemDeleted(int index) override;
  void ItemsCleared() override;
  void ItemsUpdating(bool updating) override;
  void ItemsReserve(int count, size_t bytes) override;
  TControlItems items_;
  // A multi-select list's selection while it has no window.
  std::vector<bool> multi_selected_;
  TCanvas canvas_;
  TListBoxStyle style_ = TListBoxStyle::lbStandard;
  int item_height_ = 13;
  bool multi_select_ = false;
  int item_index_ = -1;
  int top_index_ = 0;
};
