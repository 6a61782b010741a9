// The base of animated pictures: frames shown one after another by a timer in a
// composite bitmap, with each frame's disposal. A decoder of an animated format derives
// from TIpAnimatedGraphic and fills the frames; the HTML document treats pictures of
// this class apart (it stops their direct drawing while it paints).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/picture.h"
#include "framework/timer.h"

PARLOX_DECLARE_EXCEPTION(EFrameListError, Exception);

class TIpAnimationFrame : public TObject {
 public:
  TIpAnimationFrame();
  ~TIpAnimationFrame() override;

  std::unique_ptr<TBitmap> Bitmap;
  int32_t Left = 0, Top = 0;  // position in the composite
  int32_t Delay = 0;          // hundredths of a second
  uint8_t Disposal = 0;       // 0-3
  bool Transparent = false;
  TColor TransparentColor = clWhite;
};

// The frames of one or more animated pictures: Assign copies the references, and each
// frame lives as long as a list still holds it.
class TIpAnimationFrameList : public TObject {
 public:
  virtual void AddRef() { ++use_count_; }
  // Frees this list's frames when the use count falls below 0.
  virtual void Release();
  // Empties the list and takes the source's frames.
  virtual void Assign(const TIpAnimationFrameList& source);

  int Count() const { return static_cast<int>(items_.size()); }
  int UseCount() const { return use_count_; }
  // nullptr out of range or for an empty entry; raises EFrameListError for an object
  // that is no frame.
  TIpAnimationFrame* Items(int index) const;
  // Takes ownership (shared with lists that copy it).
  void Add(TObject* item) { items_.emplace_back(item); }

 private:
  int use_count_ = 0;
  std::vector<std::shared_ptr<TObject>> items_;
};

class TIpAnimatedGraphic;
// Before a frame change: the current frame, the next (the handler may change it), the
// frames, and a flag the handler clears to cancel the change.
using TIpBeforeFrameChangeEvent =
    std::function<void(TIpAnimatedGraphic* sender, int current_frame, int& new_frame, TIpAnimationFrameList* frames,
                       bool& can_change)>;
using TIpAfterFrameChangeEvent =
    std::function<void(TIpAnimatedGraphic* sender, int current_frame, TIpAnimationFrameList* frames)>;

class TIpAnimatedGraphic : public TGraphic {
 public:
  TIpAnimatedGraphic();
  ~TIpAnimatedGraphic() override;

  int32_t NumFrames = 0;
  // When above 1 the first frame's delay starts the timer.
  int32_t TimedFrames = 0;
  uint8_t DisposalMethod = 0;  // of the frame shown last
  bool AggressiveDrawing = false;
  bool FrameChangeNotify = false;
  TColor BackgroundColor = clWhite;
  // Where the picture was last drawn (kept with AggressiveDrawing), borrowed; and a
  // second canvas drawn to in the same way when set.
  TCanvas* DrawingCanvas = nullptr;
  RECT DrawingRect{};
  TCanvas* SecondDrawingCanvas = nullptr;
  RECT SecondDrawingRect{};
  TIpBeforeFrameChangeEvent OnBeforeFrameChange;
  TIpAfterFrameChangeEvent OnAfterFrameChange;

  TBitmap& Bitmap() { return *bitmap_; }
  TTimer& Timer() { return *timer_; }
  TIpAnimationFrameList& Images() { return *images_; }
  int32_t CurrentFrame() const { return current_frame_; }
  bool Animate() const { return animate_; }
  void SetAnimate(bool animate);

  bool Empty() const override { return width_ == 0 || height_ == 0; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  // Records where it was drawn (with AggressiveDrawing); a subclass paints.
  void Draw(TCanvas& canvas, const RECT& r) override;
  // The canvas goes away: frames shown later are no longer drawn on it.
  void ForgetCanvas(const TCanvas* canvas);
  // The placeholder: 50 x 50 white with an "X".
  void LoadFromStream(TStream& stream) override;
  void Assign(const TPersistent& source) override;

  virtual void ShowFrame(int index);
  // Draws the frame into the composite; clears default_drawing when it did.
  virtual void DisposeFrame(TBitmap& bitmap, TIpAnimationFrame& frame, bool& default_drawing, uint8_t disposal);
  virtual void FreeAnimationFrames() { images_->Release(); }
  virtual void ClearFrames();
  virtual void TimerTick();
  // Whether the animation runs.
  virtual bool StartAnimation();
  virtual void StopAnimation() { timer_->SetEnabled(false); }

 protected:
  void AssignTo(TPersistent& dest) const override;

 private:
  void TimerFired(TObject*) { TimerTick(); }
  void CopyFrame(TIpAnimationFrame& frame, bool transparent);

  bool animate_ = false;
  int32_t width_ = 0, height_ = 0;
  int32_t current_frame_ = 0;
  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TTimer> timer_;
  std::unique_ptr<TIpAnimationFrameList> images_;
};

// The timer interval for a frame delay in hundredths of a second: at least 50 ms.
unsigned AnimationFrameInterval(int32_t delay);
