// A form with a bar manager for the command-bar tests, and helpers that build items,
// bars and links in a few lines.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/startup.h"
#include "bars/sub_items.h"
#include "framework/application.h"
#include "framework/form.h"

// The command bars' start-up for the whole test program.
class BarsEnvironment : public testing::Environment {
 public:
  void SetUp() override { dxBarStartup(); }
  void TearDown() override { dxBarShutdown(); }
};

class BarsTest : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    manager = new TdxBarManager(form.get());
    Application->OnException = TExceptionEvent(this, &BarsTest::Record);
  }
  void TearDown() override {
    Application->OnException = nullptr;
    form.reset();
  }

  TdxBarButton* Button(const std::string& caption, TShortCut shortcut = 0) {
    auto* button = new TdxBarButton(form.get());
    button->SetCaption(caption);
    button->SetShortCut(shortcut);
    return button;
  }
  // A drop-down button whose menu (its DropDownMenu) holds a button `entry`.
  TdxBarButton* DropDownButton(const std::string& caption, const std::string& entry) {
    TdxBarButton* button = Button(caption);
    button->SetButtonStyle(TdxBarButtonStyle::bsDropDown);
    auto* menu = new TdxBarPopupMenu(form.get());
    Link(menu->ItemLinks(), Button(entry));
    button->SetDropDownMenu(menu);
    return button;
  }
  TdxBarSubItem* SubItem(const std::string& caption) {
    auto* item = new TdxBarSubItem(form.get());
    item->SetCaption(caption);
    return item;
  }
  TdxBar* AddBar(const std::string& caption) {
    TdxBar* bar = manager->Bars().Add();
    bar->SetCaption(caption);
    return bar;
  }
  static TdxBarItemLink* Link(TdxBarItemLinks& links, TdxBarItem* item, bool begin_group = false) {
    TdxBarItemLink* link = links.Add();
    link->SetItem(item);
    link->SetBeginGroup(begin_group);
    return link;
  }
  void Record(TObject*, const Exception& e) { errors.push_back(e.Message()); }

  std::unique_ptr<TForm> form;
  TdxBarManager* manager = nullptr;
  std::vector<std::string> errors;
};

// Records the order in which handlers ran.
struct CallLog {
  std::vector<std::string> calls;
  void Item(TObject* sender) { calls.push_back("OnClick " + static_cast<TComponent*>(sender)->Name()); }
  void ClickItem(TObject*, TdxBarItem* item) { calls.push_back("OnClickItem " + item->Name()); }
};
