#include "engine/spool_writer.h"

#include <windows.h>

#include "engine/spool_files.h"
#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// Flushes that run at once: the disk groups them, up to about this many.
constexpr size_t kWorkers = 8;

}  // namespace

struct TSpoolWriter::TJob {
  std::string dir;
  std::string temp;
  std::string path;
  std::unique_ptr<TFileStream> file;
  // Set by the worker under the mutex.
  bool done = false;
  bool taken = false;           // the final name exists: the GUI thread picks the next
  std::exception_ptr error;     // the flush or the rename failed
};

TSpoolWriter::TSpoolWriter() = default;

TSpoolWriter::~TSpoolWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  // A file whose name was taken meanwhile still gets the next free one, never left as ".tmp".
  for (const std::shared_ptr<TJob>& job : jobs_) {
    if (!job->taken) continue;
    try {
      MoveToSpoolName(job->dir, job->temp, TakeSpoolPath(job->dir));
    } catch (...) {
      RemoveQuietly(job->temp);
    }
  }
}

void TSpoolWriter::StartWorkers() {
  workers_.reserve(kWorkers);
  for (size_t i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { Work(); });
}

void TSpoolWriter::Write(const std::string& dir, const std::function<void(TStream&)>& write) {
  {
    // Files still open are bounded: a slow disk holds the fetch back.
    std::unique_lock<std::mutex> lock(mutex_);
    job_done_.wait(lock, [&] { return under_way_ < kMaxUnderWay; });
  }
  auto job = std::make_shared<TJob>();
  job->dir = dir;
  job->path = TakeSpoolPath(dir);
  job->temp = ChangeFileExt(job->path, ".tmp");
  try {
    job->file = std::make_unique<TFileStream>(job->temp, fmCreate);
    write(*job->file);
  } catch (...) {
    job->file.reset();
    RemoveQuietly(job->temp);
    throw;
  }
  if (workers_.empty()) StartWorkers();
  jobs_.push_back(job);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(job));
    ++under_way_;
  }
  work_ready_.notify_one();
}

void TSpoolWriter::Work() {
  for (;;) {
    std::shared_ptr<TJob> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    bool taken = false;
    std::exception_ptr error;
    try {
      job->file->Flush();
      job->file.reset();
      if (!::MoveFileExW(ToWide(job->temp).c_str(), ToWide(job->path).c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = ::GetLastError();
        taken = RenameRefusedAsTaken(code);
        if (!taken) RaiseOSError("Umbenennen von " + job->temp + " in " + job->path, code);
      }
    } catch (...) {
      error = std::current_exception();
      job->file.reset();
      RemoveQuietly(job->temp);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->taken = taken;
      job->error = error;
      job->done = true;
      --under_way_;
    }
    job_done_.notify_all();
  }
}

bool TSpoolWriter::Next(std::string& path, bool wait) {
  if (jobs_.empty()) return false;
  std::shared_ptr<TJob> job = jobs_.front();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!job->done) {
      if (!wait) return false;
      job_done_.wait(lock, [&] { return job->done; });
    }
  }
  jobs_.pop_front();
  if (job->error) std::rethrow_exception(job->error);
  path = job->path;
  if (job->taken) {
    try {
      path = MoveToSpoolName(job->dir, job->temp, TakeSpoolPath(job->dir));
    } catch (...) {
      RemoveQuietly(job->temp);
      throw;
    }
  }
  return true;
}
