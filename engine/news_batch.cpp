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

// Collects the batch's bytes and hands them to the file in large pieces.
class TChunkWriter : public TStream {
 public:
  static constexpr size_t kChunkBytes = 1 << 20;
  explicit TChunkWriter(TStream& target) : target_(target) { chunk_.reserve(kChunkBytes); }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    chunk_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    written_ += count;
    if (chunk_.size() >= kChunkBytes) Pass();
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return written_; }
  int64_t Size() override { return written_; }
  void Pass() {
    if (!chunk_.empty()) target_.WriteBuffer(chunk_.data(), static_cast<int64_t>(chunk_.size()));
    chunk_.clear();
  }

 private:
  TStream& target_;
  std::string chunk_;
  int64_t written_ = 0;
};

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
  try {
    TFileStream file(temp, fmCreate);
    TChunkWriter writer(file);
    batch.WriteTo(writer);
    writer.Pass();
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
