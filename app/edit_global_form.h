// The global-settings dialog "Parlox Konfiguration": sessions at a time, logs and time
// server of the program, written to the registry on OK.
#pragma once

#include <cstdint>

#include "framework/form.h"
#include "framework/pagecontrol.h"
#include "framework/stdctrls.h"

class TGlobalConfig;

class TFormEditGlobal : public TForm {
 public:
  explicit TFormEditGlobal(TComponent* owner);

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TEdit* EditMaxThreads = nullptr;
  TCheckBox* CheckBoxEventLog = nullptr;
  TCheckBox* CheckBoxDebugLog = nullptr;
  TComboBox* EditTimeServer = nullptr;
  TButton* ButtonOK = nullptr;
  TButton* ButtonCancel = nullptr;

  // Edits the program's GlobalSettings; true when they were changed and written.
  bool Execute();
  // The same for any settings object (tests use their own registry key).
  bool Execute(TGlobalConfig& settings);

  // The controls from the settings.
  void Fill(const TGlobalConfig& settings);
  // OK: checks the thread count, writes the settings to the registry and only then takes
  // them over. false (with the user told why) leaves the settings as they were.
  bool Apply(TGlobalConfig& settings);

  // The session count the thread field stands for: a number above 10 counts 15.
  static int32_t MaxThreadsOf(int64_t typed);

  void FormCloseQuery(TObject* sender, bool& can_close);

 private:
  TGlobalConfig* settings_ = nullptr;
};
