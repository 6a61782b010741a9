// File-name helpers: pure string work on "\", "/" and the drive ":".
#include "framework/files.h"

namespace {

constexpr std::string_view kDelimiters = "\\/:";

// The colon counts as a delimiter, so "C:file" splits into "C:" and "file".
size_t LastDelimiter(std::string_view name) { return name.find_last_of(kDelimiters); }

bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string ExtractFilePath(std::string_view file_name) {
  size_t at = LastDelimiter(file_name);
  return at == std::string_view::npos ? std::string() : std::string(file_name.substr(0, at + 1));
}

// "C:\dir\file" -> "C:\dir", but "C:\file" -> "C:\" and "\file" -> "\".
std::string ExtractFileDir(std::string_view file_name) {
  size_t at = LastDelimiter(file_name);
  if (at == std::string_view::npos) return {};
  size_t length = at + 1;
  // Drops the delimiter only when an ordinary character precedes it. In "C:\dir\file" it is at 6
  // after "r", giving "C:\dir"; in "C:\file" it is at 2 after ":", so the root keeps its
  // backslash.
  if (at > 0 && IsPathDelimiter(file_name[at]) && kDelimiters.find(file_name[at - 1]) == std::string_view::npos) {
    length = at;
  }
  return std::string(file_name.substr(0, length));
}

std::string ExtractFileName(std::string_view file_name) {
  size_t at = LastDelimiter(file_name);
  return std::string(at == std::string_view::npos ? file_name : file_name.substr(at + 1));
}

std::string ExtractFileExt(std::string_view file_name) {
  // Searching for dots and delimiters together keeps a dot in a directory name from counting:
  // "C:\v1.2\readme" stops at the backslash and has no extension. "a.tar.gz" gives ".gz".
  size_t dot = file_name.find_last_of(".\\/:");
  if (dot == std::string_view::npos || file_name[dot] != '.') return {};
  return std::string(file_name.substr(dot));
}

// The extension is appended as given, so it needs its own dot; an empty one strips the old. A name
// without an extension simply gains the new one.
std::string ChangeFileExt(std::string_view file_name, std::string_view extension) {
  size_t dot = file_name.find_last_of(".\\/:");
  size_t stem = dot != std::string_view::npos && file_name[dot] == '.' ? dot : file_name.size();
  return std::string(file_name.substr(0, stem)) + std::string(extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  // An empty path becomes "\", which names the root and not the current directory.
  if (out.empty() || !IsPathDelimiter(out.back())) out += '\\';
  return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  // Removes one delimiter at most, and does not spare a root: "C:\" becomes "C:".
  if (!out.empty() && IsPathDelimiter(out.back())) out.pop_back();
  return out;
}
