/*
 * Implements the command item: one set of properties shared by many links, each of which may have
 * a control on screen. A setter stores its value and calls a matching change method, which walks
 * the item's links, tells the controls that exist and in most cases informs the manager. While a
 * form loads, several of these notifications are held back, and a loaded visibility is applied
 * later through ApplyLoadedVisible. Clicks pass through the manager before they reach the item's
 * own handler or its action. An attached action feeds its values in through ActionChange, and the
 * action link overwrites a property only while item and action still agree on it.
 */
#include "bars/items.h"

#include <algorithm>

#include "bars/bar_control.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/hint.h"
#include "framework/strings.h"

namespace {

// The caption as a hint's short part: its first "&" and its first "..." removed.
std::string HintTextOf(const std::string& caption) {
  // Only the first match of each is cut: "&Open..." gives "Open", and "Save && Close" gives "Save
  // & Close".
  std::string text = caption;
  size_t amp = text.find('&');
  if (amp != std::string::npos) text.erase(amp, 1);
  size_t dots = text.find("...");
  if (dots != std::string::npos) text.erase(dots, 3);
  return text;
}

// An owner that is not a form, or a form without a manager of its own, falls back to the first
// manager in the global list.
TdxBarManager* ManagerFor(TComponent* owner) {
  if (auto* form = dynamic_cast<TCustomForm*>(owner)) {
    if (TdxBarManager* manager = dxBarManagerOfForm(form)) return manager;
  }
  return TdxBarManagerList::Items(0);
}

// A control painting itself selected on a bar in menu mode is left alone.
bool BusyInMenu(TdxBarItemControl* control) {
  TCustomdxBarControl* bar = control->BarControl();
  return bar && bar->IsActive() && bar->SelectedControl() == control;
}

}  // namespace

// ---- creation and destruction --------------------------------------------------------

TdxBarItem::TdxBarItem(TComponent* owner) : TComponent(owner) {
  // During construction the virtual BarManagerChanged called from here resolves to the base
  // version, so a derived kind does not see this first assignment.
  SetBarManager(ManagerFor(owner));
  // Edits made directly to the bitmap returned by Glyph() also reach the controls through this
  // handler.
  glyph_.OnChange = TNotifyEvent(this, &TdxBarItem::GlyphBitmapChanged);
}

TdxBarItem::~TdxBarItem() {
  Destroying();
  // The handler runs while the links and the manager are still attached, so it can inspect them.
  // An exception must not leave a destructor, as that would end the program, so it is passed to
  // the application here.
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  }
  dxBarRemoveTemporaryItem(this);
  while (!links_.empty()) delete links_.back();  // each leaves its collection and this list
  if (manager_) manager_->RemoveItem(this);
  if (action_link_) action_link_->SetAction(nullptr);
}

void TdxBarItem::SetBarManager(TdxBarManager* manager) {
  // The old manager drops the item before the pointer changes, and BarManagerChanged runs once the
  // new one has it registered.
  if (manager == manager_) return;
  if (manager_) manager_->RemoveItem(this);
  manager_ = manager;
  if (manager_) manager_->AddItem(this);
  BarManagerChanged();
}

// ---- properties ----------------------------------------------------------------------

TBasicAction* TdxBarItem::Action() const { return action_link_ ? action_link_->Action() : nullptr; }

// One action link is reused for successive actions. The free notification is taken from the old
// action before the switch and requested from the new one at the end, so that Notification can
// detach an action that is destroyed first. If the action is still loading, its values only fill
// properties that pass the default checks in ActionChange; otherwise they replace the item's
// values.
void TdxBarItem::SetAction(TBasicAction* action) {
  if (!action) {
    if (action_link_ && action_link_->Action()) action_link_->Action()->RemoveFreeNotification(this);
    action_link_.reset();
    return;
  }
  if (!action_link_) action_link_ = std::make_unique<TdxBarItemActionLink>(this);
  if (action_link_->Action()) action_link_->Action()->RemoveFreeNotification(this);
  action_link_->SetAction(action);
  action_link_->OnChange = TNotifyEvent(this, &TdxBarItem::ActionChanged);
  ActionChange(action, action->IsLoading());
  action->FreeNotification(this);
}

void TdxBarItem::SetAlign(TdxBarItemAlign value) {
  if (value == align_) return;
  align_ = value;
  AlignChanged();
}

void TdxBarItem::SetCaption(const std::string& value) {
  if (value == caption_) return;
  // This must be decided before caption_ changes, because the hint is compared with the old
  // caption. With caption "&Open..." and hint "Open|Opens a file", a new caption "&Load..." gives
  // "Load|Opens a file"; a hint whose short part was worded differently stays as it is.
  bool hint_follows = HintFollowsCaption() && (Hint.empty() || GetShortHint(Hint) == HintTextOf(caption_));
  caption_ = value;
  if (!IsLoading() && hint_follows) {
    size_t bar = Hint.find('|');
    Hint = bar == std::string::npos ? HintTextOf(value) : HintTextOf(value) + Hint.substr(bar);
  }
  CaptionChanged();
}

void TdxBarItem::SetCategory(int value) {
  if (value == category_) return;
  // While loading, the value is stored unchecked and nobody is notified. Afterwards a value
  // outside the manager's categories is silently ignored, including -1, so only SetCategoryDirect
  // can store it then.
  if (IsLoading()) {
    category_ = value;
    return;
  }
  if (!manager_ || value < 0 || value >= manager_->Categories().Count()) return;
  category_ = value;
  manager_->CategoriesChanged();
  manager_->ItemCategoryChanged(this);
}

void TdxBarItem::SetDescription(const std::string& value) {
  if (value == description_) return;
  description_ = value;
  if (manager_) manager_->ItemChanged(this);
}

bool TdxBarItem::Enabled() const {
  // The stored flag is left untouched and counts again when customizing ends; RawEnabled reads it
  // at any time.
  if (manager_ && manager_->IsCustomizing() && !manager_->IsDesigning() && category_ > -1) return true;
  return enabled_;
}

void TdxBarItem::SetEnabled(bool value) {
  // The comparison uses the stored flag, not Enabled(), so a change made while customizing is kept
  // even though the item reads as enabled throughout.
  if (value == enabled_) return;
  enabled_ = value;
  if (!IsLoading()) EnabledChanged();
}

void TdxBarItem::SetVisible(TdxBarItemVisible value) {
  if (value == visible_) return;
  visible_ = value;
  // The new value can be read at once, but links and controls do not react until
  // ApplyLoadedVisible runs.
  if (IsLoading()) {
    pending_visible_ = true;
    return;
  }
  VisibleChanged();
}

void TdxBarItem::ApplyLoadedVisible() {
  if (!pending_visible_) return;
  // Cleared first, so one loaded value triggers VisibleChanged once however often this is called.
  pending_visible_ = false;
  VisibleChanged();
}

void TdxBarItem::SetImageIndex(int value) {
  if (value == image_index_) return;
  image_index_ = value;
  GlyphChanged();
}

void TdxBarItem::SetShortCut(TShortCut value) {
  if (value == shortcut_) return;
  shortcut_ = value;
  if (!IsLoading()) ShortCutChanged();
}

// ---- helpers -------------------------------------------------------------------------

TdxBarItemLink* TdxBarItem::Links(int index) const {
  if (index < 0 || index >= LinkCount()) return nullptr;
  return links_[static_cast<size_t>(index)];
}

int TdxBarItem::Index() const { return manager_ ? manager_->IndexOfItem(this) : -1; }

TdxBarItemLink* TdxBarItem::CurItemLink() const {
  for (TdxBarItemLink* link : links_) {
    if (link->Control() && link->Control()->Active()) return link;
  }
  return nullptr;
}

bool TdxBarItem::HasControls() const {
  return std::any_of(links_.begin(), links_.end(), [](TdxBarItemLink* link) { return link->Control() != nullptr; });
}

// The default index -1 fails the range test, so an item without an image is never valid here.
bool TdxBarItem::ImageIndexValid() const {
  return manager_ && manager_->Images() && image_index_ >= 0 && image_index_ < manager_->Images()->Count();
}

bool TdxBarItem::IsOwnerFlat() const { return manager_ && manager_->IsFlat(); }

bool TdxBarItem::ShownNow() const {
  switch (visible_) {
    case TdxBarItemVisible::ivAlways:
      return true;
    case TdxBarItemVisible::ivInCustomizing:
      return manager_ && manager_->IsCustomizingOrDesigning();
    default:
      return false;
  }
}

void TdxBarItem::AddLink(TdxBarItemLink* link) {
  // A link that registers twice is kept once, in its first position.
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TdxBarItem::RemoveLink(TdxBarItemLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
  // Without this the item would keep pointing at a link that has left it during a click.
  if (click_item_link_ == link) click_item_link_ = nullptr;
}

// ---- notifications to the controls ---------------------------------------------------

void TdxBarItem::CaptionChanged() {
  // The loop runs over a copy because a control's reaction may add or remove links, which would
  // invalidate iterators into links_. The other notification loops do the same.
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(links_)) {
    // A link with its own caption does not show the item's, so its control has nothing to update.
    if (!(link->UserDefine() & udCaption) && link->Control()) link->Control()->CaptionChanged();
  }
  if (manager_) manager_->ItemChanged(this);
}

void TdxBarItem::EnabledChanged() {
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(links_)) {
    if (link->Control()) link->Control()->EnabledChanged();
  }
}

void TdxBarItem::GlyphChanged() {
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(links_)) {
    if (!(link->UserDefine() & udGlyph) && link->Control()) link->Control()->GlyphChanged();
  }
  if (manager_) manager_->ItemChanged(this);
}

void TdxBarItem::ShortCutChanged() {
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(links_)) {
    if (link->Control()) link->Control()->ShortCutChanged();
  }
  if (manager_) manager_->ItemChanged(this);
}

void TdxBarItem::RepaintControls() {
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(links_)) {
    if (link->Control() && !BusyInMenu(link->Control())) link->Control()->Repaint();
  }
}

// The layout is requested once per link, so a bar holding two links to this item is laid out
// twice.
void TdxBarItem::RelayoutBars() {
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(links_)) {
    TdxBarItemControl* control = link->Control();
    if (control && !BusyInMenu(control) && control->BarControl()) control->BarControl()->Relayout();
  }
}

void TdxBarItem::AlignChanged() {
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(links_)) {
    if (link->Control()) link->Control()->AlignChanged();
  }
}

void TdxBarItem::VisibleChanged() {
  if (manager_ && manager_->IsDesigning()) return;
  // The previous lock state is remembered rather than assumed false, so a caller that already
  // holds the lock still has it afterwards.
  bool locked = manager_ && manager_->LockUpdate();
  if (manager_) manager_->SetLockUpdate(true);
  // The destructor gives the lock back on every way out, including the early return in the loop.
  // It keeps its own manager pointer, so it does not need the item to be alive.
  struct Restore {
    TdxBarManager* manager;
    bool locked;
    ~Restore() {
      if (manager) manager->SetLockUpdate(locked);
    }
  } restore{manager_, locked};
  TdxBarWatch alive = Watch();
  for (TdxBarItemLink* link : std::vector<TdxBarItemLink*>(links_)) {
    // Creating or destroying controls in an earlier round may have destroyed the item; the loop
    // then stops before it uses another link.
    if (!Alive(alive)) return;
    // The collection's derived lists are refreshed first, so the control work below meets them
    // with the new visibility.
    link->Links()->RebuildLists();
    if (ShownNow()) {
      // The link is marked as used without raising its use count.
      link->NoteUsed(false);
      link->CreateControl();
      if (link->Control() && link->Control()->BarControl()) link->Control()->VisibleChanged();
    } else {
      link->NoteUnused();
      if (TdxBarItemControl* control = link->Control()) {
        // The window is fetched before DestroyControl, since the control cannot be asked for it
        // afterwards.
        TCustomdxBarControl* bar = control->BarControl();
        link->DestroyControl();
        if (bar && dxBarIsBarControl(bar)) bar->Relayout();
      }
    }
  }
  if (manager_) manager_->ItemChanged(this);
}

// The base rule ignores the link: a disabled item does not respond to its caption accelerator.
bool TdxBarItem::HasAccel(const TdxBarItemLink*) const { return Enabled(); }

// ---- the click chain -----------------------------------------------------------------

void TdxBarItem::DoClick() {
  // Kinds whose CanClicked is false, such as the text items, stop here; calling DirectClick skips
  // that test.
  if (CanClicked()) DirectClick();
}

void TdxBarItem::DirectClick() {
  if (!Enabled()) return;
  // The manager's click handling may destroy the item. The watch is a shared flag held on the
  // stack, so it can still be read then, and Click is left out.
  TdxBarWatch alive = Watch();
  if (manager_) manager_->ClickItem(this);
  if (Alive(alive)) Click();
}

void TdxBarItem::Click() {
  TBasicAction* action = Action();
  // A handler of the item's own takes precedence over the action. If OnClick merely equals the
  // action's OnExecute, the click goes through the action instead, so the handler is not called
  // directly as well. In design mode the action is not executed.
  if (OnClick && (!action || !(action->OnExecute == OnClick))) {
    OnClick(this);
  } else if (action_link_ && !(manager_ && manager_->IsDesigning())) {
    action_link_->Execute();
  }
}

// ---- actions -------------------------------------------------------------------------

void TdxBarItem::ActionChange(TObject* sender, bool check_defaults) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // With check_defaults a caption already set on the item is kept and only an empty one is filled.
  // In a full copy the caption precedes the hint because SetCaption may rewrite Hint, and the
  // action's own hint has to win.
  if (!check_defaults || caption_.empty()) SetCaption(action->Caption());
  if (!check_defaults || !ActionChecked()) SetActionChecked(action->Checked());
  if (!check_defaults || !Enabled()) SetEnabled(action->Enabled());
  if (!check_defaults || HelpContext == 0) HelpContext = action->HelpContext();
  if (!check_defaults || Hint.empty()) Hint = action->Hint();
  if (!check_defaults || image_index_ == -1) SetImageIndex(action->ImageIndex());
  if (!check_defaults || shortcut_ == 0) SetShortCut(action->ShortCut());
  if (!check_defaults || visible_ == TdxBarItemVisible::ivAlways) SetVisible(dxBarVisibleFromBoolean(action->Visible()));
  // Taking over OnExecute makes the two handlers equal, which Click recognises as a reason to run
  // the action.
  if (!check_defaults || !OnClick) OnClick = action->OnExecute;
}

void dxBarAssignItemToAction(TdxBarItem& item, TCustomAction& action) {
  action.SetCaption(item.Caption());
  action.SetChecked(item.ActionChecked());
  action.SetEnabled(item.Enabled());
  action.SetHelpContext(item.HelpContext);
  action.SetHint(item.Hint);
  action.SetImageIndex(item.ImageIndex());
  action.SetShortCut(item.ShortCut());
  // An action knows only visible or not, so ivInCustomizing matches neither line and leaves the
  // action's Visible unchanged.
  if (item.Visible() == TdxBarItemVisible::ivNever) action.SetVisible(false);
  if (item.Visible() == TdxBarItemVisible::ivAlways) action.SetVisible(true);
  action.OnExecute = item.OnClick;
}

void TdxBarItem::AssignTo(TPersistent& dest) const {
  if (auto* action = dynamic_cast<TCustomAction*>(&dest)) {
    dxBarAssignItemToAction(const_cast<TdxBarItem&>(*this), *action);
    return;
  }
  TComponent::AssignTo(dest);
}

void TdxBarItem::Loaded() {
  TComponent::Loaded();
  // Values read with the form take precedence, so the action is applied with the default checks
  // on.
  if (TBasicAction* action = Action()) ActionChange(action, true);
}

void TdxBarItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Relies on the FreeNotification request in SetAction. The null test matters because an item
  // without action would otherwise match a null component.
  if (operation == TOperation::opRemove && component && component == Action()) SetAction(nullptr);
}

// A property counts as linked while the item's value equals the action's. If both captions are
// "Open" and the item is renamed "Load", later caption changes of the action pass it by. The base
// test comes first, so Custom() is dereferenced only when that test succeeds. The tests below
// follow the same pattern.
bool TdxBarItemActionLink::IsCaptionLinked() const {
  return TActionLink::IsCaptionLinked() && client_->Caption() == Custom()->Caption();
}
bool TdxBarItemActionLink::IsCheckedLinked() const {
  return TActionLink::IsCheckedLinked() && client_->ActionChecked() == Custom()->Checked();
}
bool TdxBarItemActionLink::IsEnabledLinked() const {
  return TActionLink::IsEnabledLinked() && client_->Enabled() == Custom()->Enabled();
}
bool TdxBarItemActionLink::IsHelpContextLinked() const {
  return TActionLink::IsHelpContextLinked() && client_->HelpContext == Custom()->HelpContext();
}
bool TdxBarItemActionLink::IsHintLinked() const {
  return TActionLink::IsHintLinked() && client_->Hint == Custom()->Hint();
}
bool TdxBarItemActionLink::IsImageIndexLinked() const {
  return TActionLink::IsImageIndexLinked() && client_->ImageIndex() == Custom()->ImageIndex();
}
bool TdxBarItemActionLink::IsShortCutLinked() const {
  return TActionLink::IsShortCutLinked() && client_->ShortCut() == Custom()->ShortCut();
}
bool TdxBarItemActionLink::IsVisibleLinked() const {
  return TActionLink::IsVisibleLinked() && client_->Visible() == dxBarVisibleFromBoolean(Custom()->Visible());
}
bool TdxBarItemActionLink::IsOnExecuteLinked() const {
  return TActionLink::IsOnExecuteLinked() && client_->OnClick == Action()->OnExecute;
}

// The link test compares against the action's present value, so this has to be called while the
// action still holds the old one; after the switch the item would look unlinked. This holds for
// each setter below.
void TdxBarItemActionLink::SetCaption(const std::string& value) {
  if (IsCaptionLinked()) client_->SetCaption(value);
}
void TdxBarItemActionLink::SetChecked(bool value) {
  if (IsCheckedLinked()) client_->SetActionChecked(value);
}
void TdxBarItemActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) client_->SetEnabled(value);
}
void TdxBarItemActionLink::SetHelpContext(int value) {
  if (IsHelpContextLinked()) client_->HelpContext = value;
}
void TdxBarItemActionLink::SetHint(const std::string& value) {
  if (IsHintLinked()) client_->Hint = value;
}
void TdxBarItemActionLink::SetImageIndex(int value) {
  if (IsImageIndexLinked()) client_->SetImageIndex(value);
}
void TdxBarItemActionLink::SetShortCut(TShortCut value) {
  if (IsShortCutLinked()) client_->SetShortCut(value);
}
void TdxBarItemActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) client_->SetVisible(dxBarVisibleFromBoolean(value));
}
void TdxBarItemActionLink::SetOnExecute(const TNotifyEvent& value) {
  if (IsOnExecuteLinked()) client_->OnClick = value;
}

// ---- items with a text ---------------------------------------------------------------

void TdxBarWindowItem::SetText(const std::string& value) {
  // Setting the same text again fires nothing, which also ends the recursion when an OnChange
  // handler assigns the text it was given.
  if (value == text_) return;
  text_ = value;
  // The new text is shown before OnChange runs, and the second repaint picks up whatever the
  // handler changed.
  RepaintControls();
  Change();
  RepaintControls();
}

void TdxBarWindowItem::Change() {
  if (!IsLoading() && OnChange) OnChange(this);
}
void TdxBarWindowItem::CurChange() {
  if (OnCurChange) OnCurChange(this);
}
void TdxBarWindowItem::Enter() {
  if (OnEnter) OnEnter(this);
}
void TdxBarWindowItem::Exit() {
  if (OnExit) OnExit(this);
}
// The key is passed by reference, so a handler can replace it for the caller.
void TdxBarWindowItem::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TdxBarWindowItem::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TdxBarWindowItem::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

std::string TdxBarWindowItem::CurText() const {
  // The base lookup is called on purpose: the override below accepts only a control that is
  // editing in its own window, while here EditorText itself decides whether there is editor text.
  // Without it the stored text is returned.
  TdxBarItemLink* link = TdxBarItem::CurItemLink();
  std::string text;
  if (link && link->Control() && link->Control()->EditorText(text)) return text;
  return text_;
}

TdxBarItemLink* TdxBarWindowItem::CurItemLink() const {
  // Only the first active link is considered; if its control is not editing, the result is nullptr
  // and no other link is tried.
  TdxBarItemLink* link = TdxBarItem::CurItemLink();
  if (link && link->Control() && link->Control()->HasOwnWindow() && link->Control()->Editing()) return link;
  return nullptr;
}
