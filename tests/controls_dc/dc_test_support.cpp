/*
 * Gives the tests disposable folders, a drop block laid out as the shell does it, and real mouse
 * and keyboard input. A TempFolder creates its directory on construction and deletes it
 * recursively on destruction, so the paths it hands out are good while it lives. Input goes
 * through SendInput to the system's queue, and the pumping after each step lets the test's windows
 * handle it before the next step or check.
 */
#include "dc_test_support.h"

#include <shlobj.h>

#include <cstdlib>

#include "framework/application.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "tests/guidriver/screen_capture.h"

namespace {

// Works depth first, because RemoveDirectoryW refuses a folder that still holds anything. Files
// lose their read-only attribute before deletion; otherwise one locked file would keep the whole
// tree on disk.
void RemoveTree(const std::string& path) {
  for (const TSearchRec& entry : FindFiles(path + "\\*", faAnyFile)) {
    std::string full = path + "\\" + entry.Name;
    if (entry.Attr & faDirectory) {
      RemoveTree(full);
    } else {
      ::SetFileAttributesW(ToWide(full).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFile(full);
    }
  }
  ::RemoveDirectoryW(ToWide(path).c_str());
}

}  // namespace

TempFolder::TempFolder() {
  // The process id separates test programs running side by side, the serial separates folders
  // within one: process 4120 makes dc_test_4120_1, then dc_test_4120_2.
  static int serial = 0;
  path_ = ExcludeTrailingPathDelimiter(GetTempDir()) + "\\dc_test_" + std::to_string(::GetCurrentProcessId()) + "_" +
          std::to_string(++serial);
  ForceDirectories(path_);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::Folder(const std::string& name) const {
  std::string full = path_ + "\\" + name;
  ForceDirectories(full);
  return full;
}

std::string TempFolder::File(const std::string& name, const std::string& contents) const {
  std::string full = path_ + "\\" + name;
  // An existing file of that name is emptied first. The parent folder must already exist, since
  // nothing here creates it.
  HANDLE file = ::CreateFileW(ToWide(full).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  ::CloseHandle(file);
  return full;
}

HGLOBAL MakeDropBlock(const std::vector<std::string>& names) {
  std::wstring list;
  for (const std::string& name : names) list += ToWide(name) + L'\0';
  // The second null in a row ends the list: "a" and "bc" become six wide characters, 12 bytes
  // after the 20-byte header.
  list += L'\0';
  size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL block = ::GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::copy(list.begin(), list.end(), reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)));
  ::GlobalUnlock(block);
  return block;
}

namespace {
void SendMouse(DWORD flags, LONG x = 0, LONG y = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = x;
  input.mi.dy = y;
  input.mi.dwFlags = flags;
  ::SendInput(1, &input, sizeof(input));
}
}  // namespace

void MouseMoveTo(POINT p) {
  int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  // Absolute positions run from 0 to 65535 across the primary screen. Dividing by width - 1 puts
  // the last pixel exactly at the end: on 1920 pixels, x = 1919 gives 65535.
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, ::MulDiv(p.x, 65535, width - 1), ::MulDiv(p.y, 65535, height - 1));
  PumpFor(30);
}

void MouseButton(bool down) {
  SendMouse(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  PumpFor(30);
}

void ClickAt(HWND window, POINT client_point) {
  ::ClientToScreen(window, &client_point);
  MouseMoveTo(client_point);
  MouseButton(true);
  MouseButton(false);
}

void SaveScreenshot(const std::string& name) { guidriver::SaveScreenshot(name); }

namespace {
bool IsExtendedKey(WORD key) {
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE:
      return true;
    default:
      return false;
  }
}

INPUT KeyEvent(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}
}  // namespace

void TypeKey(WORD key, std::initializer_list<WORD> modifiers) {
  std::vector<INPUT> inputs;
  for (WORD modifier : modifiers) inputs.push_back(KeyEvent(modifier, false));
  inputs.push_back(KeyEvent(key, false));
  inputs.push_back(KeyEvent(key, true));
  // Modifiers go up in the reverse of the order they went down, so the key's own press and release
  // lie inside all of them.
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) inputs.push_back(KeyEvent(*it, true));
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  PumpFor(40);
}
