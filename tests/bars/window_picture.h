// A window printed (frame and client, or its client alone) into an off-screen 32-bit
// bitmap, read back pixel by pixel: what the window draws, without a screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/dib_info.h"

class WindowPicture {
 public:
  // The whole window (it prints its frame itself), or only its client area.
  enum Part { kWindow, kClient };
  explicit WindowPicture(HWND window, Part part = kWindow) {
    RECT r, client;
    ::GetWindowRect(window, &r);
    ::GetClientRect(window, &client);
    width_ = part == kClient ? client.right : r.right - r.left;
    height_ = part == kClient ? client.bottom : r.bottom - r.top;
    BITMAPINFO info = Rgb32BitmapInfo(width_, height_);
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, width_, height_};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    if (part == kClient) {
      ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    } else {
      ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT);
    }
    ::GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    pixels_.assign(p, p + static_cast<size_t>(width_) * static_cast<size_t>(height_));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    if (part == kWindow) client_ = POINT{origin.x - r.left, origin.y - r.top};
  }
  // In window coordinates.
  COLORREF At(int x, int y) const {
    uint32_t p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // In client coordinates.
  COLORREF Client(int x, int y) const { return At(x + client_.x, y + client_.y); }
  bool ClientHas(const RECT& r, COLORREF color) const {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (Client(x, y) == color) return true;
      }
    }
    return false;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_ = 0, height_ = 0;
  POINT client_{0, 0};
  std::vector<uint32_t> pixels_;
};

