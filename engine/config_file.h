// A text file of "key=value" lines (CrossPoint's box file), read by key and updated in
// place: only existing lines change, every other line is kept as it stands. Lines are
// read with any ending (CR LF, LF, CR) and written with CR LF.
#pragma once

#include <memory>
#include <string>

#include "framework/lists.h"

class TConfigFile {
 public:
  // Loads the file (lines end CR LF, LF or CR). Raises when it cannot be read.
  explicit TConfigFile(const std::string& file_name);

  const std::string FileName;
  const std::unique_ptr<TStringList> Lines;

  // The value (everything after the first "=", untrimmed) of the first line whose name
  // (the text before its first "="), in lower case, equals key; empty when none does.
  // Pass the key in lower case. Lines without "=" match no key.
  std::string ReadValue(const std::string& key) const;
  // Replaces the first line whose name equals key without regard to case by
  // key + "=" + value, the key spelled as passed. No matching line: nothing changes, and
  // the result is false.
  bool WriteValue(const std::string& key, const std::string& value);

  // Writes Lines, each ended by CR LF, replacing the file safely. Raises on failure.
  void SaveAs(const std::string& file_name) const;
  void Save() const { SaveAs(FileName); }

 private:
  int IndexOfName(const std::string& key, bool ignore_case) const;
};
