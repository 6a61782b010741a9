// The hostile pages and mails (written by html_hostile_native write) under Wine, one file
// per run (the peak working set is the process's):
//   html_hostile_bench page FILE RESULTS    parse, layout at 800 pixels and first paint
//       (800 × 600) of a page with GDI, as the viewer's panel does it
//   html_hostile_bench viewer FILE RESULTS  the message viewer opening a mail: from
//       making the viewer until its window has painted once and answers a message (answer), and
//       until nothing waits to be painted or made (total: a page of many fields makes their
//       windows over several paints), with the command bars' hooks installed as in the
//       program
// RESULTS gets "name value" lines: bytes, parse, layout, paint, answer, total (seconds),
// peak_mb.
#include <windows.h>
#include <psapi.h>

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
  DWORD_PTR answer = 0;
  bool answered = ::SendMessageTimeoutW(form->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer) != 0;
  t.answer = answered ? Seconds() - t0 : -1;
  PumpUntilIdle(form->Handle(), *form->IpHtmlPanel);
  answered = answered && ::SendMessageTimeoutW(form->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer) != 0;
  double t2 = Seconds();
  t.parse = t1 - t0;  // loading: the message, the lists, the page laid out
  t.paint = t2 - t1;  // until everything is painted and made
  t.total = answered ? t2 - t0 : -1;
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
  std::fclose(out);
  return 0;
}
