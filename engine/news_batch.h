// rnews batches in a spool directory. A batch is written while its articles arrive,
// piece by piece, under "m<N>.part": a name no reader of the spool takes and no session
// adopts. Finished, it is flushed to the disk and renamed to "m<N>.msg", so a reader of
// the spool never sees half a batch. A batch written whole whose rename failed is left as
// "m<N>.tmp"; a later session adopts it. An unfinished ".part" (a run that died) is
// removed by a later session: the group lines never moved past its articles, so they are
// fetched again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/exceptions.h"

class TMessageContainer;
class TFileStream;

// The batch was written whole but could not take its spool name; it stays in the ".tmp"
// file the message names, and its articles are safe.
PARLOX_DECLARE_EXCEPTION(ENewsBatchKept, Exception);

class TNewsBatchFile {
 public:
  TNewsBatchFile();
  ~TNewsBatchFile();  // an unfinished file is removed
  TNewsBatchFile(const TNewsBatchFile&) = delete;
  TNewsBatchFile& operator=(const TNewsBatchFile&) = delete;

  // Articles written and not yet finished.
  bool Started() const { return file_ != nullptr; }
  int Count() const { return static_cast<int>(entries_.size()); }

  // Appends the container's articles, in their order, to the batch in dir (the file is
  // created at the first call). On an error the unfinished file is removed and the error
  // raised.
  void Append(const std::string& dir, const TMessageContainer& articles);
  // Orders the articles by subject when asked (as TMessageContainer::SortBySubject orders
  // them, across all pieces), flushes the file to the disk and gives it the next free
  // spool name. Returns its path; nothing is written when no article was appended. Raises
  // ENewsBatchKept as above; on any other error the file is removed.
  std::string Finish(bool sort_by_subject);
  // Removes the unfinished file.
  void Discard() noexcept;

 private:
  struct TEntry {
    int64_t offset;  // of its "#! rnews" line
    int64_t length;  // with that line
    std::string key; // its subject key
  };
  void Create(const std::string& dir);
  void WriteSorted();
  void Close();

  std::string dir_;
  std::string base_;  // dir + "m<N>": the name the batch takes, without its extension
  std::string path_;  // the ".part" file
  std::unique_ptr<TFileStream> file_;
  std::vector<TEntry> entries_;
  int64_t size_ = 0;
};

// True when the file holds whole rnews batch entries from its first byte to its last.
bool IsCompleteNewsBatch(const std::string& file_name);

// Tidies what earlier runs left in dir (never a file this program is writing): gives every
// complete batch left as "m*.tmp" the next free spool name, and removes the unfinished
// ".part" files and the "m*.tmp" mail files a run that died left (their mail is still on
// the server: it was deleted only once its file had its name). Returns the pairs (old
// path, new path) of the adopted batches in the order they were taken; a file that cannot
// be renamed stays where it is, and so does any other ".tmp".
std::vector<std::pair<std::string, std::string>> AdoptLeftoverBatches(const std::string& dir);
