#include "engine/spool_writer.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/spool_files.h"
#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// Flushes that run at once: the disk groups them, up to about this many.
constexpr size_t kWorkers = 8;

// The full NT form of a path ("\??\C:\...", "\??\UNC\server\share\..."), which a rename
// by handle needs; empty when there is none.
std::wstring NtPath(const std::string& path) {
  const std::wstring wide = ToWide(path);
  DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::wstring full(length, L'\0');
  length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return {};
  full.resize(length);
  if (full.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + full.substr(4);
  if (full.rfind(L"\\\\.\\", 0) == 0) return {};
  if (full.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

// Renames the open file to target (an NT path), never over an existing file; false with
// the error in GetLastError.
bool RenameOpenFile(HANDLE file, const std::wstring& target) {
  const size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<char> block(offsetof(FILE_RENAME_INFO, FileName) + name_bytes + sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, target.data(), name_bytes);
  return ::SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(block.size())) != 0;
}

}  // namespace

struct TSpoolWriter::TJob {
  std::function<void(TStream&)> write;  // still to run (on a worker)
  size_t bytes = 0;
  std::string dir;
  std::string temp;
  std::string path;
  std::wstring nt_path;  // of path; empty: renamed by name after closing
  std::unique_ptr<TFileStream> file;
  // Set by the worker under the lock.
  bool done = false;
  bool taken = false;        // the final name exists: the GUI thread picks the next
  std::exception_ptr error;  // the flush or the rename failed
};

class TSpoolWriter::TLock {
 public:
  explicit TLock(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
  ~TLock() { ::ReleaseSRWLockExclusive(&lock_); }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

 private:
  SRWLOCK& lock_;
};

TSpoolWriter::TSpoolWriter() = default;

TSpoolWriter::~TSpoolWriter() {
  {
    TLock lock(lock_);
    stopping_ = true;
  }
  ::WakeAllConditionVariable(&work_ready_);
  for (std::thread& worker : workers_) worker.join();
  // A file whose name was taken meanwhile still gets the next free one, never left as ".tmp".
  for (const std::shared_ptr<TJob>& job : jobs_) {
    UnmarkBeingWritten(job->temp);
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

void TSpoolWriter::Write(const std::string& dir, std::function<void(TStream&)> write, size_t bytes) {
  {
    // What is under way is bounded: a slow disk holds the fetch back, and memory stays
    // the same whatever the size of the mailbox.
    TLock lock(lock_);
    while (under_way_ > 0 && (under_way_ >= kMaxUnderWay || bytes_under_way_ + bytes > kMaxBytesUnderWay)) {
      ::SleepConditionVariableSRW(&job_done_, &lock_, INFINITE, 0);
    }
  }
  auto job = std::make_shared<TJob>();
  job->dir = dir;
  job->path = TakeSpoolPath(dir);
  job->temp = ChangeFileExt(job->path, ".tmp");
  job->nt_path = NtPath(job->path);
  job->bytes = bytes;
  job->write = std::move(write);
  if (!first_written_) {
    Create(*job);  // raises here
    first_written_ = true;
  }
  if (workers_.empty()) StartWorkers();
  MarkBeingWritten(job->temp);
  jobs_.push_back(job);
  {
    TLock lock(lock_);
    queue_.push_back(std::move(job));
    ++under_way_;
    bytes_under_way_ += bytes;
  }
  ::WakeConditionVariable(&work_ready_);
}

// Creates the ".tmp" and fills it; on failure it is removed and the error raised. A
// ".tmp" of that name that exists already is someone else's (a batch kept there): it is
// neither truncated nor removed, and the file fails.
void TSpoolWriter::Create(TJob& job) {
  try {
    // DELETE: the file is renamed through this handle, without opening it again.
    job.file = std::make_unique<TFileStream>(job.temp, fmCreateNew, DELETE);
  } catch (...) {
    job.write = nullptr;
    throw;
  }
  try {
    job.write(*job.file);
    job.write = nullptr;  // what it held is let go
  } catch (...) {
    job.file.reset();
    job.write = nullptr;
    RemoveQuietly(job.temp);
    throw;
  }
}

// Creates (unless done), fills, flushes, renames and closes the file of a job, on a worker.
void TSpoolWriter::Finish(TJob& job) {
  bool taken = false;
  std::exception_ptr error;
  try {
    if (!job.file) Create(job);  // removes its ".tmp" itself on failure
    try {
      job.file->Flush();
      bool renamed = !job.nt_path.empty() && RenameOpenFile(job.file->Handle(), job.nt_path);
      DWORD code = renamed ? 0 : ::GetLastError();
      job.file.reset();
      if (!renamed && job.nt_path.empty()) {
        renamed = ::MoveFileExW(ToWide(job.temp).c_str(), ToWide(job.path).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        code = renamed ? 0 : ::GetLastError();
      }
      taken = !renamed && RenameRefusedAsTaken(code);
      if (!renamed && !taken) RaiseOSError("Umbenennen von " + job.temp + " in " + job.path, code);
    } catch (...) {
      job.file.reset();
      RemoveQuietly(job.temp);
      throw;
    }
  } catch (...) {
    error = std::current_exception();
  }
  {
    TLock lock(lock_);
    job.taken = taken;
    job.error = error;
    job.done = true;
    --under_way_;
    bytes_under_way_ -= job.bytes;
  }
  ::WakeAllConditionVariable(&job_done_);
}

void TSpoolWriter::Work() {
  for (;;) {
    std::shared_ptr<TJob> job;
    {
      TLock lock(lock_);
      while (!stopping_ && queue_.empty()) ::SleepConditionVariableSRW(&work_ready_, &lock_, INFINITE, 0);
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    Finish(*job);
  }
}

bool TSpoolWriter::Next(std::string& path, bool wait) {
  if (jobs_.empty()) return false;
  std::shared_ptr<TJob> job = jobs_.front();
  {
    TLock lock(lock_);
    if (!job->done && !wait) return false;
    while (!job->done) ::SleepConditionVariableSRW(&job_done_, &lock_, INFINITE, 0);
  }
  jobs_.pop_front();
  // Settled: renamed, or removed on failure (a name taken meanwhile is renamed below,
  // with no tidying in between).
  UnmarkBeingWritten(job->temp);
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
