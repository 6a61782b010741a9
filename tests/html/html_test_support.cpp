/*
 * Gives tests their paths, whole-file reading and writing, and a short way from markup to a
 * document, its tree dump or its error message. TreeOf and ParseError go through Parse, which
 * makes a new document each time, so nothing carries over between calls.
 */
#include "tests/html/html_test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "framework/exceptions.h"
#include "html/html_tree_dump.h"

namespace html_test {

std::string HostPath(std::string_view unix_path) {
#ifdef _WIN32
  // The drive is simply put in front, so the path must be absolute: /a/b becomes Z:/a/b.
  return "Z:" + std::string(unix_path);
#else
  return std::string(unix_path);
#endif
}

std::string DataPath(std::string_view relative) {
  return HostPath(std::string(HTML_TEST_DATA) + "/" + std::string(relative));
}

std::string ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  std::string bytes;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::vector<std::string> ListFiles(const std::string& directory, std::string_view suffix) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception. The walk includes subdirectories and has no fixed order, hence the sort.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, error)) {
    std::string name = entry.path().string();
    if (entry.is_regular_file(error) && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<TIpHtml> Parse(std::string_view html, bool flag_errors) {
  auto document = std::make_unique<TIpHtml>();
  // Must be set before the text is parsed to affect that parse.
  document->FlagErrors = flag_errors;
  document->ParseHtmlText(html);
  return document;
}

std::string TreeOf(std::string_view html) { return DumpHtmlTree(*Parse(html)); }

std::string ParseError(std::string_view html) {
  try {
    Parse(html, true);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

}  // namespace html_test
