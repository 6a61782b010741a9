/*
 * Turns the popup list into an owner-drawn picker whose rows come from virtual queries by index:
 * count, value, name, shown text and picture. The base class fills, selects, sizes and draws,
 * while the variants answer from shared tables. A list index is also the index into those tables,
 * so the items must stay in the order FillItems adds them.
 */
#include "controls/dc_popup_variants.h"

#include <algorithm>

#include "controls/dc_value_drawing.h"
#include "framework/strings.h"

namespace {
constexpr int kGraphicWidth = 42;
constexpr int kSampleWidth = 22;
constexpr int kTextIndent = 28;
constexpr size_t kMaxColorName = 40;
}  // namespace

// ---- TPopupGraphicBox ----------------------------------------------------------------

TPopupGraphicBox::TPopupGraphicBox(TComponent* owner) : TPopupListBox(owner) {
  SetStyle(TListBoxStyle::lbOwnerDrawFixed);
}

// Appends without clearing, so callers check for an empty list first.
void TPopupGraphicBox::FillItems() {
  Items().BeginUpdate();
  for (int i = 0; i < ValueCount(); ++i) Items().Add(ItemText(i));
  Items().EndUpdate();
}

int TPopupGraphicBox::IndexOfValue(int value) const {
  for (int i = 0; i < ValueCount(); ++i) {
    if (ValueAt(i) == value) return i;
  }
  return -1;
}

// A value without an item is stored too, and the selection then stays as it was.
void TPopupGraphicBox::SetCurrentValue(int value) {
  current_value_ = value;
  int index = IndexOfValue(value);
  if (index >= 0 && ItemIndex() != index) SetItemIndex(index);
}

// Reads ValueName and not the item, since the two can differ: the brush list holds Cross but gives
// the edit bsCross.
std::string TPopupGraphicBox::SelectedText() {
  int index = ItemIndex();
  return index >= 0 && index < ValueCount() ? ValueName(index) : std::string();
}

// Needs the whole name, where the base accepts a beginning. The current value is selected first,
// so a text that names no item falls back to it; a match moves the selection but not
// current_value_.
void TPopupGraphicBox::SelectText(const std::string& text) {
  if (Items().Count() == 0) FillItems();
  SetCurrentValue(current_value_);
  for (int i = 0; i < ValueCount(); ++i) {
    if (ValueName(i) == text) {
      SetItemIndex(i);
      return;
    }
  }
}

void TPopupGraphicBox::Click() {
  int index = ItemIndex();
  // Stored before the base runs, so that whatever it triggers reads the new value.
  if (index >= 0 && index < ValueCount()) current_value_ = ValueAt(index);
  TPopupListBox::Click();
}

void TPopupGraphicBox::Dispatch(TMessage& message) {
  if (message.Msg == WM_SETTEXT) {
    // The picture alone takes 42 pixels; with names, a widest text of 100 pixels makes it 142. The
    // width is applied after the base call, which sets the height kept there.
    int width = kGraphicWidth;
    if (display_names_) width += MeasureText(Font(), WidestText()).cx;
    TPopupListBox::Dispatch(message);  // selects and sets the height
    SetClientSize(width, ClientHeight());
    return;
  }
  if (message.Msg == WM_LBUTTONUP) {
    // The value must be stored first, because the base call closes the edit's list.
    int index = ItemIndex();
    if (index >= 0 && index < ValueCount()) current_value_ = ValueAt(index);
  }
  TPopupListBox::Dispatch(message);
}

void TPopupGraphicBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  TCanvas& canvas = Canvas();
  bool selected = (state & odSelected) != 0;
  canvas.Brush.SetStyle(TBrushStyle::bsSolid);
  canvas.Brush.SetColor(selected ? clHighlight : Color());
  canvas.FillRect(rect);
  // With names the picture spans 2 to 24 from the left and the text starts at 28; without them it
  // ends 3 short of the right edge.
  RECT sample{rect.left + 2, rect.top + 2, display_names_ ? rect.left + 2 + kSampleWidth : rect.right - 3,
              rect.bottom - 2};
  DrawSample(canvas, sample, index);
  if (!display_names_) return;
  RECT text{rect.left + kTextIndent, rect.top, rect.right, rect.bottom};
  canvas.Brush.SetStyle(TBrushStyle::bsClear);
  canvas.Font.SetColor(selected ? clHighlightText : Font().Color());
  canvas.DrawText(DisplayText(index), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  canvas.Brush.SetStyle(TBrushStyle::bsSolid);
}

// ---- the variants --------------------------------------------------------------------

TPopupColorBox::TPopupColorBox(TComponent* owner) : TPopupGraphicBox(owner) { display_names_ = true; }
int TPopupColorBox::ValueCount() const { return static_cast<int>(kDropDownColors.size()); }
int TPopupColorBox::ValueAt(int index) const { return kDropDownColors[static_cast<size_t>(index)]; }
std::string TPopupColorBox::ValueName(int index) const { return ColorToText(ValueAt(index)); }
// Cuts the cl prefix: clRed is shown as Red.
std::string TPopupColorBox::DisplayText(int index) const { return ValueName(index).substr(2, kMaxColorName); }
void TPopupColorBox::DrawSample(TCanvas& canvas, RECT r, int index) { DrawColorSample(canvas, r, ValueAt(index)); }

TPopupBrushBox::TPopupBrushBox(TComponent* owner) : TPopupGraphicBox(owner) { display_names_ = true; }
int TPopupBrushBox::ValueCount() const { return static_cast<int>(kBrushStyleNames.size()); }
std::string TPopupBrushBox::ValueName(int index) const {
  return std::string("bs") + kBrushStyleNames[static_cast<size_t>(index)];
}
std::string TPopupBrushBox::DisplayText(int index) const { return kBrushStyleNames[static_cast<size_t>(index)]; }
void TPopupBrushBox::DrawSample(TCanvas& canvas, RECT r, int index) {
  // The index is taken as the style's number, so the name table must follow the order of
  // TBrushStyle.
  DrawBrushSample(canvas, r, static_cast<TBrushStyle>(index));
}

TPopupPenBox::TPopupPenBox(TComponent* owner) : TPopupGraphicBox(owner) { display_names_ = false; }
int TPopupPenBox::ValueCount() const { return static_cast<int>(kPenStyleNames.size()); }
std::string TPopupPenBox::ValueName(int index) const { return kPenStyleNames[static_cast<size_t>(index)]; }
void TPopupPenBox::DrawSample(TCanvas& canvas, RECT r, int index) {
  DrawPenSample(canvas, r, static_cast<TPenStyle>(index));
}
