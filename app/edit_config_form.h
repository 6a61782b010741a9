// The configuration editor "Konfiguration": the fields of one box configuration on six
// pages. The controls are filled from the record; OK stores them back and marks the
// record modified (saving the file is the main window's business).
#pragma once

#include "controls/dc_dir_edit.h"
#include "framework/form.h"
#include "framework/pagecontrol.h"
#include "framework/stdctrls.h"
#include "net/ras_dialer.h"

class TParloxConfig;

class TFormEditConfig : public TForm {
 public:
  explicit TFormEditConfig(TComponent* owner);

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheetGeneral = nullptr;
  TDCDirectoryEdit* EditGlobalSpool = nullptr;
  TCheckBox* CheckBoxDial = nullptr;
  TCheckBox* CheckBoxAskDial = nullptr;
  TCheckBox* CheckBoxUseConnection = nullptr;
  TComboBox* EditConnection = nullptr;
  TButton* ButtonNewConnection = nullptr;
  TButton* ButtonEditConnection = nullptr;
  TCheckBox* CheckBoxHangup = nullptr;
  TCheckBox* CheckBoxAskHangup = nullptr;
  TComboBox* EditPOP3Server = nullptr;
  TEdit* EditPOP3Username = nullptr;
  TEdit* EditPOP3Password = nullptr;
  TCheckBox* CheckBoxPOP3EncryptedLogon = nullptr;
  TCheckBox* CheckBoxPop3Keep = nullptr;
  TCheckBox* CheckBoxPop3OnlyNew = nullptr;
  TEdit* EditPop3MaxLen = nullptr;
  TEdit* EditPop3Envelope = nullptr;
  TComboBox* EditSMTPServer = nullptr;
  TEdit* EditSmtpUsername = nullptr;
  TEdit* EditSmtpPassword = nullptr;
  TEdit* EditSmtpEnvelope = nullptr;
  TCheckBox* CheckBoxSmtpAfterPop = nullptr;
  TComboBox* EditNNTPServer = nullptr;
  TEdit* EditNNTPUsername = nullptr;
  TEdit* EditNNTPPassword = nullptr;
  TComboBox* EditNNTPDupeSize = nullptr;
  TComboBox* EditNNTPDupeType = nullptr;
  TCheckBox* CheckBoxNNTPPosting = nullptr;
  TEdit* EditNNTPNewMax = nullptr;
  TComboBox* EditNNTPSort = nullptr;
  TEdit* EditNNTPMaxThreads = nullptr;
  TCheckBox* CheckBoxExtractAttach = nullptr;
  TDCDirectoryEdit* EditExtractPath = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TIpRasDialer* IpRasDialer = nullptr;

  // Fills the controls from the configuration, shows the dialog and, on OK, stores them
  // back and marks the configuration modified. Abbruch changes nothing.
  bool Execute(TParloxConfig& config);

  void Fill(const TParloxConfig& config);
  // Whether every number field holds a number in its range; the first that does not is
  // reported to the user and gets the focus.
  bool CheckNumbers();
  // The controls into the configuration (the numbers checked before).
  void Store(TParloxConfig& config);

  void FormCloseQuery(TObject* sender, bool& can_close);
  void CheckBoxDialClick(TObject* sender);
  void CheckBoxHangupClick(TObject* sender);
  void CheckBoxPop3KeepClick(TObject* sender);
  void CheckBoxExtractAttachClick(TObject* sender);
  void ButtonNewConnectionClick(TObject* sender);
  void ButtonEditConnectionClick(TObject* sender);
};
