// Helpers of the HTML engine's tests: parsing a text, dumping trees, reading test data.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_document.h"

namespace html_test {

// A path below tests/html/data usable by the test program (Wine sees the tree as Z:).
std::string DataPath(std::string_view relative);
// A path of the machine's file system (a Unix path) usable by the test program.
std::string HostPath(std::string_view unix_path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The names of the files in a directory whose names end in `suffix`, sorted.
std::vector<std::string> ListFiles(const std::string& directory, std::string_view suffix);

std::unique_ptr<TIpHtml> Parse(std::string_view html, bool flag_errors = false);
// The tree dump of a parse, from the root.
std::string TreeOf(std::string_view html);
// The message of the exception a FlagErrors parse raises, "" when it raises none.
std::string ParseError(std::string_view html);

}  // namespace html_test
