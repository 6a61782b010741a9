/*
 * Finds windows of another process by enumerating them and filtering on owner, class and caption,
 * and polls for those that may not exist yet. The enumeration callbacks get a search struct
 * through their LPARAM, which carries both the criteria and the result list. TopLevelWindows and
 * Children run the enumerations, and the functions that pick or await one window build on them.
 * Nothing is cached, so a new call sees the windows as they are then.
 */
#include "window_search.h"

#include "framework/strings.h"

namespace guidriver {

// `done` is tried at least once, even with a timeout of zero.
bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  DWORD start = ::GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    if (::GetTickCount() - start > timeout_ms) return false;
    ::Sleep(20);
  }
  return true;
}

std::string ClassName(HWND window) {
  wchar_t name[256] = L"";
  int length = ::GetClassNameW(window, name, 256);
  return FromWide(std::wstring_view(name, static_cast<size_t>(length > 0 ? length : 0)));
}

std::string WindowText(HWND window) {
  // The extra place is for the terminating null that GetWindowTextW writes. The later resize trims
  // to the characters really copied, as the text can change between the two calls.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  int length = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return FromWide(text);
}

namespace {
// Class names are compared without regard to case, as the system does.
bool IsClass(HWND window, const std::string& class_name) { return CompareText(ClassName(window), class_name) == 0; }

struct TopLevelSearch {
  DWORD process_id;
  std::string class_name;
  std::string caption_prefix;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TopLevelSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  // Returning TRUE keeps the enumeration going, so a window that fails a filter is passed over and
  // the rest are still visited.
  if (owner != search->process_id || !::IsWindowVisible(window)) return TRUE;
  if (!search->class_name.empty() && !IsClass(window, search->class_name)) return TRUE;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  if (WindowText(window).rfind(search->caption_prefix, 0) != 0) return TRUE;
  search->found.push_back(window);
  return TRUE;
}

struct ChildSearch {
  std::string class_name;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  if (IsClass(window, search->class_name)) search->found.push_back(window);
  return TRUE;
}
}  // namespace

std::vector<HWND> TopLevelWindows(DWORD process_id, const std::string& class_name,
                                  const std::string& caption_prefix) {
  // EnumWindows returns only after its last callback, so the search can live on the stack.
  TopLevelSearch search{process_id, class_name, caption_prefix, {}};
  ::EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForTopLevel(DWORD process_id, const std::string& class_name, const std::string& caption_prefix,
                     DWORD timeout_ms) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        std::vector<HWND> windows = TopLevelWindows(process_id, class_name, caption_prefix);
        found = windows.empty() ? nullptr : windows.front();
        return found != nullptr;
      },
      timeout_ms);
  return found;
}

std::vector<HWND> Children(HWND parent, const std::string& class_name) {
  ChildSearch search{class_name, {}};
  ::EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Child(HWND parent, const std::string& class_name, size_t index) {
  std::vector<HWND> found = Children(parent, class_name);
  return index < found.size() ? found[index] : nullptr;
}

SystemDialog WaitForSystemDialog(DWORD process_id, DWORD timeout_ms) {
  SystemDialog dialog;
  dialog.window = WaitForTopLevel(process_id, "#32770", "", timeout_ms);
  // After a timeout the result has a null window and no text.
  if (!dialog.window) return dialog;
  for (HWND label : Children(dialog.window, "Static")) {
    std::string text = WindowText(label);
    // Labels "A", "" and "B" thus give "A\nB", without a blank line.
    if (text.empty()) continue;
    if (!dialog.text.empty()) dialog.text += "\n";
    dialog.text += text;
  }
  return dialog;
}

HWND ChildWithText(HWND parent, const std::string& class_name, const std::string& text) {
  for (HWND child : Children(parent, class_name)) {
    if (WindowText(child) == text) return child;
  }
  return nullptr;
}

RECT WindowRect(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  return r;
}

// Integer division drops the half: edges 10 and 15 give 12.
POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace guidriver
