// Helpers of the edit-control tests: a temporary folder, a drop block as the shell makes
// one, and waiting while the test's own windows get their messages.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine_support/pump.h"

// A fresh folder under the temporary directory, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  // Creates a sub-folder (and its parents) or a file in it; returns its full name.
  std::string Folder(const std::string& name) const;
  std::string File(const std::string& name, const std::string& contents) const;

 private:
  std::string path_;
};

// A WM_DROPFILES handle listing the names (freed by whoever finishes the drop).
HGLOBAL MakeDropBlock(const std::vector<std::string>& names);


// Real mouse input at a screen point.
void MouseMoveTo(POINT screen_point);
void MouseButton(bool down);
// A click at a point of a window's client area, then the messages it causes.
void ClickAt(HWND window, POINT client_point);

// The screen saved as "<name>.bmp" in the folder PARLOX_SCREENSHOTS names (nothing when unset).
void SaveScreenshot(const std::string& name);

// Presses and releases a key while the modifiers are held, as a keyboard does: the
// navigation keys as extended keys (not their number-pad twins).
void TypeKey(WORD key, std::initializer_list<WORD> modifiers = {});
