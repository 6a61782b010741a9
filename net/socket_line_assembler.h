// The receive buffer of a data socket and the assembly of lines from it. recv writes
// straight into the free area; lines longer than the buffer are collected in a
// partial-line store, which is capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/socket_types.h"

class TIpLineAssembler {
 public:
  // Every recv costs several round trips to the wineserver under Wine, so the buffer
  // takes 64 KiB at a time: a bulk fetch needs an eighth of the recv calls an 8 KiB
  // buffer needs (the POP3 benchmark's receive time fell from 1.5 s to 0.6 s).
  static constexpr uint32_t kBufferSize = 65536;
  // A line longer than this (its terminator included) is dropped (error 8001): once its
  // partial store grows beyond it, up to and including its terminator, or when it ends.
  static constexpr size_t kMaxLineBuf = 0x100000;

  struct TSettings {
    TIpLineTerminator LineTerminator = TIpLineTerminator::ltCRLF;
    char LineTermChar = '\n';
    uint32_t FixedLineLength = 80;
    bool StripLineTerminator = false;
    // A line longer than the buffer comes in pieces (TStep::Piece) instead of being held
    // whole, and no cap applies: for the lines of a message, which may be of any length.
    bool LinePieces = false;
  };
  TSettings Settings;

  enum class TStep {
    None,         // no complete line yet
    Line,         // `line` holds the next line
    LineTooLong,  // a line passed kMaxLineBuf and is dropped; later lines follow
    Piece,        // `line` holds the next bytes of a line still going on (LinePieces)
  };

  // Empties the buffer and the partial store.
  void Reset();
  uint8_t* FreeArea() { return buffer_ + write_; }
  uint32_t FreeSize() const { return kBufferSize - write_; }
  // Before a recv: the unread bytes move to the buffer's start, so that recv gets all
  // the room there is.
  void MakeRoom();
  // `count` bytes were placed at FreeArea().
  void Received(uint32_t count);
  bool HasUnread() const { return read_ != write_; }
  uint32_t UnreadCount() const { return write_ - read_; }
  const uint8_t* Unread() const { return buffer_ + read_; }
  // The unread bytes were used elsewhere (stream mode).
  void ConsumeAll() { read_ = write_; }
  const std::string& PartialLine() const { return partial_; }

  // One step of line mode: extracts a line, or moves a full buffer's bytes (all but
  // the last two) into the partial store.
  TStep ProcessLine(std::string& line);
  // Everything unread, after the partial store, as one line; false when there is none.
  bool TakeAll(std::string& line);

 private:
  bool ExtractTerminated(std::string& line);
  bool ExtractFixed(std::string& line);

  uint8_t buffer_[kBufferSize];
  uint32_t read_ = 0;
  uint32_t write_ = 0;
  std::string partial_;
  bool dropping_ = false;  // inside a line that passed kMaxLineBuf
};
