// The hostile pages and mails (written by html_hostile_native write) under Wine, one file
// per run (the peak working set is the process's):
//   html_hostile_bench page FILE RESULTS    parse, layout at 800 pixels and first paint
//       (800 × 600) of a page with GDI, as the viewer's panel does it
//   html_hostile_bench viewer FILE RESULTS  the message viewer opening a mail: from
//       making the viewer until its window has painted once, has handled a first mouse move
//       over the page (as the mouse resting where the viewer opens gives one) and answers a
//       message (answer), and until nothing waits to be painted or made (total: a page of
//       many fields makes their windows over several paints), with the command bars' hooks
//       installed as in the program; then a reader's steps on the page, each until its
//       window has painted once
// RESULTS gets "name value" lines: bytes, parse, layout, paint, answer, total (seconds),
// peak_mb; for a viewer also the steps' seconds: move (the first), move_later (the slowest
// of 40), drag (the slowest of 20 steps), wheel and page_down (the slowest of 5), end, click.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/view_message_form.h"
#include "bars/hooks.h"
#include "framework/files.h"
#include "html/html_document.h"
#include "html/html_frame.h"
#include "html/html_gdi_canvas.h"
#include "html/html_internal_panel.h"
#include "html/html_node_classes.h"
#include "html/html_panel.h"
#include "tools/bench/lib/bench_clock.h"
#include "tools/bench/lib/read_file.h"
#include "tools/bench/lib/viewer_pictures.h"

namespace {

double PeakMegabytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.PeakWorkingSetSize) / 1048576.0;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

struct Times {
  double parse = 0, layout = 0, paint = 0, answer = 0, total = 0;
  double move = 0, move_later = 0, drag = 0, wheel = 0, page_down = 0, end = 0, click = 0;
  bool viewer = false;
};

Times RunPage(const std::string& html) {
  const int width = 800, height = 600;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  Times t;
  {
    TIpHtmlGdiCanvas canvas(dc);
    TIpHtml document;
    UseViewerPictures(document);
    double t0 = Seconds();
    document.ParseHtmlText(html);
    double t1 = Seconds();
    THtmlRect page;
    document.Layout(canvas, width, page);
    double t2 = Seconds();
    document.Render(canvas, {0, 0, width, height}, {0, 0});
    ::GdiFlush();
    double t3 = Seconds();
    t = {t1 - t0, t2 - t1, t3 - t2, t3 - t0, t3 - t0};
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return t;
}

// Until the queue holds nothing, nothing waits to be painted and the page has made its
// windows.
void PumpUntilIdle(HWND window, TIpHtmlPanel& viewer) {
  auto windows_waiting = [&] {
    TIpHtmlFrame* frame = viewer.TopFrame();
    return frame != nullptr && frame->HtmlPanel() != nullptr && frame->HtmlPanel()->WindowsWaiting();
  };
  for (;;) {
    MSG msg;
    bool any = false;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!any && !::GetQueueStatus(QS_ALLINPUT)) {
      if (!windows_waiting()) return;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
  }
}

// The page window of the viewer's panel, nullptr when none shows.
HWND PageWindow(TIpHtmlPanel& viewer) {
  TIpHtmlFrame* frame = viewer.TopFrame();
  return frame != nullptr && frame->HtmlPanel() != nullptr ? frame->HtmlPanel()->Handle() : nullptr;
}

// Sends a message to the page, handles the link click it may post and paints the page once.
// The field windows a page makes as they come into view come with the paints that follow,
// a few each, between other messages (as in the viewer): they are not part of the step.
void Step(HWND page, UINT message, WPARAM w, LPARAM l) {
  ::SendMessageW(page, message, w, l);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, CM_IPHTMLLINKCLICK, CM_IPHTMLLINKCLICK, PM_REMOVE)) ::DispatchMessageW(&msg);
  ::UpdateWindow(page);
}

// A reader's steps on the shown page: mouse moves, a selection dragged down the view, the
// wheel, Page Down, End, and a click on a link there.
void ReadPage(TIpHtmlPanel& viewer, Times& t) {
  HWND page = PageWindow(viewer);
  if (page == nullptr) return;
  RECT client;
  ::GetClientRect(page, &client);
  const int w = std::max<int>(client.right, 1), h = std::max<int>(client.bottom, 1);
  auto timed = [](double& slowest, auto&& step) {
    double t0 = Seconds();
    step();
    slowest = std::max(slowest, Seconds() - t0);
  };
  for (int k = 0; k < 40; ++k) {
    timed(t.move_later, [&] { Step(page, WM_MOUSEMOVE, 0, MAKELPARAM((k * 97) % w, (k * 61) % h)); });
  }
  Step(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  for (int k = 1; k <= 20; ++k) {
    timed(t.drag, [&] { Step(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((k * 37) % w, 20 + k * (h - 40) / 20)); });
  }
  Step(page, WM_LBUTTONUP, 0, MAKELPARAM(20 + (20 * 37) % w, h - 20));
  for (int k = 0; k < 5; ++k) {
    timed(t.wheel, [&] { Step(page, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(w / 2, h / 2)); });
  }
  for (int k = 0; k < 5; ++k) timed(t.page_down, [&] { Step(page, WM_KEYDOWN, VK_NEXT, 0); });
  timed(t.end, [&] {
    Step(page, WM_KEYDOWN, VK_END, 0);
    Step(page, WM_MOUSEMOVE, 0, MAKELPARAM(w / 2, h / 2));
  });
  // A link in the last view, then a click on it (handled after the mouse message).
  for (int y = 0; y < h && viewer.HotURL().empty(); y += 4) {
    for (int x = 0; x < w && viewer.HotURL().empty(); x += 16) {
      Step(page, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
      if (!viewer.HotURL().empty()) {
        timed(t.click, [&] {
          Step(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
          Step(page, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        });
      }
    }
  }
}

Times RunViewer(const std::string& mail, const std::string& folder) {
  RegisterAppClasses();
  // The program's thread carries the command bars' message hooks (its main window has
  // bars), and every message its windows get passes them.
  dxBarInstallHooks();
  std::string path = IncludeTrailingPathDelimiter(folder) + "hostile.msg";
  WriteFileBytes(path, mail);
  Times t;
  double t0 = Seconds();
  auto* form = new TFormViewMessage(nullptr);
  form->LoadMessage(path);
  double t1 = Seconds();
  // The messages waiting now (not paints and timers, which come after them), one paint of
  // everything, a message answered.
  MSG msg;
  const UINT waiting = PM_REMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
  while (::PeekMessageW(&msg, nullptr, 0, WM_TIMER - 1, waiting) ||
         ::PeekMessageW(&msg, nullptr, WM_TIMER + 1, 0xFFFF, waiting)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The mouse rests over the page where the viewer opens: its first move comes now.
  if (HWND page = PageWindow(*form->IpHtmlPanel)) {
    RECT client;
    ::GetClientRect(page, &client);
    double m0 = Seconds();
    ::SendMessageW(page, WM_MOUSEMOVE, 0, MAKELPARAM(client.right / 2, client.bottom / 2));
    t.move = Seconds() - m0;
  }
  DWORD_PTR answer = 0;
  bool answered = ::SendMessageTimeoutW(form->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer) != 0;
  t.answer = answered ? Seconds() - t0 : -1;
  PumpUntilIdle(form->Handle(), *form->IpHtmlPanel);
  answered = answered && ::SendMessageTimeoutW(form->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer) != 0;
  double t2 = Seconds();
  t.parse = t1 - t0;  // loading: the message, the lists, the page laid out
  t.paint = t2 - t1;  // until everything is painted and made
  t.total = answered ? t2 - t0 : -1;
  t.viewer = true;
  ReadPage(*form->IpHtmlPanel, t);
  delete form;
  dxBarRemoveHooks();
  ::DeleteFileA(path.c_str());
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (argc != 4 || (mode != "page" && mode != "viewer")) {
    std::fprintf(stderr, "usage: html_hostile_bench page|viewer FILE RESULTS\n");
    return 2;
  }
  std::string input = ReadWholeFile(argv[2]);
  if (input.empty()) return 2;
  Times t = mode == "page" ? RunPage(input) : RunViewer(input, ExtractFilePath(argv[3]));
  size_t size = input.size();
  input = std::string();
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "bytes %zu\nparse %.6f\nlayout %.6f\npaint %.6f\nanswer %.6f\ntotal %.6f\npeak_mb %.1f\n", size,
               t.parse, t.layout, t.paint, t.answer, t.total, PeakMegabytes());
  if (t.viewer) {
    std::fprintf(out, "move %.6f\nmove_later %.6f\ndrag %.6f\nwheel %.6f\npage_down %.6f\nend %.6f\nclick %.6f\n",
                 t.move, t.move_later, t.drag, t.wheel, t.page_down, t.end, t.click);
  }
  std::fclose(out);
  return 0;
}
