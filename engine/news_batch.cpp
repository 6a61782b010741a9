#include "engine/news_batch.h"

#include <windows.h>

#include "engine/message_container.h"
#include "engine/spool_files.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// Attempts at a free final name before the rename gives up.
constexpr int kRenameAttempts = 1000;

// Renames temp to a free spool name in dir; false (and the system's error) when it failed
// for another reason than a name taken meanwhile.
bool MoveToSpoolName(const std::string& dir, const std::string& temp, std::string& path, DWORD& error) {
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(ToWide(temp).c_str(), ToWide(path).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    error = ::GetLastError();
    if ((error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) || attempt >= kRenameAttempts) return false;
    path = SpoolPath(dir, NextSpoolFileName(dir));
  }
}

}  // namespace

std::string SaveNewsBatch(const std::string& dir, const TMessageContainer& batch) {
  std::string path = SpoolPath(dir, NextSpoolFileName(dir));
  const std::string temp = ChangeFileExt(path, ".tmp");
  TMemoryStream bytes;
  batch.WriteTo(bytes);
  try {
    TFileStream file(temp, fmCreate);
    file.WriteBuffer(bytes.Memory(), bytes.Size());
    file.Flush();
  } catch (...) {
    try {
      DeleteFile(temp);
    } catch (...) {
    }
    throw;
  }
  DWORD error = 0;
  if (!MoveToSpoolName(dir, temp, path, error)) {
    throw ENewsBatchKept("Umbenennen von " + temp + " in " + path + " fehlgeschlagen (" + SysErrorMessage(error) +
                         "); die Artikel bleiben in " + temp);
  }
  return path;
}

bool IsCompleteNewsBatch(const std::string& file_name) {
  std::string text;
  try {
    TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
    text.resize(static_cast<size_t>(file.Size()));
    if (!text.empty()) file.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  } catch (const Exception&) {
    return false;
  }
  static constexpr std::string_view kHeader = "#! rnews ";
  size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, kHeader.size(), kHeader) != 0) return false;
    pos += kHeader.size();
    uint64_t size = 0;
    const size_t digits = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - digits < 12) {
      size = size * 10 + static_cast<uint64_t>(text[pos] - '0');
      ++pos;
    }
    if (pos == digits || pos >= text.size() || text[pos] != '\n') return false;
    ++pos;
    if (size > text.size() - pos) return false;
    pos += static_cast<size_t>(size);
  }
  return !text.empty();
}

std::vector<std::pair<std::string, std::string>> AdoptLeftoverBatches(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> adopted;
  for (const TSearchRec& entry : FindFiles(SpoolPath(dir, "m*.tmp"))) {
    const std::string temp = SpoolPath(dir, entry.Name);
    if (!IsCompleteNewsBatch(temp)) continue;
    std::string path = SpoolPath(dir, NextSpoolFileName(dir));
    DWORD error = 0;
    if (MoveToSpoolName(dir, temp, path, error)) adopted.emplace_back(temp, path);
  }
  return adopted;
}
