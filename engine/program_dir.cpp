/*
 * Takes the directory from the program's own path, not the current directory.
 */
#include "engine/program_dir.h"

#include "framework/files.h"

std::string ProgramDir() { return IncludeTrailingPathDelimiter(ExtractFilePath(ParamStr0())); }
