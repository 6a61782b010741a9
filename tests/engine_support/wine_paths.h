// Windows and Unix forms of paths (Wine's drive Z: is the Unix root).
#pragma once

#include <string>

std::string WinePath(const std::string& unix_path);
// Wine's own conversion; the path unchanged where there is none.
std::string UnixPath(const std::string& windows_path);
