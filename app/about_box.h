// The About box "Informationen": the product and the program file's version.
#pragma once

#include "controls/url_label.h"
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
  // Links to CrossPoint and its relatives.
  TOvcURL* URLCrossPoint = nullptr;
  TOvcURL* URLOpenXP = nullptr;
  TOvcURL* URLXP2 = nullptr;
  TOvcURL* URLFreeXP = nullptr;
  TStVersionInfo* VersionInfo = nullptr;
  TButton* Button1 = nullptr;

  void FormCreate(TObject* sender);
};
