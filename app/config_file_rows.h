// The configurations and box files of a directory as the multi-configuration start lists
// them: one row per "*.cfg" and "*.bfg" file.
#pragma once

#include <string>
#include <vector>

struct TConfigFileRow {
  std::string Name;  // the file name up to its first "."
  std::string Type;  // "Parlox", "OpenXP", "XP2" or "XP"
  std::string Path;  // the full path
  int Image = 1;     // 0 for a box in client mode, else 1
};

// The row of one file, its values read from the file itself.
TConfigFileRow ConfigFileRow(const std::string& path);
// Every "*.cfg" file of the directory, then every "*.bfg" file.
std::vector<TConfigFileRow> ListConfigFiles(const std::string& directory);
