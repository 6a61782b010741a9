/*
 * Leads through the pages that set up a mail box and writes its configuration. Next and Back pass
 * the wanted page to CheckPage, which checks or fills it, writes the files where the data is
 * complete, and returns the page to show; ShowPage then displays it. The entries are collected
 * into a TWizardAccount, completed with servers from a preset or from the provider page, and
 * handed to WriteConfiguration. Directory, name and mail address are loaded from the global
 * settings at the start and stored there at the end.
 */
#include "app/wizard_form.h"

#include "app/engine_link.h"
#include "engine/config_file.h"
#include "engine/global_config.h"
#include "framework/dialogs.h"
#include "framework/files.h"
#include "framework/strings.h"

namespace {
// The values are the notebook's page indexes, and Next and Back step by one, so pages and
// constants have to keep the same order.
enum TWizardPage { kExportType = 0, kBoxes = 1, kProvider = 2, kDone = 3 };
}  // namespace

TFormWizard::TFormWizard(TComponent* owner) : TForm(owner) {
  THandlerTable& h = Handlers();
  h.Add("FormCreate", TNotifyEvent(this, &TFormWizard::FormCreate));
  h.Add("FormDestroy", TNotifyEvent(this, &TFormWizard::FormDestroy));
  h.Add("btnNextClick", TNotifyEvent(this, &TFormWizard::btnNextClick));
  h.Add("btnBackClick", TNotifyEvent(this, &TFormWizard::btnBackClick));
  h.Add("btnCancelClick", TNotifyEvent(this, &TFormWizard::btnCancelClick));
  TFieldTable& f = Fields();
  f.Bind("TopPANEL", TopPANEL);
  f.Bind("BottomPanel", BottomPanel);
  f.Bind("Panel2", Panel2);
  f.Bind("ImageSide", ImageSide);
  f.Bind("btnBack", btnBack);
  f.Bind("btnNext", btnNext);
  f.Bind("btnCancel", btnCancel);
  f.Bind("WizardNotebook", WizardNotebook);
  f.Bind("LabelCrosspointDir", LabelCrosspointDir);
  f.Bind("EditXPDir", EditXPDir);
  f.Bind("EditeMail", EditeMail);
  f.Bind("EditRealname", EditRealname);
  f.Bind("EditPassword", EditPassword);
  f.Bind("Label1", Label1);
  f.Bind("ListBoxBoxen", ListBoxBoxen);
  f.Bind("LabelWarningBox", LabelWarningBox);
  f.Bind("EditPop3Server", EditPop3Server);
  f.Bind("EditPOP3Username", EditPOP3Username);
  f.Bind("EditSMTPServer", EditSMTPServer);
  f.Bind("Label13", Label13);
  f.Bind("LabelWritten", LabelWritten);
  f.Bind("LabelProblems", LabelProblems);
  InitInheritedComponent("TFormWizard");
}

// The class's own members are destroyed after this body, so the destroy handler has to run within
// it.
TFormWizard::~TFormWizard() { DoDestroy(); }

void TFormWizard::FormCreate(TObject*) {
  box_paths_.clear();
  // The settings may not have been created yet when the wizard opens.
  if (!GlobalSettings) GlobalSettingsStartup();
  GlobalSettings->Load();
  EditXPDir->SetText(GlobalSettings->CrosspointDir);
  EditRealname->SetText(GlobalSettings->Realname);
  EditeMail->SetText(GlobalSettings->eMail);
  WizardNotebook->SetPageIndex(kExportType);
}

void TFormWizard::FormDestroy(TObject*) {
  // The entries are kept for the next start, even when the wizard was cancelled.
  if (!GlobalSettings) return;
  TGlobalConfig& settings = *GlobalSettings;
  if (settings.CrosspointDir == EditXPDir->Text() && settings.Realname == EditRealname->Text() &&
      settings.eMail == EditeMail->Text()) {
    return;  // nothing new to keep
  }
  settings.CrosspointDir = EditXPDir->Text();
  settings.Realname = EditRealname->Text();
  settings.eMail = EditeMail->Text();
  settings.Save();
}

// On the last page the focus goes to the Cancel button, as Back and Next are disabled there.
void TFormWizard::ShowPage(int page) {
  WizardNotebook->SetPageIndex(page);
  // The control the page asks for takes the focus (the one before may be hidden now).
  TWinControl* first = page == kExportType ? EditXPDir
                       : page == kBoxes    ? static_cast<TWinControl*>(ListBoxBoxen)
                       : page == kProvider ? static_cast<TWinControl*>(EditPop3Server)
                                           : static_cast<TWinControl*>(btnCancel);
  // A control that is hidden or disabled cannot take the focus, and neither can one on a form not
  // yet shown.
  if (Showing() && first->CanFocus()) first->SetFocus();
}

void TFormWizard::btnNextClick(TObject*) { ShowPage(CheckPage(WizardNotebook->PageIndex() + 1)); }

// Steps back first and then checks the page reached, as if it had been requested. Going from the
// provider page to the boxes therefore reads the directory again and selects the first box; if no
// box is found any more, the wizard lands on the first page.
void TFormWizard::btnBackClick(TObject*) {
  if (WizardNotebook->PageIndex() > 0) ShowPage(WizardNotebook->PageIndex() - 1);
  ShowPage(CheckPage(WizardNotebook->PageIndex()));
}

void TFormWizard::btnCancelClick(TObject*) { Close(); }

// More than a test: it fills the box list and may write the configuration. Requesting page 1
// without a box file returns 0; page 2 without a selected box returns 1; page 2 with a known
// provider writes at once and returns 3, or 1 if writing fails.
int TFormWizard::CheckPage(int requested) {
  LabelWarningBox->SetVisible(false);
  int result = requested;
  if (requested == kBoxes) {
    const bool found = FillBoxList();
    LabelCrosspointDir->Font().SetColor(found ? clBlack : clRed);
    LabelCrosspointDir->Invalidate();
    result = found ? kBoxes : kExportType;
  } else if (requested == kProvider) {
    if (ListBoxBoxen->ItemIndex() < 0) {
      LabelWarningBox->SetVisible(true);
      result = kBoxes;
    } else {
      // A negative result means that no preset fits the mail address.
      const int preset = RecognisePreset(EditeMail->Text());
      if (preset >= 0) {
        PresetIndex = static_cast<uint8_t>(preset);
        const auto& presets = ProviderPresets();
        result = WriteConfiguration(WithPreset(Account(), presets[PresetIndex])) ? kDone : kBoxes;
      } else {
        // An unknown provider: its servers are asked for first and written on Next.
        PrepareProviderPage();
        result = kProvider;
      }
    }
  } else if (requested == kDone && WizardNotebook->PageIndex() == kProvider) {
    TWizardAccount account = Account();
    // Blanks around the server names are dropped, but the user name is taken as typed.
    account.Pop3Server = Trim(EditPop3Server->Text());
    account.Pop3User = EditPOP3Username->Text();
    account.SmtpServer = Trim(EditSMTPServer->Text());
    result = WriteConfiguration(account) ? kDone : kProvider;
  }
  btnBack->SetEnabled(result != kExportType);
  btnNext->SetEnabled(true);
  btnCancel->SetEnabled(true);
  if (result == kDone) {
    // After writing, the Cancel button is the one left enabled, and its new caption makes it the
    // way out.
    btnBack->SetEnabled(false);
    btnNext->SetEnabled(false);
    btnCancel->SetCaption("Beenden");
  }
  return result;
}

// Row i of the list belongs to box_paths_[i], and Account() relies on that. Both are cleared and
// filled together, so a sorted list box would break the pairing.
bool TFormWizard::FillBoxList() {
  ListBoxBoxen->Items().Clear();
  box_paths_.clear();
  const std::string dir = IncludeTrailingPathDelimiter(EditXPDir->Text());
  for (const TSearchRec& file : FindFiles(dir + "*.bfg", faAnyFile & ~faDirectory)) {
    std::string name = file.Name;
    try {
      name = TConfigFile(dir + file.Name).ReadValue("boxname");
    } catch (const Exception&) {
      // Listed by its file name; choosing it reports why it cannot be read.
    }
    // For "box1.bfg" without a box name the row shows "box1"; if the file could not be read, it
    // shows "box1.bfg".
    ListBoxBoxen->Items().Add(name.empty() ? ChangeFileExt(file.Name, "") : name);
    box_paths_.push_back(dir + file.Name);
  }
  if (ListBoxBoxen->Items().Count() > 0) ListBoxBoxen->SetItemIndex(0);
  return !box_paths_.empty();
}

// Fills empty fields and leaves the user's entries alone. For an address ending in "Foo.De" it
// proposes "pop.foo.de" and "smtp.foo.de", with the whole address as user name. Without an at sign
// the servers stay empty.
void TFormWizard::PrepareProviderPage() {
  const std::string address = EditeMail->Text();
  const size_t at = address.find('@');
  const std::string domain = at == std::string::npos ? std::string() : LowerCase(address.substr(at + 1));
  if (EditPop3Server->Text().empty() && !domain.empty()) EditPop3Server->SetText("pop." + domain);
  if (EditPOP3Username->Text().empty()) EditPOP3Username->SetText(address);
  if (EditSMTPServer->Text().empty() && !domain.empty()) EditSMTPServer->SetText("smtp." + domain);
}

// Servers and POP3 user are not set here; the caller adds them. BoxFile stays empty when no row is
// selected.
TWizardAccount TFormWizard::Account() const {
  TWizardAccount account;
  account.CrosspointDir = EditXPDir->Text();
  account.MailAddress = EditeMail->Text();
  account.Password = EditPassword->Text();
  const int row = ListBoxBoxen->ItemIndex();
  // The sign is tested before the cast, because -1 would turn into a huge index.
  if (row >= 0 && row < static_cast<int>(box_paths_.size())) account.BoxFile = box_paths_[static_cast<size_t>(row)];
  return account;
}

// Returns false when writing throws, so the wizard does not reach its last page. Missing keys and
// a failed spool directory do not count as failure: they are listed on the last page and the
// result is still true.
bool TFormWizard::WriteConfiguration(const TWizardAccount& account) {
  try {
    written_ = WriteBoxSetup(account);
  } catch (const Exception& e) {
    MessageDlg("Die Konfiguration konnte nicht geschrieben werden: " + e.Message(), TMsgDlgType::mtError, mbOK);
    return false;
  }
  // The new box becomes the one the main window edits, unless that has unsaved changes.
  if (!EngineLink().CurrentModified()) EngineLink().LoadCurrent(written_.ConfigFile);

  const std::string box = ListBoxBoxen->ItemIndex() >= 0 ? ListBoxBoxen->Items()[ListBoxBoxen->ItemIndex()] : "";
  LabelWritten->SetCaption("CrossPoint ruft Parlox f\xfcr die Box " + box + " jetzt im " +
                           (written_.ClientMode ? "Client-Modus" : "PPP-Modus") + " auf.\r\nKonfiguration: " +
                           ExtractFileName(written_.ConfigFile) + "\r\nSpoolverzeichnis: " + written_.Spool);
  std::string problems;
  if (!written_.MissingKeys.empty()) {
    std::string keys;
    for (const std::string& key : written_.MissingKeys) keys += (keys.empty() ? "" : ", ") + key;
    problems += "Diese Eintr\xe4ge fehlen in der Boxdatei und wurden nicht gesetzt: " + keys + ".";
  }
  if (!written_.SpoolError.empty()) {
    // The line break is added just when the missing keys were reported before it.
    problems += std::string(problems.empty() ? "" : "\r\n") + "Das Spoolverzeichnis konnte nicht angelegt werden: " +
                written_.SpoolError + ".";
  }
  // Set even when empty, which clears the label if there is nothing to report.
  LabelProblems->SetCaption(problems);
  return true;
}
