// Menu animation: a menu window that unfolds or slides out of the corner where it is
// anchored. A worker thread draws the frames from an off-screen picture of the finished
// menu while the GUI thread goes on; a key, a click or a real mouse move ends it at once
// with the menu at its final rectangle. One animation runs at a time.
#pragma once

#include <windows.h>

#include "bars/bar_types.h"

class TdxBarSubMenuControl;

// The frame plan of a menu whose client area is W x H: D is the unfold surplus (H - W),
// S the growth per frame, T the length that grows, N = T div S frames.
struct TdxBarAnimationPlan {
  int surplus = 0;  // D
  int step = 0;     // S
  int total = 0;    // T
  int frames = 0;   // N
};
// `kind` is maUnfold or maSlide.
TdxBarAnimationPlan dxBarMenuAnimationPlan(TdxBarMenuAnimations kind, int width, int height);
// The visible client size of frame i (1 ... N).
SIZE dxBarMenuAnimationFrameSize(TdxBarMenuAnimations kind, const TdxBarAnimationPlan& plan, int width, int height,
                                 int frame);
// The window's top-left for a visible part of `frame_size`: the right edge stays when the
// menu grows left, the bottom edge when it grows up.
POINT dxBarMenuAnimationFramePosition(POINT start, SIZE full, SIZE frame_size, bool grows_left, bool grows_up);
// The picture point shown at the visible part's top-left.
POINT dxBarMenuAnimationPictureOrigin(SIZE full, SIZE frame_size, bool grows_left, bool grows_up);
// maRandom resolved: slide when the number (0 ... 99) is at least 50.
TdxBarMenuAnimations dxBarResolveMenuAnimation(TdxBarMenuAnimations kind, int random_0_99);

// Starts the animation of a menu window that is placed but not shown yet; false when it
// does not animate (animations off, no links, customizing, another animation running).
bool dxBarStartMenuAnimation(TdxBarSubMenuControl* menu);
// Ends the menu's animation (nothing when it is not the animated one) and waits for the
// worker, dispatching what the worker sends meanwhile. `destroying`: the window goes, so
// the worker leaves it where it is.
void dxBarStopMenuAnimation(TdxBarSubMenuControl* menu, bool destroying = false);
// The menu's frames are being drawn (its own painting waits).
bool dxBarMenuAnimating(const TdxBarSubMenuControl* menu);
// How many animations were started in this process (tests).
int dxBarMenuAnimationsStarted();
// A worker thread exists (running or ended and not yet released).
bool dxBarMenuAnimationThreadExists();
// The off-screen pictures and their contexts that exist now (0 between animations).
int dxBarMenuAnimationDrawingObjects();
// The menu window handles a message: keys, buttons and real mouse moves end its animation
// first. True when the message is to be dropped (a mouse move that did not move).
bool dxBarMenuAnimationFilter(TdxBarSubMenuControl* menu, UINT message);
