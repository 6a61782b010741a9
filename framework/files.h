// File names and the file system. Names are cp1252 strings; the calls use the wide API.
#pragma once

#include <windows.h>
// Ours is DeleteFile(const std::string&); the Win32 one is DeleteFileW.
#undef DeleteFile

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datetime.h"

std::string ExtractFilePath(std::string_view file_name);  // up to and including the last "\", "/" or ":"
std::string ExtractFileDir(std::string_view file_name);   // the same without a trailing "\" (but "C:\")
std::string ExtractFileName(std::string_view file_name);
std::string ExtractFileExt(std::string_view file_name);   // with the ".", "" when none
std::string ChangeFileExt(std::string_view file_name, std::string_view extension);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
std::string ExpandFileName(std::string_view file_name);

bool FileExists(const std::string& file_name);
bool DirectoryExists(const std::string& directory);
bool ForceDirectories(const std::string& directory);
bool CreateDir(const std::string& directory);
bool DeleteFile(const std::string& file_name);
// Whether the file could be deleted now, without deleting it: 0 when it can, else why not
// as a system error code (ERROR_FILE_READ_ONLY for a write-protected file, a sharing
// violation for one another program holds without letting it be deleted).
unsigned long DeletionRefused(const std::string& file_name);
bool RenameFile(const std::string& old_name, const std::string& new_name);
int64_t FileSizeOf(const std::string& file_name);  // -1 when it cannot be read
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& directory);
std::string GetTempDir();
// Module file name of the running program.
std::string ParamStr0();
// Command-line arguments after the program name, split as the platform's runtime does.
std::vector<std::string> CommandLineParams();
// The same splitting of a whole command line (program name included): blanks separate,
// double quotes group and are dropped, backslashes are ordinary characters.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Text of a system error code without its trailing blanks, CR LF and full stop (as the
// platform's SysErrorMessage trims it); "Unknown error <n>" when the system has none.
std::string SysErrorMessage(unsigned long code);

// File search.
enum : uint32_t {
  faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faDirectory = 0x10, faArchive = 0x20,
  faAnyFile = 0x3F,
};
struct TSearchRec {
  std::string Name;
  int64_t Size = 0;
  uint32_t Attr = 0;
  TDateTime Time = 0;
};
// All entries of a directory matching a wild-card pattern ("C:\spool\M*.OUT"), in the
// order the system returns them; "." and ".." excluded. Entries whose attributes have
// bits outside `attributes` (faDirectory, faHidden, faSysFile) are skipped.
std::vector<TSearchRec> FindFiles(const std::string& pattern, uint32_t attributes = faAnyFile & ~faDirectory);
