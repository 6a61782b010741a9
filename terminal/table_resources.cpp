// Loading the key map and the character-set table from the program's RCDATA resources.
#include <windows.h>

#include "terminal/charset_mapping.h"
#include "terminal/keyboard_mapping.h"

namespace {

// The resource's bytes, or nullptr when it cannot be found, loaded or locked.
const uint8_t* ResourceBytes(void* module, const char* name, size_t& size) {
  HMODULE handle = static_cast<HMODULE>(module);
  HRSRC info = ::FindResourceA(handle, name, MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!info) return nullptr;
  HGLOBAL loaded = ::LoadResource(handle, info);
  if (!loaded) return nullptr;
  const void* bytes = ::LockResource(loaded);
  size = ::SizeofResource(handle, info);
  return static_cast<const uint8_t*>(bytes);
}

}  // namespace

void TIpKeyboardMapping::LoadFromRes(void* module, const char* resource_name) {
  Clear();
  size_t size = 0;
  if (const uint8_t* bytes = ResourceBytes(module, resource_name, size)) LoadFromData(bytes, size);
}

void TIpCharSetMapping::LoadFromRes(void* module, const char* resource_name) {
  Clear();
  size_t size = 0;
  if (const uint8_t* bytes = ResourceBytes(module, resource_name, size)) LoadFromData(bytes, size);
}
