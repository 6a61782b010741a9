// The control tests' picture fixtures and a process with COM started.
#pragma once

#include <string>

// The Windows path of a file in tests/controls/data.
std::string FixturePath(const std::string& name);
// The bytes of a fixture.
std::string FixtureBytes(const std::string& name);
