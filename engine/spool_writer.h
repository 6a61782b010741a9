// Spool files written off the GUI thread. Worker threads create each ".tmp", fill it,
// flush it to stable storage and rename it to its ".msg" name, several files at once:
// the disk takes many flushes together in about the time of one, and the GUI thread goes
// on with the next message meanwhile. The results come back in the order the files were
// handed over, each only once the file is durable under its final name.
//
// The first file of a writer is created and filled on the caller's thread, so that a
// spool directory that cannot be written to is reported at once, with the message that
// found it; a later failure is raised when its file is taken back.
//
// The rename goes through the file's open handle, without opening it again. The data is
// on stable storage before the name changes, so a crash can at worst leave a whole
// message under its ".tmp" name, never a ".msg" that is not whole.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TStream;
class TFileStream;

class TSpoolWriter {
 public:
  // Files, and bytes of files, that may be under way (not yet durable) before Write waits;
  // one file is let through whatever its size.
  static constexpr size_t kMaxUnderWay = 64;
  static constexpr size_t kMaxBytesUnderWay = 8 << 20;

  TSpoolWriter();
  // Waits for the files under way (they still become durable); their results are dropped.
  ~TSpoolWriter();
  TSpoolWriter(const TSpoolWriter&) = delete;
  TSpoolWriter& operator=(const TSpoolWriter&) = delete;

  // Hands over a file for the next spool name in dir (see SaveSpoolFile): `write` fills
  // its ".tmp" with `bytes` bytes, on a worker, so it must hold what it writes and touch
  // nothing the GUI thread changes. For the first file, and on a failure there (the
  // ".tmp" removed, the error raised), it runs here.
  void Write(const std::string& dir, std::function<void(TStream&)> write, size_t bytes);

  // Files written and not yet taken back.
  size_t Pending() const { return jobs_.size(); }
  // Takes back the oldest file: true with its full path once it is durable under its
  // final name; false when none is pending, or when it is still under way and `wait` is
  // false. A name taken meanwhile is replaced by the next free one here. Raises what
  // failed in writing, flushing or renaming it; its ".tmp" is then removed and the file
  // is taken back all the same.
  bool Next(std::string& path, bool wait);

 private:
  struct TJob;
  class TLock;
  void Work();
  void Create(TJob& job);
  void Finish(TJob& job);
  void StartWorkers();

  std::deque<std::shared_ptr<TJob>> jobs_;  // in the order written; owned by the GUI thread
  // The system's own lock and condition variables: they wait without a round trip to
  // the wineserver under Wine, which the C++ library's do not.
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE work_ready_ = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE job_done_ = CONDITION_VARIABLE_INIT;
  std::deque<std::shared_ptr<TJob>> queue_;  // waiting for a worker
  size_t under_way_ = 0;        // queued or being written
  size_t bytes_under_way_ = 0;
  bool first_written_ = false;  // the first file was created here
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
