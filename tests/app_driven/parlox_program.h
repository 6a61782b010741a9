// The program under test, started for one test and driven through its main window.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/guidriver/control_reading.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/target_process.h"
#include "tests/guidriver/window_search.h"

class ParloxProgram : public testing::Test {
 protected:
  // Starts parlox.exe and waits for its main window and the controls the tests read.
  void Start(const std::vector<std::string>& arguments = {});
  void TearDown() override;

  // The message box the program shows next, with its text.
  using MessageBox = guidriver::SystemDialog;
  MessageBox WaitForMessageBox(DWORD timeout_ms = 5000) {
    return guidriver::WaitForSystemDialog(program->Id(), timeout_ms);
  }
  // Closes a message box with the Return key and waits until it is gone.
  void Confirm(const MessageBox& box);

  std::vector<std::string> Panels() const { return guidriver::StatusBarTexts(status_bar); }
  // Loads a box through the menu's open dialog, as a user would.
  void LoadBox(const std::string& path);
  // Chooses a box in the menu's open dialog and waits until the dialog has gone.
  void ChooseBox(const std::string& path);
  // Waits until the run that is on has ended as the user sees it: its last status text
  // shown and Start drawn enabled again (the buttons come back once the run has closed
  // its log, where errors go while it runs).
  void WaitForRunEnd();
  // "Tasks hart abbrechen" from the session list's pop-up menu.
  void StopHard();
  // Presses keys in the main window.
  void Press(WORD key, std::initializer_list<WORD> modifiers = {});

  static std::string ProgramPath();
  // The run's event log "zizozodu.log" beside the program, as it is now (the program
  // keeps it open while a run is on); empty when there is none.
  static std::string RunLog();
  // The message viewer's page window (the HTML panel's visible framework control inside
  // the panel inside the first tab sheet), nullptr while there is none.
  static HWND ViewerPageWindow(HWND viewer);

  std::unique_ptr<guidriver::TargetProcess> program;
  HWND main = nullptr;
  HWND status_bar = nullptr;
  HWND sessions = nullptr;
  HWND mails = nullptr;
};
