// The multi-configuration start "Mehrere Accounts starten": the configurations and box
// files of the program directory; the chosen ones are queued for one run.
#pragma once

#include <string>

#include "framework/form.h"
#include "framework/imagelist.h"
#include "framework/listview.h"
#include "framework/stdctrls.h"

class TFormMultiConfig : public TForm {
 public:
  explicit TFormMultiConfig(TComponent* owner);

  TListView* FileView = nullptr;
  TButton* Button1 = nullptr;
  TButton* ButtonOK = nullptr;
  TButton* ButtonCancel = nullptr;
  TImageList* ImageList1 = nullptr;

  // The directory listed (the program directory unless a test sets another first).
  static std::string Directory;

  void FormCreate(TObject* sender);
  void ButtonOKClick(TObject* sender);
  void Button1Click(TObject* sender);
};
