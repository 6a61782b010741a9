// The About box "Informationen": the product and the program file's version.
#pragma once

#include "controls/version_info.h"
#include "framework/form.h"
#include "framework/stdctrls.h"

class TAboutBox : public TForm {
 public:
  explicit TAboutBox(TComponent* owner);

  TPanel* Panel1 = nullptr;
  TLabel* ProductName = nullptr;
  TLabel* ProductName2 = nullptr;
  TLabel* VersionLabel = nullptr;
  TLabel* Copyright = nullptr;
  TLabel* LabelClients = nullptr;
  TStVersionInfo* VersionInfo = nullptr;
  TButton* Button1 = nullptr;

  void FormCreate(TObject* sender);
};
