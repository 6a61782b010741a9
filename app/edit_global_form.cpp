/*
 * Edits the program-wide settings in a modal dialog. Execute fills the controls and remembers the
 * settings object for as long as the dialog is shown. The work of OK happens in FormCloseQuery,
 * which calls Apply: the dialog closes only after the thread count has passed and the settings
 * have been saved. A true result from Execute therefore means they are already written.
 */
#include "app/edit_global_form.h"

#include "app/dialog_numbers.h"
#include "engine/global_config.h"
#include "framework/dialogs.h"
#include "framework/strings.h"

namespace {
constexpr const char* kThreadsCaption = "Maximale Anzahl gleichzeitiger Prozesse (Threads)";
// Used when the thread field is empty or holds no number.
constexpr int64_t kThreadsFallback = 4;
}  // namespace

TFormEditGlobal::TFormEditGlobal(TComponent* owner) : TForm(owner) {
  Handlers().Add("FormCloseQuery", TCloseQueryEvent(this, &TFormEditGlobal::FormCloseQuery));
  TFieldTable& f = Fields();
  f.Bind("PageControl1", PageControl1);
  f.Bind("TabSheet1", TabSheet1);
  f.Bind("EditMaxThreads", EditMaxThreads);
  f.Bind("CheckBoxEventLog", CheckBoxEventLog);
  f.Bind("CheckBoxDebugLog", CheckBoxDebugLog);
  f.Bind("EditTimeServer", EditTimeServer);
  f.Bind("ButtonOK", ButtonOK);
  f.Bind("ButtonCancel", ButtonCancel);
  InitInheritedComponent("TFormEditGlobal");
}

// 10 stays 10, while 11 and 500 both become 15. The cast therefore sees only small numbers.
int32_t TFormEditGlobal::MaxThreadsOf(int64_t typed) { return typed > 10 ? 15 : static_cast<int32_t>(typed); }

bool TFormEditGlobal::Execute() { return Execute(*GlobalSettings); }

bool TFormEditGlobal::Execute(TGlobalConfig& settings) {
  Fill(settings);
  PageControl1->SetActivePage(TabSheet1);
  // Set only while the dialog is shown; FormCloseQuery does nothing when it is null.
  settings_ = &settings;
  const bool ok = ShowModal() == mrOk;
  settings_ = nullptr;
  return ok;
}

void TFormEditGlobal::Fill(const TGlobalConfig& settings) {
  CheckBoxEventLog->SetChecked(settings.EventLog);
  CheckBoxDebugLog->SetChecked(settings.DebugLog);
  EditTimeServer->SetText(settings.TimeServer);
  EditMaxThreads->SetText(IntToStr(settings.MaxThreads));
}

bool TFormEditGlobal::Apply(TGlobalConfig& settings) {
  // Fewer than one session would stop every run before its first task.
  if (!CheckNumberField(*EditMaxThreads, kThreadsCaption, kThreadsFallback, 1, INT32_MAX)) return false;
  // The changes go into a copy, so a failed Save leaves the caller's object as it was.
  TGlobalConfig changed = settings;
  changed.EventLog = CheckBoxEventLog->Checked();
  changed.DebugLog = CheckBoxDebugLog->Checked();
  changed.TimeServer = EditTimeServer->Text();
  changed.MaxThreads = MaxThreadsOf(ReadNumber(EditMaxThreads->Text(), kThreadsFallback, 1, INT32_MAX).value);
  if (!changed.Save()) {
    MessageDlg("Die Einstellungen konnten nicht in die Registry geschrieben werden.", TMsgDlgType::mtError, mbOK);
    return false;
  }
  settings = changed;
  return true;
}

void TFormEditGlobal::FormCloseQuery(TObject*, bool& can_close) {
  if (ModalResult() == mrOk && settings_) can_close = Apply(*settings_);
}
