// Components: ownership, names and notifications.
#include <algorithm>

#include "framework/classes.h"
#include "framework/format.h"
#include "framework/strings.h"

namespace {

// ASCII letters, digits and underscores, not starting with a digit: "Edit1" passes, "1Edit" does
// not.
bool IsValidIdent(const std::string& name) {
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.empty() || !alpha(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return alpha(c) || digit(c); });
}

void Erase(std::vector<TComponent*>& list, TComponent* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

// By now the derived parts are already destroyed, so those notified may compare the pointer but
// must not use it as its former class.
TComponent::~TComponent() {
  Destroying();
  // Everyone who asked to be told hears of it, last asker first.
  while (!free_notifies_.empty()) {
    TComponent* other = free_notifies_.back();
    // Unlinked on both sides before the call, so the loop moves on even if the handler changes the
    // list.
    free_notifies_.pop_back();
    Erase(other->free_notifies_, this);
    other->Notification(this, TOperation::opRemove);
  }
  // Owned components are freed in reverse order of insertion, without telling their
  // siblings (the owner is going away with all of them).
  while (!components_.empty()) {
    TComponent* child = components_.back();
    components_.pop_back();
    // With no owner set, the child's destructor does not call back into RemoveComponent on this
    // half-destroyed owner.
    child->owner_ = nullptr;
    delete child;
  }
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  // An empty name is allowed and skips both checks, so many siblings can be unnamed.
  if (!name.empty() && !IsValidIdent(name)) {
    throw EComponentError("'" + name + "' is not a valid component name");
  }
  if (owner_ && !name.empty()) {
    TComponent* other = owner_->FindComponent(name);
    // Finding itself is no clash, so a component can change just the case of its name, from
    // "edit1" to "Edit1".
    if (other && other != this) throw EComponentError(Format("A component named %s already exists", name));
  }
  name_ = name;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    if (SameText(c->name_, name)) return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->owner_ == this) return;
  // Checked before the component leaves its old owner, so a clash raises with the ownership
  // unchanged.
  if (!component->name_.empty() && FindComponent(component->name_)) {
    throw EComponentError(Format("A component named %s already exists", component->name_));
  }
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  NotifyAll(component, TOperation::opInsert);
}

void TComponent::AnnounceToOwner() {
  if (owner_) owner_->NotifyAll(this, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->owner_ != this) return;
  // Sent while the component is still in the list and has its owner; the links are cut afterwards.
  NotifyAll(component, TOperation::opRemove);
  Erase(components_, component);
  component->owner_ = nullptr;
}

// The link is recorded on both sides, so whichever of the two is freed first tells the other and
// no dead pointer stays in a list. Asking twice adds nothing.
void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(free_notifies_.begin(), free_notifies_.end(), component) == free_notifies_.end()) {
    free_notifies_.push_back(component);
  }
  if (std::find(component->free_notifies_.begin(), component->free_notifies_.end(), this) ==
      component->free_notifies_.end()) {
    component->free_notifies_.push_back(this);
  }
}

// Requests are not counted: one call ends the link in both directions, however often it was asked
// for.
void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  Erase(free_notifies_, component);
  Erase(component->free_notifies_, this);
}

void TComponent::SetLoading(bool loading) {
  if (loading) {
    state_ |= csLoading;
  } else {
    state_ &= ~static_cast<unsigned>(csLoading);
  }
}

void TComponent::Loaded() { SetLoading(false); }

bool TComponent::ExecuteAction(TBasicAction*) { return false; }

// The owner hears of it and passes it on to what it owns.
void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component) RemoveFreeNotification(component);
  for (size_t i = components_.size(); i-- > 0;) {
    // A handler may remove components during the walk, so the index is checked again before use.
    if (i < components_.size()) components_[i]->Notification(component, operation);
  }
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) { Notification(component, operation); }
