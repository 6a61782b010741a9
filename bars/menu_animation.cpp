#include "bars/menu_animation.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>

#include "bars/bar_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/menu_shading.h"
#include "bars/submenu_control.h"
#include "bars/unit_routines.h"

// ---- the frame plan --------------------------------------------------------------------

TdxBarAnimationPlan dxBarMenuAnimationPlan(TdxBarMenuAnimations kind, int width, int height) {
  TdxBarAnimationPlan plan;
  if (kind == TdxBarMenuAnimations::maSlide) {
    plan.surplus = 0;
    plan.step = 17;
    plan.total = height;
  } else {
    plan.surplus = height - width;
    plan.step = 8;
    plan.total = plan.surplus < 1 ? height : width;
  }
  plan.frames = plan.total > 0 ? plan.total / plan.step : 0;
  return plan;
}

SIZE dxBarMenuAnimationFrameSize(TdxBarMenuAnimations kind, const TdxBarAnimationPlan& plan, int width, int height,
                                 int frame) {
  (void)height;
  int grown = frame * plan.step;
  SIZE size;
  if (plan.surplus < 0) {
    size.cy = grown;
    size.cx = -plan.surplus + grown;
  } else {
    size.cx = grown;
    size.cy = plan.surplus + grown;
  }
  if (kind == TdxBarMenuAnimations::maSlide) size.cx = width;
  return size;
}

POINT dxBarMenuAnimationFramePosition(POINT start, SIZE full, SIZE frame_size, bool grows_left, bool grows_up) {
  POINT p = start;
  if (grows_left) p.x = start.x - (frame_size.cx - full.cx);
  if (grows_up) p.y = start.y - (frame_size.cy - full.cy);
  return p;
}

POINT dxBarMenuAnimationPictureOrigin(SIZE full, SIZE frame_size, bool grows_left, bool grows_up) {
  // Growing down the menu slides out of its top edge (its bottom part first); growing up
  // it rises out of its bottom edge (its top part first, anchored at the left).
  if (grows_up) return POINT{0, 0};
  return POINT{grows_left ? full.cx - frame_size.cx : 0, full.cy - frame_size.cy};
}

TdxBarMenuAnimations dxBarResolveMenuAnimation(TdxBarMenuAnimations kind, int random_0_99) {
  if (kind != TdxBarMenuAnimations::maRandom) return kind;
  return random_0_99 >= 50 ? TdxBarMenuAnimations::maSlide : TdxBarMenuAnimations::maUnfold;
}

// ---- the running animation -------------------------------------------------------------

namespace {

int g_started = 0;  // animations started, for tests

// Program-wide: one animation at a time. The GUI thread sets it up, starts the worker and
// alone closes the thread handle; from the start until `running` drops the worker owns
// the drawing fields. The GUI thread reaches the worker only through the atomics.
struct AnimationState {
  TdxBarSubMenuControl* menu = nullptr;
  HWND window = nullptr;
  HDC picture_dc = nullptr;
  HPALETTE palette = nullptr;  // the menu's shading palette (palette displays only)
  HBITMAP picture = nullptr;
  HGDIOBJ replaced = nullptr;
  POINT start{0, 0};
  SIZE full{0, 0};
  SIZE frame{0, 0};  // window size less client size
  TdxBarMenuAnimations kind = TdxBarMenuAnimations::maUnfold;
  bool grows_left = false;
  bool grows_up = false;
  TdxBarAnimationPlan plan;
  POINT cursor_at_start{0, 0};
  HANDLE thread = nullptr;
  std::atomic<bool> abort{false};
  std::atomic<bool> destroying{false};
  std::atomic<bool> running{false};
};

AnimationState& State() {
  static AnimationState state;
  return state;
}

std::atomic<int> g_drawing_objects{0};

// Frees the picture and its context (either thread, never both).
void FreePicture(AnimationState& s) {
  if (s.picture_dc) {
    if (s.replaced) ::SelectObject(s.picture_dc, s.replaced);
    ::DeleteDC(s.picture_dc);
    --g_drawing_objects;
  }
  if (s.picture) {
    ::DeleteObject(s.picture);
    --g_drawing_objects;
  }
  s.picture = nullptr;
  s.picture_dc = nullptr;
  s.replaced = nullptr;
}

int RandomBelow100() {
  static std::minstd_rand engine(static_cast<unsigned>(::GetTickCount()));
  return static_cast<int>(engine() % 100);
}

void DrawFrame(AnimationState& s, int index) {
  SIZE size = dxBarMenuAnimationFrameSize(s.kind, s.plan, s.full.cx, s.full.cy, index);
  size.cx = std::clamp<LONG>(size.cx, 0, s.full.cx);
  size.cy = std::clamp<LONG>(size.cy, 0, s.full.cy);
  POINT at = dxBarMenuAnimationFramePosition(s.start, s.full, size, s.grows_left, s.grows_up);
  ::SetWindowPos(s.window, nullptr, at.x, at.y, size.cx + s.frame.cx, size.cy + s.frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  HDC dc = ::GetDC(s.window);
  if (!dc) return;
  {
    TdxBarPaletteScope palette(dc, s.palette);
    POINT origin = dxBarMenuAnimationPictureOrigin(s.full, size, s.grows_left, s.grows_up);
    ::BitBlt(dc, 0, 0, size.cx, size.cy, s.picture_dc, origin.x, origin.y, SRCCOPY);
    // On a palette display the shown colours follow the palette just realized.
    ::UpdateColors(dc);
  }
  ::ReleaseDC(s.window, dc);
}

DWORD WINAPI MenuAnimationThreadProc(LPVOID) {
  AnimationState& s = State();
  for (int i = 1; i <= s.plan.frames && !s.abort.load(); ++i) {
    DWORD tick = ::GetTickCount();
    DrawFrame(s, i);
    // Each frame lasts at least one system tick.
    ::Sleep(1);
    while (::GetTickCount() == tick && !s.abort.load()) ::Sleep(1);
  }
  FreePicture(s);
  bool destroying = s.destroying.load();
  if (!destroying) {
    ::SetWindowPos(s.window, nullptr, s.start.x, s.start.y, s.full.cx + s.frame.cx, s.full.cy + s.frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  s.running.store(false);
  if (!destroying) ::InvalidateRect(s.window, nullptr, FALSE);
  return 0;
}

// Releases an ended worker's handle and forgets its menu (GUI thread).
void ReapEndedThread() {
  AnimationState& s = State();
  if (!s.thread || ::WaitForSingleObject(s.thread, 0) != WAIT_OBJECT_0) return;
  ::CloseHandle(s.thread);
  s.thread = nullptr;
  s.menu = nullptr;
  s.window = nullptr;
  s.palette = nullptr;
  s.abort.store(false);
  s.destroying.store(false);
}

}  // namespace

bool dxBarMenuAnimating(const TdxBarSubMenuControl* menu) {
  const AnimationState& s = State();
  return menu && s.menu == menu && s.running.load();
}

bool dxBarMenuAnimationThreadExists() { return State().thread != nullptr; }

int dxBarMenuAnimationDrawingObjects() { return g_drawing_objects.load(); }

bool dxBarStartMenuAnimation(TdxBarSubMenuControl* menu) {
  AnimationState& s = State();
  ReapEndedThread();
  if (!menu || !menu->HandleAllocated()) return false;
  TdxBarManager* manager = menu->BarManager();
  // The kind is that of the manager whose bar the chain hangs from.
  TCustomdxBarControl* top = dxBarRootBarControl(menu);
  TdxBarManager* kind_manager = top && top->BarManager() ? top->BarManager() : manager;
  if (!manager || !kind_manager || kind_manager->MenuAnimations() == TdxBarMenuAnimations::maNone ||
      manager->IsCustomizing()) {
    return false;
  }
  if (!menu->ItemLinks() || menu->ItemLinks()->Count() == 0) return false;
  // Another menu still animates: this one shows at once.
  if (s.thread) return false;
  HWND window = menu->Handle();
  RECT outer, client;
  ::GetWindowRect(window, &outer);
  ::GetClientRect(window, &client);
  SIZE full{client.right, client.bottom};
  if (full.cx <= 0 || full.cy <= 0) return false;
  TdxBarMenuAnimations kind = dxBarResolveMenuAnimation(kind_manager->MenuAnimations(), RandomBelow100());
  TdxBarAnimationPlan plan = dxBarMenuAnimationPlan(kind, full.cx, full.cy);
  if (plan.frames <= 0) return false;

  HDC screen = ::GetDC(window);
  HDC picture_dc = ::CreateCompatibleDC(screen);
  HBITMAP picture = ::CreateCompatibleBitmap(screen, full.cx, full.cy);
  ::ReleaseDC(window, screen);
  if (picture_dc) ++g_drawing_objects;
  if (picture) ++g_drawing_objects;
  if (!picture_dc || !picture) {
    s.picture_dc = picture_dc;
    s.picture = picture;
    s.replaced = nullptr;
    FreePicture(s);
    return false;
  }
  HGDIOBJ replaced = ::SelectObject(picture_dc, picture);
  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture_dc), PRF_CLIENT | PRF_ERASEBKGND);
  // The shading is made again in the colours of now; the frames show them.
  menu->CreateShading();
  s.palette = menu->ShadingPalette();

  s.menu = menu;
  s.window = window;
  s.picture_dc = picture_dc;
  s.picture = picture;
  s.replaced = replaced;
  s.start = POINT{outer.left, outer.top};
  s.full = full;
  s.frame = SIZE{(outer.right - outer.left) - full.cx, (outer.bottom - outer.top) - full.cy};
  s.kind = kind;
  s.grows_left = menu->PlacedHorizontalDirection() < 0;
  s.grows_up = menu->PlacedVerticalDirection() < 0;
  s.plan = plan;
  ::GetCursorPos(&s.cursor_at_start);
  s.abort.store(false);
  s.destroying.store(false);
  s.running.store(true);
  // The window starts as the first frame: showing it must not flash the whole menu.
  SIZE first = dxBarMenuAnimationFrameSize(kind, plan, full.cx, full.cy, 1);
  POINT at = dxBarMenuAnimationFramePosition(s.start, full, first, s.grows_left, s.grows_up);
  ::SetWindowPos(window, nullptr, at.x, at.y, first.cx + s.frame.cx, first.cy + s.frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  DWORD id = 0;
  s.thread = ::CreateThread(nullptr, 0, &MenuAnimationThreadProc, nullptr, 0, &id);
  if (!s.thread) {
    s.running.store(false);
    FreePicture(s);
    s.menu = nullptr;
    ::SetWindowPos(window, nullptr, s.start.x, s.start.y, full.cx + s.frame.cx, full.cy + s.frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return false;
  }
  ++g_started;
  return true;
}

int dxBarMenuAnimationsStarted() { return g_started; }

void dxBarStopMenuAnimation(TdxBarSubMenuControl* menu, bool destroying) {
  AnimationState& s = State();
  if (!menu || s.menu != menu || !s.thread) {
    ReapEndedThread();
    return;
  }
  if (destroying) s.destroying.store(true);
  s.abort.store(true);
  HWND window = s.window;
  // The worker moves the window, which sends messages to this thread: they are handled
  // while waiting.
  for (;;) {
    DWORD result = ::MsgWaitForMultipleObjects(1, &s.thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (result != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    while (::PeekMessageW(&msg, window, 0, 0, PM_REMOVE | PM_QS_SENDMESSAGE)) {
      if (!s.destroying.load()) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
  }
  ReapEndedThread();
  // The menu at its final size paints now, not after whatever the caller does next (a
  // menu being destroyed has nothing to paint).
  if (!destroying) DispatchPendingPaintMessages();
}

bool dxBarMenuAnimationFilter(TdxBarSubMenuControl* menu, UINT message) {
  AnimationState& s = State();
  if (!menu || s.menu != menu || !s.thread) return false;
  switch (message) {
    case WM_MOUSEMOVE: {
      if (!s.running.load()) return false;
      POINT cursor;
      ::GetCursorPos(&cursor);
      // The window moving under a resting cursor reports moves that are none.
      if (cursor.x == s.cursor_at_start.x && cursor.y == s.cursor_at_start.y) return true;
      dxBarStopMenuAnimation(menu);
      return false;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      dxBarStopMenuAnimation(menu);
      return false;
    default:
      return false;
  }
}
