/*
 * Drives the main window's tool bar from outside the program, by position and by pixel. The
 * constructor measures the captions once and keeps the left edge and width of each button, from
 * which clicks and glyph cells are worked out in client coordinates. The state of the buttons is
 * read from screen pixels by their green. Floating the bar and opening its Customize dialog repeat
 * the mouse action up to three times, each time waiting for the windows that prove it worked.
 */
#include "main_toolbar.h"

#include <string>
#include <vector>

#include "framework/strings.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"
#include "tests/guidriver/window_search.h"

const char* const kToolBarButtons[6] = {"Laden...", "Konfiguration...", "Start", "MultiStart", "News bestellen...", "Ende"};

MainToolBar::MainToolBar(HWND window) : window_(window) {
  NONCLIENTMETRICSW metrics{};
  // The call below fails unless the structure's size is set first.
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HFONT font = ::CreateFontIndirectW(&metrics.lfMenuFont);
  HDC dc = ::GetDC(nullptr);
  // The previous font is kept because it must be selected back before the new one can be deleted.
  HGDIOBJ old = ::SelectObject(dc, font);
  int x = 0;
  for (const char* caption : kToolBarButtons) {
    std::wstring text = ToWide(caption);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // Captions 30 and 50 pixels wide give widths 57 and 77, with lefts 0 and 57.
    int width = size.cx + 23 + 4;
    lefts_.push_back(x);
    widths_.push_back(width);
    x += width;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
}

int MainToolBar::Height() const {
  RECT r;
  ::GetClientRect(window_, &r);
  return r.bottom;
}

void MainToolBar::Click(ToolBarButton b) const { guidriver::ClickClient(window_, Centre(b)); }

HWND FindMainToolBar(HWND main, DWORD process) {
  for (HWND child : guidriver::Children(main, "ParloxBarWindow")) {
    if (guidriver::WindowText(child) == "Toolbar") return child;
  }
  for (HWND top : guidriver::TopLevelWindows(process, "ParloxBarWindow", "Toolbar")) return top;
  return nullptr;
}

bool IsGreen(COLORREF c) { return GetGValue(c) > 96 && GetRValue(c) < 64 && GetBValue(c) < 64; }

bool ShowsGreen(const MainToolBar& bar, ToolBarButton b) {
  RECT cell = bar.Glyph(b);
  guidriver::ScreenImage image(bar.Window(), cell);
  for (int y = cell.top; y < cell.bottom; ++y) {
    for (int x = cell.left; x < cell.right; ++x) {
      if (IsGreen(image.Pixel(x, y))) return true;
    }
  }
  return false;
}

std::vector<int> GreenGlyphs(HWND bar) {
  RECT client;
  ::GetClientRect(bar, &client);
  guidriver::ScreenImage image(bar, client);
  std::vector<int> lefts;
  // Far enough left that green in column 0 still starts a glyph: 0 - (-100) is above 16.
  int last = -100;
  for (int x = 0; x < client.right; ++x) {
    bool green = false;
    for (int y = 0; y < client.bottom && !green; ++y) green = IsGreen(image.Pixel(x, y));
    if (!green) continue;
    // The gap counts from the last green column, not from the glyph's left: green in 5 to 14 and
    // again from 40 yields 5 and 40.
    if (x - last > 16) lefts.push_back(x);
    last = x;
  }
  return lefts;
}

std::string Columns(const std::vector<int>& columns) {
  std::string text;
  for (int x : columns) text += (text.empty() ? "" : ", ") + std::to_string(x);
  return "(" + text + ")";
}

HWND FloatMainToolBar(const guidriver::TargetProcess& program, HWND main, POINT offset) {
  HWND docked = FindMainToolBar(main, program.Id());
  if (!docked) return nullptr;
  RECT home = guidriver::WindowRect(docked);
  POINT grip{home.left + 4, (home.top + home.bottom) / 2};
  POINT drop{grip.x + offset.x, grip.y + offset.y};
  HWND floating = nullptr;
  // On a loaded machine the first drag is sometimes missed: up to three.
  for (int attempt = 0; attempt < 3 && !floating; ++attempt) {
    if (!guidriver::BringToFront(main)) continue;
    program.WaitForIdle();
    guidriver::DragMouse(grip, drop);
    guidriver::WaitUntil([&] {
      HWND bar = FindMainToolBar(main, program.Id());
      GUITHREADINFO info{};
      info.cbSize = sizeof(info);
      // A window still holding the capture means the drag is not over, so the bar does not count
      // as floating yet.
      bool captured = ::GetGUIThreadInfo(::GetWindowThreadProcessId(main, nullptr), &info) && info.hwndCapture;
      // The search finds the docked bar too; only a missing WS_CHILD style tells that it floats.
      if (bar && !(::GetWindowLongW(bar, GWL_STYLE) & WS_CHILD) && !captured) floating = bar;
      return floating != nullptr;
    }, 5000);
  }
  program.WaitForIdle();
  return floating;
}

HWND OpenCustomize(const guidriver::TargetProcess& program, HWND bar) {
  RECT client;
  ::GetClientRect(bar, &client);
  for (int attempt = 0; attempt < 3; ++attempt) {
    program.WaitForIdle();
    guidriver::ClickClient(bar, POINT{client.right - 6, client.bottom / 2}, guidriver::MouseButton::Right);
    HWND popup = nullptr;
    guidriver::WaitUntil([&] {
      std::vector<HWND> menus = guidriver::TopLevelWindows(program.Id(), "ParloxBarMenu");
      popup = menus.empty() ? nullptr : menus.front();
      return popup != nullptr;
    }, 3000);
    if (!popup) continue;
    program.WaitForIdle();
    RECT r;
    ::GetClientRect(popup, &r);
    guidriver::ClickClient(popup, POINT{(r.left + r.right) / 2, r.bottom - 8});
    if (HWND dialog = guidriver::WaitForTopLevel(program.Id(), "ParloxBarCustomizingForm", "Customize", 3000)) {
      return dialog;
    }
    // A popup left open would be taken for the new one by the next attempt, so it is closed first.
    guidriver::PressKey(VK_ESCAPE);
    guidriver::WaitUntil([&] { return guidriver::TopLevelWindows(program.Id(), "ParloxBarMenu").empty(); }, 2000);
  }
  return nullptr;
}

bool CloseCustomize(HWND dialog) {
  guidriver::ClickClient(guidriver::ChildWithText(dialog, "Button", "Close"), POINT{10, 10});
  // A dialog that is only hidden counts as closed too.
  return guidriver::WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); });
}
