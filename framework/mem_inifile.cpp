// TMemIniFile: the ini text parsed into sections of key-value pairs in their order.
#include "framework/mem_inifile.h"

#include "framework/exceptions.h"
#include "framework/file_replace.h"
#include "framework/files.h"
#include "framework/inifile.h"
#include "framework/streams.h"
#include "framework/strings.h"

TMemIniFile::TMemIniFile(std::string file_name) : file_name_(std::move(file_name)) {
  if (file_name_.empty() || !FileExists(file_name_)) return;
  TMemoryStream stream;
  stream.LoadFromFile(file_name_);
  SetText(stream.DataString());
}

// Parses line by line into sections_. Blank lines, ";" comments, lines without "=" and keys ahead
// of the first section header are dropped, so Text() can't give them back.
void TMemIniFile::SetText(const std::string& text) {
  sections_.clear();
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(std::string_view(text).substr(pos, end - pos));
    // When the last line has no line feed, end is text.size() and pos lands one past it, which
    // ends the loop.
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // The second argument is a length: "[Main]" has its "]" at 5, so 4 characters from index 1
      // give "Main". Without a "]" the rest of the line is the name.
      std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      // A header seen again continues the earlier section. The pointer stays good while keys are
      // read, because sections_ grows only here, where current is set anew.
      current = &FindOrAdd(name);
      continue;
    }
    if (!current) continue;
    // Only the first "=" splits, so "a=b=c" is key "a" with value "b=c".
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trim(line.substr(0, equals));
    if (key.empty()) continue;
    std::string value = Trim(line.substr(equals + 1));
    bool found = false;
    for (auto& pair : current->values) {
      if (SameText(pair.first, key)) {
        found = true;
        break;
      }
    }
    // The first of several equal keys wins; later ones are ignored.
    if (!found) current->values.emplace_back(key, value);
  }
}

std::string TMemIniFile::Text() const {
  std::string text;
  for (const Section& section : sections_) {
    text += "[" + section.name + "]\r\n";
    for (const auto& pair : section.values) text += pair.first + "=" + pair.second + "\r\n";
    text += "\r\n";
  }
  return text;
}

// The pointer leads into sections_, so adding or erasing a section can invalidate it.
const TMemIniFile::Section* TMemIniFile::Find(const std::string& section) const {
  for (const Section& s : sections_) {
    if (SameText(s.name, section)) return &s;
  }
  return nullptr;
}

// Adds a missing section at the end, which keeps file order. The reference holds only until
// sections_ changes again.
TMemIniFile::Section& TMemIniFile::FindOrAdd(const std::string& section) {
  for (Section& s : sections_) {
    if (SameText(s.name, section)) return s;
  }
  sections_.push_back(Section{section, {}});
  return sections_.back();
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& fallback) const {
  if (const Section* s = Find(section)) {
    for (const auto& pair : s->values) {
      if (SameText(pair.first, ident)) return pair.second;
    }
  }
  return fallback;
}

int TMemIniFile::ReadInteger(const std::string& section, const std::string& ident, int fallback) const {
  return IniStrToIntDef(ReadString(section, ident, ""), fallback);
}

bool TMemIniFile::ReadBool(const std::string& section, const std::string& ident, bool fallback) const {
  // The fallback travels as 1 or 0 through ReadInteger, and any nonzero number counts as true; a
  // word such as "yes" is no number and gives the fallback.
  return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  Section& s = FindOrAdd(section);
  // One line per value: line breaks would start a new key.
  std::string clean = value;
  // Each break character becomes its own space, so "a\r\nb" is stored with two spaces.
  for (char& c : clean) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  for (auto& pair : s.values) {
    if (SameText(pair.first, ident)) {
      // Replacing in place keeps the key's position and its original spelling.
      pair.second = clean;
      return;
    }
  }
  s.values.emplace_back(ident, clean);
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

void TMemIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

bool TMemIniFile::SectionExists(const std::string& section) const { return Find(section) != nullptr; }

// Tells a key with an empty value from a missing one, which ReadString with an empty fallback
// can't.
bool TMemIniFile::ValueExists(const std::string& section, const std::string& ident) const {
  if (const Section* s = Find(section)) {
    for (const auto& pair : s->values) {
      if (SameText(pair.first, ident)) return true;
    }
  }
  return false;
}

std::vector<std::string> TMemIniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

void TMemIniFile::EraseSection(const std::string& section) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if (SameText(it->name, section)) {
      sections_.erase(it);
      // The erase invalidated the iterator, so the loop must not go on.
      return;
    }
  }
}

void TMemIniFile::UpdateFile() const {
  try {
    ReplaceFileContents(file_name_, Text());
  } catch (const Exception& e) {
    throw EIniFileException("Unable to write to " + file_name_ + ": " + e.Message());
  }
}
