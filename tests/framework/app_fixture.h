// Routes the application's exceptions into a list for the time of a test; PumpUntil
// pumps messages until a condition holds.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/application.h"
#include "tests/engine_support/pump.h"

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

  std::vector<Caught> caught;
};
