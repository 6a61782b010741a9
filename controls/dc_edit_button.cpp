/*
 * Draws and runs the buttons embedded in an edit control and applies the settings kept for each. A
 * TEditButton reaches back into its edit for handlers, frame style and flat state, while a
 * TButtonParams holds a button's kind and requested width and writes to that button. Glyph changes
 * travel from the button to its params object, which may resize the button and then call the
 * on_change_ callback.
 */
#include "controls/dc_edit_button.h"

#include "controls/dc_edit.h"

namespace {

// Loads into the caller's static bitmap on the first request; later calls return the same bitmap
// without loading, for as long as it is not empty.
const TBitmap& SharedGlyph(const char* name, TBitmap& bitmap) {
  if (bitmap.Empty()) bitmap.LoadFromResourceName(name);
  return bitmap;
}

bool IsLineStyle(TFrameBorderStyle style) {
  return style == TFrameBorderStyle::fbsSunkenLine || style == TFrameBorderStyle::fbsRaisedLine ||
         style == TFrameBorderStyle::fbsLine || style == TFrameBorderStyle::fbsLineBorder;
}

}  // namespace

const TBitmap& DropDownGlyph() {
  static TBitmap glyph;
  return SharedGlyph("DCEDIT_DROPDOWN", glyph);
}

const TBitmap& DotsGlyph() {
  static TBitmap glyph;
  return SharedGlyph("DCEDIT_DOTS", glyph);
}

// ---- TEditButton ---------------------------------------------------------------------

TEditButton::TEditButton(TCustomDCEdit* edit) : TSpeedButton(edit), edit_(edit) {
  width_ = ::GetSystemMetrics(SM_CXVSCROLL);
  SetParent(edit);
}

void TEditButton::Click() {
  if (!edit_) return;
  const TNotifyEvent& handler = this == edit_->button1_ ? edit_->on_button1_click_ : edit_->OnButton2Click;
  // Read before the focus change and the inherited click, so code run by either cannot alter the
  // choice between handler and toggle.
  bool has_handler = static_cast<bool>(handler);
  if (edit_->CanFocus()) edit_->SetFocus();
  TSpeedButton::Click();
  if (has_handler) {
    handler(edit_);
  } else {
    edit_->SetDroppedDown(!edit_->DroppedDown());
  }
}

void TEditButton::GlyphChanged() {
  TSpeedButton::GlyphChanged();
  if (!edit_) return;
  // The params pointer is tested because a glyph can change while no settings object is attached;
  // the Button() test makes sure that the object belongs to this button.
  TButtonParams* params = this == edit_->button1_ ? edit_->button1_params_.get() : edit_->button2_params_.get();
  if (params && &params->Button() == this) params->GlyphChanged();
}

void TEditButton::Paint() {
  TSpeedButton::Paint();
  if (!edit_) return;
  TCanvas& canvas = Canvas();
  int w = ClientWidth(), h = ClientHeight();
  TFrameBorderStyle style = edit_->FrameBorderStyle();
  bool single = edit_->UseFrameBorder() &&
                (style == TFrameBorderStyle::fbsSunkenSingle || style == TFrameBorderStyle::fbsRaisedSingle);
  auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
    canvas.Pen.SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  auto frame = [&](TColor color, RECT r) {
    canvas.Brush.SetStyle(TBrushStyle::bsSolid);
    canvas.Brush.SetColor(color);
    canvas.FrameRect(r);
  };
  if (edit_->FlatState()) {
    if (single) {
      frame(edit_->Color(), RECT{0, 0, w, h});
      frame(clBtnFace, RECT{1, 1, w - 1, h - 1});
      line(clBtnHighlight, 1, 1, 1, h - 1);
    } else {
      frame(edit_->Color(), RECT{1, 1, w - 1, h - 1});
      line(clBtnFace, 0, 0, w - 1, 0);
      line(clBtnFace, w - 1, 0, w - 1, h - 1);
      // LineTo leaves out its end point, so the line runs to -1 in order to paint the pixel at x =
      // 0.
      line(clBtnFace, w - 1, h - 1, -1, h - 1);
    }
    return;
  }
  line(clBtnFace, 0, 0, 0, h);
  line(clBtnFace, 0, 0, w, 0);
  line(clBtnFace, w - 1, 0, w - 1, 3);
  line(clBtnHighlight, 1, 1, 1, h - 1);
  line(clBtnHighlight, 1, 1, w - 1, 1);
  if ((edit_->Flat() || edit_->UseFrameBorder()) && !single) {
    // Painted after the edge lines above, so it replaces the outermost ones and leaves the inner
    // highlight lines visible.
    frame(clBtnFace, RECT{0, 0, w, h});
    if (IsLineStyle(style)) line(edit_->FrameColor(true), 0, h - 1, w, h - 1);
  } else {
    canvas.SetPixel(w - 1, 0, clBlack);
  }
}

// ---- TButtonParams -------------------------------------------------------------------

TButtonParams::TButtonParams(TEditButton* button, TNotifyEvent on_change)
    : button_(button), on_change_(std::move(on_change)) {}

void TButtonParams::Changed() {
  if (on_change_) on_change_(this);
}

// Returns early only if both the stored and the actual width match. With width_ 0 and a button 17
// wide, SetWidth(17) still goes through, because it turns an automatic width into a fixed one.
// Zero with bkCustom leaves the button's size alone until GlyphChanged next runs.
void TButtonParams::SetWidth(int value) {
  if (value == button_->Width() && value == width_) return;
  if (value > 0) {
    button_->SetWidth(value);
  } else if (value == 0 && kind_ != TButtonKind::bkCustom) {
    button_->SetWidth(::GetSystemMetrics(SM_CXVSCROLL));
  }
  width_ = value;
  Changed();
}

void TButtonParams::SetKind(TButtonKind value) {
  // Set before the glyph is assigned, so a change notice raised by the assignment already sees the
  // new kind.
  kind_ = value;
  if (value == TButtonKind::bkDropDown) {
    button_->Glyph().Assign(DropDownGlyph());
  } else if (value == TButtonKind::bkDots) {
    button_->Glyph().Assign(DotsGlyph());
  }
  SetNumGlyphs(button_->NumGlyphs());
}

void TButtonParams::SetNumGlyphs(int value) {
  button_->SetNumGlyphs(kind_ == TButtonKind::bkCustom ? value : 1);
}

void TButtonParams::SetGlyph(const TBitmap& glyph) {
  kind_ = TButtonKind::bkCustom;
  button_->SetLayout(TButtonLayout::blGlyphLeft);
  button_->Glyph().Assign(glyph);
}

// Only automatic sizing reports a change: a custom glyph 16 pixels wide gives a button of 20 and
// calls Changed. In the other cases the size stays and a repaint is enough.
void TButtonParams::GlyphChanged() {
  if (kind_ == TButtonKind::bkCustom && width_ == 0) {
    button_->SetWidth(button_->Glyph().Width() + 4);
    Changed();
  } else {
    button_->Invalidate();
  }
}

void TButtonParams::SetVisible(bool value) {
  button_->SetVisible(value);
  TCustomDCEdit* edit = button_->Edit();
  if (!edit) return;
  // Counted afresh from both buttons, so the edit receives 0, 1 or 2 whichever button was
  // switched.
  int count = (edit->Button1().Visible() ? 1 : 0) + (edit->Button2().Visible() ? 1 : 0);
  edit->SetButtonCount(count);
}
