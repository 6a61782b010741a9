/*
 * Draws a push button with an optional glyph and turns left-button messages into clicks. Dispatch
 * drives tracking_ and pressed_: a press starts tracking and captures the mouse, moves set
 * pressed_ by whether the pointer is inside, and a release clicks if the button is still down.
 * Changes of state, look or glyph invalidate the window; Paint then draws the face and PaintGlyph
 * the image for the state, masked by the glyph's bottom-left colour.
 */
#include "framework/speed_button.h"

#include <windowsx.h>

#include <algorithm>

#include "framework/handles.h"

namespace {

// A memory context holding a bitmap while it lives.
class MemoryDC {
 public:
  // dc_ must stay declared before old_, as old_ is initialised by selecting into it.
  MemoryDC(HDC like, HGDIOBJ object) : dc_(::CreateCompatibleDC(like)), old_(::SelectObject(dc_, object)) {}
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  ~MemoryDC() {
    ::SelectObject(dc_, old_);
    ::DeleteDC(dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A monochrome mask of the image part: 1 where the pixel has the transparent colour.
GdiObjectHandle MakeMask(HDC image_dc, const RECT& part, COLORREF transparent) {
  int w = part.right - part.left, h = part.bottom - part.top;
  GdiObjectHandle mask(::CreateBitmap(w, h, 1, 1, nullptr));
  MemoryDC mask_dc(image_dc, mask.get());
  // A copy from colour to monochrome gives 1 for pixels equal to the source's background colour
  // and 0 for the others.
  COLORREF old_bk = ::SetBkColor(image_dc, transparent);
  ::BitBlt(mask_dc.get(), 0, 0, w, h, image_dc, part.left, part.top, SRCCOPY);
  ::SetBkColor(image_dc, old_bk);
  return mask;
}

// Paints the pixels where the mask is 0 in one colour.
void FillThroughMask(HDC dest, int x, int y, int w, int h, HDC mask_dc, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  HGDIOBJ old = ::SelectObject(dest, brush);
  COLORREF old_text = ::SetTextColor(dest, RGB(0, 0, 0));
  // A monochrome source copied to colour takes the text colour for its 0 bits and the background
  // colour for its 1 bits, so the mask arrives as black and white.
  COLORREF old_bk = ::SetBkColor(dest, RGB(255, 255, 255));
  // dest = (mask AND dest) OR (NOT mask AND brush)
  ::BitBlt(dest, x, y, w, h, mask_dc, 0, 0, 0x00E20746);  // DSPDxax
  ::SetTextColor(dest, old_text);
  ::SetBkColor(dest, old_bk);
  ::SelectObject(dest, old);
  ::DeleteObject(brush);
}

}  // namespace

TSpeedButton::TSpeedButton(TComponent* owner) : TCustomControl(owner) {
  width_ = 23;
  height_ = 22;
  glyph_.OnChange = TNotifyEvent(this, &TSpeedButton::OnGlyphChange);
}

// Detached so that glyph_, which is destroyed after this body, cannot call back into a button half
// torn down.
TSpeedButton::~TSpeedButton() { glyph_.OnChange = nullptr; }

void TSpeedButton::SetNumGlyphs(int value) {
  value = std::clamp(value, 1, 4);
  if (value == num_glyphs_) return;
  num_glyphs_ = value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
  if (value == flat_) return;
  flat_ = value;
  Invalidate();
}

void TSpeedButton::OnGlyphChange(TObject*) { GlyphChanged(); }
void TSpeedButton::GlyphChanged() { Invalidate(); }

void TSpeedButton::SetPressed(bool value) {
  if (value == pressed_) return;
  pressed_ = value;
  Invalidate();
  // Repaints at once instead of waiting for the queue, so a quick press still shows.
  Update();
}

void TSpeedButton::Paint() {
  RECT r = ClientRect();
  HDC dc = Canvas().Handle();
  if (flat_ && !pressed_) {
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  } else {
    UINT state = DFCS_BUTTONPUSH | (pressed_ ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE);
    ::DrawFrameControl(dc, &r, DFC_BUTTON, state);
  }
  if (pressed_) ::OffsetRect(&r, 1, 1);
  PaintGlyph(r);
}

void TSpeedButton::PaintGlyph(const RECT& r) {
  if (glyph_.Empty()) return;
  HDC dest = Canvas().Handle();
  int w = glyph_.Width() / num_glyphs_, h = glyph_.Height();
  if (w <= 0 || h <= 0) return;
  int index = 0;
  if (!Enabled() && num_glyphs_ > 1) index = 1;
  // Tested last, so down wins over disabled. With images 16 pixels wide, index 2 takes columns 32
  // to 47.
  if (pressed_ && num_glyphs_ > 2) index = 2;
  int x = r.left + (r.right - r.left - w) / 2, y = r.top + (r.bottom - r.top - h) / 2;
  MemoryDC image(dest, glyph_.Handle());
  RECT part{index * w, 0, index * w + w, h};
  COLORREF transparent = ::GetPixel(image.get(), 0, h - 1);
  GdiObjectHandle mask = MakeMask(image.get(), part, transparent);
  MemoryDC mask_dc(dest, mask.get());
  if (!Enabled() && num_glyphs_ == 1) {
    // The light copy goes one pixel right and down, and the dark one drawn over it gives the
    // embossed look.
    FillThroughMask(dest, x + 1, y + 1, w, h, mask_dc.get(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    FillThroughMask(dest, x, y, w, h, mask_dc.get(), ::GetSysColor(COLOR_BTNSHADOW));
    return;
  }
  // Clear the image's pixels in dest, then OR in the image with its transparent pixels black.
  COLORREF old_text = ::SetTextColor(dest, RGB(0, 0, 0));
  COLORREF old_bk = ::SetBkColor(dest, RGB(255, 255, 255));
  ::BitBlt(dest, x, y, w, h, mask_dc.get(), 0, 0, SRCAND);
  ::SetTextColor(dest, old_text);
  ::SetBkColor(dest, old_bk);
  HBITMAP copy = ::CreateCompatibleBitmap(dest, w, h);
  {
    // The mask turns the copy's transparent pixels black, so SRCPAINT leaves dest unchanged there.
    // The inner block ends copy_dc first, since a bitmap still selected into a context cannot be
    // deleted.
    MemoryDC copy_dc(dest, copy);
    ::BitBlt(copy_dc.get(), 0, 0, w, h, image.get(), part.left, part.top, SRCCOPY);
    ::SetTextColor(copy_dc.get(), RGB(255, 255, 255));
    ::SetBkColor(copy_dc.get(), RGB(0, 0, 0));
    ::BitBlt(copy_dc.get(), 0, 0, w, h, mask_dc.get(), 0, 0, SRCAND);
    ::BitBlt(dest, x, y, w, h, copy_dc.get(), 0, 0, SRCPAINT);
  }
  ::DeleteObject(copy);
}

void TSpeedButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (Enabled()) {
        tracking_ = true;
        ::SetCapture(hwnd_);
        SetPressed(true);
      }
      TWinControl::Dispatch(message);
      return;
    case WM_MOUSEMOVE:
      if (tracking_) {
        POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        RECT r = ClientRect();
        SetPressed(::PtInRect(&r, p) != FALSE);
      }
      TWinControl::Dispatch(message);
      return;
    case WM_LBUTTONUP: {
      // Read before SetPressed clears it. tracking_ also goes off before ReleaseCapture, which
      // sends WM_CAPTURECHANGED back into this method.
      bool click = tracking_ && pressed_;
      tracking_ = false;
      SetPressed(false);
      if (::GetCapture() == hwnd_) ::ReleaseCapture();
      TWinControl::Dispatch(message);
      // Comes last, when the button's state and the capture are already settled.
      if (click) Click();
      return;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      tracking_ = false;
      SetPressed(false);
      break;
    default:
      break;
  }
  TCustomControl::Dispatch(message);
}
