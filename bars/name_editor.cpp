/*
 * Asks for a name in a modal dialog and hands it back only when OK was accepted. ShowNameEditor
 * fills in the dialog before it runs; ENameChange keeps OK disabled while the edit is empty, and
 * CloseQuery turns down an OK whose tool bar name is taken.
 */
#include "bars/name_editor.h"

#include "bars/bar.h"
#include "bars/customizing_form.h"
#include "bars/manager.h"
#include "framework/application.h"
#include "framework/resstrings.h"
#include "framework/strings.h"

namespace {

constexpr unsigned kCategoryCaptions[] = {39314, 39315, 39316};
constexpr unsigned kToolbarCaptions[] = {39317, 39318};
constexpr unsigned kCategoryLabel = 39324;
constexpr unsigned kToolbarLabel = 39325;
constexpr unsigned kOk = 39210;
constexpr unsigned kCancel = 39211;
constexpr unsigned kToolbarExists = 39011;

}  // namespace

TdxBarNameEd::TdxBarNameEd(TComponent* owner) : TForm(owner) {
  TFieldTable& f = Fields();
  f.Bind("LName", LName);
  f.Bind("EName", EName);
  f.Bind("BOK", BOK);
  f.Bind("BCancel", BCancel);
  InitInheritedComponent("TdxBarNameEd");
  SetBorderIcons(0);
  EName->OnChange = TNotifyEvent(this, &TdxBarNameEd::ENameChange);
}

void TdxBarNameEd::ENameChange(TObject*) { BOK->SetEnabled(!EName->Text().empty()); }

bool TdxBarNameEd::CloseQuery() {
  if (!TForm::CloseQuery()) return false;
  // Cancel, category names and a dialog without a manager skip the duplicate check.
  if (ModalResult() != mrOk || IsCategory || !BarManager) return true;
  std::string name = EName->Text();
  bool taken = false;
  for (int i = 0; i < BarManager->Bars().Count() && !taken; ++i) {
    TdxBar* other = BarManager->Bars().Items(i);
    // The bar being renamed is left out, so OK with its old name unchanged passes; for a new bar,
    // Bar is null and each existing one counts.
    taken = other != Bar && other->Caption() == name;
  }
  if (!taken) return true;
  std::string text = StringReplace(LoadResString(kToolbarExists), "%s", name, 0);
  std::string title = Application ? Application->Title : std::string();
  ::MessageBoxW(Handle(), ToWide(text).c_str(), ToWide(title).c_str(), MB_OK | MB_ICONERROR);
  return false;
}

bool ShowNameEditor(std::string& name, bool is_category, int mode, TdxBar* bar, TdxBarManager* manager) {
  auto dialog = std::make_unique<TdxBarNameEd>(nullptr);
  dialog->IsCategory = is_category;
  dialog->BarManager = manager;
  dialog->Bar = bar;
  if (TdxBarCustomizingForm* form = CustomizingForm()) dialog->Font().Assign(form->Font());
  // Out-of-range modes are clamped: mode 2 with a tool bar gives index 1, the rename caption.
  unsigned caption = is_category ? kCategoryCaptions[std::clamp(mode, 0, 2)] : kToolbarCaptions[std::clamp(mode, 0, 1)];
  dialog->SetCaption(LoadResString(caption));
  dialog->LName->SetCaption(LoadResString(is_category ? kCategoryLabel : kToolbarLabel));
  dialog->BOK->SetCaption(LoadResString(kOk));
  dialog->BCancel->SetCaption(LoadResString(kCancel));
  dialog->EName->SetText(name);
  // Set directly, so that OK starts out right without relying on a change event from SetText.
  dialog->BOK->SetEnabled(!name.empty());
  dialog->SetActiveControl(dialog->EName);
  if (dialog->ShowModal() != mrOk) return false;
  name = dialog->EName->Text();
  return true;
}
