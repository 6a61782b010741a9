// Duplicate databases for news articles. The run creates one per run (its kind chosen by
// DupeType), sets MaxEntries, calls Load; the NNTP sessions ask IsDupe for every fetched
// article; the run calls Save at its end and frees it.
//
//   "dupes.crc"  TCRCDupecheck  no header; 4-byte little-endian entries, oldest first:
//                               the zlib crc32 of the article's canonical text
//   "dupes.md5"  TMD5Dupecheck  no header; 16-byte MD5 digests (RFC 1321 byte order),
//                               oldest first
//   "dupes.mid"  TMIDDupecheck  text; one Message-ID per line (trimmed, with its angle
//                               brackets), oldest first, lines end CR LF
//
// The files lie in Dir. Entries are kept in their oldest-first order; a hash index beside
// them makes every look-up cost the same however many entries the database holds. The
// loaded file stays open read-only (others may read it) from Load until the database is
// freed; Save lets go of it before it puts the new file in its place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dupe_index.h"
#include "framework/classes.h"
#include "framework/mapped_file.h"

class TIpMessage;
class TStream;

class TCustomDupecheck : public TObject {
 public:
  // LastIndex -1, MaxEntries 0, Dir the program directory.
  TCustomDupecheck();

  int32_t LastIndex = -1;  // index of the newest entry; -1 when empty
  int32_t MaxEntries = 0;  // capacity (the largest NntpDupeSize of the run's boxes)
  std::string Dir;         // with its trailing "\"

  // Reads the database file when it exists. Raises on file errors.
  virtual void Load() = 0;
  // Writes the database file (or deletes it when the database is empty). Raises on file
  // errors; the old file then stays as it was.
  virtual void Save() = 0;
  // True when the article was seen before; otherwise records it and returns false.
  virtual bool IsDupe(TIpMessage& article) = 0;

  // Dir + the database's file name.
  virtual std::string FileName() const = 0;
};

// Oldest-first fixed-size entries of a checksum database: those loaded from the file stay
// in a read-only view of it, those recorded during the run follow in memory.
template <size_t N>
class TDupeRecords {
 public:
  using Record = std::array<uint8_t, N>;
  // The file's whole records (a partial last one is ignored); forgets the added ones.
  void Load(const std::string& file_name);
  void Release() { loaded_.Close(), loaded_count_ = 0, added_.clear(); }
  // Lets go of the file while the records of the run are kept, and maps it again (false
  // when it no longer holds the loaded records).
  void CloseFile() { loaded_.Close(); }
  bool ReopenFile(const std::string& file_name);
  size_t Count() const { return loaded_count_ + added_.size(); }
  const uint8_t* At(size_t index) const {
    return index < loaded_count_ ? reinterpret_cast<const uint8_t*>(loaded_.Data()) + index * N
                                 : added_[index - loaded_count_].data();
  }
  void Append(const Record& record) { added_.push_back(record); }
  // Writes records [first, Count()) to the stream, oldest first.
  void Write(TStream& stream, size_t first) const;

 private:
  TMappedFile loaded_;
  size_t loaded_count_ = 0;
  std::vector<Record> added_;
};

// The checksum kinds. With MaxEntries 0 (or below) they are switched off: IsDupe never
// reports or records anything, and Save leaves the existing file untouched. Save keeps
// the newest MaxEntries entries.
class TCRCDupecheck : public TCustomDupecheck {
 public:
  void Load() override;
  void Save() override;
  bool IsDupe(TIpMessage& article) override;
  std::string FileName() const override;

  // The look-up step with a fingerprint already computed.
  bool IsDupeFingerprint(uint32_t fingerprint);
  // zlib's crc32 of the article's canonical text.
  static uint32_t Fingerprint(std::string_view canonical_text);

  int Count() const { return LastIndex + 1; }
  uint32_t Entry(int index) const;

 private:
  TDupeRecords<4> records_;
  TDupeIndex index_;  // built at the first look-up
  bool indexed_ = false;
};

using TMD5Digest = std::array<uint8_t, 16>;

class TMD5Dupecheck : public TCustomDupecheck {
 public:
  void Load() override;
  void Save() override;
  bool IsDupe(TIpMessage& article) override;
  std::string FileName() const override;

  bool IsDupeFingerprint(const TMD5Digest& fingerprint);
  // The MD5 digest of the article's canonical text.
  static TMD5Digest Fingerprint(std::string_view canonical_text);

  int Count() const { return LastIndex + 1; }
  TMD5Digest Entry(int index) const;

 private:
  TDupeRecords<16> records_;
  TDupeIndex index_;
  bool indexed_ = false;
};

// Message-IDs compared without regard to case. Holds at most MaxEntries IDs: each new ID
// beyond that pushes out the oldest. An empty Message-ID is never a duplicate and is never
// recorded. Save writes every held ID.
class TMIDDupecheck : public TCustomDupecheck {
 public:
  void Load() override;
  void Save() override;
  bool IsDupe(TIpMessage& article) override;
  std::string FileName() const override;

  // The look-up step for a Message-ID (blanks around it are removed first).
  bool IsDupeMessageID(std::string_view message_id);

  int Count() const { return static_cast<int>(spanned_ ? spans_.size() - head_ : line_count_); }
  std::string_view Entry(int index);

 private:
  struct Span {
    uint32_t offset;  // in the loaded file, or in arena_ when added
    uint32_t length;
    bool added;
  };
  std::string_view Text(const Span& span) const {
    return {(span.added ? arena_.data() : loaded_.Data()) + span.offset, span.length};
  }
  void Reset();
  void BuildSpans();
  void BuildIndex();
  void DropOldest();
  void Compact();
  void WriteHeld(TStream& stream);

  // The loaded file stays mapped; its lines are the oldest IDs. IDs recorded during the
  // run lie in arena_. spans_ [head_, end) list the held IDs once look-ups began.
  TMappedFile loaded_;
  size_t loaded_size_ = 0;
  size_t line_count_ = 0;
  bool crlf_only_ = true;  // every loaded line ends CR LF: held lines can be copied as they are
  bool spanned_ = false;
  std::string arena_;
  std::vector<Span> spans_;
  size_t head_ = 0;
  TDupeIndex index_;
  bool indexed_ = false;
};
