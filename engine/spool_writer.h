// Spool files made durable off the GUI thread. The caller creates and writes each file
// (an error there raises at once, as with SaveSpoolFile); flushing it to stable storage
// and renaming it from ".tmp" to its ".msg" name run on worker threads, several files at
// once: the disk takes many flushes together in about the time of one. The results come
// back in the order the files were written, each only once the file is durable under its
// final name.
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
  // Files that may be under way (open, not yet durable) before Write waits.
  static constexpr size_t kMaxUnderWay = 64;

  TSpoolWriter();
  // Waits for the files under way (they still become durable); their results are dropped.
  ~TSpoolWriter();
  TSpoolWriter(const TSpoolWriter&) = delete;
  TSpoolWriter& operator=(const TSpoolWriter&) = delete;

  // Creates the ".tmp" of the next spool name in dir (see SaveSpoolFile), lets `write`
  // fill it, and hands it to the workers. On failure the ".tmp" is removed and the error
  // raised.
  void Write(const std::string& dir, const std::function<void(TStream&)>& write);

  // Files written and not yet taken back.
  size_t Pending() const { return jobs_.size(); }
  // Takes back the oldest file: true with its full path once it is durable under its
  // final name; false when none is pending, or when it is still under way and `wait` is
  // false. A name taken meanwhile is replaced by the next free one here. Raises what its
  // flush or rename raised; its ".tmp" is then removed and the file is taken back all
  // the same.
  bool Next(std::string& path, bool wait);

 private:
  struct TJob;
  class TLock;
  void Work();
  void Finish(TJob& job);
  void StartWorkers();

  std::deque<std::shared_ptr<TJob>> jobs_;  // in the order written; owned by the GUI thread
  // The system's own lock and condition variables: they wait without a round trip to
  // the wineserver under Wine, which the C++ library's do not.
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE work_ready_ = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE job_done_ = CONDITION_VARIABLE_INIT;
  std::deque<std::shared_ptr<TJob>> queue_;  // waiting for a worker
  size_t under_way_ = 0;  // queued or being flushed
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
