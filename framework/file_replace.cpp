/*
 * Writes new contents to a sibling ".new" file and renames it over the target, so readers of the
 * name find either the old or the new contents. The caller's bytes pass through a block buffer
 * into the file stream, then the buffer is flushed, optionally the disk too, and the file is
 * closed before the rename. A failure while writing or renaming removes the temporary file and
 * reaches the caller as an exception.
 */
#include "framework/file_replace.h"

#include <windows.h>

#include <vector>

#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "framework/streams.h"

namespace {

// Collects small writes into blocks before they reach the file.
class TBlockWriter : public TStream {
 public:
  // The file is borrowed and must outlive the writer. Nothing is flushed on destruction, so the
  // owner has to call Flush after the last write.
  explicit TBlockWriter(TFileStream& file) : file_(file) { buffer_.reserve(kBlock); }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    const char* bytes = static_cast<const char*>(buffer);
    if (count >= static_cast<int64_t>(kBlock)) {
      // A block-sized write bypasses the buffer, but what is already buffered must go out first to
      // keep the bytes in order.
      Flush();
      file_.WriteBuffer(bytes, count);
    } else {
      // With 60000 bytes held, a write of 10000 would pass 65536, so the buffer is emptied first
      // and never outgrows its reservation.
      if (buffer_.size() + static_cast<size_t>(count) > kBlock) Flush();
      buffer_.insert(buffer_.end(), bytes, bytes + count);
    }
    written_ += count;
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    // Only position queries are answered. Output is append-only, so the current position and the
    // end are both the count written so far.
    if (offset == 0 && origin != TSeekOrigin::soBeginning) return written_;
    throw EStreamError("Seek not allowed while replacing a file");
  }
  void Flush() {
    if (!buffer_.empty()) file_.WriteBuffer(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    buffer_.clear();
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  TFileStream& file_;
  std::vector<char> buffer_;
  int64_t written_ = 0;
};

}  // namespace

void ReplaceFileWith(const std::string& file_name, const std::function<void(TStream& stream)>& write, bool durable,
                     const std::function<void()>& before_rename) {
  const std::string temp_name = file_name + ".new";
  try {
    TFileStream file(temp_name, fmCreate);
    TBlockWriter writer(file);
    write(writer);
    writer.Flush();
    if (durable) file.Flush();
  } catch (...) {
    // Unwinding has already closed the file here; it was opened without sharing, so it could not
    // be deleted while still open.
    DeleteFile(temp_name);
    throw;
  }
  if (before_rename) before_rename();
  if (!::MoveFileExW(ToWide(temp_name).c_str(), ToWide(file_name).c_str(),
                     MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0))) {
    // Saved first because DeleteFile may overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    DeleteFile(temp_name);
    RaiseOSError("Replacing \"" + file_name + "\"", error);
  }
}

void ReplaceFileContents(const std::string& file_name, std::string_view bytes, bool durable) {
  // The lambda holds only a view of the bytes, which is enough because it runs before
  // ReplaceFileWith returns.
  ReplaceFileWith(file_name, [bytes](TStream& stream) { stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); },
                  durable);
}
