// The program's global settings live under a key of these tests while they run, so that
// the dialogs under test never change the real program's settings.
#include <gtest/gtest.h>
#include <windows.h>

#include "engine/global_config.h"

namespace {

constexpr const char* kTestKey = "SOFTWARE\\Tormhollow\\ParloxAppTests";

class TestSettings : public ::testing::Environment {
 public:
  void SetUp() override {
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTestKey);
    previous_ = GlobalSettings;
    GlobalSettings = new TGlobalConfig(kTestKey);
  }
  void TearDown() override {
    delete GlobalSettings;
    GlobalSettings = previous_;
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTestKey);
  }

 private:
  TGlobalConfig* previous_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TestSettings);

}  // namespace
