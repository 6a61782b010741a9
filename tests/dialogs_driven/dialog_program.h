// The real program in a CrossPoint directory, started with its window and driven through
// its menus and dialogs with real input.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine_run/crosspoint.h"
#include "tests/guidriver/control_reading.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/target_process.h"
#include "tests/guidriver/window_search.h"

class DialogProgram : public CrossPoint {
 protected:
  void TearDown() override;

  // Starts PARLOX\parlox.exe without arguments and waits for its main window.
  void StartGui();
  // Alt+X, and the program ends.
  void CloseGui();
  // Presses keys in the main window.
  void Press(WORD key, std::initializer_list<WORD> modifiers = {});
  // A top-level window of the program with exactly this caption, once it is the active
  // window (or after two seconds); nullptr when none shows.
  HWND WaitForDialog(const std::string& caption, DWORD timeout_ms = 5000);
  // Waits until the window is closed or hidden.
  bool WaitClosed(HWND window, DWORD timeout_ms = 5000);
  // Makes the window the foreground one and presses keys there.
  void PressIn(HWND window, WORD key, std::initializer_list<WORD> modifiers = {});

  // The system dialog (message box or file dialog) the program shows next.
  using MessageBox = guidriver::SystemDialog;
  MessageBox WaitForMessageBox(DWORD timeout_ms = 5000) {
    return guidriver::WaitForSystemDialog(program->Id(), timeout_ms);
  }
  // Closes a message box with Return.
  void Confirm(const MessageBox& box);

  // "Konfiguration > Laden...": the file dialog gets the path typed.
  void LoadBox(const std::string& cfg_file);
  // The main window's status-bar texts.
  std::vector<std::string> Panels() const;
  // Whether a run is active: the session list shows a session.
  bool SessionsShown() const;
  // The run's log as it stands, read beside the program that writes it.
  std::string LiveLog() const;
  // Whether the run has ended: its log holds the closing line.
  bool RunEnded() const { return LiveLog().find("Onlinezeit: ") != std::string::npos; }
  // A child window of the class whose text is `text`.
  static HWND ChildWithText(HWND parent, const std::string& class_name, const std::string& text);
  // The window's centre in its client coordinates.
  static POINT Centre(HWND window);

  std::unique_ptr<guidriver::TargetProcess> program;
  HWND main = nullptr;
  HWND status_bar = nullptr;
  HWND sessions = nullptr;
};
