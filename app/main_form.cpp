/*
 * Connects the main window's buttons, menus and command line to the engine, which does the real
 * work behind EngineLink(). FormCreate parses the arguments and may post WM_STARTRUN; the start
 * button posts the same message, and Dispatch turns it into a run. The enabled state of the start
 * button doubles as the flag for a running job: RunActive and FormCloseQuery read it,
 * EnableButtons sets it. Handlers that replace the current configuration, and closing the window,
 * first save a modified one.
 */
#include "app/main_form.h"

#include <memory>

#include "app/about_box.h"
#include "app/edit_config_form.h"
#include "app/edit_global_form.h"
#include "app/group_manager_form.h"
#include "app/multi_config_form.h"
#include "app/telnet_form.h"
#include "app/wizard_form.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/strings.h"

TFormMain* FormMain = nullptr;
std::vector<std::string> TFormMain::ProgramArguments;

// The arguments are copied here, so ProgramArguments must be filled before the form is created.
TFormMain::TFormMain(TComponent* owner) : TForm(owner), arguments_(ProgramArguments) {
  // Set before the components are loaded, so code that runs during loading can already use
  // FormMain. A further instance does not take its place.
  if (!FormMain) FormMain = this;
  BindHandlersAndFields();
  InitInheritedComponent("TFormMain");
  FitSessionColumns();
}

TFormMain::~TFormMain() {
  // The engine is detached first, while the form it may still refer to is whole.
  EngineLink().Detach(*this);
  // Cleared only if the handler is this form's own; otherwise Application would later call into a
  // deleted form, or lose a handler someone else has set.
  if (Application && Application->OnException.Object() == this) Application->OnException = nullptr;
  if (FormMain == this) FormMain = nullptr;
}

// Pairs names with methods and fields. The mail list's handlers are registered here too, although
// their code is in mail_list.cpp. It must run before InitInheritedComponent.
void TFormMain::BindHandlersAndFields() {
  THandlerTable& h = Handlers();
  h.Add("FormCreate", TNotifyEvent(this, &TFormMain::FormCreate));
  h.Add("FormCloseQuery", TCloseQueryEvent(this, &TFormMain::FormCloseQuery));
  h.Add("ButtonOptionenClick", TNotifyEvent(this, &TFormMain::ButtonOptionenClick));
  h.Add("dxBarManagerxBarButton1Click", TNotifyEvent(this, &TFormMain::dxBarManagerxBarButton1Click));
  h.Add("BarButtonExitClick", TNotifyEvent(this, &TFormMain::BarButtonExitClick));
  h.Add("Neu1Click", TNotifyEvent(this, &TFormMain::Neu1Click));
  h.Add("Laden1Click", TNotifyEvent(this, &TFormMain::Laden1Click));
  h.Add("Editieren1Click", TNotifyEvent(this, &TFormMain::Editieren1Click));
  h.Add("BarButtonOrderNewsClick", TNotifyEvent(this, &TFormMain::BarButtonOrderNewsClick));
  h.Add("Speichern1Click", TNotifyEvent(this, &TFormMain::Speichern1Click));
  h.Add("Speichernunter1Click", TNotifyEvent(this, &TFormMain::Speichernunter1Click));
  h.Add("BarButtonStartClick", TNotifyEvent(this, &TFormMain::BarButtonStartClick));
  h.Add("BarButtonMultiStartClick", TNotifyEvent(this, &TFormMain::BarButtonMultiStartClick));
  h.Add("Telnet1Click", TNotifyEvent(this, &TFormMain::Telnet1Click));
  h.Add("ber1Click", TNotifyEvent(this, &TFormMain::ber1Click));
  h.Add("ButtonEndTasksClick", TNotifyEvent(this, &TFormMain::ButtonEndTasksClick));
  h.Add("AlleTaskshartbeenden1Click", TNotifyEvent(this, &TFormMain::AlleTaskshartbeenden1Click));
  h.Add("LogListDrawItem", TDrawItemEvent(this, &TFormMain::LogListDrawItem));
  h.Add("LogListDblClick", TNotifyEvent(this, &TFormMain::LogListDblClick));
  h.Add("MsgLoeschenClick", TNotifyEvent(this, &TFormMain::MsgLoeschenClick));
  h.Add("MailPopupPopup", TNotifyEvent(this, &TFormMain::MailPopupPopup));

  TFieldTable& f = Fields();
  f.Bind("Panel1", Panel1);
  f.Bind("GroupBox1", GroupBox1);
  f.Bind("OpenDialog", OpenDialog);
  f.Bind("VersionInfo", VersionInfo);
  f.Bind("SaveDialog", SaveDialog);
  f.Bind("dxBarManager", dxBarManager);
  f.Bind("BarImageList", BarImageList);
  f.Bind("TrayIcon", TrayIcon);
  f.Bind("LogList", LogList);
  f.Bind("MailPopup", MailPopup);
  f.Bind("StatusView", StatusView);
  f.Bind("StatusBar", StatusBar);
  f.Bind("ThreadsPopup", ThreadsPopup);
  f.Bind("BarButtonStart", BarButtonStart);
  f.Bind("BarButtonMultiStart", BarButtonMultiStart);
  f.Bind("BarButtonExit", BarButtonExit);
  f.Bind("BarButtonOrderNews", BarButtonOrderNews);
  f.Bind("ButtonEndTasks", ButtonEndTasks);
  f.Bind("AlleTaskshartbeenden1", AlleTaskshartbeenden1);
  f.Bind("MsgLesen", MsgLesen);
  f.Bind("MsgLoeschen", MsgLoeschen);
}

void TFormMain::FormCreate(TObject*) {
  if (Application) Application->OnException = TExceptionEvent(this, &TFormMain::ApplicationException);
  // From here on, relative file names refer to the program's folder. That includes those on the
  // command line, which ParseCommandLine handles further down.
  SetCurrentDir(ExtractFilePath(ParamStr0()));
  std::string version = VersionInfo->GetFileVersion();
  EngineLink().SetVersion(version);
  SetCaption(Caption() + version);
  // Taken after the caption has received the version, so the tray hint shows it as well.
  TrayIcon->SetHint(Caption());
  DialEntry.clear();
  HangupEntry.clear();
  if (Application) Application->HintPause = 2000;
  ParseCommandLine();
  EnableButtons(true);
  StatusThrottleTime = Now();
  // Posted, so that the run starts from the message loop and not inside the form's creation. The
  // buttons must be enabled before this test, or the start would be skipped.
  if (!arguments_.empty() && BarButtonStart->Enabled()) ::PostMessageW(Handle(), WM_STARTRUN, 0, 0);
}

void TFormMain::Dispatch(TMessage& message) {
  if (message.Msg == WM_STARTRUN) {
    // A second start while a run is active would run over the same globals.
    if (!RunActive()) RunToDoList();
    message.Result = 0;
    return;
  }
  TForm::Dispatch(message);
}

// The button may still be null before the fields are bound; that counts as no run.
bool TFormMain::RunActive() const { return BarButtonStart && !BarButtonStart->Enabled(); }

// Since RunActive reads the start button, disabling that button for another reason would look like
// a run: starts would be ignored and the window would refuse to close.
void TFormMain::EnableButtons(bool enabled) {
  BarButtonStart->SetEnabled(enabled);
  BarButtonMultiStart->SetEnabled(enabled);
  BarButtonExit->SetEnabled(enabled);
  // The run writes the group lists back at its end: no ordering of news meanwhile.
  BarButtonOrderNews->SetEnabled(enabled);
  // The reverse of the others: there are tasks to end only during a run.
  ButtonEndTasks->SetEnabled(!enabled);
}

void TFormMain::ParseCommandLine() {
  EngineLink().ResetDupeSettings();
  for (const std::string& argument : arguments_) {
    // A leading "-" or "/" makes an option; the remaining arguments are configuration files.
    // Unknown options are passed over without a message.
    if (!argument.empty() && (argument[0] == '-' || argument[0] == '/')) {
      std::string option = argument.substr(1);
      int colon = Pos(":", option);
      // "/Dial:Office" becomes "Dial:Office" with the colon at 5, so the name is "dial" and the
      // value "Office". The name loses its case, the value keeps it, and a second colon stays part
      // of the value.
      std::string name = LowerCase(colon > 0 ? Copy(option, 1, colon - 1) : option);
      std::string value = colon > 0 ? Copy(option, colon + 1) : std::string();
      if (name == "dial") {
        DialEntry = value;
      } else if (name == "hangup") {
        // Without a value it takes the dial entry read so far, so "/dial:" has to come before a
        // bare "/hangup".
        HangupEntry = value.empty() ? DialEntry : value;
      } else if (name == "sendonly") {
        EngineLink().SetSendOnly(true);
      }
      continue;
    }
    AddConfig(argument);
  }
}

void TFormMain::AddConfig(const std::string& file_name) { EngineLink().AddConfig(*this, file_name); }

void TFormMain::RunToDoList() { EngineLink().RunToDoList(*this); }

void TFormMain::SetStatusText(const std::string& text) { StatusBar->Panels().GetItem(0)->SetText(text); }

// ---- menu handlers -------------------------------------------------------------------

void TFormMain::ButtonOptionenClick(TObject*) {
  // The unique_ptr deletes the dialog when the handler returns, instead of leaving that to its
  // owner Application at the end of the program. The other dialogs below do the same.
  auto dialog = std::make_unique<TFormEditGlobal>(Application);
  dialog->Execute();
}
void TFormMain::dxBarManagerxBarButton1Click(TObject*) {
  auto dialog = std::make_unique<TFormWizard>(Application);
  dialog->ShowModal();
}
void TFormMain::BarButtonExitClick(TObject*) { Close(); }

void TFormMain::Neu1Click(TObject*) {
  // Saving has to come before ClearCurrent, which drops the current settings. The user is not
  // asked first.
  if (EngineLink().CurrentModified()) Speichern1Click(this);
  EngineLink().ResetDupeSettings();
  EngineLink().ClearCurrent();
}

void TFormMain::Laden1Click(TObject*) {
  if (EngineLink().CurrentModified()) Speichern1Click(this);
  // Cancelling leaves the current configuration and the dupe settings as they are, though a
  // modified configuration has been saved by then.
  if (!OpenDialog->Execute()) return;
  EngineLink().ResetDupeSettings();
  EngineLink().LoadCurrent(OpenDialog->FileName);
  SetStatusText("Konfiguration " + OpenDialog->FileName + " geladen");
}

void TFormMain::Editieren1Click(TObject*) {
  auto dialog = std::make_unique<TFormEditConfig>(Application);
  dialog->Execute(EngineLink().Current());
}

void TFormMain::BarButtonOrderNewsClick(TObject*) {
  // The run writes the group lists back at its end: they are not ordered meanwhile.
  if (RunActive()) {
    // The escapes are the single-byte ANSI codes of the two umlauts. A hex escape takes in all hex
    // digits that follow, which works here because "n" and "h" are none.
    SetStatusText("Newsgroups k\xf6nnen w\xe4hrend eines Laufs nicht bestellt werden");
    return;
  }
  auto dialog = std::make_unique<TFormGroupManager>(Application);
  dialog->ShowModal();
}

void TFormMain::Speichern1Click(TObject*) {
  // A configuration that has no file name yet is sent to the file dialog.
  if (EngineLink().CurrentFileName().empty()) {
    Speichernunter1Click(this);
  } else {
    EngineLink().SaveCurrent();
  }
}

void TFormMain::Speichernunter1Click(TObject*) {
  if (SaveDialog->Execute()) EngineLink().SaveCurrentToFile(SaveDialog->FileName);
}

// Goes through the message queue, so that Dispatch can drop a second click that arrives during a
// run.
void TFormMain::BarButtonStartClick(TObject*) { ::PostMessageW(Handle(), WM_STARTRUN, 0, 0); }

void TFormMain::BarButtonMultiStartClick(TObject*) {
  if (RunActive()) return;
  auto dialog = std::make_unique<TFormMultiConfig>(Application);
  if (dialog->ShowModal() == mrOk) RunToDoList();
}
void TFormMain::Telnet1Click(TObject*) {
  auto form = std::make_unique<TTelnetForm>(Application);
  form->ShowModal();
}
void TFormMain::ber1Click(TObject*) {
  auto dialog = std::make_unique<TAboutBox>(Application);
  dialog->ShowModal();
}

void TFormMain::FormCloseQuery(TObject*, bool& can_close) {
  // Closing is refused during a run, because the start button is disabled then. Whoever ends a run
  // must enable the buttons before calling Close.
  can_close = BarButtonStart->Enabled();
  if (can_close && EngineLink().CurrentModified()) Speichern1Click(this);
}

// An open run log takes the message, so a dialog does not hold up the run. In batch mode without a
// log nothing is shown, as a dialog could wait there for a user who is not present.
void TFormMain::ApplicationException(TObject*, const Exception& e) {
  if (EngineLink().RunLogOpen()) {
    EngineLink().WriteEventLog("Exception: " + e.Message());
  } else if (!BatchMode() && Application) {
    // Outside a run there is no log: the user is told.
    Application->ShowException(e);
  }
}
