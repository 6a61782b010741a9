// The set-up wizard "Exportieren": CrossPoint's directory and the mail address, the boxes
// of that directory, and for the box chosen the program's configuration and the box
// file's client or PPP settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/wizard_setup.h"
#include "controls/dc_dir_edit.h"
#include "framework/form.h"
#include "framework/image_control.h"
#include "framework/notebook.h"
#include "framework/stdctrls.h"

class TFormWizard : public TForm {
 public:
  explicit TFormWizard(TComponent* owner);
  ~TFormWizard() override;

  TPanel* TopPANEL = nullptr;
  TPanel* BottomPanel = nullptr;
  TPanel* Panel2 = nullptr;
  TImage* ImageSide = nullptr;
  TButton* btnBack = nullptr;
  TButton* btnNext = nullptr;
  TButton* btnCancel = nullptr;
  TNotebook* WizardNotebook = nullptr;
  TLabel* LabelCrosspointDir = nullptr;
  TDCDirectoryEdit* EditXPDir = nullptr;
  TEdit* EditeMail = nullptr;
  TEdit* EditRealname = nullptr;
  TEdit* EditPassword = nullptr;
  TLabel* Label1 = nullptr;
  TListBox* ListBoxBoxen = nullptr;
  TLabel* LabelWarningBox = nullptr;
  TComboBox* EditPop3Server = nullptr;
  TEdit* EditPOP3Username = nullptr;
  TComboBox* EditSMTPServer = nullptr;
  TLabel* Label13 = nullptr;
  TLabel* LabelWritten = nullptr;
  TLabel* LabelProblems = nullptr;

  // The preset last recognised (0 when none was).
  uint8_t PresetIndex = 0;
  // The full paths of the listed box files, row for row with ListBoxBoxen.
  const std::vector<std::string>& BoxPaths() const { return box_paths_; }
  // What the last write did.
  const TWizardResult& Written() const { return written_; }

  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void btnNextClick(TObject* sender);
  void btnBackClick(TObject* sender);
  void btnCancelClick(TObject* sender);

  // The page to show for the page asked for; fills the box list, writes the files.
  int CheckPage(int requested);

 private:
  // The box files of the directory; false when there is none.
  bool FillBoxList();
  // The provider page, prefilled for the mail address.
  void PrepareProviderPage();
  // Writes the configuration and the box file for the selected box; false (the user
  // told why) when that failed.
  bool WriteConfiguration(const TWizardAccount& account);
  TWizardAccount Account() const;
  void ShowPage(int page);

  std::vector<std::string> box_paths_;
  TWizardResult written_;
};
