/*
 * Paints the border as four strips around a filled interior, using the same inset that
 * AdjustClientRect gives the child window, so the two always agree.
 */
#include "html/html_frame_panel.h"

#include <algorithm>

#include "framework/canvas.h"
#include "framework/graphics.h"

TIpHtmlFramePanel::TIpHtmlFramePanel(TComponent* owner, int32_t border_width)
    : TPanel(owner), border_(std::max(border_width, 0)) {
  SetBevelOuter(TBevelCut::bvNone);
}

void TIpHtmlFramePanel::AdjustClientRect(RECT& rect) const {
  // Half the shorter side is the cap: a border of 10 on a panel of 100 by 12 shrinks to 6, so the
  // rectangle closes up but never inverts.
  const LONG inset = std::min<LONG>(border_, std::min(rect.right - rect.left, rect.bottom - rect.top) / 2);
  ::InflateRect(&rect, -inset, -inset);
}

void TIpHtmlFramePanel::Paint() {
  TCanvas& canvas = Canvas();
  RECT whole = ClientRect();
  RECT inner = whole;
  AdjustClientRect(inner);
  canvas.Brush.SetColor(clWindowFrame);
  canvas.FillRect(RECT{whole.left, whole.top, whole.right, inner.top});
  canvas.FillRect(RECT{whole.left, inner.bottom, whole.right, whole.bottom});
  canvas.FillRect(RECT{whole.left, inner.top, inner.left, inner.bottom});
  canvas.FillRect(RECT{inner.right, inner.top, whole.right, inner.bottom});
  canvas.Brush.SetColor(Color());
  canvas.FillRect(inner);
}
