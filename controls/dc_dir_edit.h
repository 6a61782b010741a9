// The directory edit field: an edit control whose button opens the shell's folder
// dialog at the folder in the field and writes the chosen folder back; files dropped on
// it from the shell give their folders.
#pragma once

#include "controls/dc_edit.h"

// The base of file and folder fields: one button whose click runs ButtonClick (never the
// drop-down), and acceptance of dropped files.
class TCustomFileDirEdit : public TCustomDCEdit {
 public:
  explicit TCustomFileDirEdit(TComponent* owner);

  bool AcceptFiles() const { return accept_files_; }
  void SetAcceptFiles(bool value);
  std::string InitialDir;
  TNotifyEvent OnDropFiles;

  virtual void ButtonClick();
  // A file or folder field never drops a list down (Alt+Down included): its button picks.
  void DropDown() override {}
  void Dispatch(TMessage& message) override;

 protected:
  void InitializeWnd() override;
  void DestroyWnd() override;
  // A WM_DROPFILES message while AcceptFiles is on.
  virtual void DropFiles(TMessage& message);

 private:
  void ButtonClicked(TObject*) { ButtonClick(); }
  bool accept_files_ = false;
};

// The folder the dialog opens at: the last of the text's folders (after its last ";"), or
// the initial folder when the text is empty.
std::string BrowseStartFolder(const std::string& text, const std::string& initial_dir);

class TDCDirectoryEdit : public TCustomFileDirEdit {
 public:
  explicit TDCDirectoryEdit(TComponent* owner);

  // Streamed with the form; it has no effect (the dialog's title is "Select Directory").
  std::string DialogText;
  // Text holds several folders separated by ";"; a chosen folder is appended.
  bool MultipleDirs = false;

  void ButtonClick() override;

 protected:
  void DropFiles(TMessage& message) override;
};
