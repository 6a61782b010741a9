// Ini files through the system's profile functions.
#pragma once

#include <string>

#include "classes.h"

class TStringList;

// An ini file's integer: decimal, "$" hex or "0x" hex; anything else gives the fallback.
int IniStrToIntDef(std::string text, int fallback);

// Holds just the file name and caches no values, so each read or write is a fresh system call and
// sees what other writers left in the file. A name without a directory is looked up by the system
// in the Windows directory, so callers that mean another place pass a full path.
class TIniFile : public TObject {
 public:
  explicit TIniFile(std::string file_name) : file_name_(std::move(file_name)) {}
  const std::string& FileName() const { return file_name_; }
  std::string ReadString(const std::string& section, const std::string& ident, const std::string& fallback) const;
  int ReadInteger(const std::string& section, const std::string& ident, int fallback) const;
  bool ReadBool(const std::string& section, const std::string& ident, bool fallback) const;
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& ident, int value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  bool SectionExists(const std::string& section) const;
  // Replaces whatever idents held with the key names, not their values.
  void ReadSection(const std::string& section, TStringList& idents) const;
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& ident);

 private:
  std::string file_name_;
};
