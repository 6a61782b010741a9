// The form the driven bar tests work in: a flat bar manager on a form, bars docked at its
// top, and what reaches the application's exception handler kept in `errors`.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/item_control.h"
#include "bars/manager.h"
#include "framework/application.h"
#include "framework/form.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"

class BarTestForm : public testing::Test {
 protected:
  // The form at (100, 100), `width` × `height`, and its manager.
  void MakeForm(int width, int height) {
    Application->OnException = TExceptionEvent::FromCallable([this](TObject*, const Exception& e) {
      errors.push_back(e.Message());
    });
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, width, height);
    manager = new TdxBarManager(form.get());
    manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  }
  // A bar docked at the top of the form (the main menu when `main_menu`).
  TdxBar* AddTopBar(const std::string& caption, bool main_menu = false) {
    TdxBar* added = manager->Bars().Add();
    added->SetCaption(caption);
    if (main_menu) added->SetIsMainMenu(true);
    added->SetDockingStyle(TdxBarDockingStyle::dsTop);
    return added;
  }
  void TearDown() override {
    form.reset();
    Application->OnException = nullptr;
  }
  // Shows the form with `shown` and brings it to the front.
  void ShowWith(TdxBar* shown) {
    shown->SetVisible(true);
    form->Show();
    ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
    PumpFor(50);
  }
  // The item of the selected control of a bar window (nullptr when none is selected).
  static TdxBarItem* SelectedItemOf(TCustomdxBarControl* window) {
    TdxBarItemControl* control = window ? window->SelectedControl() : nullptr;
    return control ? control->Item() : nullptr;
  }

  std::unique_ptr<TForm> form;
  TdxBarManager* manager = nullptr;
  std::vector<std::string> errors;
};
