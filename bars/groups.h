// Groups switch the Enabled and Visible state of a set of items and nested groups.
#pragma once

#include <string>
#include <vector>

#include "bars/bar_types.h"

class TdxBarGroup : public TComponent {
 public:
  explicit TdxBarGroup(TComponent* owner);
  ~TdxBarGroup() override;

  TdxBarManager* BarManager() const { return manager_; }
  void SetBarManager(TdxBarManager* manager);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  TdxBarItemVisible Visible() const { return visible_; }
  void SetVisible(TdxBarItemVisible value);

  int Count() const { return static_cast<int>(members_.size()); }
  TComponent* Items(int index) const;
  int IndexOf(const TComponent* member) const;
  // Ignores nullptr, a member already listed and anything that is neither an item nor a
  // group; raises 39012 "You cannot create recursive groups" for a group containing this.
  void Add(TComponent* member);
  void Remove(TComponent* member);
  void Move(int current_index, int new_index);
  // Whether the group holds `group`, directly or through nested groups.
  bool Contains(const TdxBarGroup* group) const;
  // Position in the manager's groups; setting moves it there.
  int Index() const;
  void SetIndex(int index);
  // Member names read from a form resource, resolved by Loaded.
  std::vector<std::string> PendingItemNames;
  void Loaded() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TdxBarManager* manager_ = nullptr;
  bool enabled_ = true;
  TdxBarItemVisible visible_ = TdxBarItemVisible::ivAlways;
  std::vector<TComponent*> members_;
};
