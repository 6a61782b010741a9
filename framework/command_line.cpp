// The command line split into arguments: blanks separate, double quotes group
// and are dropped; a backslash has no special meaning.
#include <windows.h>

#include "framework/files.h"
#include "framework/strings.h"

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t at = 0;
  for (;;) {
    while (at < line.size() && static_cast<unsigned char>(line[at]) <= ' ') ++at;
    if (at >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (at < line.size() && (quoted || static_cast<unsigned char>(line[at]) > ' ')) {
      if (line[at] == '"') {
        quoted = !quoted;
      } else {
        arg += line[at];
      }
      ++at;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::vector<std::string> CommandLineParams() {
  std::vector<std::string> args = SplitCommandLine(FromWide(::GetCommandLineW()));
  if (!args.empty()) args.erase(args.begin());
  return args;
}
