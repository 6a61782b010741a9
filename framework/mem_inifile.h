// An ini file held in memory: read once from disk, changed in memory and written back
// in one piece by UpdateFile (the old file stays whole when that fails). Section and key
// names compare without regard to case, as the system's profile functions do.
#pragma once

#include <string>
#include <vector>

#include "classes.h"

class TMemIniFile : public TObject {
 public:
  // Reads the file when it exists; a missing file is an empty ini file.
  explicit TMemIniFile(std::string file_name);
  const std::string& FileName() const { return file_name_; }

  // Replaces the contents with the text of an ini file.
  void SetText(const std::string& text);
  std::string Text() const;

  std::string ReadString(const std::string& section, const std::string& ident, const std::string& fallback) const;
  // Decimal, "$" hex or "0x" hex; anything else gives the fallback.
  int ReadInteger(const std::string& section, const std::string& ident, int fallback) const;
  bool ReadBool(const std::string& section, const std::string& ident, bool fallback) const;
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& ident, int value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& ident) const;
  std::vector<std::string> SectionNames() const;
  void EraseSection(const std::string& section);
  // Writes the contents to the file (through a temporary file and a rename); raises
  // EIniFileException "Unable to write to <file>" naming the reason.
  void UpdateFile() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
  };
  const Section* Find(const std::string& section) const;
  Section& FindOrAdd(const std::string& section);
  std::string file_name_;
  std::vector<Section> sections_;
};
