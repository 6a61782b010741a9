// Reader of a file's version resource: the fixed file information and the ten standard
// string values of the first translation, read together on first access.
#pragma once

#include <cstdint>
#include <string>

#include "controls/st_base.h"

class TStCustomVersionInfo : public TStComponent {
 public:
  explicit TStCustomVersionInfo(TComponent* owner);
  void Loaded() override;

  const std::string& FileName() const { return file_name_; }
  // A non-empty name of a missing file raises EStVersionInfoError "Error opening file";
  // empty means the program's own file.
  void SetFileName(const std::string& value);

  std::string Comments() { return Read().comments; }
  std::string CompanyName() { return Read().company_name; }
  std::string FileDescription() { return Read().file_description; }
  std::string GetFileVersion() { return Read().file_version; }
  std::string InternalName() { return Read().internal_name; }
  std::string LegalCopyright() { return Read().legal_copyright; }
  std::string LegalTrademarks() { return Read().legal_trademarks; }
  std::string OriginalFilename() { return Read().original_filename; }
  std::string ProductName() { return Read().product_name; }
  std::string ProductVersion() { return Read().product_version; }
  double FileVersionFloat() { return Read().file_version_float; }
  double ProductVersionFloat() { return Read().product_version_float; }
  uint32_t FileMajorVersion() { return Read().file_ms; }
  uint32_t FileMinorVersion() { return Read().file_ls; }
  uint32_t ProductMajorVersion() { return Read().product_ms; }
  uint32_t ProductMinorVersion() { return Read().product_ls; }
  uint32_t FileFlagsMask() { return Read().flags_mask; }
  uint32_t GetFileFlags() { return Read().flags; }
  uint32_t FileOS() { return Read().os; }
  uint32_t FileType() { return Read().type; }
  uint32_t FileSubtype() { return Read().subtype; }
  double FileDate() { return Read().file_date; }
  uint32_t TranslationValue() { return Read().translation; }
  uint32_t LanguageCount() { return Read().language_count; }
  std::string Language() { return Read().language; }
  // One string value of the first translation; raises id 134 when there is none.
  std::string GetKeyValue(const std::string& key);
  // How often the resource was read (a value read twice reads it once).
  int ReadCount() const { return read_count_; }

  // A version text as a number: "1.2" is 1.2; "4.72.3110.0" is 4.72; otherwise 0.
  static double VersionToFloat(const std::string& text);

 private:
  struct Values {
    std::string comments, company_name, file_description, file_version, internal_name, legal_copyright,
        legal_trademarks, original_filename, product_name, product_version, language;
    double file_version_float = 0, product_version_float = 0, file_date = 0;
    uint32_t file_ms = 0, file_ls = 0, product_ms = 0, product_ls = 0, flags_mask = 0, flags = 0, os = 0, type = 0,
             subtype = 0, translation = 0, language_count = 0;
  };
  const Values& Read();
  std::string LoadBlock(std::string* prefix);

  std::string file_name_;
  bool read_ = false;
  int read_count_ = 0;
  Values values_;
};

class TStVersionInfo : public TStCustomVersionInfo {
 public:
  explicit TStVersionInfo(TComponent* owner) : TStCustomVersionInfo(owner) {}
};

// Base of the shell components: knows the version of the system's shell32.dll.
class TStShellComponent : public TStComponent {
 public:
  explicit TStShellComponent(TComponent* owner);
  double ShellVersion() const { return shell_version_; }

 private:
  double shell_version_ = 0;
};

// The shell's clipboard format for lists of item ids ("Shell IDList Array"), registered
// with the system when the program starts.
unsigned ShellIDListArrayFormat();
