/*
 * Starts COM and registers the JPEG format before the tests run, and turns fixture names into
 * Windows paths and their files into bytes.
 */
#include "fixtures.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include "controls/jpeg_image.h"
#include "tests/engine_support/scratch.h"
#include "tests/engine_support/wine_paths.h"

namespace {

// The OLE picture loader needs COM; the JPEG format is registered as at start-up.
class ControlsEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ::CoInitialize(nullptr);
    RegisterJpegPictureFormat();
  }
  void TearDown() override { ::CoUninitialize(); }
};

// Static initialisation registers the environment before main; googletest owns it afterwards.
[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new ControlsEnvironment);

}  // namespace

std::string FixturePath(const std::string& name) {
  return WinePath(std::string(PARLOX_SOURCE_DIR) + "/tests/controls/data/" + name);
}

std::string FixtureBytes(const std::string& name) { return ReadBytes(FixturePath(name)); }
