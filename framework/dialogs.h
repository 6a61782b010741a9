// Message boxes and the system's open and save dialogs.
#pragma once

#include <string>
#include <vector>

#include "classes.h"
#include "form.h"

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64 };
using TMsgDlgButtons = unsigned;

// A message box with the application's title; returns mrYes, mrNo, mrOk, mrCancel, ...
TModalResult MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons);
void ShowMessage(const std::string& message);

enum TOpenOption : unsigned {
  ofReadOnly = 1, ofOverwritePrompt = 2, ofHideReadOnly = 4, ofNoChangeDir = 8, ofAllowMultiSelect = 16,
  ofPathMustExist = 32, ofFileMustExist = 64, ofCreatePrompt = 128, ofNoReadOnlyReturn = 256,
};
using TOpenOptions = unsigned;

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  std::string Title;
  // "Description|*.ext|Description|*.a;*.b"
  std::string Filter;
  int FilterIndex = 1;
  // Appended when the user types a name without extension ("cfg"; a leading "*." or "." is ignored).
  std::string DefaultExt;
  std::string FileName;
  std::string InitialDir;
  TOpenOptions Options = ofHideReadOnly;
  std::vector<std::string> Files;
  // Shows the dialog; true when the user chose a file (FileName holds it).
  virtual bool Execute();

 protected:
  bool Run(bool save);
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
  bool Execute() override;
};
