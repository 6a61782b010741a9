/*
 * Runs the editor dialog for one box configuration. Execute copies the record into the controls
 * with Fill, shows the dialog modally and, after OK, copies the controls back with Store.
 * FormCloseQuery stands between the two: on OK it calls CheckNumbers and keeps the dialog open
 * while a number is out of range, so Store can narrow the numbers without checking again. The
 * click handlers only enable or disable the controls that depend on a check box.
 */
#include "app/edit_config_form.h"

#include <cstdint>
#include <limits>

#include "app/dialog_numbers.h"
#include "engine/config.h"
#include "framework/strings.h"

namespace {

// The number fields: caption (for the refusal), text that is no number, range.
struct TNumberRule {
  const char* caption;
  int64_t fallback;
  int64_t min;
  int64_t max;
};
// The literal is split after the escapes because a hex escape takes in every hex digit that
// follows: the "b" of "berspringen" and the "e" of "er" would otherwise become part of the
// character code.
constexpr TNumberRule kMaxLen{"Nachricht \xfc" "berspringen, wenn gr\xf6\xdf" "er als", 0, 0, INT32_MAX};
constexpr TNumberRule kDupeSize{"Eintr\xe4" "ge in Dupedatenbank", 0, 0, INT32_MAX};
// The limit is that of the unsigned 32-bit record field, 4294967295, which the 64-bit rule can
// hold.
constexpr TNumberRule kNewMax{"Maximale neue Nachrichten", 0, 0, std::numeric_limits<uint32_t>::max()};
// Fewer than one connection would fetch no news at all.
constexpr TNumberRule kMaxThreads{"Maximale Zahl gleichzeitiger Verbindungen", 15, 1, INT32_MAX};

// Drops the in_range flag, so it is meant for fields that CheckNumbers has already passed. Text
// that is no number gives the rule's fallback.
int64_t NumberOf(const TWinControl& field, const TNumberRule& rule) {
  return ReadNumber(field.Text(), rule.fallback, rule.min, rule.max).value;
}

bool Check(TWinControl& field, const TNumberRule& rule) {
  return CheckNumberField(field, rule.caption, rule.fallback, rule.min, rule.max);
}

// Selects the item whose text equals `text` exactly; none when there is none.
void SelectExactly(TComboBox& box, const std::string& text) {
  // -1 clears the selection. Store relies on this to recognise a value that the list does not
  // offer.
  int index = -1;
  for (int i = 0; i < box.Items().Count(); ++i) {
    if (box.Items()[i] == text) {
      index = i;
      break;
    }
  }
  box.SetItemIndex(index);
}

}  // namespace

TFormEditConfig::TFormEditConfig(TComponent* owner) : TForm(owner) {
  // The names entered here and in the field table are the ones used by the form "TFormEditConfig",
  // so a renamed handler or control must be changed in both places.
  THandlerTable& h = Handlers();
  h.Add("FormCloseQuery", TCloseQueryEvent(this, &TFormEditConfig::FormCloseQuery));
  h.Add("CheckBoxDialClick", TNotifyEvent(this, &TFormEditConfig::CheckBoxDialClick));
  h.Add("CheckBoxHangupClick", TNotifyEvent(this, &TFormEditConfig::CheckBoxHangupClick));
  h.Add("CheckBoxPop3KeepClick", TNotifyEvent(this, &TFormEditConfig::CheckBoxPop3KeepClick));
  h.Add("CheckBoxExtractAttachClick", TNotifyEvent(this, &TFormEditConfig::CheckBoxExtractAttachClick));
  h.Add("ButtonNewConnectionClick", TNotifyEvent(this, &TFormEditConfig::ButtonNewConnectionClick));
  h.Add("ButtonEditConnectionClick", TNotifyEvent(this, &TFormEditConfig::ButtonEditConnectionClick));
  TFieldTable& f = Fields();
  f.Bind("PageControl1", PageControl1);
  f.Bind("TabSheetGeneral", TabSheetGeneral);
  f.Bind("EditGlobalSpool", EditGlobalSpool);
  f.Bind("CheckBoxDial", CheckBoxDial);
  f.Bind("CheckBoxAskDial", CheckBoxAskDial);
  f.Bind("CheckBoxUseConnection", CheckBoxUseConnection);
  f.Bind("EditConnection", EditConnection);
  f.Bind("ButtonNewConnection", ButtonNewConnection);
  f.Bind("ButtonEditConnection", ButtonEditConnection);
  f.Bind("CheckBoxHangup", CheckBoxHangup);
  f.Bind("CheckBoxAskHangup", CheckBoxAskHangup);
  f.Bind("EditPOP3Server", EditPOP3Server);
  f.Bind("EditPOP3Username", EditPOP3Username);
  f.Bind("EditPOP3Password", EditPOP3Password);
  f.Bind("CheckBoxPOP3EncryptedLogon", CheckBoxPOP3EncryptedLogon);
  f.Bind("CheckBoxPop3Keep", CheckBoxPop3Keep);
  f.Bind("CheckBoxPop3OnlyNew", CheckBoxPop3OnlyNew);
  f.Bind("EditPop3MaxLen", EditPop3MaxLen);
  f.Bind("EditPop3Envelope", EditPop3Envelope);
  f.Bind("EditSMTPServer", EditSMTPServer);
  f.Bind("EditSmtpUsername", EditSmtpUsername);
  f.Bind("EditSmtpPassword", EditSmtpPassword);
  f.Bind("EditSmtpEnvelope", EditSmtpEnvelope);
  f.Bind("CheckBoxSmtpAfterPop", CheckBoxSmtpAfterPop);
  f.Bind("EditNNTPServer", EditNNTPServer);
  f.Bind("EditNNTPUsername", EditNNTPUsername);
  f.Bind("EditNNTPPassword", EditNNTPPassword);
  f.Bind("EditNNTPDupeSize", EditNNTPDupeSize);
  f.Bind("EditNNTPDupeType", EditNNTPDupeType);
  f.Bind("CheckBoxNNTPPosting", CheckBoxNNTPPosting);
  f.Bind("EditNNTPNewMax", EditNNTPNewMax);
  f.Bind("EditNNTPSort", EditNNTPSort);
  f.Bind("EditNNTPMaxThreads", EditNNTPMaxThreads);
  f.Bind("CheckBoxExtractAttach", CheckBoxExtractAttach);
  f.Bind("EditExtractPath", EditExtractPath);
  f.Bind("Button1", Button1);
  f.Bind("Button2", Button2);
  f.Bind("IpRasDialer", IpRasDialer);
  InitInheritedComponent("TFormEditConfig");
}

bool TFormEditConfig::Execute(TParloxConfig& config) {
  Fill(config);
  // The dialog opens on the general page each time, whichever page was active when it was last
  // closed.
  PageControl1->SetActivePage(TabSheetGeneral);
  // The record has not been touched up to here, so leaving without OK needs no undo.
  if (ShowModal() != mrOk) return false;
  Store(config);
  // Set after every OK, even when the user changed no value, since Store does not compare old and
  // new.
  config.Modified = true;
  return true;
}

void TFormEditConfig::Fill(const TParloxConfig& config) {
  EditGlobalSpool->SetText(config.GlobalSpool);

  CheckBoxDial->SetChecked(config.DialOnStart);
  CheckBoxAskDial->SetChecked(config.DialAskBefore);
  CheckBoxUseConnection->SetChecked(config.DialUseConnection);
  TStringList entries;
  IpRasDialer->ListPhonebookEntries(&entries);
  // The list is rebuilt on each Fill, so using the form again does not pile up duplicate entries.
  EditConnection->Items().Clear();
  for (int i = 0; i < entries.Count(); ++i) EditConnection->Items().Add(entries[i]);
  // An entry the system does not list (any more) stays the box's choice until the user
  // picks another: storing the empty selection would lose it.
  if (!config.DialName.empty() && EditConnection->Items().IndexOf(config.DialName) < 0) {
    EditConnection->Items().Add(config.DialName);
  }
  // Must follow the filling of the list, because only an item already in it can be selected. An
  // empty DialName normally selects nothing, and Store turns that back into an empty name.
  SelectExactly(*EditConnection, config.DialName);
  CheckBoxHangup->SetChecked(config.HangupOnExit);
  CheckBoxAskHangup->SetChecked(config.HangupAskBefore);

  EditPOP3Server->SetText(config.Pop3Server);
  EditPOP3Username->SetText(config.Pop3User);
  EditPOP3Password->SetText(config.Pop3Pass);
  CheckBoxPOP3EncryptedLogon->SetChecked(config.Pop3Auth);
  CheckBoxPop3Keep->SetChecked(config.Pop3Keep);
  CheckBoxPop3OnlyNew->SetChecked(config.Pop3OnlyNew);
  EditPop3MaxLen->SetText(IntToStr(config.Pop3MaxLen));
  EditPop3Envelope->SetText(config.Pop3Envelope);

  EditSMTPServer->SetText(config.SmtpServer);
  EditSmtpUsername->SetText(config.SmtpUser);
  EditSmtpPassword->SetText(config.SmtpPass);
  EditSmtpEnvelope->SetText(config.SmtpEnvelope);
  CheckBoxSmtpAfterPop->SetChecked(config.SmtpAfterPop);

  EditNNTPServer->SetText(config.NntpServer);
  EditNNTPUsername->SetText(config.NntpUser);
  EditNNTPPassword->SetText(config.NntpPass);
  EditNNTPDupeSize->SetText(IntToStr(config.NntpDupeSize));
  SelectExactly(*EditNNTPDupeType, config.NntpDupeType);
  CheckBoxNNTPPosting->SetChecked(config.NntpPosting);
  EditNNTPNewMax->SetText(UIntToStr(config.NntpNewMax));
  // An index outside the list, for example 7 with four items, is shown as no selection. Store then
  // leaves the record's number alone.
  EditNNTPSort->SetItemIndex(config.NntpSort >= 0 && config.NntpSort < EditNNTPSort->Items().Count() ? config.NntpSort
                                                                                                   : -1);
  EditNNTPMaxThreads->SetText(IntToStr(config.NntpMaxThreads));

  CheckBoxExtractAttach->SetChecked(config.ExtractAttach);
  EditExtractPath->SetText(config.ExtractPath);
}

// Goes through the fields in order and stops at the first bad one, so the user gets one message at
// a time. Text that is no number passes here, because Store replaces it with the fallback.
bool TFormEditConfig::CheckNumbers() {
  struct Field {
    TWinControl* control;
    // Refers to the constants above, which outlive this local table.
    const TNumberRule& rule;
  };
  const Field fields[] = {{EditPop3MaxLen, kMaxLen},
                          {EditNNTPDupeSize, kDupeSize},
                          {EditNNTPNewMax, kNewMax},
                          {EditNNTPMaxThreads, kMaxThreads}};
  for (const Field& field : fields) {
    // This first reading is silent. The message has to wait until the right page is in front.
    if (ReadNumber(field.control->Text(), field.rule.fallback, field.rule.min, field.rule.max).in_range) continue;
    // The page of the field first, so that it can take the focus.
    if (auto* page = dynamic_cast<TTabSheet*>(field.control->Parent())) PageControl1->SetActivePage(page);
    // Reads the field again and is certain to fail; it is called for its message, focus and
    // selection, not for its result.
    Check(*field.control, field.rule);
    return false;
  }
  return true;
}

// Writes straight into the record, field by field. The numbers must have passed CheckNumbers
// first, as the casts below do not test the range.
void TFormEditConfig::Store(TParloxConfig& config) {
  config.GlobalSpool = EditGlobalSpool->Text();

  config.DialOnStart = CheckBoxDial->Checked();
  config.DialAskBefore = CheckBoxAskDial->Checked();
  config.DialUseConnection = CheckBoxUseConnection->Checked();
  // No selection stores an empty name.
  config.DialName = EditConnection->ItemIndex() >= 0 ? EditConnection->Text() : std::string();
  config.HangupOnExit = CheckBoxHangup->Checked();
  config.HangupAskBefore = CheckBoxAskHangup->Checked();

  config.Pop3Server = EditPOP3Server->Text();
  config.Pop3User = EditPOP3Username->Text();
  config.Pop3Pass = EditPOP3Password->Text();
  config.Pop3Auth = CheckBoxPOP3EncryptedLogon->Checked();
  config.Pop3Keep = CheckBoxPop3Keep->Checked();
  config.Pop3OnlyNew = CheckBoxPop3OnlyNew->Checked();
  // The rule's maximum is INT32_MAX, so a checked value fits the cast. Text such as "abc" is
  // stored as 0.
  config.Pop3MaxLen = static_cast<int32_t>(NumberOf(*EditPop3MaxLen, kMaxLen));
  config.Pop3Envelope = EditPop3Envelope->Text();

  config.SmtpServer = EditSMTPServer->Text();
  config.SmtpUser = EditSmtpUsername->Text();
  config.SmtpPass = EditSmtpPassword->Text();
  config.SmtpEnvelope = EditSmtpEnvelope->Text();
  config.SmtpAfterPop = CheckBoxSmtpAfterPop->Checked();

  config.NntpServer = EditNNTPServer->Text();
  config.NntpUser = EditNNTPUsername->Text();
  config.NntpPass = EditNNTPPassword->Text();
  config.NntpDupeSize = static_cast<int32_t>(NumberOf(*EditNNTPDupeSize, kDupeSize));
  // A value the list does not offer (a hand-edited file) stays as it was.
  if (EditNNTPDupeType->ItemIndex() >= 0) config.NntpDupeType = EditNNTPDupeType->Text();
  config.NntpPosting = CheckBoxNNTPPosting->Checked();
  // Checked values run from 0 to 4294967295, exactly the range of the unsigned field.
  config.NntpNewMax = static_cast<uint32_t>(NumberOf(*EditNNTPNewMax, kNewMax));
  // No selection keeps the old number, which may be one the list could not show.
  if (EditNNTPSort->ItemIndex() >= 0) config.NntpSort = EditNNTPSort->ItemIndex();
  // An empty field is stored as 15, the rule's fallback, while a typed 0 has already been refused.
  config.NntpMaxThreads = static_cast<int32_t>(NumberOf(*EditNNTPMaxThreads, kMaxThreads));

  config.ExtractAttach = CheckBoxExtractAttach->Checked();
  config.ExtractPath = EditExtractPath->Text();
}

// Only OK is checked. With any other result the dialog closes even if a field holds a bad number,
// because nothing is going to be stored. A refusal leaves the dialog open, and Execute goes on
// waiting in ShowModal.
void TFormEditConfig::FormCloseQuery(TObject*, bool& can_close) {
  if (ModalResult() == mrOk) can_close = CheckNumbers();
}

// Disabling does not clear anything: Store reads these controls whether they are enabled or not,
// so the dial settings survive while dialling is switched off.
void TFormEditConfig::CheckBoxDialClick(TObject*) {
  const bool on = CheckBoxDial->Checked();
  CheckBoxAskDial->SetEnabled(on);
  CheckBoxUseConnection->SetEnabled(on);
  EditConnection->SetEnabled(on);
  ButtonNewConnection->SetEnabled(on);
  ButtonEditConnection->SetEnabled(on);
}

void TFormEditConfig::CheckBoxHangupClick(TObject*) { CheckBoxAskHangup->SetEnabled(CheckBoxHangup->Checked()); }

// The choice to fetch only new mail can be changed only while mail is kept on the server.
void TFormEditConfig::CheckBoxPop3KeepClick(TObject*) {
  CheckBoxPop3OnlyNew->SetEnabled(CheckBoxPop3Keep->Checked());
}

// The path stays in the disabled field and is still stored.
void TFormEditConfig::CheckBoxExtractAttachClick(TObject*) {
  EditExtractPath->SetEnabled(CheckBoxExtractAttach->Checked());
}

void TFormEditConfig::ButtonNewConnectionClick(TObject*) { IpRasDialer->CreatePhonebookEntry(); }

void TFormEditConfig::ButtonEditConnectionClick(TObject*) {
  // Without a selected entry there is no name to edit, so the click does nothing.
  if (EditConnection->ItemIndex() < 0) return;
  // The dialer works on its current entry name, so the name has to be set before the edit call.
  IpRasDialer->SetEntryName(EditConnection->Text());
  IpRasDialer->EditPhonebookEntry();
}
