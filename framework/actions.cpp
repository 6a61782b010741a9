/*
 * Connects actions with the clients that follow them. A link registers itself with its action
 * through SetAction; a property setter that really changes a value then calls Change, which fires
 * OnChange on each registered link. Both sides hold plain pointers, so each destructor detaches
 * itself from the other side.
 */
#include "framework/actions.h"

#include <algorithm>

#include "framework/form.h"

TBasicAction::~TBasicAction() {
  // Clears the pointers directly, so a link that outlives the action does not call back into it
  // later.
  for (TActionLink* link : std::vector<TActionLink*>(clients_)) link->action_ = nullptr;
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterChanges(TActionLink* link) {
  if (std::find(clients_.begin(), clients_.end(), link) == clients_.end()) clients_.push_back(link);
}

void TBasicAction::UnRegisterChanges(TActionLink* link) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), link), clients_.end());
}

// Walks a copy, because an OnChange handler may register or unregister links and so alter
// clients_.
void TBasicAction::Change() {
  for (TActionLink* link : std::vector<TActionLink*>(clients_)) {
    if (link->OnChange) link->OnChange(this);
  }
}

// These setters go through Set, which returns early on an equal value and stores a new one before
// Change, so handlers already read the new value.
void TCustomAction::SetCaption(const std::string& value) { Set(caption_, value); }
void TCustomAction::SetChecked(bool value) { Set(checked_, value); }
void TCustomAction::SetEnabled(bool value) { Set(enabled_, value); }
void TCustomAction::SetHelpContext(int value) { Set(help_context_, value); }
void TCustomAction::SetHint(const std::string& value) { Set(hint_, value); }
void TCustomAction::SetImageIndex(int value) { Set(image_index_, value); }
void TCustomAction::SetShortCut(TShortCut value) { Set(shortcut_, value); }
void TCustomAction::SetVisible(bool value) { Set(visible_, value); }

bool TCustomAction::DoHint(std::string& hint) {
  bool can_show = true;
  if (OnHint) OnHint(this, hint, can_show);
  return can_show;
}

namespace {

// Offers the action to `control` and, when it declines, to each of its controls in turn.
bool OfferToControls(TControl* control, TBasicAction* action, const TControl* skip) {
  // Only the offer to skip itself is left out; its child controls are still visited, depth first.
  if (control != skip && control->ExecuteAction(action)) return true;
  auto* parent = dynamic_cast<TWinControl*>(control);
  if (!parent) return false;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    if (OfferToControls(parent->Controls(i), action, skip)) return true;
  }
  return false;
}

}  // namespace

// An assigned OnExecute takes precedence and ends the search. The active control is asked first
// and then passed as skip, so it is not asked twice.
bool THintAction::Execute() {
  if (TCustomAction::Execute()) return true;
  auto* form = dynamic_cast<TCustomForm*>(TWinControl::FromHandle(::GetActiveWindow()));
  if (!form) form = MainForm();
  if (!form) return false;
  TWinControl* active = form->ActiveControl();
  if (active && active->ExecuteAction(this)) return true;
  return OfferToControls(form, this, active);
}

TActionLink::~TActionLink() { SetAction(nullptr); }

// The old action is unregistered while action_ still points to it. Linking does not fire OnChange,
// so a client has to fetch the initial values itself.
void TActionLink::SetAction(TBasicAction* action) {
  if (action == action_) return;
  if (action_) action_->UnRegisterChanges(this);
  action_ = action;
  if (action_) action_->RegisterChanges(this);
}
