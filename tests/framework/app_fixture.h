// Routes the application's exceptions into a list for the time of a test, and pumps
// messages until a condition holds.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/application.h"

class ApplicationTest : public testing::Test {
 protected:
  struct Caught {
    TObject* sender;
    std::string class_name;
    std::string message;
  };

  void SetUp() override {
    Application->OnException = TExceptionEvent(this, &ApplicationTest::Record);
  }
  void TearDown() override { Application->OnException = nullptr; }

  void Record(TObject* sender, const Exception& e) { caught.push_back({sender, e.ClassName(), e.Message()}); }

  // Pumps until done() or the time is up; true when done.
  static bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 5000) {
    DWORD start = ::GetTickCount();
    while (!done()) {
      if (::GetTickCount() - start > timeout_ms) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Application->ProcessMessages();
    }
    return true;
  }

  std::vector<Caught> caught;
};
