/*
 * Plays a list of frames by timer, composing each into one bitmap. A tick picks the next index,
 * lets a handler alter or veto it, and hands it to ShowFrame, which applies the frame's disposal,
 * redraws on the remembered canvases and raises the change events; the tick then rearms the timer
 * with the delay of the frame now current. Frames can be shared between pictures through their
 * lists, while bitmap and timer belong to one picture.
 */
#include "html/animated_picture.h"

#include <algorithm>

#include "framework/canvas.h"

// ---- TIpAnimationFrame --------------------------------------------------------------

TIpAnimationFrame::TIpAnimationFrame() : Bitmap(std::make_unique<TBitmap>()) {}
TIpAnimationFrame::~TIpAnimationFrame() = default;

// ---- TIpAnimationFrameList ----------------------------------------------------------

void TIpAnimationFrameList::Release() {
  // The count starts at 0, so one Release without an AddRef takes it to -1 and empties the list;
  // after one AddRef it takes two. Frames that another list also holds survive.
  if (--use_count_ >= 0) return;
  for (auto& item : items_) item.reset();
  items_.clear();
}

void TIpAnimationFrameList::Assign(const TIpAnimationFrameList& source) {
  if (&source == this) return;
  // Copies shared pointers, not frames, so a change to a frame shows in both lists; this list's
  // use count stays its own.
  items_ = source.items_;
}

TIpAnimationFrame* TIpAnimationFrameList::Items(int index) const {
  if (index < 0 || index >= Count() || !items_[static_cast<size_t>(index)]) return nullptr;
  auto* frame = dynamic_cast<TIpAnimationFrame*>(items_[static_cast<size_t>(index)].get());
  if (!frame) throw EFrameListError("Unrecognized object in GIF Frame List");
  return frame;
}

// ---- TIpAnimatedGraphic -------------------------------------------------------------

unsigned AnimationFrameInterval(int32_t delay) {
  int64_t ms = int64_t{delay} * 10;
  // Delays of 0 or less become 50 ms, while 1 gives 10 ms; the product is 64-bit so that a huge
  // delay is capped rather than overflowing.
  if (ms < 10) return 50;
  return static_cast<unsigned>(std::min<int64_t>(ms, 0x7FFFFFFF));
}

TIpAnimatedGraphic::TIpAnimatedGraphic()
    : bitmap_(std::make_unique<TBitmap>()),
      timer_(std::make_unique<TTimer>(nullptr)),
      images_(std::make_unique<TIpAnimationFrameList>()) {
  timer_->SetEnabled(false);
  timer_->SetOnTimer(TNotifyEvent(this, &TIpAnimatedGraphic::TimerFired));
}

TIpAnimatedGraphic::~TIpAnimatedGraphic() {
  // The timer goes first, so no tick can reach the bitmap or frames during teardown.
  // FreeAnimationFrames, though virtual, runs this class's version here, even for a derived
  // object.
  timer_.reset();
  bitmap_.reset();
  FreeAnimationFrames();
}

void TIpAnimatedGraphic::SetAnimate(bool animate) {
  if (animate) {
    animate_ = StartAnimation();
  } else {
    animate_ = false;
    StopAnimation();
  }
}

void TIpAnimatedGraphic::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  bitmap_->SetSize(width_, height_);
}

void TIpAnimatedGraphic::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  bitmap_->SetSize(width_, height_);
}

void TIpAnimatedGraphic::Draw(TCanvas& canvas, const RECT& r) {
  if (!AggressiveDrawing) return;
  DrawingCanvas = &canvas;
  DrawingRect = r;
}

void TIpAnimatedGraphic::ForgetCanvas(const TCanvas* canvas) {
  if (canvas == nullptr) return;
  if (DrawingCanvas == canvas) DrawingCanvas = nullptr;
  if (SecondDrawingCanvas == canvas) SecondDrawingCanvas = nullptr;
}

void TIpAnimatedGraphic::LoadFromStream(TStream&) {
  SetWidth(50);
  SetHeight(50);
  TCanvas& canvas = bitmap_->Canvas();
  canvas.Brush.SetColor(clWhite);
  canvas.FillRect(RECT{0, 0, 49, 49});
  canvas.Pen.SetColor(clRed);
  canvas.TextOut(0, 0, "X");
}

void TIpAnimatedGraphic::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TIpAnimatedGraphic*>(&source);
  if (!other) {
    TGraphic::Assign(source);
    return;
  }
  if (other == this) return;
  bitmap_->Assign(*other->bitmap_);
  images_->Assign(*other->images_);
  NumFrames = other->NumFrames;
  SetAnimate(other->animate_);
  width_ = other->width_;
  height_ = other->height_;
  ShowFrame(0);
  TimedFrames = other->TimedFrames;
  DisposalMethod = other->DisposalMethod;
  AggressiveDrawing = other->AggressiveDrawing;
  FrameChangeNotify = other->FrameChangeNotify;
  DrawingCanvas = other->DrawingCanvas;
}

void TIpAnimatedGraphic::AssignTo(TPersistent& dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
    bitmap->Assign(*bitmap_);
    return;
  }
  TGraphic::AssignTo(dest);
}

void TIpAnimatedGraphic::ShowFrame(int index) {
  if (index < 0 || index >= NumFrames) return;
  TIpAnimationFrame* frame = images_->Items(index);
  if (!frame) return;
  // Set before DisposeFrame, whose search for an earlier frame starts here.
  current_frame_ = index;
  bitmap_->SetSize(width_, height_);
  DisposalMethod = frame->Disposal;
  bool default_drawing = true;
  DisposeFrame(*bitmap_, *frame, default_drawing, frame->Disposal);
  if (default_drawing) CopyFrame(*frame, false);
  if (AggressiveDrawing) {
    // Draw is virtual: a subclass's override does the painting here, the base one only records. A
    // canvas whose device reports zero width is passed over.
    if (DrawingCanvas && ::GetDeviceCaps(DrawingCanvas->Handle(), HORZSIZE) != 0) Draw(*DrawingCanvas, DrawingRect);
    if (SecondDrawingCanvas && ::GetDeviceCaps(SecondDrawingCanvas->Handle(), HORZSIZE) != 0)
      Draw(*SecondDrawingCanvas, SecondDrawingRect);
  }
  if (FrameChangeNotify && OnChange) OnChange(this);
  if (OnAfterFrameChange) OnAfterFrameChange(this, index, images_.get());
}

void TIpAnimatedGraphic::DisposeFrame(TBitmap& bitmap, TIpAnimationFrame& frame, bool& default_drawing,
                                      uint8_t disposal) {
  bool transparent = frame.Transparent;
  if (disposal == 2) {
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.SetColor(BackgroundColor);
    canvas.FillRect(RECT{frame.Left, frame.Top, frame.Left + frame.Bitmap->Width(), frame.Top + frame.Bitmap->Height()});
    // The area was just cleared, so the frame is copied whole, its transparent colour included.
    transparent = false;
  } else if (disposal == 3 && images_->Count() >= 2) {
    // Back to the latest frame that asked to be left in place.
    for (int i = current_frame_; i >= 0; --i) {
      // With disposals 1, 2, 3 and frame 2 current, frames 2 and 1 are passed over and frame 0 is
      // copied whole before frame 2 goes on top.
      TIpAnimationFrame* earlier = images_->Items(i);
      if (earlier && earlier->Disposal == 1) {
        CopyFrame(*earlier, false);
        break;
      }
    }
  }
  CopyFrame(frame, transparent);
  default_drawing = false;
}

// The frame's bitmap into the composite at its place: whole, or only the pixels that
// differ from its transparent colour.
void TIpAnimatedGraphic::CopyFrame(TIpAnimationFrame& frame, bool transparent) {
  TBitmap& source = *frame.Bitmap;
  int w = source.Width(), h = source.Height();
  if (w == 0 || h == 0) return;
  TCanvas& target = bitmap_->Canvas();
  if (!transparent) {
    target.CopyRect(RECT{frame.Left, frame.Top, frame.Left + w, frame.Top + h}, source.Canvas(), RECT{0, 0, w, h});
    return;
  }
  // TColor can hold a system colour index, so it is resolved to RGB before being compared with
  // pixels.
  COLORREF key = ColorToRGB(frame.TransparentColor);
  TCanvas& from = source.Canvas();
  for (int x = 0; x < w; ++x) {
    int tx = frame.Left + x;
    // With Left at -3, source columns 0 to 2 fall outside the composite and are skipped.
    if (tx < 0 || tx >= bitmap_->Width()) continue;
    for (int y = 0; y < h; ++y) {
      int ty = frame.Top + y;
      if (ty < 0 || ty >= bitmap_->Height()) continue;
      COLORREF c = from.Pixel(x, y);
      if (c != key) target.SetPixel(tx, ty, static_cast<TColor>(c));
    }
  }
}

void TIpAnimatedGraphic::ClearFrames() {
  NumFrames = 0;
  current_frame_ = 0;
  SetAnimate(false);
  FreeAnimationFrames();
}

void TIpAnimatedGraphic::TimerTick() {
  if (NumFrames < 1) return;
  // Off while the handlers run, so one that pumps messages can't cause a nested tick.
  timer_->SetEnabled(false);
  int next = current_frame_ + 1 >= NumFrames ? 0 : current_frame_ + 1;
  bool can_change = true;
  if (OnBeforeFrameChange) OnBeforeFrameChange(this, current_frame_, next, images_.get(), can_change);
  // A cancelled change, or an index out of range from the handler, leaves current_frame_ as it
  // was, so that frame's delay runs again.
  if (can_change) ShowFrame(next);
  TIpAnimationFrame* shown = images_->Items(current_frame_);
  timer_->SetInterval(shown ? AnimationFrameInterval(shown->Delay) : 32767);
  timer_->SetEnabled(true);
}

bool TIpAnimatedGraphic::StartAnimation() {
  timer_->SetEnabled(false);
  if (images_->Count() < 2 || NumFrames < 2) return false;
  TIpAnimationFrame* first = images_->Items(0);
  // Sets only the wait before the first tick; TimerTick chooses the later ones.
  timer_->SetInterval(TimedFrames > 1 && first ? AnimationFrameInterval(first->Delay) : 100);
  timer_->SetEnabled(true);
  return true;
}
