// Running a Linux command from a test, native or under Wine, and reading its files.
#pragma once

#include <string>

// Runs the command with /bin/sh and waits for it (at most two minutes); false when it could
// not be started or did not finish.
bool RunLinuxCommand(const std::string& command);
// A file named by its Linux path, read whole ("" when missing).
std::string ReadLinuxFile(const std::string& path, bool* exists = nullptr);
void WriteLinuxFile(const std::string& path, const std::string& bytes);
// A scratch directory for the command's output (a Linux path, created).
std::string LinuxScratchDir();
