/*
 * Splits a text file into lines once, in the constructor, and from then on works on that list
 * alone: look-ups scan it from the top, an update swaps a single line, and saving joins the list
 * again. Changes reach the disk only through SaveAs. Reading and writing share one search, which
 * differs for the two in how it treats case.
 */
#include "engine/config_file.h"

#include <string_view>

#include "framework/file_replace.h"
#include "framework/streams.h"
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
  std::string bytes;
  {
    TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
    bytes.resize(static_cast<size_t>(file.Size()));
    file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      Lines->Add(bytes.substr(start));
      break;
    }
    Lines->Add(bytes.substr(start, end - start));
    // CR LF counts as one ending. For "a\r\nb\n" the scan goes on at 3 and then at 5, the end of
    // the bytes, so the lines are "a" and "b" with no empty one after them.
    start = bytes.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
  }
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
  // Only the first "=" splits the line: "a=b=c" yields "b=c".
  return line.substr(line.find('=') + 1);
}

bool TConfigFile::WriteValue(const std::string& key, const std::string& value) {
  const int index = IndexOfName(key, true);
  if (index < 0) return false;
  Lines->Put(index, key + "=" + value);
  return true;
}

void TConfigFile::SaveAs(const std::string& file_name) const {
  std::string text;
  for (int i = 0; i < Lines->Count(); ++i) {
    text += (*Lines)[i];
    text += "\r\n";
  }
  ReplaceFileContents(file_name, text);
}
