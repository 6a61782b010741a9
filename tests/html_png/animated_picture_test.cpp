// The animated picture base: frame intervals, starting and stopping, the shared frame
// list and its release, frame disposal in the composite, and the timer running frames.
#include <gtest/gtest.h>

#include "framework/canvas.h"
#include "framework/streams.h"
#include "html/animated_picture.h"
#include "tests/engine_support/pump.h"

namespace {

// Counts across all tests of the process, so a test that checks it sets it to zero first.
int g_frames_freed = 0;

class CountedFrame : public TIpAnimationFrame {
 public:
  ~CountedFrame() override { ++g_frames_freed; }
};

// A frame of w x h pixels of one colour at (left, top).
TIpAnimationFrame* Frame(int w, int h, TColor color, int left = 0, int top = 0, int delay = 0, uint8_t disposal = 0) {
  // The caller gets a bare pointer; the frame list it is added to takes over freeing it.
  auto* frame = new CountedFrame;
  frame->Bitmap->SetSize(w, h);
  frame->Bitmap->Canvas().Brush.SetColor(color);
  frame->Bitmap->Canvas().FillRect(RECT{0, 0, w, h});
  frame->Left = left;
  frame->Top = top;
  frame->Delay = delay;
  frame->Disposal = disposal;
  return frame;
}

// Saving is left to the subclasses of an animated format.
class TestAnimation : public TIpAnimatedGraphic {
 public:
  void SaveToStream(TStream&) override {}
};

// NumFrames is set to the length of this call's list, not increased by it, so call this once per
// graphic. The size is that of the whole picture and is independent of the frames' own sizes.
void AddFrames(TIpAnimatedGraphic& g, std::initializer_list<TIpAnimationFrame*> frames, int size = 4) {
  for (TIpAnimationFrame* f : frames) g.Images().Add(f);
  g.NumFrames = static_cast<int32_t>(frames.size());
  g.SetWidth(size);
  g.SetHeight(size);
}

COLORREF At(TIpAnimatedGraphic& g, int x, int y) { return g.Bitmap().Canvas().Pixel(x, y); }

}  // namespace

TEST(AnimatedPicture, FrameDelaysGiveTheTimerInterval) {
  // A delay counts hundredths of a second and the interval is in milliseconds: 10 gives 100.
  // Results below 50, including those of zero and negative delays, are raised to 50, and a product
  // too large for the range is held at 0x7FFFFFFF.
  EXPECT_EQ(AnimationFrameInterval(0), 50u);
  EXPECT_EQ(AnimationFrameInterval(-3), 50u);
  EXPECT_EQ(AnimationFrameInterval(5), 50u);
  EXPECT_EQ(AnimationFrameInterval(10), 100u);
  EXPECT_EQ(AnimationFrameInterval(0x7FFFFFFF), 0x7FFFFFFFu);

  TestAnimation g;
  AddFrames(g, {Frame(1, 1, clRed, 0, 0, 0), Frame(1, 1, clRed, 0, 0, 5), Frame(1, 1, clRed, 0, 0, 10)});
  // Ticks are called directly, so no message loop is needed. Each tick moves on first and then
  // takes the interval from the frame now current: frame 1 with delay 5 gives 50, frame 2 with
  // delay 10 gives 100, and the wrap to frame 0 gives 50 again.
  g.TimerTick();
  EXPECT_EQ(g.CurrentFrame(), 1);
  EXPECT_EQ(g.Timer().Interval(), 50u);
  EXPECT_TRUE(g.Timer().Enabled());
  g.TimerTick();
  EXPECT_EQ(g.Timer().Interval(), 100u);
  g.TimerTick();
  EXPECT_EQ(g.CurrentFrame(), 0);  // after the last frame, the first
  EXPECT_EQ(g.Timer().Interval(), 50u);
}

TEST(AnimatedPicture, AnimationStartsOnlyWithTwoFrames) {
  TestAnimation one;
  AddFrames(one, {Frame(1, 1, clRed)});
  EXPECT_FALSE(one.StartAnimation());
  // The request is refused rather than remembered: Animate() stays false with a single frame.
  one.SetAnimate(true);
  EXPECT_FALSE(one.Animate());
  EXPECT_FALSE(one.Timer().Enabled());

  TestAnimation two;
  AddFrames(two, {Frame(1, 1, clRed, 0, 0, 30), Frame(1, 1, clBlue)});
  two.SetAnimate(true);
  EXPECT_TRUE(two.Animate());
  EXPECT_EQ(two.Timer().Interval(), 100u);  // not timed: 100 ms
  two.TimedFrames = 2;
  // Switching on an animation that already runs works the interval out again, now from the first
  // frame's delay: 30 hundredths are 300 ms.
  two.SetAnimate(true);
  EXPECT_EQ(two.Timer().Interval(), 300u);  // the first frame's delay
  two.SetAnimate(false);
  EXPECT_FALSE(two.Timer().Enabled());
  two.ClearFrames();
  EXPECT_EQ(two.NumFrames, 0);
  EXPECT_EQ(two.Images().Count(), 0);
}

// The use count starts at zero for the sole owner, so one Release takes it to -1 and frees the
// frames. After an AddRef it goes 1, 0, -1, and only the second Release frees them.
TEST(AnimatedPicture, ReleaseFreesTheFramesWhenTheUseCountFallsBelowZero) {
  g_frames_freed = 0;
  TIpAnimationFrameList list;
  list.Add(Frame(1, 1, clRed));
  list.Release();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(g_frames_freed, 1);

  TIpAnimationFrameList shared;
  shared.Add(Frame(1, 1, clRed));
  shared.AddRef();
  shared.Release();
  EXPECT_EQ(shared.Count(), 1);
  shared.Release();
  EXPECT_EQ(shared.Count(), 0);
  EXPECT_EQ(g_frames_freed, 2);
}

TEST(AnimatedPicture, AssignSharesFramesWithoutFreeingThemTwice) {
  g_frames_freed = 0;
  // Held by pointer so that the test decides when the copy dies: after the original, whose frames
  // it shares.
  auto copy = std::make_unique<TestAnimation>();
  {
    TestAnimation original;
    AddFrames(original, {Frame(4, 4, clRed), Frame(4, 4, clBlue)});
    // Moves the original off frame 0, so the check below shows that the copy starts at frame 0
    // instead of taking over the current one.
    original.ShowFrame(1);
    copy->Assign(original);
    EXPECT_EQ(copy->NumFrames, 2);
    EXPECT_EQ(copy->Width(), 4);
    EXPECT_EQ(copy->CurrentFrame(), 0);
    EXPECT_EQ(copy->Images().Items(1), original.Images().Items(1));  // the same frame
  }
  EXPECT_EQ(g_frames_freed, 0);  // still the copy's
  copy->ShowFrame(1);
  EXPECT_EQ(At(*copy, 3, 3), RGB(0, 0, 255));
  copy.reset();
  // Two frames freed, not four: the shared list released them once, with its last user.
  EXPECT_EQ(g_frames_freed, 2);

  TestAnimation g;
  AddFrames(g, {Frame(2, 2, clRed)}, 2);
  g.ShowFrame(0);
  TBitmap bitmap;
  bitmap.Assign(g);
  EXPECT_EQ(bitmap.Canvas().Pixel(1, 1), RGB(255, 0, 0));
}

TEST(AnimatedPicture, AForeignObjectInTheFrameListIsAnError) {
  TIpAnimationFrameList list;
  // Add accepts any object; the type is checked when an item is read. A null entry and an index
  // past the end both read as null, so only an object of the wrong class raises the error.
  list.Add(new TObject);
  list.Add(nullptr);
  EXPECT_EQ(list.Items(1), nullptr);
  EXPECT_EQ(list.Items(2), nullptr);
  try {
    list.Items(0);
    FAIL() << "no error";
  } catch (const EFrameListError& e) {
    EXPECT_EQ(e.Message(), "Unrecognized object in GIF Frame List");
  }
}

TEST(AnimatedPicture, DisposalOfTheShownFrame) {
  // 3: back to the latest frame of disposal 1 before drawing; none there: nothing restored.
  TestAnimation none;
  // The second frame covers just the corner pixel, so (3, 3) tells whether the red below it was
  // kept.
  AddFrames(none, {Frame(4, 4, clRed, 0, 0, 0, 0), Frame(1, 1, clBlue, 0, 0, 0, 3)});
  none.ShowFrame(0);
  none.ShowFrame(1);
  EXPECT_EQ(none.DisposalMethod, 3);
  EXPECT_EQ(At(none, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(At(none, 3, 3), RGB(255, 0, 0));

  TestAnimation restore;
  // The search backwards passes over the red frame, whose disposal is 0, and stops at the lime
  // one. Lime at (3, 3) therefore shows that the red frame on display was replaced before the blue
  // pixel was drawn.
  AddFrames(restore, {Frame(4, 4, clLime, 0, 0, 0, 1), Frame(4, 4, clRed, 0, 0, 0, 0), Frame(1, 1, clBlue, 0, 0, 0, 3)});
  restore.ShowFrame(1);
  restore.ShowFrame(2);
  EXPECT_EQ(At(restore, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(At(restore, 3, 3), RGB(0, 255, 0));

  // 2: the frame's rectangle in the background colour, the frame opaque; 0: the frame's
  // transparent colour leaves the composite as it was.
  TestAnimation background;
  // Both 2 x 2 frames sit at (1, 1), so their own pixel (0, 0) lands on (1, 1) of the picture and
  // their pixel (1, 1) on (2, 2).
  TIpAnimationFrame* clear = Frame(2, 2, clWhite, 1, 1, 0, 2);
  clear->Transparent = true;
  clear->Bitmap->Canvas().SetPixel(0, 0, clBlue);
  TIpAnimationFrame* keyed = Frame(2, 2, clWhite, 1, 1, 0, 0);
  keyed->Transparent = true;
  keyed->Bitmap->Canvas().SetPixel(1, 1, clRed);
  AddFrames(background, {Frame(4, 4, clBlack), clear, keyed});
  // Differs from every frame colour, so yellow at (2, 2) would mean that the frame's white had
  // been left out as transparent.
  background.BackgroundColor = clYellow;
  background.ShowFrame(0);
  background.ShowFrame(1);
  EXPECT_EQ(At(background, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(At(background, 2, 2), RGB(255, 255, 255));  // opaque: its white is drawn
  EXPECT_EQ(At(background, 0, 0), RGB(0, 0, 0));
  // The black frame covers the whole picture and wipes out what frame 1 drew; otherwise white left
  // at (1, 1) could not be told from white drawn by the keyed frame.
  background.ShowFrame(0);
  background.ShowFrame(2);
  EXPECT_EQ(At(background, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(At(background, 1, 1), RGB(0, 0, 0));  // white is its transparent colour
}

TEST(AnimatedPicture, LoadingGivesThePlaceholder) {
  TestAnimation g;
  TStringStream stream("GIF89a");
  g.LoadFromStream(stream);
  EXPECT_EQ(g.Width(), 50);
  EXPECT_EQ(g.Height(), 50);
  EXPECT_FALSE(g.Empty());
  EXPECT_EQ(At(g, 40, 40), RGB(255, 255, 255));
  // Any pixel that is not white in the upper left 20 x 20 will do, so the test does not depend on
  // the exact strokes.
  bool marked = false;
  for (int y = 0; y < 20 && !marked; ++y)
    for (int x = 0; x < 20 && !marked; ++x) marked = At(g, x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(marked) << "no X drawn";
}

TEST(AnimatedPicture, TheTimerShowsTheFramesInTurn) {
  TestAnimation g;
  // A delay of 1 is raised to the 50 ms minimum, so four changes fit well within the five seconds
  // allowed below.
  AddFrames(g, {Frame(2, 2, clRed, 0, 0, 1), Frame(2, 2, clBlue, 0, 0, 1), Frame(2, 2, clLime, 0, 0, 1)});
  g.TimedFrames = 3;
  g.FrameChangeNotify = true;
  std::vector<int> shown;
  int changes = 0;
  g.OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
  g.OnAfterFrameChange = [&](TIpAnimatedGraphic*, int frame, TIpAnimationFrameList*) { shown.push_back(frame); };
  // The handler may rewrite the proposed next frame. From frame 1 that would be 2; sending it to 0
  // gives the sequence 1, 0, 1, 0, which begins with 1 because frame 0 is current at the start.
  g.OnBeforeFrameChange = [](TIpAnimatedGraphic*, int current, int& next, TIpAnimationFrameList*, bool& can_change) {
    if (current == 1) next = 0;  // never frame 2
    can_change = true;
  };
  g.SetAnimate(true);
  ASSERT_TRUE(PumpUntil([&] { return shown.size() >= 4; }, 5000));
  g.SetAnimate(false);
  // More ticks may arrive before the pump returns, so only the first four frames are compared and
  // the change count is a lower bound.
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 4), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_GE(changes, 4);

  // A handler that refuses the change leaves the current frame as it was, even though the tick
  // ran.
  g.OnBeforeFrameChange = [](TIpAnimatedGraphic*, int, int&, TIpAnimationFrameList*, bool& can_change) {
    can_change = false;
  };
  int before = g.CurrentFrame();
  g.TimerTick();
  EXPECT_EQ(g.CurrentFrame(), before);
}
