/*
 * Builds the list rows for configuration and box files. ListConfigFiles finds the files by pattern
 * and hands each full path to ConfigFileRow, which derives the type from the extension and two
 * values in the file.
 */
#include "app/config_file_rows.h"

#include "engine/config_file.h"
#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/strings.h"

TConfigFileRow ConfigFileRow(const std::string& path) {
  TConfigFileRow row;
  const std::string name = ExtractFileName(path);
  // "box.old.cfg" gives the name "box"; a name without a dot gives an empty one.
  const size_t dot = name.find('.');
  row.Name = dot == std::string::npos ? std::string() : name.substr(0, dot);
  row.Path = path;
  std::string client_mode, score;
  try {
    TConfigFile file(path);
    client_mode = file.ReadValue("client-mode");
    score = file.ReadValue("xpscoreaktiv");
  } catch (const Exception&) {
    // A file that cannot be read is still listed; the run reports why it cannot load it.
  }
  // The order decides: the extension wins over the contents, and client-mode over xpscoreaktiv. An
  // unreadable "*.bfg" leaves both values empty and becomes "XP".
  if (LowerCase(ExtractFileExt(name)) == ".cfg") {
    row.Type = "Parlox";
  } else if (!client_mode.empty()) {
    row.Type = "OpenXP";
  } else if (!score.empty()) {
    row.Type = "XP2";
  } else {
    row.Type = "XP";
  }
  row.Image = client_mode.empty() ? 1 : 0;
  return row;
}

std::vector<TConfigFileRow> ListConfigFiles(const std::string& directory) {
  const std::string dir = IncludeTrailingPathDelimiter(directory);
  std::vector<TConfigFileRow> rows;
  for (const char* pattern : {"*.cfg", "*.bfg"}) {
    for (const TSearchRec& file : FindFiles(dir + pattern, faAnyFile & ~faDirectory)) {
      rows.push_back(ConfigFileRow(dir + file.Name));
    }
  }
  return rows;
}
