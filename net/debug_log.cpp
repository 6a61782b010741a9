/*
 * Keeps recent debug entries in a byte ring and writes them out as text on request. AddEntry and
 * AddValues both end in Store, which appends a header of six 32-bit fields plus optional data and
 * drops the oldest entries to make room. ForEachEntry walks from read_ to write_, and WriteLog
 * uses it to render everything before emptying the ring. Public methods hold lock_ and call one
 * another, so it must be a lock the same thread can take again.
 */
#include "net/debug_log.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "framework/files.h"
#include "framework/streams.h"
#include "net/debug_log_text.h"

namespace {

std::vector<TIpDebugRenderer>& Renderers() {
  static std::vector<TIpDebugRenderer> renderers;
  return renderers;
}

uint32_t SystemTickCount() { return ::GetTickCount(); }

void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t GetU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

// An id is the position in the list plus one, so the first renderer gets 1 and 0 stands for none.
// Registering the same function again returns its old id. Entries store these ids, so the list may
// only grow; removing or reordering items would give stored entries another renderer.
uint32_t IpDebugRendererId(TIpDebugRenderer renderer) {
  std::vector<TIpDebugRenderer>& renderers = Renderers();
  for (size_t i = 0; i < renderers.size(); ++i) {
    if (renderers[i] == renderer) return static_cast<uint32_t>(i + 1);
  }
  renderers.push_back(renderer);
  return static_cast<uint32_t>(renderers.size());
}

TIpDebugRenderer IpDebugRendererById(uint32_t id) {
  const std::vector<TIpDebugRenderer>& renderers = Renderers();
  return id >= 1 && id <= renderers.size() ? renderers[id - 1] : nullptr;
}

TIpDebugLog::TIpDebugLog(TComponent* owner) : TIpBaseLog(owner), clock_(&SystemTickCount) {
  file_name_ = "debug.log";
  time_base_ = clock_();
}

uint32_t TIpDebugLog::BufferSize() const {
  std::lock_guard lock(lock_);
  return buffer_size_;
}

// Setting the present size again keeps the entries. Any other size discards them, because their
// offsets wrap at the old size.
void TIpDebugLog::SetBufferSize(uint32_t value) {
  std::lock_guard lock(lock_);
  if (value == buffer_size_) return;
  buffer_size_ = value;
  // Made here also when the log was never enabled, and also after a size of 0 (no
  // ring): a log that is enabled records into a ring of its size.
  ring_.assign(buffer_size_, 0);
  Clear();
}

TIpWriteMode TIpDebugLog::WriteMode() const {
  std::lock_guard lock(lock_);
  return write_mode_;
}

void TIpDebugLog::SetWriteMode(TIpWriteMode value) {
  std::lock_guard lock(lock_);
  write_mode_ = value;
}

void TIpDebugLog::SetClock(TClock clock) {
  std::lock_guard lock(lock_);
  clock_ = clock;
  // Elapsed times are differences from this base, so it has to come from the same clock as the
  // entries.
  time_base_ = clock_();
}

// AddValues records nothing while enabled_ is false. The flag is therefore set before the
// "enabled" mark and cleared after the "disabled" one; in the other order both marks would be
// lost.
void TIpDebugLog::SetEnabled(bool value) {
  std::lock_guard lock(lock_);
  if (value) {
    if (ring_.size() != buffer_size_) ring_.assign(buffer_size_, 0);
    if (work_.empty()) work_.resize(1024);
    enabled_ = true;
    AddValues(0, 0, kIpDebugEnabled, 0, 0);
  } else {
    AddValues(0, 0, kIpDebugDisabled, 0, 0);
    enabled_ = false;
  }
}

void TIpDebugLog::AddEntry(uint32_t renderer, uint32_t socket, uint32_t kind, const void* data,
                           uint32_t length) {
  std::lock_guard lock(lock_);
  if (!enabled_) return;
  Store(renderer, socket, kind | kIpDebugDataBit, 0, data, length);
}

void TIpDebugLog::AddValues(uint32_t renderer, uint32_t value1, uint32_t kind, uint32_t value2,
                            uint32_t value3) {
  std::lock_guard lock(lock_);
  if (!enabled_) return;
  // The data bit alone tells readers whether bytes follow the header, so it is cleared here and
  // set in AddEntry. The length field then simply carries value3.
  Store(renderer, value1, kind & ~kIpDebugDataBit, value2, nullptr, value3);
}

// Equal positions mean an empty ring, so one byte stays unused to keep a full ring distinct. With
// size 100, read 10 and write 40 leave 69 bytes; read 40 and write 10 leave 29.
uint32_t TIpDebugLog::FreeSpace() const {
  if (read_ > write_) return read_ - write_ - 1;
  return buffer_size_ - (write_ - read_) - 1;
}

// Expects a position inside the ring and a count no larger than it. With size 100, 24 bytes at
// position 90 are split into 10 at the end and 14 at the start.
void TIpDebugLog::CopyIn(uint32_t position, const void* source, uint32_t count) {
  const auto* bytes = static_cast<const uint8_t*>(source);
  const uint32_t first = std::min(count, buffer_size_ - position);
  std::memcpy(ring_.data() + position, bytes, first);
  if (count > first) std::memcpy(ring_.data(), bytes + first, count - first);
}

void TIpDebugLog::CopyOut(uint32_t position, void* target, uint32_t count) const {
  auto* bytes = static_cast<uint8_t*>(target);
  const uint32_t first = std::min(count, buffer_size_ - position);
  std::memcpy(bytes, ring_.data() + position, first);
  if (count > first) std::memcpy(bytes + first, ring_.data(), count - first);
}

// Data points straight into the ring when the bytes lie in one stretch, otherwise into `work`,
// where they are joined. Either way the pointer holds only until the ring changes or `work` is
// used again.
TIpDebugEntry TIpDebugLog::ReadEntry(uint32_t position, std::vector<uint8_t>& work,
                                     uint32_t& size) const {
  uint8_t header[kHeaderSize];
  CopyOut(position, header, kHeaderSize);
  TIpDebugEntry entry;
  entry.Renderer = GetU32(header);
  entry.Tick = GetU32(header + 4);
  entry.Socket = GetU32(header + 8);
  entry.Kind = GetU32(header + 12);
  entry.Value = GetU32(header + 16);
  entry.Length = GetU32(header + 20);
  size = kHeaderSize;
  if (entry.Kind & kIpDebugDataBit) {
    const uint32_t data_at = (position + kHeaderSize) % buffer_size_;
    if (data_at + entry.Length <= buffer_size_) {
      entry.Data = ring_.data() + data_at;
    } else {
      if (work.size() < entry.Length) work.resize(entry.Length);
      CopyOut(data_at, work.data(), entry.Length);
      entry.Data = work.data();
    }
    size += entry.Length;
  }
  return entry;
}

void TIpDebugLog::DropOldest() {
  uint8_t header[kHeaderSize];
  CopyOut(read_, header, kHeaderSize);
  uint32_t size = kHeaderSize;
  // Length counts towards the size only with the data bit; without it the field is a plain value,
  // and adding it would move read_ into the middle of another entry.
  if (GetU32(header + 12) & kIpDebugDataBit) size += GetU32(header + 20);
  read_ = static_cast<uint32_t>((uint64_t{read_} + size) % buffer_size_);
}

void TIpDebugLog::Store(uint32_t renderer, uint32_t socket, uint32_t kind, uint32_t value,
                        const void* data, uint32_t length) {
  // Calculated in 64 bits so that a huge length cannot wrap and seem to fit. An entry too big for
  // the ring is skipped before anything is dropped for it; one that passes fits at the latest when
  // the ring is empty, so the dropping loop ends.
  const uint64_t needed = kHeaderSize + ((kind & kIpDebugDataBit) ? uint64_t{length} : 0);
  // The ring always keeps one byte free, so an entry must fit in BufferSize - 1.
  if (needed >= buffer_size_ || ring_.size() != buffer_size_) return;
  while (FreeSpace() < needed) DropOldest();
  uint8_t header[kHeaderSize];
  PutU32(header, renderer);
  PutU32(header + 4, clock_());
  PutU32(header + 8, socket);
  PutU32(header + 12, kind);
  PutU32(header + 16, value);
  PutU32(header + 20, length);
  CopyIn(write_, header, kHeaderSize);
  uint32_t position = (write_ + kHeaderSize) % buffer_size_;
  if (kind & kIpDebugDataBit) {
    // A data entry of length 0 may come with a null pointer, which must not reach memcpy.
    if (length) CopyIn(position, data, length);
    position = static_cast<uint32_t>((uint64_t{position} + length) % buffer_size_);
  }
  write_ = position;
}

bool TIpDebugLog::IsEmpty() const {
  std::lock_guard lock(lock_);
  return read_ == write_;
}

void TIpDebugLog::Clear() {
  std::lock_guard lock(lock_);
  read_ = write_ = 0;
}

// The visitor runs with the lock held, and each step may reuse work_, so it must copy any Data it
// needs after returning.
void TIpDebugLog::ForEachEntry(const std::function<void(const TIpDebugEntry&)>& visit) const {
  std::lock_guard lock(lock_);
  uint32_t position = read_;
  while (position != write_) {
    uint32_t size = 0;
    const TIpDebugEntry entry = ReadEntry(position, work_, size);
    visit(entry);
    position = static_cast<uint32_t>((uint64_t{position} + size) % buffer_size_);
  }
}

void TIpDebugLog::WriteLog() {
  std::lock_guard lock(lock_);
  std::unique_ptr<TFileStream> file;
  if (FileExists(file_name_) && write_mode_ == TIpWriteMode::wmAppend) {
    file = std::make_unique<TFileStream>(file_name_, fmOpenReadWrite | fmShareDenyWrite);
    file->Seek(0, TSeekOrigin::soEnd);
  } else {
    file = std::make_unique<TFileStream>(file_name_, fmCreate);
  }
  // Looks at the size rather than the write mode, so an existing but empty file also gets the
  // header, and appending to a filled one does not repeat it.
  if (file->Size() == 0) file->WriteString(IpDebugLogHeader());
  ForEachEntry([&](const TIpDebugEntry& entry) {
    // Ticks wrap after 49.7 days; the difference is taken modulo 2^32 like the ticks.
    const uint32_t elapsed = entry.Tick - time_base_;
    file->WriteString(IpDebugTimePrefix(elapsed) + IpDebugEntryText(entry) + "\r\n");
  });
  // Comes last, so an exception while opening or writing the file leaves the entries in the ring.
  Clear();
}
