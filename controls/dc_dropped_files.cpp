/*
 * Turns a shell drop into one string: each name is measured, read and converted, then joined to
 * the others or taken alone, and a scope guard releases the drop however the function ends.
 */
#include "controls/dc_dropped_files.h"

#include <windows.h>

#include <shellapi.h>

#include "framework/files.h"
#include "framework/strings.h"

namespace {

// The name at index, read at its full length.
std::string DroppedName(HDROP drop, UINT index) {
  UINT length = ::DragQueryFileW(drop, index, nullptr, 0);
  // The length leaves out the terminating null, so the buffer and the size passed on are one
  // larger; resize then cuts off the extra.
  std::wstring name(static_cast<size_t>(length) + 1, L'\0');
  UINT got = ::DragQueryFileW(drop, index, name.data(), length + 1);
  name.resize(got);
  return FromWide(name);
}

}  // namespace

void GetDroppedFiles(bool directories_only, bool multiple, const std::string& separator, std::string& text,
                     TMessage& message) {
  auto drop = reinterpret_cast<HDROP>(message.WParam);
  text.clear();
  struct Finish {
    HDROP drop;
    ~Finish() { ::DragFinish(drop); }
  } finish{drop};
  UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::string name = DroppedName(drop, i);
    if (directories_only && FileExists(name)) name = ExtractFilePath(name);
    if (multiple && !text.empty()) {
      text += separator + name;
    } else {
      text = name;
    }
    if (!multiple) break;
  }
  message.Result = 0;
}
