/*
 * Builds an rnews batch on disk piece by piece and gives it its spool name only when it is
 * complete. Append writes each piece and records where every article lies and its subject key;
 * Finish uses that index to reorder the file if asked, then flushes, closes and renames it. Files
 * under way are marked as being written, which keeps the tidying of leftovers from touching them.
 * An error before the rename discards the whole batch.
 */
#include "engine/news_batch.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "engine/message_container.h"
#include "engine/spool_files.h"
#include "framework/checked.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// Attempts at a free final name before the rename gives up.
constexpr int kRenameAttempts = 1000;

constexpr std::string_view kHeader = "#! rnews ";
// How an incoming-mail spool file begins.
constexpr std::string_view kMailStart = "HELO ";

// Collects bytes and hands them to the file in large pieces.
class TChunkWriter : public TStream {
 public:
  static constexpr size_t kChunkBytes = 256 * 1024;
  // The owner has to call Pass after the last write: the destructor does not, and whatever is
  // still below kChunkBytes would be lost.
  explicit TChunkWriter(TStream& target) : target_(target) { chunk_.reserve(kChunkBytes); }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    chunk_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    written_ += count;
    if (chunk_.size() >= kChunkBytes) Pass();
    return count;
  }
  // Writing only moves forward, so a seek changes nothing and reports the bytes taken so far,
  // including those still waiting in the chunk.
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

// Renames temp to a free spool name in dir, path being the first candidate; false (and
// the system's error) when it failed for another reason than a name taken meanwhile.
bool MoveToSpoolName(const std::string& dir, const std::string& temp, std::string& path, DWORD& error) {
  for (int attempt = 0;; ++attempt) {
    // Without the flag for replacing, the move fails when the name is taken, so another batch is
    // never overwritten.
    if (::MoveFileExW(ToWide(temp).c_str(), ToWide(path).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    error = ::GetLastError();
    // Only a taken name is worth another try. The attempts run from 0 to 1000, so at most 1001
    // moves are made, and path holds the last name tried.
    if ((error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) || attempt >= kRenameAttempts) return false;
    path = SpoolPath(dir, NextSpoolFileName(dir));
  }
}

// The comparison SortBySubject uses, so a single piece sorted there is found in order here and not
// copied again.
bool KeyBefore(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; }

}  // namespace

TNewsBatchFile::TNewsBatchFile() = default;

TNewsBatchFile::~TNewsBatchFile() { Discard(); }

void TNewsBatchFile::Create(const std::string& dir) {
  dir_ = dir;
  const std::string base = ChangeFileExt(SpoolPath(dir, NextSpoolFileName(dir)), "");
  const std::string path = base + ".part";
  file_ = std::make_unique<TFileStream>(path, fmCreate);  // shared with nobody while written
  // The members change only once the file is open; if creating it fails on a new object, path_
  // stays empty and Discard has nothing to delete.
  base_ = base;
  path_ = path;
  MarkBeingWritten(path_);
  entries_.clear();
  size_ = 0;
}

void TNewsBatchFile::Append(const std::string& dir, const TMessageContainer& articles) {
  if (articles.Count() == 0) return;
  try {
    if (!file_) Create(dir);
    entries_.reserve(entries_.size() + static_cast<size_t>(articles.Count()));
    int64_t offset = size_;
    for (int i = 0; i < articles.Count(); ++i) {
      const int64_t size = articles.Size(i);
      // Has to match the line WriteTo produces, or the offsets go wrong: an article of 1234 bytes
      // takes 9 + 4 + 1 + 1234 = 1248.
      const int64_t length = checked::Add(static_cast<int64_t>(kHeader.size() + IntToStr(size).size() + 1), size);
      entries_.push_back(TEntry{offset, length, TMessageContainer::SubjectKey(articles.Subject(i))});
      offset = checked::Add(offset, length);
    }
    TChunkWriter writer(*file_);
    articles.WriteTo(writer);
    writer.Pass();
    size_ = offset;
  } catch (...) {
    // Removes the pieces of earlier calls as well, not just this one.
    Discard();
    throw;
  }
}

// The articles again, in the order of their subject keys, into a new ".part" file that
// takes the place of the old one.
void TNewsBatchFile::WriteSorted() {
  std::vector<size_t> order(entries_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return KeyBefore(entries_[a].key, entries_[b].key); });
  // Still fits the pattern "m*.part", so AdoptLeftoverBatches also clears away a sorted copy left
  // by a run that died.
  const std::string sorted_path = base_ + "s.part";
  auto sorted = std::make_unique<TFileStream>(sorted_path, fmCreate);
  MarkBeingWritten(sorted_path);
  try {
    TChunkWriter writer(*sorted);
    std::string article;
    std::vector<TEntry> entries;
    entries.reserve(entries_.size());
    int64_t offset = 0;
    for (size_t i : order) {
      TEntry& entry = entries_[i];
      article.resize(static_cast<size_t>(entry.length));
      file_->Seek(entry.offset, TSeekOrigin::soBeginning);
      file_->ReadBuffer(article.data(), entry.length);
      writer.WriteBuffer(article.data(), entry.length);
      // The key is moved out of the old index, which is therefore no longer fit for sorting if a
      // later step raises; Finish then discards the batch.
      entries.push_back(TEntry{offset, entry.length, std::move(entry.key)});
      offset += entry.length;
    }
    writer.Pass();
    entries_ = std::move(entries);
  } catch (...) {
    // Closed before the deletion, since the open stream holds the file.
    sorted.reset();
    DeleteFile(sorted_path);
    UnmarkBeingWritten(sorted_path);
    throw;
  }
  // The assignment closes the old file, so it can be deleted. Until path_ changes below, it names
  // the old file, which is the one to unmark.
  file_ = std::move(sorted);
  DeleteFile(path_);
  UnmarkBeingWritten(path_);
  path_ = sorted_path;
}

void TNewsBatchFile::Close() {
  // Forgets the file without deleting it. dir_ and base_ stay, because Finish needs them for the
  // rename after this call.
  file_.reset();
  UnmarkBeingWritten(path_);
  path_.clear();
  entries_.clear();
  size_ = 0;
}

std::string TNewsBatchFile::Finish(bool sort_by_subject) {
  if (!file_) return {};
  // A copy, since Close clears path_ before the rename.
  std::string part = path_;
  try {
    // In order already when the whole batch came in one piece that was sorted before.
    auto before = [](const TEntry& a, const TEntry& b) { return KeyBefore(a.key, b.key); };
    if (sort_by_subject && !std::is_sorted(entries_.begin(), entries_.end(), before)) {
      WriteSorted();
      part = path_;
    }
    file_->Flush();
    file_.reset();  // closed: it can be renamed
  } catch (...) {
    Discard();
    throw;
  }
  // From here Discard and the destructor leave the file alone, and the code below alone decides
  // what becomes of it.
  Close();
  std::string path = base_ + ".msg";
  DWORD error = 0;
  if (MoveToSpoolName(dir_, part, path, error)) return path;
  // Written whole: under a name a later session adopts, or not at all.
  const std::string kept = ChangeFileExt(path, ".tmp");
  if (::MoveFileExW(ToWide(part).c_str(), ToWide(kept).c_str(), MOVEFILE_WRITE_THROUGH)) {
    throw ENewsBatchKept("Umbenennen von " + part + " in " + path + " fehlgeschlagen (" + SysErrorMessage(error) +
                         "); die Artikel bleiben in " + kept);
  }
  // Neither name could be had, so the file goes, and the error raised is that of the first rename.
  DeleteFile(part);
  RaiseOSError("Umbenennen von " + part + " in " + path, error);
}

void TNewsBatchFile::Discard() noexcept {
  // An empty path_ means that no file is under way, so calling this again, or destroying the
  // object after Finish, does nothing.
  if (path_.empty()) return;
  const std::string part = path_;
  file_.reset();
  ::DeleteFileW(ToWide(part).c_str());
  Close();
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
  size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, kHeader.size(), kHeader) != 0) return false;
    pos += kHeader.size();
    uint64_t size = 0;
    const size_t digits = pos;
    // Twelve digits keep the number far within 64 bits; a thirteenth stands where the line feed
    // must be and fails the check below.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - digits < 12) {
      size = size * 10 + static_cast<uint64_t>(text[pos] - '0');
      ++pos;
    }
    if (pos == digits || pos >= text.size() || text[pos] != '\n') return false;
    ++pos;
    // Compared with the bytes left: "#! rnews 3", a line feed and "abc" make 14 bytes, pos is 11
    // here, and 3 fit exactly. With only "ab" the entry is cut off and the file refused.
    if (size > text.size() - pos) return false;
    pos += static_cast<size_t>(size);
  }
  return !text.empty();
}

namespace {

// A mail spool file under way: empty, or beginning with the envelope's "HELO ".
bool IsUnfinishedMailFile(const std::string& file_name) {
  std::string start(kMailStart.size(), '\0');
  try {
    TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
    start.resize(static_cast<size_t>(std::max<int64_t>(0, file.Read(start.data(), static_cast<int64_t>(start.size())))));
  } catch (const Exception&) {
    // A file that cannot be opened or read does not count as mail, so it is not removed.
    return false;
  }
  return start.empty() || start == kMailStart;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> AdoptLeftoverBatches(const std::string& dir) {
  for (const TSearchRec& entry : FindFiles(SpoolPath(dir, "m*.part"))) {
    const std::string part = SpoolPath(dir, entry.Name);
    if (!BeingWritten(part)) DeleteFile(part);
  }
  std::vector<std::pair<std::string, std::string>> adopted;
  for (const TSearchRec& entry : FindFiles(SpoolPath(dir, "m*.tmp"))) {
    const std::string temp = SpoolPath(dir, entry.Name);
    // Has to come before the mail check, because a mail file just begun is empty and would pass
    // for a leftover.
    if (BeingWritten(temp)) continue;
    if (IsUnfinishedMailFile(temp)) {
      // A mail file of a run that died: its mail was never deleted on the server.
      RemoveQuietly(temp);
      continue;
    }
    if (!IsCompleteNewsBatch(temp)) continue;
    std::string path = SpoolPath(dir, NextSpoolFileName(dir));
    DWORD error = 0;
    // If the move fails, the batch keeps its old name, is not reported, and the loop goes on with
    // the next file.
    if (MoveToSpoolName(dir, temp, path, error)) adopted.emplace_back(temp, path);
  }
  return adopted;
}
