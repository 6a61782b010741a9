#include "engine/config_file.h"

#include <string_view>

#include "framework/file_replace.h"
#include "framework/strings.h"

namespace {

// The name of a "key=value" line; false for a line without "=" (comments, section
// titles), which no key matches.
bool NameOf(const std::string& line, std::string_view& name) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  name = std::string_view(line).substr(0, equals);
  return true;
}

}  // namespace

TConfigFile::TConfigFile(const std::string& file_name)
    : FileName(file_name), Lines(std::make_unique<TStringList>()) {
  Lines->LoadFromFile(file_name);
}

int TConfigFile::IndexOfName(const std::string& key, bool ignore_case) const {
  for (int i = 0; i < Lines->Count(); ++i) {
    std::string_view name;
    if (!NameOf((*Lines)[i], name)) continue;
    if (ignore_case ? SameText(name, key) : LowerCase(name) == key) return i;
  }
  return -1;
}

std::string TConfigFile::ReadValue(const std::string& key) const {
  const int index = IndexOfName(key, false);
  if (index < 0) return {};
  const std::string& line = (*Lines)[index];
  return line.substr(line.find('=') + 1);
}

void TConfigFile::WriteValue(const std::string& key, const std::string& value) {
  const int index = IndexOfName(key, true);
  if (index >= 0) Lines->Put(index, key + "=" + value);
}

void TConfigFile::SaveAs(const std::string& file_name) const {
  ReplaceFileContents(file_name, Lines->Text());
}
