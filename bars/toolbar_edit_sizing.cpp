// In-place width sizing of edit and combo links on a tool bar while customizing: the
// selected edit control's edge takes the sizing cursor, a drag shows the new width as an
// inverted frame and the release gives the link that width.
#include <algorithm>

#include "bars/drawing.h"
#include "bars/inplace_edit.h"
#include "bars/item_links.h"
#include "bars/startup.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/cursors.h"

namespace {

// Pixels of grab zone inside each end of the item. An item from x = 100 to 160 takes the left edge
// at 100 to 106 and the right one at 153 to 159.
constexpr int kEdgeZone = 7;

}  // namespace

// The cast also rejects a null selection, so the lines after it can use selected_control_. The
// left zone is tested first and wins where the two overlap, on items narrower than 14 pixels.
int TdxBarControl::EditSizingSideAt(POINT p) const {
  if (!IsCustomizing() || !dynamic_cast<TdxBarEditControl*>(selected_control_)) return -1;
  TdxBarItemLink* link = selected_control_->ItemLink();
  if (!link || !OwnsControl(selected_control_)) return -1;
  const RECT& r = link->ItemRect;
  if (::IsRectEmpty(&r) || p.y < r.top || p.y >= r.bottom) return -1;
  if (p.x >= r.left && p.x < r.left + kEdgeZone) return 0;
  if (p.x < r.right && p.x >= r.right - kEdgeZone) return 1;
  return -1;
}

// The edge opposite the grabbed one stays put: 100 to 160 grown by 20 becomes 80 to 160 on side 0
// and 100 to 180 on side 1.
RECT TdxBarControl::EditSizingFrame() const {
  RECT r = edit_sizing_.start_rect;
  int grown = edit_sizing_.width - edit_sizing_.start_width;
  if (edit_sizing_.side == 0) {
    r.left -= grown;
  } else {
    r.right += grown;
  }
  return r;
}

// A second call with the same width inverts the same pixels back, which is how the frame is
// erased.
void TdxBarControl::InvertEditSizingFrame() {
  if (!HandleAllocated()) return;
  // On the screen: the new width may reach past the bar window's end.
  RECT frame = EditSizingFrame();
  ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&frame), 2);
  HDC dc = ::GetDC(nullptr);
  dxBarInvertFrame(dc, frame, 2);
  ::ReleaseDC(nullptr, dc);
  edit_sizing_.frame_shown = !edit_sizing_.frame_shown;
}

bool TdxBarControl::BeginEditSizing(POINT p) {
  int side = EditSizingSideAt(p);
  if (side < 0) return false;
  TdxBarItemLink* link = selected_control_->ItemLink();
  edit_sizing_ = EditSizingState{};
  edit_sizing_.side = side;
  edit_sizing_.start = p;
  edit_sizing_.start_rect = link->ItemRect;
  edit_sizing_.start_width = link->Width();
  // A link without a positive width starts from the control's present width less its caption.
  if (edit_sizing_.start_width <= 0) {
    edit_sizing_.start_width = selected_control_->Width() - static_cast<TdxBarEditControl*>(selected_control_)->CaptionWidth();
  }
  edit_sizing_.width = edit_sizing_.start_width;
  edit_sizing_.control = selected_control_;
  edit_sizing_.active = true;
  ::SetCapture(Handle());
  ::SetCursor(ScreenCursor(crdxBarEditSizing));
  InvertEditSizingFrame();
  return true;
}

void TdxBarControl::TrackEditSizing(POINT p) {
  if (!edit_sizing_.active) return;
  int moved = p.x - edit_sizing_.start.x;
  // On the left edge a move to the left widens: 60 with a move of -15 gives 75.
  int width = edit_sizing_.start_width + (edit_sizing_.side == 0 ? -moved : moved);
  ClampItemWidth(width);
  if (width == edit_sizing_.width) return;
  // The old frame goes first, because erasing it recomputes its rectangle from the width about to
  // change.
  if (edit_sizing_.frame_shown) InvertEditSizingFrame();
  edit_sizing_.width = width;
  InvertEditSizingFrame();
}

void TdxBarControl::EndEditSizing(bool apply) {
  if (!edit_sizing_.active) return;
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and a
  // nested call must find nothing left to end.
  edit_sizing_.active = false;
  if (edit_sizing_.frame_shown) InvertEditSizingFrame();
  if (HandleAllocated() && ::GetCapture() == Handle()) ::ReleaseCapture();
  TdxBarItemControl* control = edit_sizing_.control;
  edit_sizing_.control = nullptr;
  if (!apply || !control || !OwnsControl(control)) return;
  TdxBarItemLink* link = control->ItemLink();
  // An unchanged width is not stored, so a plain click on the edge leaves the link's user width
  // alone.
  if (link && edit_sizing_.width != edit_sizing_.start_width) {
    link->SetUserWidth(edit_sizing_.width);
  } else {
    RepaintControl(control);
  }
}
