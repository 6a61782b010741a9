/*
 * Registers the window classes of an MDI frame and an MDI child and fits both into the forms'
 * window creation. The frame makes its MDICLIENT window once its own handle exists and lays it out
 * again after each WM_SIZE. A child takes that client as its parent window, so the frame's window
 * must be created before the child's.
 */
#include "mdi_forms.h"

namespace {

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  HWND client = ::FindWindowExW(hwnd, nullptr, L"MDICLIENT", nullptr);
  return ::DefFrameProcW(hwnd, client, msg, wparam, lparam);
}

// Registering a name a second time fails and leaves the first class in place, so the result is
// ignored and each window creation may call this.
void RegisterClassWith(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32516));
  wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = name;
  ::RegisterClassExW(&wc);
}

}  // namespace

void TTestMDIFrame::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  RegisterClassWith(L"ParloxTestMDIFrame", &FrameProc);
  params.class_name = L"ParloxTestMDIFrame";
}

void TTestMDIFrame::InitializeWnd() {
  TForm::InitializeWnd();
  CLIENTCREATESTRUCT create{nullptr, 0xFF00};
  client_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                              WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 100,
                              Handle(), nullptr, ::GetModuleHandleW(nullptr), &create);
  PlaceClient();
}

void TTestMDIFrame::PlaceClient() {
  // A WM_SIZE can arrive while the frame's window is still being created, before client_ is set.
  if (!client_) return;
  // With a client area 40 high and TopSpace 60, the height becomes 0 instead of -20.
  RECT r;
  ::GetClientRect(Handle(), &r);
  ::MoveWindow(client_, 0, TopSpace, r.right, std::max(0L, r.bottom - TopSpace), TRUE);
}

void TTestMDIFrame::Dispatch(TMessage& message) {
  if (message.Msg == WM_SIZE) {
    TForm::Dispatch(message);
    PlaceClient();
    return;
  }
  TForm::Dispatch(message);
}

void TTestMDIChild::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  RegisterClassWith(L"ParloxTestMDIChild", &::DefMDIChildProcW);
  params.class_name = L"ParloxTestMDIChild";
  params.ex_style |= WS_EX_MDICHILD;
  params.style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  params.style &= ~WS_CHILD;
  params.parent = frame_ ? frame_->ClientHandle() : nullptr;
  params.x = CW_USEDEFAULT;
  params.y = CW_USEDEFAULT;
  params.width = 200;
  params.height = 150;
}
