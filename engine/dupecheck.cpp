/*
 * Keeps duplicate databases whose loaded entries stay in a mapped file while new ones are added in
 * memory behind them. The order is Load, look-ups, Save; the hash index is built at the first
 * look-up. A look-up that finds nothing records the entry at once, unless the checksum kind is
 * switched off or the Message-ID is empty, so the second of two equal articles is reported. Save
 * takes the old entries out of the mapping, which must therefore last until they are written, and
 * then maps the new file so that the database stays usable.
 */
#include "engine/dupecheck.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/program_dir.h"
#include "framework/checked.h"
#include "framework/file_replace.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

constexpr const char* kCrcFile = "dupes.crc";
constexpr const char* kMd5File = "dupes.md5";
constexpr const char* kMidFile = "dupes.mid";

// Databases are addressed with 32-bit positions and offsets.
void CheckLoadable(const TMappedFile& file, const std::string& file_name) {
  // Message-ID spans hold file offsets in 32 bits, which a larger file would wrap.
  if (file.Size() > std::numeric_limits<uint32_t>::max()) {
    throw EReadError("\"" + file_name + "\" is too large for a duplicate database");
  }
}

void DeleteDatabaseFile(const std::string& file_name) {
  // A file that is not there counts as deleted; only one that is still present raises.
  if (!DeleteFile(file_name) && FileExists(file_name)) RaiseLastOSError("Deleting \"" + file_name + "\"");
}

uint64_t HashRecord(const uint8_t* record, size_t size) {
  uint64_t h = 0;
  // A CRC entry fills 4 of the 8 bytes and the rest stay zero; of an MD5 digest only the first 8
  // bytes count.
  std::memcpy(&h, record, std::min(size, sizeof h));
  return h;
}

// Case folding of Message-IDs: the code page's lower case of every byte.
const std::array<unsigned char, 256>& FoldTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
      const std::string lower = AnsiLowerCase(std::string(1, static_cast<char>(c)));
      // A byte whose lower case is not exactly one byte stands for itself, so folding never
      // changes a length.
      t[static_cast<size_t>(c)] = lower.size() == 1 ? static_cast<unsigned char>(lower[0]) : static_cast<unsigned char>(c);
    }
    return t;
  }();
  return table;
}

// Folds each byte before hashing, so that IDs which EqualFolded takes as equal also hash alike;
// otherwise the index would miss them.
uint64_t HashFolded(std::string_view text) {
  const auto& fold = FoldTable();
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : text) {
    h ^= fold[static_cast<unsigned char>(c)];
    h *= 1099511628211ull;
  }
  return h;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& fold = FoldTable();
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold[static_cast<unsigned char>(a[i])] != fold[static_cast<unsigned char>(b[i])]) return false;
  }
  return true;
}

// The look-up-or-record step shared by the checksum kinds.
template <size_t N>
bool LookUpOrRecord(TDupeRecords<N>& records, int32_t& last_index, TDupeIndex& index, bool& indexed,
                    const std::array<uint8_t, N>& fingerprint) {
  // Position i in the index is record i. That holds while records are only appended, so Load and
  // Save clear the flag to force a new build.
  if (!indexed) {
    index.Clear();
    index.Reserve(2 * records.Count() + 1024);  // room for as many new entries as were loaded
    for (size_t i = 0; i < records.Count(); ++i) index.Insert(HashRecord(records.At(i), N), static_cast<uint32_t>(i));
    indexed = true;
  }
  const uint64_t hash = HashRecord(fingerprint.data(), N);
  // The hash covers at most 8 bytes, so a match is confirmed on the whole record: two MD5 digests
  // may differ only in their second half.
  if (index.Contains(hash, [&](uint32_t p) { return std::memcmp(records.At(p), fingerprint.data(), N) == 0; })) {
    return true;
  }
  // last_index is kept at Count() - 1, so this is the place Append will fill. Computed first, an
  // overflow raises before anything is recorded.
  const int32_t position = checked::Add(last_index, int32_t{1});
  records.Append(fingerprint);
  index.Insert(hash, static_cast<uint32_t>(position));
  last_index = position;
  return false;
}

// Writes the newest max_entries records (all when fewer are held), then maps the written
// file as the new loaded state.
template <size_t N>
void SaveRecords(TDupeRecords<N>& records, int32_t& last_index, int32_t max_entries, bool& indexed,
                 const std::string& file_name) {
  if (max_entries <= 0) return;  // switched off: the file of earlier runs stays
  if (last_index < 0) {
    // The mapping has to go first, as Windows does not delete a file that is still mapped.
    records.Release();
    DeleteDatabaseFile(file_name);
    return;
  }
  const size_t held = records.Count();
  // Skips the oldest surplus: with 1200 records held and a limit of 1000, writing starts at record
  // 200.
  const size_t first = held > static_cast<size_t>(max_entries) ? held - static_cast<size_t>(max_entries) : 0;
  try {
    ReplaceFileWith(file_name, [&](TStream& stream) { records.Write(stream, first); }, false,
                    [&] { records.CloseFile(); });
  } catch (...) {
    // The old file is unchanged: map it again so that the held records stay readable.
    if (!records.ReopenFile(file_name)) {
      records.Release();
      last_index = -1;
      indexed = false;
    }
    throw;
  }
  records.Load(file_name);
  last_index = static_cast<int32_t>(records.Count()) - 1;
  // Dropping old records shifts the positions of the others (record 200 may now be record 0), so
  // the index no longer fits.
  indexed = false;
}

}  // namespace

// ---- records ----

template <size_t N>
void TDupeRecords<N>::Load(const std::string& file_name) {
  Release();
  TMappedFile file(file_name);
  CheckLoadable(file, file_name);
  // Whole records only: 10 bytes with N = 4 give 2.
  loaded_count_ = file.Size() / N;
  loaded_ = std::move(file);
}

template <size_t N>
bool TDupeRecords<N>::ReopenFile(const std::string& file_name) {
  if (loaded_count_ == 0 || loaded_.Data() != nullptr) return true;
  try {
    TMappedFile file(file_name);
    // loaded_count_ outlives CloseFile and is the check here: with another count, the added
    // records would no longer follow on from the loaded ones.
    if (file.Size() / N != loaded_count_) return false;
    loaded_ = std::move(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

template <size_t N>
void TDupeRecords<N>::Write(TStream& stream, size_t first) const {
  if (first < loaded_count_) {
    stream.WriteBuffer(loaded_.Data() + first * N, static_cast<int64_t>((loaded_count_ - first) * N));
    first = loaded_count_;
  }
  // With 1000 loaded records, first = 200 writes 800 of them and then all added ones (from = 0);
  // first = 1050 writes no loaded ones and starts at added record 50.
  const size_t from = first - loaded_count_;
  if (from < added_.size()) {
    stream.WriteBuffer(added_[from].data(), static_cast<int64_t>((added_.size() - from) * N));
  }
}

// The members are defined in this source file, so the sizes in use are instantiated here for other
// units to link against.
template class TDupeRecords<4>;
template class TDupeRecords<16>;

TCustomDupecheck::TCustomDupecheck() : Dir(ProgramDir()) {}

// ---- CRC ----

std::string TCRCDupecheck::FileName() const { return Dir + kCrcFile; }

uint32_t TCRCDupecheck::Fingerprint(std::string_view canonical_text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (!canonical_text.empty()) {
    // zlib takes the length as a 32-bit uInt, so longer text goes in pieces of 1 GB; carrying crc
    // along gives the same result as one pass.
    const size_t chunk = std::min<size_t>(canonical_text.size(), 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(canonical_text.data()), static_cast<uInt>(chunk));
    canonical_text.remove_prefix(chunk);
  }
  return static_cast<uint32_t>(crc);
}

uint32_t TCRCDupecheck::Entry(int index) const {
  if (index < 0 || index > LastIndex) throw EListError(Format("List index out of bounds (%d)", index));
  const uint8_t* p = records_.At(static_cast<size_t>(index));
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void TCRCDupecheck::Load() {
  if (!FileExists(FileName())) return;
  records_.Load(FileName());
  LastIndex = checked::Cast<int32_t>(records_.Count()) - 1;
  indexed_ = false;
}

bool TCRCDupecheck::IsDupeFingerprint(uint32_t fingerprint) {
  if (MaxEntries <= 0) return false;
  // Low byte first, as Entry reads it back: 0x12345678 is stored as 78 56 34 12.
  const std::array<uint8_t, 4> record = {static_cast<uint8_t>(fingerprint), static_cast<uint8_t>(fingerprint >> 8),
                                         static_cast<uint8_t>(fingerprint >> 16),
                                         static_cast<uint8_t>(fingerprint >> 24)};
  return LookUpOrRecord(records_, LastIndex, index_, indexed_, record);
}

void TCRCDupecheck::Save() { SaveRecords(records_, LastIndex, MaxEntries, indexed_, FileName()); }

// ---- MD5 ----

std::string TMD5Dupecheck::FileName() const { return Dir + kMd5File; }

TMD5Digest TMD5Dupecheck::Entry(int index) const {
  if (index < 0 || index > LastIndex) throw EListError(Format("List index out of bounds (%d)", index));
  // Returned as a copy, so it stays valid when Save maps another file.
  TMD5Digest digest;
  std::memcpy(digest.data(), records_.At(static_cast<size_t>(index)), digest.size());
  return digest;
}

void TMD5Dupecheck::Load() {
  if (!FileExists(FileName())) return;
  records_.Load(FileName());
  LastIndex = checked::Cast<int32_t>(records_.Count()) - 1;
  indexed_ = false;
}

bool TMD5Dupecheck::IsDupeFingerprint(const TMD5Digest& fingerprint) {
  if (MaxEntries <= 0) return false;
  return LookUpOrRecord(records_, LastIndex, index_, indexed_, fingerprint);
}

void TMD5Dupecheck::Save() { SaveRecords(records_, LastIndex, MaxEntries, indexed_, FileName()); }

// ---- Message-ID ----

std::string TMIDDupecheck::FileName() const { return Dir + kMidFile; }

void TMIDDupecheck::Reset() {
  loaded_.Close();
  loaded_size_ = 0;
  line_count_ = 0;
  crlf_only_ = true;
  spanned_ = false;
  arena_.clear();
  spans_.clear();
  head_ = 0;
  index_.Clear();
  indexed_ = false;
  LastIndex = -1;
}

namespace {

// Counts the lines of text when every one of them ends CR LF; false otherwise.
bool CountCrlfLines(std::string_view text, size_t& lines) {
  lines = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    // Fails on text after the last LF and on an LF without a CR before it. lf == p is tested
    // first, so that lf[-1] stays inside the text.
    if (lf == nullptr || lf == p || lf[-1] != '\r') return false;
    // A CR within the line would itself end a line: "a\rb\r\n" holds two lines, not one.
    if (std::memchr(p, '\r', static_cast<size_t>(lf - 1 - p)) != nullptr) return false;
    ++lines;
    p = lf + 1;
  }
  return true;
}

}  // namespace

void TMIDDupecheck::Load() {
  Reset();
  const std::string file_name = FileName();
  if (!FileExists(file_name)) return;
  loaded_ = TMappedFile(file_name);
  CheckLoadable(loaded_, file_name);
  loaded_size_ = loaded_.Size();
  crlf_only_ = CountCrlfLines(loaded_.Bytes(), line_count_);
  // The count above is complete only for pure CR LF text. Other files are split now, so that
  // Count() can go by spans_.
  if (!crlf_only_) BuildSpans();  // lines end CR LF, LF or CR
  LastIndex = Count() - 1;
}

void TMIDDupecheck::BuildSpans() {
  if (spanned_) return;
  const char* const data = loaded_.Data();
  const size_t size = loaded_.Size();
  // Only a size hint, as line_count_ may be a partial count until it is set below.
  spans_.reserve(2 * line_count_ + 1024);
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    if (crlf_only_) {
      // The byte before the LF is known to be the CR: for "ab\r\n" at 0 the LF is at 3 and end
      // becomes 2.
      end = static_cast<size_t>(static_cast<const char*>(std::memchr(data + start, '\n', size - start)) - data) - 1;
    } else {
      while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
    }
    spans_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end - start), false});
    if (end < size && data[end] == '\r') ++end;
    if (end < size && data[end] == '\n') ++end;
    start = end;
  }
  line_count_ = spans_.size();
  spanned_ = true;
}

void TMIDDupecheck::BuildIndex() {
  BuildSpans();
  index_.Clear();
  index_.Reserve(2 * (spans_.size() - head_) + 1024);
  // Room for as many new IDs as were loaded: reserved address space, filled as IDs come.
  arena_.reserve(std::max(arena_.capacity(), loaded_size_ + 64 * 1024));
  // Positions count from the start of spans_, not from head_, so dropping the oldest ID leaves the
  // others valid.
  for (size_t i = head_; i < spans_.size(); ++i) index_.Insert(HashFolded(Text(spans_[i])), static_cast<uint32_t>(i));
  indexed_ = true;
}

std::string_view TMIDDupecheck::Entry(int index) {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  BuildSpans();
  // The view points into the mapping or arena_, so it must not be kept across a later look-up or
  // Save.
  return Text(spans_[head_ + static_cast<size_t>(index)]);
}

void TMIDDupecheck::DropOldest() {
  // The hash is taken from the ID's text, so this comes before head_ moves past it.
  index_.Erase(HashFolded(Text(spans_[head_])), static_cast<uint32_t>(head_));
  ++head_;
  // Waits until the dropped spans are at least 4096 and half of the list, which spreads the cost
  // over many IDs. With 10,000 IDs held it runs when head_ reaches 10,000 of 20,000 spans.
  if (head_ >= 4096 && head_ * 2 >= spans_.size()) Compact();
}

void TMIDDupecheck::Compact() {
  std::string arena;
  std::vector<Span> spans;
  spans.reserve(spans_.size() - head_ + 1024);
  for (size_t i = head_; i < spans_.size(); ++i) {
    Span span = spans_[i];
    if (span.added) {
      // Added text moves to the new arena and gets a new offset; loaded spans keep theirs, as the
      // mapping stays. Text still reads the old arena_, so the swap must follow the loop.
      span.offset = static_cast<uint32_t>(arena.size());
      arena.append(Text(spans_[i]));
    }
    spans.push_back(span);
  }
  arena_.swap(arena);
  spans_.swap(spans);
  head_ = 0;
  // The spans have moved to new positions, so the old index entries are useless.
  if (indexed_) BuildIndex();
}

bool TMIDDupecheck::IsDupeMessageID(std::string_view message_id) {
  std::string_view id = message_id;  // trimmed as Trim does, without a copy
  while (!id.empty() && static_cast<unsigned char>(id.front()) <= ' ') id.remove_prefix(1);
  while (!id.empty() && static_cast<unsigned char>(id.back()) <= ' ') id.remove_suffix(1);
  if (id.empty()) return false;  // articles without a Message-ID are never dropped
  if (!indexed_) BuildIndex();
  const uint64_t hash = HashFolded(id);
  if (index_.Contains(hash, [&](uint32_t p) { return EqualFolded(Text(spans_[p]), id); })) return true;
  // Offsets into arena_ have 32 bits. Compact first frees the text of dropped IDs; only if the
  // held ones still leave too little room does the next line raise.
  if (arena_.size() + id.size() > std::numeric_limits<uint32_t>::max()) Compact();
  if (arena_.size() + id.size() > std::numeric_limits<uint32_t>::max()) throw ERangeError("Message-ID database full");
  spans_.push_back({static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(id.size()), true});
  arena_.append(id);
  // Must precede DropOldest: with MaxEntries 0 and nothing else held, the new ID is itself the
  // oldest and has to be found in the index.
  index_.Insert(hash, static_cast<uint32_t>(spans_.size() - 1));
  if (Count() > MaxEntries) DropOldest();
  LastIndex = Count() - 1;
  return false;
}

void TMIDDupecheck::WriteHeld(TStream& stream) {
  size_t i = head_;
  // Without spans nothing was dropped or added, so the whole file is copied. With them, IDs leave
  // only at the front, so the held loaded lines run from the first one's offset to the end of the
  // file.
  if (!spanned_ || (crlf_only_ && i < spans_.size() && !spans_[i].added)) {
    // The held loaded lines are the tail of the file, already in the written form.
    const size_t from = spanned_ ? spans_[i].offset : 0;
    stream.WriteBuffer(loaded_.Data() + from, static_cast<int64_t>(loaded_.Size() - from));
    while (i < spans_.size() && !spans_[i].added) ++i;
  }
  for (; i < spans_.size(); ++i) {
    const std::string_view text = Text(spans_[i]);
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    stream.WriteBuffer("\r\n", 2);
  }
}

void TMIDDupecheck::Save() {
  const std::string file_name = FileName();
  if (Count() == 0) {
    Reset();
    DeleteDatabaseFile(file_name);
    return;
  }
  // WriteHeld copies an unsplit file byte for byte, which is right only for pure CR LF text.
  if (!spanned_ && !crlf_only_) BuildSpans();
  try {
    ReplaceFileWith(file_name, [&](TStream& stream) { WriteHeld(stream); }, false, [&] { loaded_.Close(); });
  } catch (...) {
    // The old file is unchanged: map it again, as the held lines point into it.
    if (loaded_.Data() == nullptr && line_count_ > 0) {
      try {
        TMappedFile file(file_name);
        // This error ends in the handler below; the caller gets the one that made the save fail.
        if (file.Size() != loaded_size_) throw EReadError("changed");
        loaded_ = std::move(file);
      } catch (const std::exception&) {
        Reset();  // the lines are gone with the file
      }
    }
    throw;
  }
  // The file now holds exactly the held IDs, one per CR LF line.
  const size_t held = static_cast<size_t>(Count());
  Reset();
  loaded_ = TMappedFile(file_name);
  loaded_size_ = loaded_.Size();
  line_count_ = held;
  LastIndex = Count() - 1;
}
