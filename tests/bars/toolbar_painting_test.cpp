// What the tool-bar window draws, printed into an off-screen 32-bit bitmap: the flat
// frame and grip of a docked bar, its separators and mark, and a floating bar's frame,
// caption and shadow. Colours come from the system and the manager's flat brushes.
#include <gtest/gtest.h>

#include "bars/button_control.h"
#include "bars/popup_menu.h"
#include "bars/submenu_control.h"
#include "framework/handles.h"
#include "tests/engine_support/pump.h"
#include "toolbar_window_fixture.h"
#include "window_picture.h"

namespace {
using S = BarWindowTest::Spec;

COLORREF BrushColor(HBRUSH brush) {
  LOGBRUSH logical{};
  ::GetObjectW(brush, sizeof(logical), &logical);
  return logical.lbColor;
}

}  // namespace

TEST_F(BarWindowTest, FlatDockedBarDrawsFrameGripSeparatorAndMark) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = ShowBar({S{}, S{23, 22, true}, S{}});
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  WindowPicture picture(window->Handle());
  COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  COLORREF background = BrushColor(window->BkBrush());
  ASSERT_NE(background, face);
  // The 1-pixel face frame and its inner corners.
  EXPECT_EQ(picture.At(0, 0), face);
  EXPECT_EQ(picture.At(picture.Width() - 1, picture.Height() - 1), face);
  EXPECT_EQ(picture.At(1, 1), face);
  EXPECT_EQ(picture.At(picture.Width() - 2, 1), face);
  // The grip: a dotted line 3 pixels in from the frame, shortened by 3 at each end.
  int x = 2 + manager->GripOffset() + 1;
  EXPECT_EQ(picture.At(x, 5), shadow);
  EXPECT_EQ(picture.At(x, 6), background);
  EXPECT_EQ(picture.At(x, 7), shadow);
  EXPECT_EQ(picture.At(x, 3), background);
  // The separator before the second link: a 1-pixel shadow line in its 5-pixel gap.
  RECT second = bar->ItemLinks().Items(1)->ItemRect;
  ASSERT_EQ(second.left, 28);
  EXPECT_EQ(picture.Client(23 + 2, 11), shadow);
  EXPECT_EQ(picture.Client(23 + 1, 11), background);
  EXPECT_EQ(picture.Client(23 + 3, 11), background);
  // The mark: a triangle in the button-text colour, only there.
  RECT mark = window->MarkRect();
  EXPECT_TRUE(picture.ClientHas(mark, ::GetSysColor(COLOR_BTNTEXT)));
  EXPECT_FALSE(picture.ClientHas(RECT{0, 0, mark.left, mark.bottom}, ::GetSysColor(COLOR_BTNTEXT)));
}

TEST_F(BarWindowTest, FlatFloatingBarDrawsFrameCaptionAndShadow) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = ShowBar({S{}, S{}}, TdxBarDockingStyle::dsNone);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  WindowPicture picture(window->Handle());
  int w = picture.Width(), h = picture.Height();
  COLORREF shadow = BrushColor(manager->FlatShadowBrush());
  EXPECT_EQ(picture.At(0, 0), ::GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(picture.At(1, 1), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(picture.At(w - 3, h - 3), ::GetSysColor(COLOR_WINDOWFRAME));
  // The caption, in the inactive caption colour, from 3 pixels in.
  EXPECT_EQ(picture.At(3, 4), ::GetSysColor(COLOR_INACTIVECAPTION));
  // The 2-pixel shadow along the right and bottom edges, offset 2 from the top and left;
  // the corner above it is the face colour.
  EXPECT_EQ(picture.At(w - 1, h / 2), shadow);
  EXPECT_EQ(picture.At(w - 2, h / 2), shadow);
  EXPECT_EQ(picture.At(w / 2, h - 1), shadow);
  EXPECT_EQ(picture.At(w - 1, 2), shadow);
  EXPECT_EQ(picture.At(w - 1, 0), ::GetSysColor(COLOR_BTNFACE));
}

// The cell of a tool-bar button in the flat style: the second flat brush when it is down,
// the third when it is down and selected, the selection brush when it is selected (so also
// while it is held or its command runs), else the bar's own.
TEST_F(BarWindowTest, FlatButtonCellsTakeTheBrushOfTheirState) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = AddBar("buttons");
  TdxBarButton* button = Button("Eins");
  TdxBarItemLink* link = Link(bar->ItemLinks(), button);
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  auto cell = [&] {
    WindowPicture picture(window->Handle());
    return picture.Client(link->ItemRect.left + 1, link->ItemRect.top + 1);
  };
  COLORREF selected = BrushColor(window->SelectedBrush());
  ASSERT_NE(selected, BrushColor(window->FaceBrush()));
  EXPECT_EQ(cell(), BrushColor(window->BkBrush()));
  window->HotTrack(link->Control());
  EXPECT_EQ(cell(), selected);
  window->HotTrack(nullptr);

  COLORREF while_running = 0;
  button->OnClick = TNotifyEvent::FromCallable([&](TObject*) { while_running = cell(); });
  link->Control()->Click(false);
  EXPECT_EQ(while_running, selected) << "held while its command runs";

  button->OnClick = nullptr;
  button->SetButtonStyle(TdxBarButtonStyle::bsChecked);
  button->SetDown(true);
  EXPECT_EQ(cell(), BrushColor(window->SubBrush()));
  window->HotTrack(link->Control());
  EXPECT_EQ(cell(), BrushColor(window->FaceBrush()));
  EXPECT_TRUE(errors.empty());
}

// A drop-down button's arrow strip in the flat style reaches one pixel into the button
// part: selected, the two outlines share that column, and the strip is filled from the
// next one on.
TEST_F(BarWindowTest, FlatArrowStripTakesAPixelOfTheButton) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = AddBar("buttons");
  TdxBarButton* button = Button("Eins");
  button->SetButtonStyle(TdxBarButtonStyle::bsDropDown);
  TdxBarItemLink* link = Link(bar->ItemLinks(), button);
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  window->HotTrack(link->Control());
  ASSERT_TRUE(link->Control()->IsSelected());
  RECT r = link->ItemRect;
  int strip = r.right - manager->ArrowWidth();  // the strip's own first column
  WindowPicture picture(window->Handle());
  COLORREF outline = ::GetSysColor(COLOR_HIGHLIGHT), fill = BrushColor(window->SelectedBrush());
  ASSERT_NE(outline, fill);
  int y = r.top + 2;
  EXPECT_EQ(picture.Client(strip - 2, y), fill) << "inside the button part";
  EXPECT_EQ(picture.Client(strip - 1, y), outline) << "the shared column";
  EXPECT_EQ(picture.Client(strip, y), fill) << "inside the strip";
  EXPECT_EQ(picture.Client(r.right - 1, y), outline);
}

// A held caption button follows the mouse: drawn pushed while the mouse is over it, up
// when the mouse leaves it and pushed again when it comes back; released off the button
// it does nothing.
TEST_F(BarWindowTest, AHeldCaptionButtonFollowsTheMouse) {
  manager->SetStyle(TdxBarManagerStyle::bmsEnhanced);
  manager->SetShowCloseButton(true);
  int close_clicks = 0;
  manager->OnCloseButtonClick = TNotifyEvent::FromCallable([&](TObject*) { ++close_clicks; });
  TdxBar* bar = AddBar("menu");
  bar->SetIsMainMenu(true);
  Link(bar->ItemLinks(), new TFixedSizeItem(form.get()));
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  form->Show();
  ::SetForegroundWindow(form->Handle());
  ::SetActiveWindow(form->Handle());
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->CaptionButtonsShown());
  RECT close = window->CaptionButtonRect(2);
  ASSERT_FALSE(::IsRectEmpty(&close));
  auto pixels = [&] {
    WindowPicture picture(window->Handle());
    std::vector<COLORREF> all;
    for (int y = close.top; y < close.bottom; ++y) {
      for (int x = close.left; x < close.right; ++x) all.push_back(picture.Client(x, y));
    }
    return all;
  };
  auto send = [&](UINT message, POINT p) {
    POINT screen = p;
    ::ClientToScreen(window->Handle(), &screen);
    ::SendMessageW(window->Handle(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    ::SendMessageW(window->Handle(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
  };
  POINT on{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
  POINT off{close.left - 30, on.y};
  std::vector<COLORREF> up = pixels();
  send(WM_LBUTTONDOWN, on);
  ASSERT_EQ(::GetCapture(), window->Handle());
  std::vector<COLORREF> pushed = pixels();
  ASSERT_NE(pushed, up);
  send(WM_MOUSEMOVE, off);
  EXPECT_EQ(pixels(), up) << "the mouse left the button";
  send(WM_MOUSEMOVE, POINT{on.x + 1, on.y});
  EXPECT_EQ(pixels(), pushed) << "the mouse came back";
  send(WM_MOUSEMOVE, off);
  send(WM_LBUTTONUP, off);
  EXPECT_EQ(pixels(), up);
  EXPECT_EQ(close_clicks, 0);
  EXPECT_NE(::GetCapture(), window->Handle());
  // Held again, it comes up when another window takes the mouse, and a release on it
  // later runs nothing.
  send(WM_LBUTTONDOWN, on);
  ASSERT_EQ(pixels(), pushed);
  TForm thief(nullptr);
  ::SetCapture(thief.Handle());
  ::ReleaseCapture();
  EXPECT_EQ(pixels(), up);
  send(WM_LBUTTONUP, on);
  EXPECT_EQ(close_clicks, 0);
}

// The flat arrow strip's outline follows the selection alone: the highlight colour while
// the button is selected, else the bar's brush, also while its menu is open. A drop-down
// button disabled while its menu is open (which ends its selection) keeps no outline.
TEST_F(BarWindowTest, FlatArrowStripOutlineFollowsTheSelection) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = AddBar("buttons");
  TdxBarButton* button = DropDownButton("Eins", "Zwei");
  TdxBarPopupMenu* menu = button->DropDownMenu();
  TdxBarItemLink* link = Link(bar->ItemLinks(), button);
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  auto* control = dynamic_cast<TdxBarButtonControl*>(link->Control());
  ASSERT_NE(control, nullptr);
  auto outline = [&] {
    WindowPicture picture(window->Handle());
    return picture.Client(link->ItemRect.right - 1, link->ItemRect.top + 2);
  };
  COLORREF bar_brush = BrushColor(window->BkBrush());
  ASSERT_NE(bar_brush, ::GetSysColor(COLOR_BTNSHADOW));
  window->HotTrack(control);
  control->DropDown(false);
  ASSERT_TRUE(control->DroppedDown());
  EXPECT_EQ(outline(), ::GetSysColor(COLOR_HIGHLIGHT));
  button->SetEnabled(false);
  ASSERT_FALSE(control->IsSelected());
  ASSERT_TRUE(control->DroppedDown());
  EXPECT_EQ(outline(), bar_brush);
  if (auto* open = dynamic_cast<TdxBarSubMenuControl*>(menu->ItemLinks().BarControl())) open->CloseMenu();
  EXPECT_FALSE(control->DroppedDown());
  EXPECT_TRUE(errors.empty());
}

// With large icons a tool-bar button's own glyph bitmap is drawn at twice its size, whether
// or not the manager has large images (those serve image indices only).
TEST_F(BarWindowTest, LargeIconsDoubleAButtonsOwnGlyph) {
  TImageList large(form.get());
  large.SetSize(32, 32);
  for (bool with_large_images : {false, true}) {
    SCOPED_TRACE(with_large_images ? "with large images" : "without large images");
    manager->SetLargeImages(with_large_images ? &large : nullptr);
    manager->SetLargeIcons(true);
    TdxBar* bar = AddBar("buttons");
    TdxBarButton* button = Button("Eins");
    // An 8 x 8 red square on the transparent magenta of a 16 x 16 glyph.
    TBitmap glyph;
    glyph.SetSize(16, 16);
    glyph.Canvas().Brush.SetColor(static_cast<TColor>(RGB(255, 0, 255)));
    glyph.Canvas().FillRect(RECT{0, 0, 16, 16});
    glyph.Canvas().Brush.SetColor(static_cast<TColor>(RGB(255, 0, 0)));
    glyph.Canvas().FillRect(RECT{4, 4, 12, 12});
    button->Glyph().Assign(glyph);
    TdxBarItemLink* link = Link(bar->ItemLinks(), button);
    bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    bar->SetVisible(true);
    TdxBarControl* window = Window(bar);
    ASSERT_NE(window, nullptr);
    WindowPicture picture(window->Handle());
    const RECT& r = link->ItemRect;
    int y = (r.top + r.bottom) / 2, red = 0;
    for (int x = r.left; x < r.right; ++x) red += picture.Client(x, y) == RGB(255, 0, 0);
    EXPECT_EQ(red, 16);
    bar->SetVisible(false);
  }
  EXPECT_TRUE(errors.empty());
}

namespace {

// The first column in which the text, drawn at x = 0 in the small-caption font, leaves
// the background.
int CaptionInkOffset(const std::string& text) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HFONT font = ::CreateFontIndirectW(&metrics.lfSmCaptionFont);
  const int w = 100, h = 40;
  BITMAPINFO info = Rgb32BitmapInfo(w, h);
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  HGDIOBJ old_font = ::SelectObject(dc, font);
  ::SetTextColor(dc, ::GetSysColor(COLOR_CAPTIONTEXT));
  ::SetBkColor(dc, ::GetSysColor(COLOR_ACTIVECAPTION));
  RECT all{0, 0, w, h};
  std::wstring wide(text.begin(), text.end());
  ::ExtTextOutW(dc, 0, 4, ETO_OPAQUE, &all, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
  ::GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  uint32_t background = p[static_cast<size_t>(h - 1) * w + (w - 1)];
  int first = -1;
  for (int x = 0; x < w && first < 0; ++x) {
    for (int y = 0; y < h; ++y) {
      if (p[static_cast<size_t>(y) * w + x] != background) {
        first = x;
        break;
      }
    }
  }
  ::SelectObject(dc, old_font);
  ::SelectObject(dc, old_bitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::DeleteObject(font);
  return first;
}

}  // namespace

// The caption text of a floating bar starts 2 pixels into the caption, or 3 pixels after
// the more-buttons mark where the mark lies at the caption's start (the styles other than
// the flat one).
TEST_F(BarWindowTest, FloatingCaptionTextStartsBesideTheMark) {
  manager->SetStyle(TdxBarManagerStyle::bmsEnhanced);
  TdxBar* with_mark = ShowBar({S{}, S{}}, TdxBarDockingStyle::dsNone, "Hallo");
  TdxBar* without_mark = ShowBar({S{}, S{}}, TdxBarDockingStyle::dsNone, "Welt");
  without_mark->SetShowMark(false);
  for (TdxBar* bar : {with_mark, without_mark}) {
    SCOPED_TRACE(bar->Caption());
    int ink = CaptionInkOffset(bar->Caption());
    ASSERT_GE(ink, 0);
    TdxBarControl* window = Window(bar);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->MarkExists(), bar == with_mark);
    RECT title = window->FloatCaptionRect();
    int start = window->MarkExists() ? window->MarkRect().right + 3 : title.left + 2;
    WindowPicture picture(window->Handle());
    COLORREF background = ::GetSysColor(COLOR_ACTIVECAPTION);
    int from = window->MarkExists() ? window->MarkRect().right : title.left;
    int first = -1;
    for (int x = from; x < title.right && first < 0; ++x) {
      for (int y = title.top; y < title.bottom; ++y) {
        if (picture.Client(x, y) != background) {
          first = x;
          break;
        }
      }
    }
    EXPECT_EQ(first, start + ink);
  }
  EXPECT_TRUE(errors.empty());
}

namespace {
// The middle of the flat close button while its loop holds it (read from a timer that then
// takes the mouse away, which ends the loop).
COLORREF g_held_cross = 0;
// A system colour changed for one test; the old one comes back afterwards.
class ScopedSysColor {
 public:
  ScopedSysColor(int element, COLORREF colour) : element_(element), old_(::GetSysColor(element)) { Set(colour); }
  ~ScopedSysColor() { Set(old_); }

 private:
  void Set(COLORREF colour) { ::SetSysColors(1, &element_, &colour); }
  INT element_;
  COLORREF old_;
};

TdxBarControl* g_close_window = nullptr;
HWND g_close_thief = nullptr;
void CALLBACK LookAtHeldClose(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  RECT close = g_close_window->CloseButtonRect();
  WindowPicture picture(g_close_window->Handle());
  g_held_cross = picture.Client((close.left + close.right) / 2, (close.top + close.bottom) / 2);
  ::SetCapture(g_close_thief);
}
}  // namespace

// The cross of a flat floating bar's close button is drawn in the caption's text colour,
// and in the button-text colour only while the mouse is over it (hot), not while it is held.
TEST_F(BarWindowTest, FlatCloseCrossIsDarkOnlyWhileHot) {
  ScopedSysColor white_caption_text(COLOR_CAPTIONTEXT, RGB(255, 255, 255));
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = ShowBar({S{}, S{}}, TdxBarDockingStyle::dsNone);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  RECT close = window->CloseButtonRect();
  ASSERT_FALSE(::IsRectEmpty(&close));
  POINT middle{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
  auto cross = [&] { return WindowPicture(window->Handle()).Client(middle.x, middle.y); };
  COLORREF caption_text = ::GetSysColor(COLOR_CAPTIONTEXT), button_text = ::GetSysColor(COLOR_BTNTEXT);
  ASSERT_NE(caption_text, button_text);
  EXPECT_EQ(cross(), caption_text) << "normal";
  // The held button follows the real cursor: it rests on the button.
  POINT screen = middle;
  ::ClientToScreen(window->Handle(), &screen);
  ::SetCursorPos(screen.x, screen.y);
  ::SendMessageW(window->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(middle.x, middle.y));
  ASSERT_EQ(window->CloseButtonState(), 1);
  EXPECT_EQ(cross(), button_text) << "hot";
  TForm thief(nullptr);
  g_close_thief = thief.Handle();
  g_close_window = window;
  g_held_cross = 0;
  UINT_PTR look = ::SetTimer(nullptr, 0, 50, &LookAtHeldClose);
  ::SendMessageW(window->Handle(), WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(screen.x, screen.y));
  ::KillTimer(nullptr, look);  // not left to fire on a later test's window
  ::ReleaseCapture();
  EXPECT_EQ(g_held_cross, caption_text) << "held";
  EXPECT_TRUE(bar->Visible());
  EXPECT_TRUE(errors.empty());
}

// The gap before a link that starts a group belongs to the link's control once painted:
// it is the control's separator rectangle and part of its repaint region, what is painted
// after the separators leaves it alone, and the control's own repaint paints it again.
TEST_F(BarWindowTest, TheSeparatorGapBelongsToItsControl) {
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  TdxBar* bar = ShowBar({S{}, S{23, 22, true}, S{}});
  form->Show();
  ::SetWindowPos(form->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  PumpFor(50);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  TdxBarItemControl* first = bar->ItemLinks().Items(0)->Control();
  TdxBarItemControl* control = bar->ItemLinks().Items(1)->Control();
  ASSERT_NE(control, nullptr);
  RECT r = bar->ItemLinks().Items(1)->ItemRect;
  RECT row = window->GetControlRect(control, 0);
  int size = window->BeginGroupSize();
  ASSERT_EQ(size, 6);
  COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  ASSERT_NE(face, shadow);
  const RECT gap{r.left - size, row.top, r.left, row.bottom};
  // The etched line lies 2 pixels into the gap, 2 pixels short of the row's ends.
  const POINT line{gap.left + 2, (row.top + row.bottom) / 2};

  // Printed into a device context, which keeps its clipping: painting there afterwards
  // leaves the gap as the separator drew it.
  RECT client;
  ::GetClientRect(window->Handle(), &client);
  BITMAPINFO info = Rgb32BitmapInfo(client.right, client.bottom);
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::SendMessageW(window->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  GdiObjectHandle red(::CreateSolidBrush(RGB(255, 0, 0)));
  ::FillRect(dc, &client, static_cast<HBRUSH>(red.get()));
  ::GdiFlush();
  auto printed = [&](int x, int y) {
    uint32_t p = static_cast<const uint32_t*>(bits)[static_cast<size_t>(y) * static_cast<size_t>(client.right) +
                                                    static_cast<size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  EXPECT_EQ(control->SeparatorRect, gap);
  EXPECT_TRUE(::IsRectEmpty(&first->SeparatorRect));
  EXPECT_EQ(printed(line.x, line.y), shadow);
  EXPECT_EQ(printed(gap.left, line.y), face);
  EXPECT_EQ(printed(gap.left - 1, line.y), RGB(255, 0, 0)) << "beside the gap";
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);

  // The repaint region: the control with its gap, not the link before it.
  HRGN region = window->GetControlRegion(control);
  EXPECT_TRUE(::PtInRegion(region, r.left, line.y));
  EXPECT_TRUE(::PtInRegion(region, gap.left, line.y));
  EXPECT_FALSE(::PtInRegion(region, gap.left - 1, line.y));
  ::DeleteObject(region);
  // So a point in the gap is on the control: the bar is not dragged by its separator.
  EXPECT_EQ(window->ControlAtPos(POINT{gap.left, line.y}).control, control);
  EXPECT_EQ(window->ControlAtPos(POINT{gap.left - 1, line.y}).control, first);

  // The gap spoilt on the screen comes back with the control's repaint.
  HDC screen = ::GetDC(window->Handle());
  ::FillRect(screen, &gap, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ASSERT_EQ(::GetPixel(screen, line.x, line.y), RGB(0, 0, 0));
  control->Repaint();
  EXPECT_EQ(::GetPixel(screen, line.x, line.y), shadow);
  EXPECT_EQ(::GetPixel(screen, gap.left, line.y), face);
  ::ReleaseDC(window->Handle(), screen);
  EXPECT_TRUE(errors.empty());
}
