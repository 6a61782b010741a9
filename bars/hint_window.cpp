/*
 * Draws the tool tip and works out its font, size and place on the screen. ActivateHint depends on
 * its order: text and font come first because the size is measured with them, the size is needed
 * to find the place, and the window is shown last, without being activated. MeasureText and Paint
 * share one geometry, so their margins must change together.
 */
#include "bars/hint_window.h"

#include "bars/manager.h"
#include "bars/unit_routines.h"
#include "framework/canvas.h"
#include "framework/handles.h"
#include "framework/strings.h"

namespace {

const wchar_t kHintWindowClass[] = L"ParloxBarHint";

}  // namespace

TdxBarHintWindow::TdxBarHintWindow() : TCustomControl(nullptr) {
  color_ = clInfoBk;
  Font().SetColor(clInfoText);
  SetVisible(false);
}

void TdxBarHintWindow::CreateParams(TCreateParams& params) {
  RegisterFrameworkWindowClass(kHintWindowClass, CS_SAVEBITS);
  TCustomControl::CreateParams(params);
  params.class_name = kHintWindowClass;
  // A disabled window gets no mouse or keyboard input, so the tip cannot take a click.
  params.style = WS_POPUP | WS_DISABLED;
  params.ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  params.parent = nullptr;
}

void TdxBarHintWindow::TakeFont(TdxBarManager* manager) {
  TFont& font = Font();
  if (!manager || manager->UseSystemFont()) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      GdiObjectHandle status(::CreateFontIndirectW(&metrics.lfStatusFont));
      font.SetHandle(static_cast<HFONT>(status.get()));
    } else {
      font.SetSize(8);
    }
  } else {
    font.Assign(manager->Font());
  }
  // Set after both branches, so that the text has the info colour whichever font was taken.
  font.SetColor(clInfoText);
}

SIZE TdxBarHintWindow::MeasureText(const std::string& text, int max_width) {
  RECT r = MeasureWrappedText(Font(), text, max_width);
  // Paint insets the text by 1 pixel of edge and 2 of padding, 3 on each side: a text of 100 by 13
  // needs a window of 106 by 19.
  return SIZE{r.right - r.left + 6, r.bottom - r.top + 6};
}

RECT TdxBarHintWindow::PlaceOnWorkArea(POINT point, SIZE size, const RECT& area) {
  RECT r{point.x, point.y, point.x + size.cx, point.y + size.cy};
  if (r.right > area.right) ::OffsetRect(&r, area.right - size.cx - r.left, 0);
  // A tip that would cross the bottom goes above the point instead. With the area ending at 1040,
  // a point at 1030 and a height of 19, the top moves to 980 and the bottom to 999.
  if (r.bottom > area.bottom) ::OffsetRect(&r, 0, point.y - 50 - r.top);
  // Left and top are corrected last, so a tip larger than the work area keeps its beginning in
  // view.
  if (r.left < area.left) ::OffsetRect(&r, area.left - r.left, 0);
  if (r.top < area.top) ::OffsetRect(&r, 0, area.top - r.top);
  return r;
}

void TdxBarHintWindow::ActivateHint(POINT point, const std::string& text, TdxBarManager* manager) {
  SetText(text);
  TakeFont(manager);
  RECT area = dxBarGetWorkArea(point);
  SIZE size = MeasureText(text, area.right - area.left);
  RECT r = PlaceOnWorkArea(point, size, area);
  SetBounds(r.left, r.top, size.cx, size.cy);
  Invalidate();
  ::SetWindowPos(Handle(), HWND_TOPMOST, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TdxBarHintWindow::Paint() {
  TCanvas& canvas = Canvas();
  RECT r = ClientRect();
  HDC dc = canvas.Handle();
  GdiObjectHandle background(::CreateSolidBrush(ColorToRGB(Color())));
  ::FillRect(dc, &r, static_cast<HBRUSH>(background.get()));
  ::DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
  ::InflateRect(&r, -1, -1);
  r.left += 2;
  r.top += 2;
  canvas.Brush.SetStyle(TBrushStyle::bsClear);
  canvas.DrawText(Text(), r, DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK);
}

void TdxBarHintWindow::Dispatch(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;  // painted whole in Paint
    return;
  }
  TCustomControl::Dispatch(message);
}
