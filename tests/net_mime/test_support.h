// Helpers of the MIME tests: source files, scratch directories under /tmp, and Linux tools
// started from the Windows test program (Wine runs them; completion is signalled by a
// file because their exit codes do not come through).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/engine_support/scratch.h"
#include "tests/engine_support/wine_paths.h"

namespace test {

// The source tree (Unix path), e.g. SourcePath("tests/data/mail").
std::string SourcePath(std::string_view relative);

std::vector<std::string> ListFiles(const std::string& unix_dir, const std::string& pattern);

// Deterministic pseudo-random bytes.
std::string RandomBytes(size_t count, uint32_t seed);

// A scratch directory under /tmp, removed with its files at the end of the test.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string Unix(std::string_view name) const { return unix_ + "/" + std::string(name); }
  std::string Win(std::string_view name) const { return WinePath(Unix(name)); }

 private:
  std::string unix_;
};

// Runs `command` with /bin/sh in `dir` and waits (at most 120 s) until it has ended.
// Returns false when it did not end in time.
bool RunLinux(const ScratchDir& dir, const std::string& command);

}  // namespace test
