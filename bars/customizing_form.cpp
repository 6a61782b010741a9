// The Customize dialog: construction from its form resource, the three pages and the
// unit-wide dialog that ShowCustomizingForm opens and closes.
#include "bars/customizing_form.h"

#include <algorithm>

#include "bars/bar.h"
#include "bars/customizing_mode.h"
#include "bars/customizing_popup.h"
#include "bars/hooks.h"
#include "bars/customizing_mouse.h"
#include "bars/manager.h"
#include "bars/name_editor.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/resstrings.h"
#include "framework/scope_guard.h"
#include "framework/strings.h"

namespace {

// The one open dialog, or null. The routines at the end of the unit reach it through this pointer
// and do nothing while it is null.
TdxBarCustomizingForm* g_form = nullptr;
// True while the dialog is being taken down. It keeps the destructor and ShowCustomizingForm from
// starting the same ending a second time.
bool g_ending = false;
// Windows that ShowCustomizingForm disabled itself; a form that was already disabled is not listed
// and so stays disabled.
std::vector<HWND> g_disabled_forms;

namespace text {
constexpr unsigned kDeleteToolbar = 39006;
constexpr unsigned kCustomPrefix = 39317;
}  // namespace text

std::string Res(unsigned id) { return LoadResString(id); }

// The dialog's window went without the dialog (with its owner form's window): the
// customizing ends once the message that told it has been handled.
UINT_PTR g_window_gone_timer = 0;

// The timer belongs to no window, so it is stopped by its id and fires once.
void CALLBACK WindowGoneTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (id == g_window_gone_timer) g_window_gone_timer = 0;
  TdxBarCustomizingForm* form = g_form;
  // The dialog may have gone, have a window again or already be ending by the time the timer
  // fires; then nothing is left to do.
  if (!form || form->HandleAllocated() || g_ending) return;
  TdxBarManager* manager = form->BarManager();
  // The barrier keeps an exception from passing through the Windows timer callback.
  ExceptionBarrier(manager, [manager] { SetCustomizing(manager, false); });
}

void EnableRemembered() {
  for (HWND window : g_disabled_forms) {
    // An owner form may have been destroyed while the dialog was open, so the handle is tested
    // before use.
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
  // Emptying the list makes a repeated call do nothing, which the ending relies on because several
  // paths call this.
  g_disabled_forms.clear();
}

// Replaces a placeholder list of the form resource by a list of the run-time class.
template <typename List>
List* ReplacePlace(TForm* form, TListBox* place) {
  // The new list takes over the placeholder's parent, place, row height and tab order. The
  // placeholder stays on the page, hidden.
  auto* list = new List(form);
  list->SetParent(place->Parent());
  list->SetBounds(place->Left(), place->Top(), place->Width(), place->Height());
  list->SetItemHeight(place->ItemHeight());
  list->SetTabOrder(place->TabOrder());
  place->SetVisible(false);
  return list;
}

}  // namespace

// ---- the dialog -----------------------------------------------------------------------

TdxBarCustomizingForm::TdxBarCustomizingForm(TdxBarManager* manager) : TForm(nullptr), manager_(manager) {
  // The fields are bound to the component names before InitInheritedComponent reads the form,
  // because LoadTexts uses them straight after. A name here must match the one in the form
  // resource.
  TFieldTable& f = Fields();
  f.Bind("PageControl", PageControl);
  f.Bind("TabSheet1", TabSheet1);
  f.Bind("TabSheet2", TabSheet2);
  f.Bind("TabSheet3", TabSheet3);
  f.Bind("TabSheet4", TabSheet4);
  f.Bind("TabSheet5", TabSheet5);
  f.Bind("BClose", BClose);
  f.Bind("BHelp", BHelp);
  f.Bind("LabelToobars", LabelToobars);
  f.Bind("BarsListBoxPlace", BarsListBoxPlace);
  f.Bind("BBarNew", BBarNew);
  f.Bind("BBarRename", BBarRename);
  f.Bind("BBarDelete", BBarDelete);
  f.Bind("BBarReset", BBarReset);
  f.Bind("LabelCategories", LabelCategories);
  f.Bind("LabelCommands", LabelCommands);
  f.Bind("LCategories", LCategories);
  f.Bind("LCommandsPlace", LCommandsPlace);
  f.Bind("DescriptionLabel", DescriptionLabel);
  f.Bind("LabelDescription", LabelDescription);
  f.Bind("StandardOptionsPanel", StandardOptionsPanel);
  f.Bind("CBLargeIcons", CBLargeIcons);
  f.Bind("CBHint1", CBHint1);
  f.Bind("CBHint2", CBHint2);
  f.Bind("LabelMenuAnimations", LabelMenuAnimations);
  f.Bind("ComboBoxMenuAnimations", ComboBoxMenuAnimations);
  f.Bind("EnhancedOptionsPanel", EnhancedOptionsPanel);
  f.Bind("LabelPersonalized", LabelPersonalized);
  f.Bind("CBMenusShowRecentItemsFirst", CBMenusShowRecentItemsFirst);
  f.Bind("CBShowFullMenusAfterDelay", CBShowFullMenusAfterDelay);
  f.Bind("BResetUsageData", BResetUsageData);
  f.Bind("LabelOther", LabelOther);
  f.Bind("CBLargeIconsEx", CBLargeIconsEx);
  f.Bind("CBHint1Ex", CBHint1Ex);
  f.Bind("CBHint2Ex", CBHint2Ex);
  f.Bind("LabelMenuAnimationsEx", LabelMenuAnimationsEx);
  f.Bind("ComboBoxMenuAnimationsEx", ComboBoxMenuAnimationsEx);
  InitInheritedComponent("TdxBarCustomizingForm");
  LoadTexts();
  // Without a manager the dialog has its texts but no lists or handlers.
  if (!manager_) return;
  Font().Assign(manager_->Font());

  BarsList = ReplacePlace<TCheckListBox>(this, BarsListBoxPlace);
  BarsList->Form = this;
  BarsList->OnClick = TNotifyEvent::FromCallable([this](TObject*) { UpdateBarButtons(); });
  // While designing the button stays visible, even if the manager cannot reset its bars.
  if (!manager_->IsDesigning() && !manager_->CanReset()) BBarReset->SetVisible(false);
  CommandsList = ReplacePlace<TCommandsListBox>(this, LCommandsPlace);
  CommandsList->Form = this;
  CommandsList->OnClick = TNotifyEvent::FromCallable([this](TObject*) { CommandClick(); });
  LCategories->OnClick = TNotifyEvent(this, &TdxBarCustomizingForm::CategoryClick);
  LCategories->OnMouseDown = TMouseEvent(this, &TdxBarCustomizingForm::CategoryMouseDown);

  // The buttons share one handler, which tells them apart by sender; a new button needs an entry
  // here and a branch in ButtonClick.
  for (TButton* button : {BBarNew, BBarRename, BBarDelete, BBarReset, BClose, BHelp, BResetUsageData}) {
    button->OnClick = TNotifyEvent(this, &TdxBarCustomizingForm::ButtonClick);
  }
  for (TCheckBox* box : {CBLargeIcons, CBHint1, CBHint2, CBLargeIconsEx, CBHint1Ex, CBHint2Ex,
                         CBMenusShowRecentItemsFirst, CBShowFullMenusAfterDelay}) {
    box->OnClick = TNotifyEvent(this, &TdxBarCustomizingForm::OptionClick);
  }
  ComboBoxMenuAnimations->OnChange = TNotifyEvent(this, &TdxBarCustomizingForm::MenuAnimationsChange);
  ComboBoxMenuAnimationsEx->OnChange = TNotifyEvent(this, &TdxBarCustomizingForm::MenuAnimationsChange);

  // These two pages are for design time only.
  TabSheet4->SetTabVisible(manager_->IsDesigning());
  TabSheet5->SetTabVisible(manager_->IsDesigning());
  RefreshHelpButton();
  PageControl->SetActivePage(TabSheet1);

  // Filling comes after the lists are replaced, since it writes to BarsList and CommandsList and
  // not to the placeholders.
  FillBars();
  FillCategories();
  RefreshStyle();
}

namespace {

TdxBarManager* ManagerFor(TComponent* owner) {
  // The owner's own manager comes first, then the first registered one. With neither the result is
  // null, which the main constructor accepts.
  if (TdxBarManager* manager = dxBarManagerOfForm(owner)) return manager;
  return TdxBarManagerList::Count() > 0 ? TdxBarManagerList::Items(0) : nullptr;
}

}  // namespace

TdxBarCustomizingForm::TdxBarCustomizingForm(TComponent* owner) : TdxBarCustomizingForm(ManagerFor(owner)) {}

TdxBarCustomizingForm::~TdxBarCustomizingForm() {
  // Cleared first, so the refresh routines called while customizing ends cannot reach a dialog
  // that is being destroyed.
  if (g_form == this) g_form = nullptr;
  // Reached when the dialog goes by itself, for example through its Close button. Customizing must
  // end then too, and g_ending makes ShowCustomizingForm skip its own delete if it is called on
  // the way.
  if (!g_ending && manager_) {
    g_ending = true;
    // An exception must not leave a destructor, so it is swallowed here.
    try {
      SetCustomizing(manager_, false);
    } catch (...) {
    }
    g_ending = false;
  }
}

void TdxBarCustomizingForm::LoadTexts() {
  SetCaption(Res(39228));
  TabSheet1->SetCaption(Res(39219));
  TabSheet2->SetCaption(Res(39220));
  TabSheet3->SetCaption(Res(39221));
  BClose->SetCaption(Res(39227));
  LabelToobars->SetCaption(Res(39222));
  BBarNew->SetCaption(Res(39223));
  BBarRename->SetCaption(Res(39224));
  BBarDelete->SetCaption(Res(39225));
  BBarReset->SetCaption(Res(39226));
  LabelCategories->SetCaption(Res(39229));
  LabelCommands->SetCaption(Res(39230));
  DescriptionLabel->SetCaption(Res(39231));
  // The standard and the enhanced panel hold the same options in separate controls, so each text
  // goes to both.
  for (TCheckBox* box : {CBLargeIcons, CBLargeIconsEx}) box->SetCaption(Res(39345));
  for (TCheckBox* box : {CBHint1, CBHint1Ex}) box->SetCaption(Res(39346));
  for (TCheckBox* box : {CBHint2, CBHint2Ex}) box->SetCaption(Res(39347));
  for (TLabel* label : {LabelMenuAnimations, LabelMenuAnimationsEx}) label->SetCaption(Res(39348));
  for (TComboBox* combo : {ComboBoxMenuAnimations, ComboBoxMenuAnimationsEx}) {
    combo->Items().Clear();
    // The four entries get positions 0 to 3, which MenuAnimationsChange casts to
    // TdxBarMenuAnimations; their order must match that enumeration.
    for (unsigned id = 39349; id <= 39352; ++id) combo->Items().Add(Res(id));
  }
  LabelPersonalized->SetCaption(Res(39340));
  CBMenusShowRecentItemsFirst->SetCaption(Res(39341));
  CBShowFullMenusAfterDelay->SetCaption(Res(39342));
  BResetUsageData->SetCaption(Res(39343));
  LabelOther->SetCaption(Res(39344));
}

void TdxBarCustomizingForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  RegisterFrameworkWindowClass(L"ParloxBarCustomizingForm", CS_DBLCLKS | CS_SAVEBITS | CS_OWNDC);
  params.class_name = L"ParloxBarCustomizingForm";
  params.style = WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU;
  params.ex_style = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;
  if (!manager_) return;
  TCustomForm* owner = manager_->OwnerForm();
  // For a popup window the parent becomes its owner: the dialog stays above the form and is
  // destroyed together with it, the case that Dispatch watches for.
  params.parent = owner && owner->HandleAllocated() ? owner->Handle() : nullptr;
}

void TdxBarCustomizingForm::Dispatch(TMessage& message) {
  // A WM_DESTROY while the dialog is still registered and not ending means the window went without
  // the object. The timer postpones the ending until this message is done, and its id prevents a
  // second timer.
  if (message.Msg == WM_DESTROY && manager_ && g_form == this && !g_ending && !g_window_gone_timer) {
    g_window_gone_timer = ::SetTimer(nullptr, 0, 0, &WindowGoneTimer);
  }
  if (manager_ && message.Msg == WM_ACTIVATE && LOWORD(message.WParam) != WA_INACTIVE) {
    TCustomForm* owner = manager_->OwnerForm();
    HWND from = reinterpret_cast<HWND>(message.LParam);
    // An activation coming from the owner form itself is not sent back to it.
    if (owner && owner->HandleAllocated() && from != owner->Handle()) {
      // The owner form takes the activation as its own: its floating bars come back
      // (hidden when the user went to another program) and its caption stays active.
      ::SendMessageW(owner->Handle(), WM_ACTIVATE, message.WParam, message.LParam);
      ::SendMessageW(owner->Handle(), WM_NCACTIVATE, TRUE, 0);
    }
    // The bars may have changed while another window was active, so the buttons are brought up to
    // date on return.
    if (!OpenCustomizingPopup() && PageControl->ActivePage() == TabSheet1) UpdateBarButtons();
  }
  TForm::Dispatch(message);
}

void TdxBarCustomizingForm::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  // Set after the base call, so it overrides whatever action was chosen there. The dialog is
  // freed, and its destructor then ends customizing.
  action = TCloseAction::caFree;
  // The forms are enabled before the dialog's window goes, so that Windows can activate one of
  // them next.
  EnableRemembered();
}

// ---- Toolbars page --------------------------------------------------------------------

void TdxBarCustomizingForm::FillBars() {
  // Bars marked hidden are left out for users, so a row number is not a bar index; each row
  // carries its bar as its object. The first visible bar is selected, or none.
  BarsList->Items().Clear();
  int first_visible = -1;
  for (int i = 0; i < manager_->Bars().Count(); ++i) {
    TdxBar* bar = manager_->Bars().Items(i);
    if (bar->Hidden() && !manager_->IsDesigning()) continue;
    int row = BarsList->Items().AddObject(bar->Caption(), bar);
    if (first_visible < 0 && bar->Visible()) first_visible = row;
  }
  BarsList->SetItemIndex(first_visible);
  UpdateBarButtons();
}

TdxBar* TdxBarCustomizingForm::SelectedBar() const { return BarsList->Bar(BarsList->ItemIndex()); }

void TdxBarCustomizingForm::SelectBar(TdxBar* bar) {
  // A bar that is not listed leaves the selection unchanged.
  for (int i = 0; i < BarsList->Items().Count(); ++i) {
    if (BarsList->Bar(i) == bar) BarsList->SetItemIndex(i);
  }
  UpdateBarButtons();
}

void TdxBarCustomizingForm::UpdateBarButtons() {
  TdxBar* bar = SelectedBar();
  bool designing = manager_->IsDesigning();
  // Bars that came with the form can be renamed or deleted only while designing; users may change
  // just the ones they made. Deleting at run time also needs a bar that can be closed.
  bool user_made = bar && (designing || !bar->LoadedFromForm);
  BBarRename->SetEnabled(user_made);
  BBarDelete->SetEnabled(user_made && (designing || bar->CanClose()));
  BBarReset->SetEnabled(bar && bar->CanReset());
}

void TdxBarCustomizingForm::ToggleBar(int index) {
  TdxBar* bar = BarsList->Bar(index);
  // A bar that may not be closed cannot be toggled in either direction; the beep tells the user
  // so.
  if (!bar || !bar->CanClose()) {
    ::MessageBeep(0);
    return;
  }
  bar->SetVisible(!bar->Visible());
  if (BarsList->HandleAllocated()) {
    // Only this row is redrawn, and at once, without waiting for the next paint message.
    RECT r = BarsList->ItemRect(index);
    ::InvalidateRect(BarsList->Handle(), &r, FALSE);
    ::UpdateWindow(BarsList->Handle());
  }
}

void TdxBarCustomizingForm::NewBar() {
  std::string name = manager_->Bars().UniqueCaption(Res(text::kCustomPrefix));
  // The editor works on name in place. Cancelling returns before a bar exists, so nothing has to
  // be undone.
  if (!ShowNameEditor(name, false, 0, nullptr, manager_)) return;
  TdxBar* bar = manager_->Bars().Add();
  bar->SetCaption(name);
  RECT window{0, 0, 0, 0};
  ::GetWindowRect(Handle(), &window);
  RECT work = dxBarGetWorkArea(POINT{window.left, window.top});
  // The bar floats 50 pixels left of the dialog's edge, or 10 to its right if that leaves the work
  // area. With the dialog from 30 to 430 and the work area at 0, 30 - 50 is -20, so the bar goes
  // to 440.
  int left = window.left - 50;
  if (left < work.left) left = window.right + 10;
  int top = window.top < work.top ? work.top + 10 : window.top;
  bar->SetDockingStyle(TdxBarDockingStyle::dsNone);
  bar->SetFloatLeft(left);
  bar->SetFloatTop(top);
  // Shown last, when caption, docking style and position are set, so it does not first appear
  // elsewhere.
  bar->SetVisible(true);
  int row = BarsList->Items().AddObject(bar->Caption(), bar);
  BarsList->SetItemIndex(row);
  UpdateBarButtons();
}

void TdxBarCustomizingForm::RenameBar() {
  TdxBar* bar = SelectedBar();
  if (!bar) return;
  std::string name = bar->Caption();
  // The bar itself is passed along with its present caption; the caption changes only if the
  // editor is confirmed.
  if (!ShowNameEditor(name, false, 1, bar, manager_)) return;
  bar->SetCaption(name);
  RefreshBar(bar);
}

void TdxBarCustomizingForm::DeleteBar() {
  int index = BarsList->ItemIndex();
  TdxBar* bar = BarsList->Bar(index);
  if (!bar) return;
  std::string message = StringReplace(Res(text::kDeleteToolbar), "%s", bar->Caption(), 0);
  std::string title = Application ? Application->Title : std::string();
  if (::MessageBoxW(Handle(), ToWide(message).c_str(), ToWide(title).c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION) !=
      IDOK) {
    return;
  }
  RemoveBar(index);
}

void TdxBarCustomizingForm::RemoveBar(int index) {
  TdxBar* bar = BarsList->Bar(index);
  if (!bar) return;
  // The row goes before the bar is deleted, so the list does not hold a pointer to a freed bar.
  BarsList->Items().Delete(index);
  int count = BarsList->Items().Count();
  // The next row moves into the selection, or the last one if the end was removed: deleting row 2
  // of 3 leaves 2 rows, and min(2, 1) selects row 1.
  BarsList->SetItemIndex(count == 0 ? -1 : std::min(index, count - 1));
  // With the bar at the end, deleting it does not change the index of another bar.
  bar->SetIndex(manager_->Bars().Count() - 1);
  delete bar;
  UpdateBarButtons();
}

void TdxBarCustomizingForm::ResetBar() {
  if (TdxBar* bar = SelectedBar()) bar->Reset();
  UpdateBarButtons();
}

void TdxBarCustomizingForm::RefreshBar(TdxBar* bar) {
  for (int i = 0; i < BarsList->Items().Count(); ++i) {
    if (BarsList->Bar(i) != bar) continue;
    if (BarsList->Items()[i] != bar->Caption()) {
      // The selection is saved and set again around the replacement of the row's text, so a
      // renamed bar stays selected.
      int selected = BarsList->ItemIndex();
      BarsList->Items().Put(i, bar->Caption());
      BarsList->SetItemIndex(selected);
    }
    UpdateBarButtons();
    if (BarsList->HandleAllocated()) {
      RECT r = BarsList->ItemRect(i);
      ::InvalidateRect(BarsList->Handle(), &r, FALSE);
    }
  }
}

// ---- Commands page --------------------------------------------------------------------

void TdxBarCustomizingForm::FillCategories() {
  LCategories->Items().Clear();
  for (int i = 0; i < manager_->Categories().Count(); ++i) {
    if (!manager_->IsDesigning() && !manager_->Categories().Visibles(i)) continue;
    // The row object holds the category index itself, cast to a pointer, and must not be used as
    // an object. If B of A, B, C is not listed, C is row 1 but carries 2.
    LCategories->Items().AddObject(manager_->Categories().Strings(i), reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));
  }
  // Selecting a row in code raises no click, so the handler is called directly to fill the
  // commands.
  LCategories->SetItemIndex(LCategories->Items().Count() > 0 ? 0 : -1);
  CategoryClick(LCategories);
}

int TdxBarCustomizingForm::ShownCategory() const {
  int row = LCategories->ItemIndex();
  if (row < 0) return -1;
  return static_cast<int>(reinterpret_cast<intptr_t>(LCategories->Items().Objects(row)));
}

void TdxBarCustomizingForm::FillCommands() {
  // commands_ only points to the manager's items and does not own them. It is refilled together
  // with the list, and both stay empty when no category is shown.
  commands_.clear();
  CommandsList->Items().Clear();
  int category = ShownCategory();
  if (category < 0) return;
  manager_->GetItemsByCategory(category, commands_);
  for (TdxBarItem* item : commands_) CommandsList->Items().AddObject(item->Caption(), item);
}

void TdxBarCustomizingForm::CategoryClick(TObject*) {
  FillCommands();
  // Refilling leaves no command selected, so the old description must go.
  LabelDescription->SetCaption("");
}

void TdxBarCustomizingForm::CategoryMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != TMouseButton::mbRight) return;
  if (LCategories->HandleAllocated()) ::SetFocus(LCategories->Handle());
  // A press below the last row gives a negative result and changes nothing; otherwise a right
  // press selects the row as a left click would.
  int row = LCategories->ItemAtPos(POINT{x, y}, true);
  if (row < 0) return;
  LCategories->SetItemIndex(row);
  CategoryClick(LCategories);
}

void TdxBarCustomizingForm::CommandClick() {
  // The bars lose their selection: a command chosen here is what a drag takes.
  manager_->SetSelectedItem(nullptr);
  SetCustomizingSelection(nullptr);
  TdxBarItem* item = CommandsList->Item(CommandsList->ItemIndex());
  LabelDescription->SetCaption(item ? item->Description() : std::string());
  DispatchPendingPaintMessages();
}

void TdxBarCustomizingForm::RefreshCommands() {
  // The rows are redrawn, not refilled, so this suits a changed item but not one added or removed.
  // CommandClick then updates the description and also clears the selection on the bars.
  CommandsList->Invalidate();
  updating_ = true;
  CommandClick();
  updating_ = false;
}

void TdxBarCustomizingForm::SelectItem(TdxBarItem* item, bool always) {
  if (!item) return;
  for (int row = 0; row < LCategories->Items().Count(); ++row) {
    int category = static_cast<int>(reinterpret_cast<intptr_t>(LCategories->Items().Objects(row)));
    if (category != item->Category()) continue;
    // Reloading is skipped when the category is already shown, unless always asks for it. A
    // category that is not listed matches no row, and the commands stay as they are.
    if (always || LCategories->ItemIndex() != row) {
      LCategories->SetItemIndex(row);
      CategoryClick(LCategories);
    }
  }
  for (int row = 0; row < CommandsList->Items().Count(); ++row) {
    if (CommandsList->Item(row) == item) CommandsList->SetItemIndex(row);
  }
}

void TdxBarCustomizingForm::RemoveItem(TdxBarItem* item) {
  // Only the list shown changes; the bars keep their customizing selection.
  if (!item || item->Category() < 0 || item->Category() != ShownCategory()) return;
  // Read before FillCommands clears the list. The item disappears only if GetItemsByCategory no
  // longer returns it.
  int row = CommandsList->ItemIndex();
  FillCommands();
  int count = CommandsList->Items().Count();
  // Keeps the position where possible: with row 4 of 5 removed, min(4, 3) selects row 3. An empty
  // list gives -1, no selection.
  CommandsList->SetItemIndex(std::min(row, count - 1));
  TdxBarItem* shown = CommandsList->Item(CommandsList->ItemIndex());
  LabelDescription->SetCaption(shown ? shown->Description() : std::string());
  if (PageControl->ActivePage() == TabSheet2) CommandsList->Invalidate();
}

void TdxBarCustomizingForm::RefreshHelpButton() {
  BHelp->SetGlyph(&manager_->HelpButtonGlyph());
  BHelp->SetVisible(manager_->ShowHelpButton());
}

// ---- Options page ---------------------------------------------------------------------

void TdxBarCustomizingForm::RefreshStyle() {
  CommandsList->SetColor(manager_->IsFlat() ? clWindow : clBtnFace);
  CommandsList->Invalidate();
  // The style decides which options panel is shown, so the options are refreshed with it.
  RefreshOptions();
}

void TdxBarCustomizingForm::RefreshOptions() {
  bool standard = manager_->Style() == TdxBarManagerStyle::bmsStandard;
  StandardOptionsPanel->SetVisible(standard);
  EnhancedOptionsPanel->SetVisible(!standard);
  // Setting a check box raises its click event; the flag keeps OptionClick from writing the values
  // straight back to the manager.
  updating_ = true;
  int animation = static_cast<int>(manager_->MenuAnimations());
  if (standard) {
    CBLargeIcons->SetChecked(manager_->LargeIcons());
    CBHint1->SetChecked(manager_->ShowHint());
    CBHint2->SetChecked(manager_->ShowShortCutInHint());
    ComboBoxMenuAnimations->SetItemIndex(animation);
    // The combo moves right of its label when they would overlap.
    int label_end = LabelMenuAnimations->Left() + LabelMenuAnimations->Width();
    // With a label ending at 130, a combo at 125 is below 140 and moves to 140, which leaves a gap
    // of 10 after a long translated text.
    if (ComboBoxMenuAnimations->Left() < label_end + 10) ComboBoxMenuAnimations->SetLeft(label_end + 10);
  } else {
    CBMenusShowRecentItemsFirst->SetChecked(manager_->MenusShowRecentItemsFirst());
    CBShowFullMenusAfterDelay->SetChecked(manager_->ShowFullMenusAfterDelay());
    // Full menus after a delay matter only when recent items come first, so the box follows that
    // option. The shortcut hint below follows ShowHint in the same way.
    CBShowFullMenusAfterDelay->SetEnabled(manager_->MenusShowRecentItemsFirst());
    CBLargeIconsEx->SetChecked(manager_->LargeIcons());
    CBHint1Ex->SetChecked(manager_->ShowHint());
    CBHint2Ex->SetChecked(manager_->ShowShortCutInHint());
    CBHint2Ex->SetEnabled(manager_->ShowHint());
    ComboBoxMenuAnimationsEx->SetItemIndex(animation);
    int label_end = LabelMenuAnimationsEx->Left() + LabelMenuAnimationsEx->Width();
    if (ComboBoxMenuAnimationsEx->Left() < label_end + 10) ComboBoxMenuAnimationsEx->SetLeft(label_end + 10);
  }
  updating_ = false;
}

void TdxBarCustomizingForm::OptionClick(TObject* sender) {
  if (updating_) return;
  // The handler is attached to check boxes only, which the unchecked cast relies on.
  auto* box = static_cast<TCheckBox*>(sender);
  bool checked = box->Checked();
  if (box == CBLargeIcons || box == CBLargeIconsEx) manager_->SetLargeIcons(checked);
  if (box == CBHint1 || box == CBHint1Ex) manager_->SetShowHint(checked);
  if (box == CBHint2 || box == CBHint2Ex) manager_->SetShowShortCutInHint(checked);
  if (box == CBMenusShowRecentItemsFirst) manager_->SetMenusShowRecentItemsFirst(checked);
  if (box == CBShowFullMenusAfterDelay) manager_->SetShowFullMenusAfterDelay(checked);
  // Brings dependent boxes up to date, such as the shortcut hint after ShowHint was switched off.
  RefreshOptions();
}

void TdxBarCustomizingForm::MenuAnimationsChange(TObject* sender) {
  if (updating_) return;
  int index = static_cast<TComboBox*>(sender)->ItemIndex();
  // The range test rejects -1, no selection, before the cast to the enumeration.
  if (index >= 0 && index <= 3) manager_->SetMenuAnimations(static_cast<TdxBarMenuAnimations>(index));
}

void TdxBarCustomizingForm::ButtonClick(TObject* sender) {
  if (sender == BBarNew) NewBar();
  if (sender == BBarRename) RenameBar();
  if (sender == BBarDelete) DeleteBar();
  if (sender == BBarReset) ResetBar();
  if (sender == BResetUsageData) manager_->ResetUsageData();
  if (sender == BClose) Close();
  // Help does nothing while designing. At run time the manager's own click handling comes first,
  // then the help topic, if the manager names one.
  if (sender == BHelp && !manager_->IsDesigning()) {
    manager_->HelpButtonClick();
    if (manager_->HelpContext != 0 && Application) Application->HelpContext(manager_->HelpContext);
  }
}

// ---- unit routines -------------------------------------------------------------------

TdxBarCustomizingForm* CustomizingForm() { return g_form; }

void ShowCustomizingForm(TdxBarManager* manager, bool show) {
  if (show) {
    // A second request while the dialog is open is ignored, even for another manager.
    if (g_form) return;
    if (manager->OnShowCustomizingForm) manager->OnShowCustomizingForm(manager);
    for (int i = 0; i < TdxBarManagerList::Count(); ++i) {
      TCustomForm* form = TdxBarManagerList::Items(i)->OwnerForm();
      if (!form || !form->HandleAllocated()) continue;
      HWND window = form->Handle();
      // The owner forms of all managers are disabled, not just this one's. A form with two
      // managers is remembered once, because the second pass finds it already disabled.
      if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        ::EnableWindow(window, FALSE);
        g_disabled_forms.push_back(window);
      }
    }
    // A dialog that cannot be built or shown leaves no form disabled behind.
    TdxBarCustomizingForm* form = nullptr;
    // Runs if building or showing throws. If the constructor failed, form is still null and only
    // the mouse handling, the pointer and the disabled forms are put back.
    TScopeGuard undo([&form] {
      RemoveCustomizingMouse();
      g_form = nullptr;
      if (form) {
        // Keeps the destructor from ending customizing through SetCustomizing while the exception
        // is on its way to the caller.
        g_ending = true;
        ExceptionBarrier(nullptr, [&form] { delete form; });
        g_ending = false;
      }
      EnableRemembered();
    });
    form = new TdxBarCustomizingForm(manager);
    // Registered before Show, since messages handled during showing compare the dialog with
    // g_form.
    g_form = form;
    InstallCustomizingMouse();
    form->Show();
    undo.Dismiss();
    return;
  }
  RemoveCustomizingMouse();
  // When the destructor started the ending, g_ending is already set and the dialog must not be
  // deleted again; only the remaining steps run.
  if (!g_ending) {
    g_ending = true;
    // As in DoClose, the forms are usable again before the dialog's window goes.
    EnableRemembered();
    TdxBarCustomizingForm* form = g_form;
    // Cleared before the delete, so that calls made during destruction find no dialog.
    g_form = nullptr;
    try {
      delete form;
    } catch (...) {
    }
    g_ending = false;
  }
  // Covers the path that skipped the block above; after the block the list is already empty.
  EnableRemembered();
  dxBarRaiseFloatingBarsLater(manager);
  if (manager->OnHideCustomizingForm) manager->OnHideCustomizingForm(manager);
}

void RefreshCustomizingBar(TdxBar* bar) {
  if (g_form) g_form->RefreshBar(bar);
}

void RefreshCustomizingOptions() {
  if (g_form) g_form->RefreshOptions();
}

void RefreshCustomizingHelpButton() {
  if (g_form) g_form->RefreshHelpButton();
}

void RefreshCustomizingStyle() {
  if (g_form) g_form->RefreshStyle();
}

void RefreshCustomizingCommands() {
  if (g_form) g_form->RefreshCommands();
}

void SelectCustomizingItem(TdxBarItem* item, bool always) {
  if (g_form) g_form->SelectItem(item, always);
}

namespace {

// The dialog lists the items of one manager, so changes to another manager's items must not
// disturb its lists.
bool ShowsManagerOf(const TdxBarItem* item) { return g_form && item && item->BarManager() == g_form->BarManager(); }

}  // namespace

void ItemChangedForCustomizing(TdxBarItem* item) {
  // Only commands (items with a category) are listed; the framework's own menu rows are not.
  if (ShowsManagerOf(item) && !g_form->IsDestroying() && item->Category() >= 0) RefreshCustomizingCommands();
}

void ItemCategoryChangedForCustomizing(TdxBarItem* item) {
  // With false, the commands are not reloaded if the item's new category is already the one shown.
  if (ShowsManagerOf(item) && !g_form->IsDestroying() && item->Category() >= 0) SelectCustomizingItem(item, false);
}

void RemoveCustomizingItem(TdxBarItem* item) {
  // IsDestroying keeps items that go during the dialog's own destruction from touching its lists.
  if (g_form && !g_form->IsDestroying() && item && item->BarManager() == g_form->BarManager()) g_form->RemoveItem(item);
}
