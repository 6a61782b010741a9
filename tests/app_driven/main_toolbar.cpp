#include "main_toolbar.h"

#include <string>

#include "framework/strings.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"
#include "tests/guidriver/window_search.h"

const char* const kToolBarButtons[6] = {"Laden...", "Konfiguration...", "Start", "MultiStart", "News bestellen...", "Ende"};

MainToolBar::MainToolBar(HWND window) : window_(window) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HFONT font = ::CreateFontIndirectW(&metrics.lfMenuFont);
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  int x = 0;
  for (const char* caption : kToolBarButtons) {
    std::wstring text = ToWide(caption);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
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

bool ShowsGreen(const MainToolBar& bar, ToolBarButton b) {
  RECT cell = bar.Glyph(b);
  guidriver::ScreenImage image(bar.Window(), cell);
  for (int y = cell.top; y < cell.bottom; ++y) {
    for (int x = cell.left; x < cell.right; ++x) {
      COLORREF c = image.Pixel(x, y);
      if (GetGValue(c) > 96 && GetRValue(c) < 64 && GetBValue(c) < 64) return true;
    }
  }
  return false;
}
