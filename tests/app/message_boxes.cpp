/*
 * Runs a thread that looks through the top-level windows about every 20 ms, records the text of
 * each message box of this process on first sight of its handle, and posts OK to it. Texts copies
 * the list under the lock the thread writes with.
 */
#include "message_boxes.h"

#include "framework/strings.h"

namespace {

struct Search {
  DWORD process;
  std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  wchar_t name[16] = L"";
  ::GetClassNameW(window, name, 16);
  // #32770 is the window class of system dialogs, message boxes included.
  if (process == search->process && ::IsWindowVisible(window) && lstrcmpW(name, L"#32770") == 0) {
    search->boxes.push_back(window);
  }
  return TRUE;
}

// The message text: the static control with the id message boxes give it.
std::string BoxText(HWND box) {
  wchar_t text[2048] = L"";
  ::GetDlgItemTextW(box, 0xFFFF, text, 2048);
  return FromWide(text);
}

}  // namespace

MessageBoxes::MessageBoxes() : thread_([this] { Watch(); }) {}

MessageBoxes::~MessageBoxes() {
  stop_ = true;
  thread_.join();
}

std::vector<std::string> MessageBoxes::Texts() const {
  std::lock_guard<std::mutex> guard(lock_);
  return texts_;
}

void MessageBoxes::Watch() {
  while (!stop_) {
    Search search{::GetCurrentProcessId(), {}};
    ::EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    for (HWND box : search.boxes) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        // A box may still be open on the next pass, before it has handled its OK; it is then
        // skipped.
        if (!seen_.insert(box).second) continue;
        texts_.push_back(BoxText(box));
      }
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    ::Sleep(20);
  }
}
