// RAII owners for Win32 handles.
#pragma once

#include <windows.h>

#include <utility>

// Owns one handle; Traits supplies the empty value and the closing call. It can be moved but not
// copied, so a handle has one owner and is closed once.
template <class H, class Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  // The source is left empty, so its destructor closes nothing.
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    // Without the self check, a self-move would empty the object and then carry on with the value
    // taken from it.
    if (this != &o) reset(std::exchange(o.h_, Traits::Invalid()));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  H get() const { return h_; }
  bool valid() const { return h_ != Traits::Invalid(); }
  explicit operator bool() const { return valid(); }
  // Gives up ownership without closing; the caller must close the result.
  H release() { return std::exchange(h_, Traits::Invalid()); }
  // Closes the old handle before storing the new one, so `h` must not be the handle already held.
  void reset(H h = Traits::Invalid()) {
    if (valid()) Traits::Close(h_);
    h_ = h;
  }

 private:
  H h_ = Traits::Invalid();
};

// CreateFile reports failure with INVALID_HANDLE_VALUE, not null, so this needs its own empty
// value.
struct FileHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct KernelHandleTraits {  // events, processes, threads: NULL when none
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
// Search handles must be closed with FindClose, not CloseHandle.
struct FindHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::FindClose(h); }
};
struct ModuleTraits {
  static HMODULE Invalid() { return nullptr; }
  static void Close(HMODULE h) { ::FreeLibrary(h); }
};
struct RegKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY h) { ::RegCloseKey(h); }
};
// DestroyWindow works only on the thread that created the window, so the owner must be reset or
// destroyed there.
struct WindowTraits {
  static HWND Invalid() { return nullptr; }
  static void Close(HWND h) { ::DestroyWindow(h); }
};
// An object must be deselected from its DC before it is deleted.
struct GdiObjectTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  static void Close(HGDIOBJ h) { ::DeleteObject(h); }
};

using FileHandle = UniqueHandle<HANDLE, FileHandleTraits>;
using KernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;
using FindHandle = UniqueHandle<HANDLE, FindHandleTraits>;
using ModuleHandle = UniqueHandle<HMODULE, ModuleTraits>;
using RegKeyHandle = UniqueHandle<HKEY, RegKeyTraits>;
using WindowHandle = UniqueHandle<HWND, WindowTraits>;
using GdiObjectHandle = UniqueHandle<HGDIOBJ, GdiObjectTraits>;

// BeginPaint ... EndPaint for one WM_PAINT, ended also when painting throws.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(::BeginPaint(window, &ps_)) {}
  ~PaintScope() { ::EndPaint(window_, &ps_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC dc() const { return dc_; }
  const RECT& area() const { return ps_.rcPaint; }

 private:
  HWND window_;
  // Must stay declared before dc_: members are initialised in this order, so the structure is
  // zeroed first and then filled by BeginPaint.
  PAINTSTRUCT ps_{};
  HDC dc_;
};
