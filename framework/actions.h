// Actions: commands shared by several controls. An action link binds a client (a menu
// entry, a bar item) to an action: the client follows the action's changes and runs the
// action when it is clicked.
#pragma once

#include <string>
#include <vector>

#include "classes.h"
#include "menus.h"

class TActionLink;

class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
  ~TBasicAction() override;

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;
  // Runs OnExecute; false when it is not assigned.
  virtual bool Execute();
  // Runs OnUpdate; false when it is not assigned.
  virtual bool Update();

  void RegisterChanges(TActionLink* link);
  void UnRegisterChanges(TActionLink* link);

 protected:
  // Tells every linked client that the action changed.
  void Change();

 private:
  std::vector<TActionLink*> clients_;
};

using THintEvent = TEvent<TObject*, std::string&, bool&>;

class TCustomAction : public TBasicAction {
 public:
  explicit TCustomAction(TComponent* owner) : TBasicAction(owner) {}

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  int HelpContext() const { return help_context_; }
  void SetHelpContext(int value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int value);
  TShortCut ShortCut() const { return shortcut_; }
  void SetShortCut(TShortCut value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);

  // May change the hint text shown for the action, or decline it (false).
  THintEvent OnHint;
  bool DoHint(std::string& hint);

 private:
  template <class T>
  void Set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Change();
  }
  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  int help_context_ = 0;
  std::string hint_;
  int image_index_ = -1;
  TShortCut shortcut_ = 0;
  bool visible_ = true;
};

// The action a form resource names.
class TAction : public TCustomAction {
 public:
  explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

// The application's status hint as an action: executing it offers it to the active form,
// its active control first and then every control, until one handles it (a status bar
// that shows hints).
class THintAction : public TCustomAction {
 public:
  explicit THintAction(TComponent* owner) : TCustomAction(owner) {}
  bool Execute() override;
};

// Binds one client to an action. OnChange fires when the action changes.
class TActionLink : public TObject {
 public:
  TActionLink() = default;
  ~TActionLink() override;

  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* action);
  TNotifyEvent OnChange;

  virtual bool Execute() { return action_ && action_->Execute(); }
  virtual bool Update() { return action_ && action_->Update(); }

  // Whether the client's property follows the action (true for a custom action).
  virtual bool IsCaptionLinked() const { return IsCustom(); }
  virtual bool IsCheckedLinked() const { return IsCustom(); }
  virtual bool IsEnabledLinked() const { return IsCustom(); }
  virtual bool IsHelpContextLinked() const { return IsCustom(); }
  virtual bool IsHintLinked() const { return IsCustom(); }
  virtual bool IsImageIndexLinked() const { return IsCustom(); }
  virtual bool IsShortCutLinked() const { return IsCustom(); }
  virtual bool IsVisibleLinked() const { return IsCustom(); }
  virtual bool IsOnExecuteLinked() const { return action_ != nullptr; }

 private:
  friend class TBasicAction;
  bool IsCustom() const { return dynamic_cast<TCustomAction*>(action_) != nullptr; }
  TBasicAction* action_ = nullptr;
};
