/*
 * Editors that paint their value and trade it as window text. In the graphic editors WM_SETTEXT
 * and SetText both go through StoreValue, which has CheckValue accept the text before value_ takes
 * it; Paint then fills the background and lets PaintValue read value_ afresh. The check box keeps
 * two bits instead of a text and builds "True" or "False" from them. Host, where there is one,
 * hears of a graphic editor's WM_SETTEXT and of the check box being toggled, but not of a direct
 * SetText call.
 */
#include "controls/dc_value_editors.h"

#include <windowsx.h>

#include <algorithm>

#include "controls/dc_class_registry.h"
#include "controls/dc_value_drawing.h"
#include "controls/dc_window_text.h"
#include "framework/strings.h"

namespace {

// Callers cast the index to a style, so the names must stand in enumeration order. With the prefix
// "bs" the entry "Solid" matches "bsSolid" and gives 0.
template <size_t N>
int IndexOfName(const std::array<const char*, N>& names, const std::string& text, const std::string& prefix) {
  for (size_t i = 0; i < N; ++i) {
    if (SameText(prefix + names[i], text)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// ---- TGraphicEdit --------------------------------------------------------------------

TGraphicEdit::TGraphicEdit(TComponent* owner, const std::string& value) : TDCEditorOf<TCustomControl>(owner), value_(value) {
  color_ = clWindow;
}

// CheckValue throws before value_ is touched, so a refused text leaves the old value in place.
bool TGraphicEdit::StoreValue(const std::string& text) {
  CheckValue(text);
  if (text == value_) return false;
  value_ = text;
  Invalidate();
  return true;
}

void TGraphicEdit::SetText(const std::string& text) {
  if (StoreValue(text) && HandleAllocated()) Invalidate();
}

void TGraphicEdit::EditorDispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<const wchar_t*>(message.LParam);
      // A null pointer counts as an empty text. A refused text throws out of here before Change()
      // is called; an accepted one is reported even when it equals the old value.
      StoreValue(text ? FromWide(text) : std::string());
      if (Host) Host->Change();
      Invalidate();
      message.Result = TRUE;
      return;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      AnswerTextMessage(message, value_);
      return;
    default:
      TDCEditorOf<TCustomControl>::EditorDispatch(message);
  }
}

void TGraphicEdit::Paint() {
  RECT r = ClientRect();
  Canvas().Brush.SetColor(Color());
  Canvas().FillRect(r);
  PaintValue(Canvas(), r);
}

void TGraphicEdit::EnabledChanged() {
  TDCEditorOf<TCustomControl>::EnabledChanged();
  Invalidate();
}

void TColorEdit::CheckValue(const std::string& text) const {
  TColor color;
  if (!TextToColor(text, color)) throw EConvertError("'" + text + "' is not a valid integer value");
}

void TColorEdit::PaintValue(TCanvas& canvas, RECT r) {
  TColor color = clBlack;
  TextToColor(value_, color);
  ::InflateRect(&r, -1, -1);
  DrawColorSample(canvas, r, color);
}

void TPenStyleEdit::PaintValue(TCanvas& canvas, RECT r) {
  // An unknown name gives -1 and is drawn as style 0, while Text() still returns it as stored.
  int index = IndexOfName(kPenStyleNames, value_, "");
  DrawPenSample(canvas, r, static_cast<TPenStyle>(std::max(index, 0)));
}

void TBrushStyleEdit::PaintValue(TCanvas& canvas, RECT r) {
  int index = IndexOfName(kBrushStyleNames, value_, "bs");
  brush_.SetStyle(static_cast<TBrushStyle>(std::max(index, 0)));
  ::InflateRect(&r, -1, -1);
  DrawBrushSample(canvas, r, brush_.Style());
}

// ---- TCheckEdit ----------------------------------------------------------------------

TCheckEdit::TCheckEdit(TComponent* owner) : TDCEditorOf<TCustomControl>(owner) { color_ = clWindow; }

void TCheckEdit::SetReference(bool value) {
  // checked_ stays as it is, so a changed reference flips the value.
  reference_ = value;
  Invalidate();
}

void TCheckEdit::SetText(const std::string& text) {
  // The first letter decides: "True" and "yes" are true, "1" and an empty text are false.
  bool value = !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
  // Flipped rather than assigned, because the value is relative to reference_: with reference_
  // true and checked_ false it is true, and "False" then sets checked_ to true.
  if (value != Value()) {
    checked_ = !checked_;
    Invalidate();
  }
  modified_ = false;
}

RECT TCheckEdit::BoxRect() const {
  int h = ClientHeight();
  return RECT{0, 0, h + 2, h};
}

// Change() runs with the new value in place but before modified_ is set; CheckChange() comes last,
// after both.
void TCheckEdit::Toggle() {
  if (Host && Host->ReadOnly()) return;
  checked_ = !checked_;
  if (Host) Host->Change();
  Invalidate();
  modified_ = true;
  if (Host) Host->CheckChange();
}

void TCheckEdit::EditorDispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<const wchar_t*>(message.LParam);
      SetText(text ? FromWide(text) : std::string());
      message.Result = TRUE;
      return;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      AnswerTextMessage(message, Text());
      return;
    case EM_GETMODIFY:
      message.Result = modified_ ? TRUE : FALSE;
      return;
    case WM_GETDLGCODE:
      message.Result = DLGC_WANTCHARS;
      return;
    case WM_KEYDOWN:
      if (message.WParam == VK_SPACE) {
        Toggle();
        message.Result = 0;
        return;
      }
      break;
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      RECT box = BoxRect();
      // Clicks beside the box end here too, without effect. Click() runs even if a read-only host
      // made Toggle() do nothing.
      if (ClickAnywhere || ::PtInRect(&box, p)) {
        if (Enabled()) ::SetFocus(hwnd_);
        Toggle();
        Click();
      }
      message.Result = 0;
      return;
    }
    default:
      break;
  }
  TDCEditorOf<TCustomControl>::EditorDispatch(message);
}

void TCheckEdit::Paint() {
  RECT r = ClientRect();
  Canvas().Brush.SetColor(Color());
  Canvas().FillRect(r);
  int size = CheckBoxSize();
  // Centred vertically but not above the top edge: height 17 and size 13 give 2 to 15.
  RECT box{1, std::max(0L, (r.bottom - size) / 2), 1 + size, std::max(0L, (r.bottom - size) / 2) + size};
  UINT state = DFCS_BUTTONCHECK | (Value() ? DFCS_CHECKED : 0) | (Enabled() ? 0 : DFCS_INACTIVE) |
               (Host && Host->Flat() ? DFCS_FLAT : 0);
  ::DrawFrameControl(Canvas().Handle(), &box, DFC_BUTTON, state);
}

void TCheckEdit::EnabledChanged() {
  TDCEditorOf<TCustomControl>::EnabledChanged();
  Invalidate();
}
