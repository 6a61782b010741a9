// Painting of the edit control's frame and its flat look.
#include "controls/dc_edit.h"

namespace {

bool IsRaised(TFrameBorderStyle style) {
  return style == TFrameBorderStyle::fbsRaisedBorder || style == TFrameBorderStyle::fbsRaisedLine;
}

}  // namespace

bool TCustomDCEdit::FlatState() const { return flat_ && mouse_outside_ && !Focused(); }

// For a sunken style the first colour is the shadow and the second the highlight; for a raised
// style they swap. The first colour goes to the left and top edges.
TColor TCustomDCEdit::FrameColor(bool first) const {
  bool raised = IsRaised(frame_border_style_);
  return (first == raised) ? clBtnHighlight : clBtnShadow;
}

void TCustomDCEdit::UpdateFlatState() {
  int state = FlatState() ? 1 : 0;
  // Repaints only on a real change of state, so callers may call this as often as they like.
  if (state == cached_flat_state_) return;
  cached_flat_state_ = state;
  Invalidate();
  if (button1_) button1_->Invalidate();
  if (button2_) button2_->Invalidate();
}

void TCustomDCEdit::Paint() {
  if (flat_ || use_frame_border_) PaintFrame();
}

void TCustomDCEdit::PaintFrame() {
  TCanvas& canvas = Canvas();
  RECT client = ClientRect();
  int w = client.right, h = client.bottom;
  canvas.Brush.SetStyle(TBrushStyle::bsSolid);
  canvas.Brush.SetColor(clBtnFace);
  // The two overlapping frames fill a border two pixels wide. With w = 100 and h = 20 they cover
  // columns 0, 1, 98 and 99 but miss the pixels (0, 19) and (99, 0), which the SetPixel calls
  // fill.
  canvas.FrameRect(RECT{0, 0, w - 1, h - 1});
  canvas.FrameRect(RECT{1, 1, w, h});
  canvas.SetPixel(0, h - 1, clBtnFace);
  canvas.SetPixel(w - 1, 0, clBtnFace);
  // In the flat state the border in the face colour is the whole frame.
  if (FlatState()) return;
  TColor first = FrameColor(true), second = FrameColor(false);
  auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
    canvas.Pen.SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  if (use_frame_border_) {
    switch (frame_border_style_) {
      case TFrameBorderStyle::fbsSunkenSingle:
        canvas.DrawEdge(client, EDGE_SUNKEN, BF_RECT);
        return;
      case TFrameBorderStyle::fbsRaisedSingle:
        canvas.DrawEdge(client, EDGE_RAISED, BF_RECT);
        return;
      case TFrameBorderStyle::fbsLine:
        line(line_color_, 0, h - 1, w, h - 1);
        return;
      case TFrameBorderStyle::fbsLineBorder:
        canvas.Brush.SetColor(line_color_);
        canvas.FrameRect(client);
        return;
      case TFrameBorderStyle::fbsNone:
        return;
      case TFrameBorderStyle::fbsSunkenLine:
      case TFrameBorderStyle::fbsRaisedLine:
        // The two lines, then the frame as the other styles draw it.
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
      default:
        break;
    }
  }
  // Each line omits its end point and the next one starts there, so the corners are painted once;
  // the last runs to -1 to include x = 0.
  line(first, 0, h - 1, 0, 0);
  line(first, 0, 0, w - 1, 0);
  line(second, w - 1, 0, w - 1, h - 1);
  line(second, w - 1, h - 1, -1, h - 1);
}
