#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "controls/tray_icon.h"
#include "framework/application.h"
#include "framework/form.h"

namespace {

// A form with the tray icon the main window has: minimise to the tray, close normally.
class TrayIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 100);
    tray = new TStTrayIcon(form.get());
    tray->MinimizeToTray = true;
    tray->CloseToTray = false;
    form->Show();
    tray->Loaded();  // as after reading the form resource: the icon is added
  }
  void TearDown() override { form.reset(); }

  // What the notification area sends when the user acts on the icon.
  void Notify(UINT message, LPARAM mouse_message) {
    ::SendMessageW(tray->CallbackWindow(), message, 2, mouse_message);
    Application->ProcessMessages();
  }

  std::unique_ptr<TForm> form;
  TStTrayIcon* tray = nullptr;
};

TEST_F(TrayIcon, OnlyItsCallbackMessageIsAClickAndTheShiftStateIsTheKeyboards) {
  std::vector<TShiftState> clicks;
  tray->OnClick = TTrayClickEvent::FromCallable([&](TObject*, TMouseButton, TShiftState shift) { clicks.push_back(shift); });
  Notify(WM_USER + 1, WM_LBUTTONDOWN);
  EXPECT_TRUE(clicks.empty());
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  Notify(kTrayCallbackMessage, WM_LBUTTONDOWN);
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  Notify(kTrayCallbackMessage, WM_MBUTTONDOWN);
  // The icon id in wParam (2) is no shift state.
  EXPECT_EQ(clicks, (std::vector<TShiftState>{ssShift, 0}));
}

TEST_F(TrayIcon, MinimiseHidesToTheTrayAndADoubleClickRestoresUnlessTheHandlerSaysNo) {
  ASSERT_TRUE(tray->IconAdded());
  bool restore = false;
  tray->OnDblClick = TTrayDblClickEvent::FromCallable(
      [&](TObject*, TMouseButton, TShiftState, bool& restore_app) { restore_app = restore; });
  ::SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(::IsWindowVisible(form->Handle()));
  EXPECT_FALSE(::IsIconic(form->Handle()));
  Notify(kTrayCallbackMessage, WM_LBUTTONDBLCLK);
  EXPECT_FALSE(::IsWindowVisible(form->Handle()));
  restore = true;
  Notify(kTrayCallbackMessage, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(::IsWindowVisible(form->Handle()));
}

TEST_F(TrayIcon, CloseGoesThroughTheOwnersCloseQuery) {
  bool allow = false;
  form->OnCloseQuery = TCloseQueryEvent::FromCallable([&](TObject*, bool& can_close) { can_close = allow; });
  TMenuItem* close = tray->PopupMenu()->Items().Items(0);
  ASSERT_EQ(close->Caption(), "&Close");
  close->Click();
  Application->ProcessMessages();
  EXPECT_TRUE(form->Visible());
  allow = true;
  close->Click();
  Application->ProcessMessages();
  EXPECT_FALSE(form->Visible());
}

TEST_F(TrayIcon, OnePerApplicationAndTheTipIsCutTo63Characters) {
  EXPECT_THROW(TStTrayIcon second(nullptr), EStTrayIconError);
  tray->SetHint(std::string(70, 'x'));
  EXPECT_EQ(tray->TipText(), std::string(63, 'x'));
}

}  // namespace
