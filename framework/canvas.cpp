/*
 * Wraps GDI drawing on a device context that is taken lazily and prepared on demand. Drawing
 * methods go through RequireState, which gets a context through HandleNeeded, selects the font,
 * pen and brush and sets state_valid_. A change to one of those objects, or a new handle, runs
 * DeselectHandles, so the next drawing call selects afresh. The window canvas adds a context of
 * its own that must be given back with Release. Text measuring at the end works without a canvas,
 * on a screen context, with a cache of sizes for each thread.
 */
#include "canvas.h"

#include <unordered_map>

#include "picture.h"
#include "strings.h"

TCanvas::TCanvas() {
  Font.OnChange = TNotifyEvent(this, &TCanvas::ObjectChanged);
  Pen.OnChange = TNotifyEvent(this, &TCanvas::ObjectChanged);
  Brush.OnChange = TNotifyEvent(this, &TCanvas::ObjectChanged);
}

// Runs while Font, Pen and Brush still exist, so their handles leave the context before the
// members delete them.
TCanvas::~TCanvas() { SetHandle(nullptr); }

void TCanvas::ObjectChanged(TObject*) {
  // The changed object's old handle is already deleted by the object; select the new
  // one before anything draws. Restore the originals first so no freed handle stays selected.
  if (dc_ && state_valid_) DeselectHandles();
  if (OnChange) OnChange(this);
}

// Setting the handle already held keeps the current selection. The canvas never frees a context
// here; that is left to whoever supplied it.
void TCanvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  if (dc_) DeselectHandles();
  dc_ = dc;
}

void TCanvas::CreateHandle() { throw EInvalidOperation("Canvas does not allow drawing"); }

HDC TCanvas::HandleNeeded() {
  if (!dc_) CreateHandle();
  return dc_;
}

// Puts back the three original objects only; colours, background mode and drawing mode stay as
// last set. Clearing state_valid_ makes a second call harmless and the next RequireState select
// again.
void TCanvas::DeselectHandles() {
  if (!dc_ || !state_valid_) return;
  ::SelectObject(dc_, old_font_);
  ::SelectObject(dc_, old_pen_);
  ::SelectObject(dc_, old_brush_);
  state_valid_ = false;
}

void TCanvas::RequireState() {
  HDC dc = HandleNeeded();
  if (state_valid_) return;
  // The returned objects are the context's originals. They are saved only while state_valid_ is
  // false; otherwise the canvas's own objects would overwrite them.
  old_font_ = ::SelectObject(dc, Font.Handle());
  old_pen_ = ::SelectObject(dc, Pen.Handle());
  old_brush_ = ::SelectObject(dc, Brush.Handle());
  ::SetTextColor(dc, ColorToRGB(Font.Color()));
  ::SetBkColor(dc, ColorToRGB(Brush.Color()));
  ::SetBkMode(dc, Brush.Style() == TBrushStyle::bsClear ? TRANSPARENT : OPAQUE);
  // Indexed by the numeric value of the pen mode, so the order must match that enum and a new mode
  // needs an entry here.
  static constexpr int kRops[] = {R2_COPYPEN, R2_NOT, R2_XORPEN, R2_MERGEPENNOT};
  ::SetROP2(dc, kRops[static_cast<int>(Pen.Mode())]);
  state_valid_ = true;
}

void TCanvas::MoveTo(int x, int y) {
  RequireState();
  ::MoveToEx(dc_, x, y, nullptr);
  pen_pos_ = {x, y};
}
// Starts from pen_pos_, not from the context's own position, because TextOut moves pen_pos_
// without telling GDI. After a text 40 wide at (10, 5), the line starts at (50, 5).
void TCanvas::LineTo(int x, int y) {
  RequireState();
  ::MoveToEx(dc_, pen_pos_.x, pen_pos_.y, nullptr);
  ::LineTo(dc_, x, y);
  pen_pos_ = {x, y};
}
void TCanvas::Polyline(const std::vector<POINT>& points) {
  // Returns before RequireState, so an empty list does not cause a context to be created.
  if (points.empty()) return;
  RequireState();
  ::Polyline(dc_, points.data(), static_cast<int>(points.size()));
}
void TCanvas::Polygon(const std::vector<POINT>& points) {
  if (points.empty()) return;
  RequireState();
  ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
}
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  RequireState();
  ::Rectangle(dc_, x1, y1, x2, y2);
}
void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  RequireState();
  ::RoundRect(dc_, x1, y1, x2, y2, w, h);
}
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  RequireState();
  ::Ellipse(dc_, x1, y1, x2, y2);
}
// The brush is passed explicitly, but RequireState is still needed: it makes sure dc_ exists.
void TCanvas::FillRect(const RECT& r) {
  RequireState();
  ::FillRect(dc_, &r, Brush.Handle());
}
void TCanvas::FrameRect(const RECT& r) {
  RequireState();
  ::FrameRect(dc_, &r, Brush.Handle());
}
void TCanvas::DrawFocusRect(const RECT& r) {
  RequireState();
  ::DrawFocusRect(dc_, &r);
}
// The rectangle is taken by value because GDI can shrink it when the flags include BF_ADJUST; the
// caller's copy stays as it was.
void TCanvas::DrawEdge(RECT r, unsigned edge, unsigned flags) {
  RequireState();
  ::DrawEdge(dc_, &r, edge, flags);
}
void TCanvas::PatBlt(int x, int y, int w, int h, DWORD rop) {
  RequireState();
  ::PatBlt(dc_, x, y, w, h, rop);
}
void TCanvas::FillRegion(HRGN region) {
  RequireState();
  ::FillRgn(dc_, region, Brush.Handle());
}
void TCanvas::FrameRegion(HRGN region, int width, int height) {
  RequireState();
  ::FrameRgn(dc_, region, Brush.Handle(), width, height);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  RequireState();
  std::wstring w = ToWide(text);
  ::TextOutW(dc_, x, y, w.c_str(), static_cast<int>(w.size()));
  pen_pos_ = {x + TextWidth(text), y};
}
void TCanvas::TextRect(const RECT& r, int x, int y, const std::string& text) {
  // The opaque fill uses the background colour, which RequireState takes from the brush. A clear
  // brush leaves what is behind the text visible.
  ExtTextOut(x, y, ETO_CLIPPED | (Brush.Style() != TBrushStyle::bsClear ? ETO_OPAQUE : 0u), &r, text);
}
void TCanvas::ExtTextOut(int x, int y, unsigned options, const RECT* r, const std::string& text,
                         const std::vector<int>* spacing) {
  RequireState();
  std::wstring w = ToWide(text);
  const int* dx = nullptr;
  // GDI reads one width per UTF-16 unit, so a shorter array would be read past its end. With 3
  // widths for 5 units the array is ignored and the font's own spacing is used.
  if (spacing && spacing->size() >= w.size()) dx = spacing->data();
  ::ExtTextOutW(dc_, x, y, options, r, w.c_str(), static_cast<UINT>(w.size()), dx);
}
int TCanvas::DrawText(const std::string& text, RECT& r, unsigned flags) {
  RequireState();
  std::wstring w = ToWide(text);
  return ::DrawTextW(dc_, w.c_str(), static_cast<int>(w.size()), &r, flags);
}
SIZE TCanvas::TextExtent(const std::string& text) {
  RequireState();
  std::wstring w = ToWide(text);
  SIZE size{0, 0};
  // GDI gives an empty string no height, so the line height comes from the font metrics and the
  // width stays 0.
  if (w.empty()) {
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc_, &tm);
    size.cy = tm.tmHeight;
    return size;
  }
  ::GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
  return size;
}

COLORREF TCanvas::Pixel(int x, int y) {
  RequireState();
  return ::GetPixel(dc_, x, y);
}
void TCanvas::SetPixel(int x, int y, TColor color) {
  RequireState();
  ::SetPixel(dc_, x, y, ColorToRGB(color));
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  // Checked first, so an empty graphic neither creates a context nor raises on a canvas that has
  // none.
  if (graphic.Empty()) return;
  RECT r{x, y, x + graphic.Width(), y + graphic.Height()};
  RequireState();
  graphic.Draw(*this, r);
}
void TCanvas::StretchDraw(const RECT& r, TGraphic& graphic) {
  if (graphic.Empty()) return;
  RequireState();
  graphic.Draw(*this, r);
}
// Scales when the two rectangles differ in size. The source needs a context too, so this can
// create one for it or raise.
void TCanvas::CopyRect(const RECT& dest, TCanvas& source, const RECT& src) {
  RequireState();
  source.RequireState();
  ::StretchBlt(dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.dc_, src.left,
               src.top, src.right - src.left, src.bottom - src.top, CopyMode);
}

void TCanvas::SetClipRect(const RECT& r) {
  HDC dc = HandleNeeded();
  HRGN region = ::CreateRectRgnIndirect(&r);
  ::SelectClipRgn(dc, region);
  ::DeleteObject(region);
}
void TCanvas::ResetClip() { ::SelectClipRgn(HandleNeeded(), nullptr); }

// ---- TWindowCanvas -----------------------------------------------------------------

TWindowCanvas::~TWindowCanvas() { Release(); }

void TWindowCanvas::CreateHandle() {
  own_dc_ = ::GetDC(window_);
  if (!own_dc_) throw EOutOfResources("Out of system resources");
  SetHandle(own_dc_);
}

void TWindowCanvas::Release() {
  if (!own_dc_) return;
  // The canvas objects must leave the context before it goes back to the system.
  SetHandle(nullptr);
  ::ReleaseDC(window_, own_dc_);
  own_dc_ = nullptr;
}

SIZE MeasureText(TFont& font, const std::string& text) { return TTextMeasurer(font).Measure(text); }

RECT MeasureWrappedText(TFont& font, const std::string& text, int max_width) {
  // The right edge passes the wrap width in; DT_CALCRECT then writes the measured size into the
  // same rectangle and paints nothing.
  RECT r{0, 0, max_width, 0};
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font.Handle());
  std::wstring wide = ToWide(text);
  ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return r;
}

namespace {

// Text sizes by font and text. Selecting a font into a DC is slow under Wine (its X11
// driver reads the X resources on each selection), and pages with many controls measure
// the same few texts again and again.
std::unordered_map<std::string, SIZE>& MeasuredTexts() {
  // One map per thread, so no lock is needed.
  thread_local std::unordered_map<std::string, SIZE> measured;
  return measured;
}
constexpr size_t kMaxMeasuredTexts = 4096;

}  // namespace

// Takes the font's handle once, so the font must stay alive and unchanged while the measurer is in
// use. If its description can't be read, font_key_ stays empty and Measure skips the cache.
TTextMeasurer::TTextMeasurer(TFont& font) : font_(font.Handle()) {
  LOGFONTW logical{};
  if (::GetObjectW(font_, sizeof logical, &logical) == sizeof logical)
    font_key_.assign(reinterpret_cast<const char*>(&logical), sizeof logical);
}

TTextMeasurer::~TTextMeasurer() {
  if (dc_ == nullptr) return;
  ::SelectObject(dc_, old_);
  ::ReleaseDC(nullptr, dc_);
}

SIZE TTextMeasurer::Measure(const std::string& text) {
  if (font_key_.empty()) return MeasureOnScreen(text);
  auto& measured = MeasuredTexts();
  // The font part has a fixed length, so two different pairs of font and text can't give the same
  // key.
  std::string key = font_key_ + text;
  auto found = measured.find(key);
  if (found != measured.end()) return found->second;
  SIZE size = MeasureOnScreen(text);
  // A full cache is emptied as a whole: at 4096 entries it is cleared and starts again with this
  // one.
  if (measured.size() >= kMaxMeasuredTexts) measured.clear();
  measured.emplace(std::move(key), size);
  return size;
}

SIZE TTextMeasurer::MeasureOnScreen(const std::string& text) {
  // Taken on the first text not in the cache and kept until the destructor, so a run of new texts
  // selects the font once.
  if (dc_ == nullptr) {
    dc_ = ::GetDC(nullptr);
    old_ = ::SelectObject(dc_, font_);
  }
  // "0" stands in for an empty text to get a line height; its width is dropped below.
  std::wstring w = ToWide(text.empty() ? std::string("0") : text);
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
  if (text.empty()) size.cx = 0;
  return size;
}
