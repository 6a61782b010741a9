// Command items: the model of one command of a bar manager (caption, glyph, shortcut,
// hint, category, enabled state, visibility and the OnClick that runs it). Each placement
// on a bar or menu is an item link; each link on screen has an item control. Also the
// binding of an item to an action and the base of the items that carry text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bars/bar_types.h"
#include "framework/actions.h"
#include "framework/control.h"
#include "framework/menus.h"
#include "framework/picture.h"

class TdxBarItemActionLink;

// A flag that outlives its owner: watchers learn whether the owner still exists.
class TdxBarLiveness {
 public:
  TdxBarLiveness() : alive_(std::make_shared<bool>(true)) {}
  ~TdxBarLiveness() { *alive_ = false; }
  TdxBarLiveness(const TdxBarLiveness&) = delete;
  TdxBarLiveness& operator=(const TdxBarLiveness&) = delete;
  std::shared_ptr<const bool> Watch() const { return alive_; }

 private:
  std::shared_ptr<bool> alive_;
};
using TdxBarWatch = std::shared_ptr<const bool>;
inline bool Alive(const TdxBarWatch& watch) { return watch && *watch; }

class TdxBarItem : public TComponent {
 public:
  explicit TdxBarItem(TComponent* owner);
  ~TdxBarItem() override;

  TdxBarManager* BarManager() const { return manager_; }
  void SetBarManager(TdxBarManager* manager);

  // ---- published ----
  TBasicAction* Action() const;
  void SetAction(TBasicAction* action);
  TdxBarItemAlign Align() const { return align_; }
  void SetAlign(TdxBarItemAlign value);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  int Category() const { return category_; }
  void SetCategory(int value);
  // Stores the category without the range check (the category list is being changed).
  void SetCategoryDirect(int value) { category_ = value; }
  const std::string& Description() const { return description_; }
  void SetDescription(const std::string& value);
  // Enabled as read: while customizing every item with a category reads as enabled.
  bool Enabled() const;
  bool RawEnabled() const { return enabled_; }
  void SetEnabled(bool value);
  int HelpContext = 0;
  std::string Hint;
  TdxBarItemVisible Visible() const { return visible_; }
  void SetVisible(TdxBarItemVisible value);
  TNotifyEvent OnDestroy;

  // ---- published by the kinds that use them ----
  TBitmap& Glyph() { return glyph_; }
  void SetGlyph(const TBitmap& glyph) { glyph_.Assign(glyph); }
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int value);
  TShortCut ShortCut() const { return shortcut_; }
  void SetShortCut(TShortCut value);
  bool UnclickAfterDoing = true;
  TNotifyEvent OnClick;

  // ---- helpers ----
  int LinkCount() const { return static_cast<int>(links_.size()); }
  TdxBarItemLink* Links(int index) const;  // nullptr outside
  int Index() const;                       // in the manager's items
  // The first link whose control is active.
  virtual TdxBarItemLink* CurItemLink() const;
  bool HasControls() const;
  bool ImageIndexValid() const;
  bool IsOwnerFlat() const;
  // Visible to the user now: ivAlways, or ivInCustomizing while customizing.
  bool ShownNow() const;
  // The link whose control executes the item (set only during a click).
  TdxBarItemLink* ClickItemLink() const { return click_item_link_; }
  void SetClickItemLink(TdxBarItemLink* link) { click_item_link_ = link; }
  TdxBarWatch Watch() const { return liveness_.Watch(); }
  TdxBarItemActionLink* ActionLink() const { return action_link_.get(); }

  // ---- operations the kinds override ----
  virtual void BarManagerChanged() {}
  virtual bool CanClicked() const { return true; }
  virtual void CaptionChanged();
  virtual void EnabledChanged();
  virtual void GlyphChanged();
  // Whether the link's caption accelerator may select the item.
  virtual bool HasAccel(const TdxBarItemLink* link) const;
  virtual void BarNotification(TOperation operation, TdxBar* bar) { (void)operation, (void)bar; }
  virtual void ShortCutChanged();
  virtual void RepaintControls();
  virtual void RelayoutBars();
  virtual void VisibleChanged();
  // Whether a shortcut search may run the item by its ShortCut.
  virtual bool AcceptsShortCut() const { return true; }
  // Whether renaming the item carries its hint along (never for sub-items).
  virtual bool HintFollowsCaption() const { return true; }
  // The checked state of an action (buttons take it as Down).
  virtual bool ActionChecked() const { return false; }
  virtual void SetActionChecked(bool value) { (void)value; }
  // The Visible read while the form loaded takes effect (the manager's Loaded).
  void ApplyLoadedVisible();
  virtual void ActionChange(TObject* sender, bool check_defaults);
  virtual void AlignChanged();
  // The click chain: DoClick -> DirectClick (enabled only: OnClickItem, then Click) -> Click.
  virtual void DoClick();
  virtual void DirectClick();
  virtual void Click();

  // The link list (the links add and remove themselves).
  void AddLink(TdxBarItemLink* link);
  void RemoveLink(TdxBarItemLink* link);

  void Loaded() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void AssignTo(TPersistent& dest) const override;
  void GlyphBitmapChanged(TObject*) { GlyphChanged(); }

 private:
  void ActionChanged(TObject* sender) { ActionChange(sender, false); }
  TdxBarManager* manager_ = nullptr;
  std::unique_ptr<TdxBarItemActionLink> action_link_;
  TdxBarItemAlign align_ = TdxBarItemAlign::iaLeft;
  std::string caption_;
  int category_ = -1;
  std::string description_;
  bool enabled_ = true;
  TdxBarItemVisible visible_ = TdxBarItemVisible::ivAlways;
  bool pending_visible_ = false;  // a Visible read while loading waits for the links
  TBitmap glyph_;
  int image_index_ = -1;
  TShortCut shortcut_ = 0;
  std::vector<TdxBarItemLink*> links_;
  TdxBarItemLink* click_item_link_ = nullptr;
  TdxBarLiveness liveness_;
};

// Binds an item to a custom action.
class TdxBarItemActionLink : public TActionLink {
 public:
  explicit TdxBarItemActionLink(TdxBarItem* client) : client_(client) {}
  TdxBarItem* Client() const { return client_; }
  bool IsCaptionLinked() const override;
  bool IsCheckedLinked() const override;
  bool IsEnabledLinked() const override;
  bool IsHelpContextLinked() const override;
  bool IsHintLinked() const override;
  bool IsImageIndexLinked() const override;
  bool IsShortCutLinked() const override;
  bool IsVisibleLinked() const override;
  bool IsOnExecuteLinked() const override;
  // Each applies the action's value when the property is linked.
  void SetCaption(const std::string& value);
  void SetChecked(bool value);
  void SetEnabled(bool value);
  void SetHelpContext(int value);
  void SetHint(const std::string& value);
  void SetImageIndex(int value);
  void SetShortCut(TShortCut value);
  void SetVisible(bool value);
  void SetOnExecute(const TNotifyEvent& value);

 private:
  TCustomAction* Custom() const { return dynamic_cast<TCustomAction*>(Action()); }
  TdxBarItem* client_;
};

// Copies an item's properties into a custom action (OnClick becomes OnExecute).
void dxBarAssignItemToAction(TdxBarItem& item, TCustomAction& action);

// The base of the items that carry a text (edit and combo items).
class TdxBarWindowItem : public TdxBarItem {
 public:
  explicit TdxBarWindowItem(TComponent* owner) : TdxBarItem(owner) {}

  const std::string& Text() const { return text_; }
  virtual void SetText(const std::string& value);
  TNotifyEvent OnChange;
  TNotifyEvent OnCurChange;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  bool HideEditor = false;

  bool CanClicked() const override { return false; }
  virtual void Change();
  virtual void CurChange();
  virtual void Enter();
  virtual void Exit();
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  // The text in the editor of the active link's control when it edits, else Text.
  std::string CurText() const;
  // The active link only while its control's own editor has the focus.
  TdxBarItemLink* CurItemLink() const override;

 protected:
  std::string text_;
};
