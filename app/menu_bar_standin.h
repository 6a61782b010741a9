// Until the command bars exist, the main window's bar items are shown as a plain menu
// bar: the same item definitions of the form resource (bar manager, buttons, sub-items
// and the bars' item links) build a Win32 menu with the same captions, short-cuts,
// enabled states and handlers. This whole file is replaced by the command bars.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/form_reader.h"
#include "framework/menus.h"

class TImageList;
class TdxBarItem;

class TdxBarItemLink : public TPersistent {
 public:
  TdxBarItem* Item = nullptr;
  bool BeginGroup = false;
  bool Visible = true;
};

class TdxBar : public TPersistent {
 public:
  std::string Caption;
  bool IsMainMenu = false;
  int Row = 0;
  std::vector<std::unique_ptr<TdxBarItemLink>> ItemLinks;
  TdxBarItemLink* AddLink();
};

class TdxBarItem : public TComponent {
 public:
  explicit TdxBarItem(TComponent* owner) : TComponent(owner) {}
  ~TdxBarItem() override;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Category = 0;
  std::string Hint;
  int ImageIndex = -1;
  TShortCut ShortCut = 0;
  TNotifyEvent OnClick;
  void Click();
  // A menu item showing this bar item (owned by the caller's menu).
  virtual TMenuItem* CreateMenuItem(TComponent* owner);

 protected:
  void ForgetMenuItem(TMenuItem* item);
  std::vector<TMenuItem*> menu_items_;

 private:
  void MenuItemClick(TObject*);
  std::string caption_;
  bool enabled_ = true;
};

class TdxBarButton : public TdxBarItem {
 public:
  explicit TdxBarButton(TComponent* owner) : TdxBarItem(owner) {}
};

class TdxBarSubItem : public TdxBarItem {
 public:
  explicit TdxBarSubItem(TComponent* owner) : TdxBarItem(owner) {}
  std::vector<std::unique_ptr<TdxBarItemLink>> ItemLinks;
  TdxBarItemLink* AddLink();
  TMenuItem* CreateMenuItem(TComponent* owner) override;
};

class TdxBarManager : public TComponent, public IFormChildContainer {
 public:
  explicit TdxBarManager(TComponent* owner);
  ~TdxBarManager() override;
  std::vector<std::unique_ptr<TdxBar>> Bars;
  std::vector<std::string> Categories;
  TImageList* Images = nullptr;
  TdxBar* AddBar();
  void AddFormChild(TComponent* child) override;
  void Loaded() override;
  TMainMenu* MainMenu() const { return menu_; }
  // Suspends (true) or resumes the redrawing of the bars; callers restore what they read.
  bool LockUpdate() const { return lock_update_; }
  void SetLockUpdate(bool value) { lock_update_ = value; }

 private:
  TMainMenu* menu_ = nullptr;
  bool lock_update_ = false;
};

void RegisterBarStandInClasses();
