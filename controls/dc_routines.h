// Small general routines of the edit-control library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/classes.h"

namespace dc {

int32_t Min(int32_t a, int32_t b);
int32_t Max(int32_t a, int32_t b);
// 1-based position of the first `sub` in `s` at or after `start`; 0 when there is none,
// when either text is empty or when fewer than length(sub) characters remain from start.
int PosFrom(std::string_view sub, std::string_view s, int start);
// Raises a general exception with the message.
[[noreturn]] void RaiseError(const std::string& message);
// Frees the object and empties the variable.
template <class T>
void FreeObject(T*& object) {
  FreeAndNil(object);
}

// Adds a trailing backslash to a non-empty path that lacks one.
std::string IncludeSlash(std::string_view path);
// The system and Windows directories and the program-files directory on the Windows
// directory's drive, each with a trailing backslash.
std::string SystemDirectory();
std::string WindowsDirectory();
std::string ProgramFilesDirectory();

}  // namespace dc
