/*
 * Keeps an ordered list of items and nested groups and passes a change of Enabled or Visible down
 * to them, nested groups passing it on in turn. The list holds plain pointers the group does not
 * own: Add asks each member for a free notification, Notification drops a member being destroyed,
 * and Remove and the destructor take the request back. The order of the groups themselves lives in
 * the manager's list, which Index reads and SetIndex rebuilds.
 */
#include "bars/groups.h"

#include <algorithm>

#include "bars/items.h"
#include "bars/manager.h"
#include "bars/unit_routines.h"
#include "framework/format.h"
#include "framework/resstrings.h"

TdxBarGroup::TdxBarGroup(TComponent* owner) : TComponent(owner) {
  if (TdxBarManager* manager = dxBarManagerOfForm(owner)) SetBarManager(manager);
}

TdxBarGroup::~TdxBarGroup() {
  Destroying();
  // Members live on after the group, so each must forget it; a member freed later would otherwise
  // notify a destroyed object.
  for (TComponent* member : members_) member->RemoveFreeNotification(this);
  members_.clear();
  if (manager_) manager_->UnregisterGroup(this);
}

void TdxBarGroup::SetBarManager(TdxBarManager* manager) {
  if (manager == manager_) return;
  if (manager_) manager_->UnregisterGroup(this);
  manager_ = manager;
  if (manager_) manager_->RegisterGroup(this);
}

void TdxBarGroup::SetEnabled(bool value) {
  // Only a change is passed on. Setting the value the group already has leaves a member switched
  // on its own as it is, and a member added later keeps its state until the next change.
  // SetVisible follows the same rule.
  if (value == enabled_) return;
  enabled_ = value;
  for (TComponent* member : members_) {
    if (auto* item = dynamic_cast<TdxBarItem*>(member)) item->SetEnabled(value);
    if (auto* group = dynamic_cast<TdxBarGroup*>(member)) group->SetEnabled(value);
  }
}

void TdxBarGroup::SetVisible(TdxBarItemVisible value) {
  if (value == visible_) return;
  visible_ = value;
  for (TComponent* member : members_) {
    if (auto* item = dynamic_cast<TdxBarItem*>(member)) item->SetVisible(value);
    if (auto* group = dynamic_cast<TdxBarGroup*>(member)) group->SetVisible(value);
  }
}

TComponent* TdxBarGroup::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  return members_[static_cast<size_t>(index)];
}

int TdxBarGroup::IndexOf(const TComponent* member) const {
  auto it = std::find(members_.begin(), members_.end(), member);
  return it == members_.end() ? -1 : static_cast<int>(it - members_.begin());
}

bool TdxBarGroup::Contains(const TdxBarGroup* group) const {
  for (TComponent* member : members_) {
    auto* nested = dynamic_cast<TdxBarGroup*>(member);
    if (!nested) continue;
    if (nested == group || nested->Contains(group)) return true;
  }
  return false;
}

void TdxBarGroup::Add(TComponent* member) {
  if (!member || IndexOf(member) >= 0) return;
  auto* group = dynamic_cast<TdxBarGroup*>(member);
  if (!group && !dynamic_cast<TdxBarItem*>(member)) return;
  // Contains searches downward, so the new member is asked about this group: when A holds B,
  // B.Add(A) throws. Contains has no other stop, and a cycle would make it recurse without end.
  if (group && (group == this || group->Contains(this))) {
    throw EdxBarError(LoadResString(dxbar_strings::kRecursiveGroups));
  }
  members_.push_back(member);
  member->FreeNotification(this);
}

void TdxBarGroup::Remove(TComponent* member) {
  auto it = std::find(members_.begin(), members_.end(), member);
  if (it == members_.end()) return;
  members_.erase(it);
  member->RemoveFreeNotification(this);
}

void TdxBarGroup::Move(int current_index, int new_index) {
  TComponent* member = Items(current_index);
  // Called for its range check alone: a bad new_index throws here, before the erase, and the list
  // stays whole.
  Items(new_index);
  members_.erase(members_.begin() + current_index);
  // new_index counts in the list without the member: moving 0 to 2 in A B C leaves B C, then gives
  // B C A.
  members_.insert(members_.begin() + new_index, member);
}

int TdxBarGroup::Index() const {
  if (!manager_) return -1;
  const auto& groups = manager_->Groups();
  auto it = std::find(groups.begin(), groups.end(), this);
  return it == groups.end() ? -1 : static_cast<int>(it - groups.begin());
}

void TdxBarGroup::SetIndex(int index) {
  if (!manager_) return;
  int current = Index();
  if (current < 0 || current == index) return;
  // A local copy is reordered and range-checked first, so a bad index throws before the manager's
  // list is touched.
  std::vector<TdxBarGroup*> groups = manager_->Groups();
  if (index < 0 || index >= static_cast<int>(groups.size())) throw EListError(Format("List index out of bounds (%d)", index));
  groups.erase(groups.begin() + current);
  groups.insert(groups.begin() + index, this);
  for (TdxBarGroup* group : groups) manager_->UnregisterGroup(group);
  for (TdxBarGroup* group : groups) manager_->RegisterGroup(group);
}

void TdxBarGroup::Loaded() {
  TComponent::Loaded();
  TComponent* form = Owner();
  for (const std::string& name : PendingItemNames) {
    // A name the form does not know is skipped without an error.
    TComponent* member = form ? form->FindComponent(name) : nullptr;
    if (member) Add(member);
  }
  PendingItemNames.clear();
}

void TdxBarGroup::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // Compares pointers only, as the component is already being destroyed.
  members_.erase(std::remove(members_.begin(), members_.end(), component), members_.end());
}
