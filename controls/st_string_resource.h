// Reader of the program's "STR0" string tables (raw-data resources): opens a table by
// resource name, finds a text by id and returns it in the system's ANSI code page.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/classes.h"
#include "framework/exceptions.h"

// The table reader's own error, with the texts of "STSRMGR_STRINGS".
PARLOX_DECLARE_EXCEPTION(ETpsStringResourceError, Exception);

// Ids of the reader's own texts in "STSRMGR_STRINGS".
enum : uint32_t {
  srStringNotFound = 1,       // "String not found: %d"
  srCannotLock = 2,           // "Cannot lock resource"
  srResourceNotFound = 3,     // "String resource not found: %s"
  srCannotOpen = 4,           // "Unable to open string resource: %s"
  srInvalidResource = 5,      // "Invalid string resource"
};

class TStStringResource : public TObject {
 public:
  // Opens the table when the name is not empty; raises ETpsStringResourceError when
  // it is missing, cannot be loaded or is not a valid table.
  TStStringResource(HINSTANCE instance, const std::string& resource_name);
  ~TStStringResource() override;

  // Raise on an id the table lacks (else the text is empty).
  bool RaiseOnMissing = false;

  // The text of id converted to the ANSI code page.
  std::string GetAsciiString(uint32_t id);
  // The resource's size in bytes.
  size_t Size() const { return size_; }

 private:
  void Open(HINSTANCE instance, const std::string& resource_name);
  const uint8_t* Lock();
  void Unlock() { locked_ = nullptr; }

  HGLOBAL resource_ = nullptr;
  size_t size_ = 0;
  const uint8_t* locked_ = nullptr;
};

// The reader's own texts (from "STSRMGR_STRINGS"), and the component library's message
// table, read from the program's own module on first use.
TStStringResource* StringResourceMessages();
TStStringResource* StMessageTable();
// The name of the component library's message table.
extern const char kStMessageTableName[];
