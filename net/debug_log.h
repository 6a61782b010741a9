// The debug log: binary entries (socket traffic, Telnet negotiation, protocol states)
// recorded into a fixed-size ring in memory, turned into text only by WriteLog.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/log_base.h"

enum class TIpWriteMode { wmOverwrite, wmAppend };

// Entry kinds. Bit 31 set: the entry carries data bytes.
enum : uint32_t {
  kIpDebugEnabled = 1,
  kIpDebugDisabled = 2,
  kIpDebugTelnet = 3,  // values: direction (1 received, 2 sent), command * 256 + option
  kIpDebugDataBit = 0x80000000u,
  kIpDebugText = 0x80000000u,
  kIpDebugRead = 0x80000001u,     // user data received
  kIpDebugWrite = 0x80000002u,    // user data sent
  kIpDebugRecvApi = 0x80000003u,  // recv results
  kIpDebugSendApi = 0x80000004u,  // send results
};

// One entry as read back from the ring.
struct TIpDebugEntry {
  uint32_t Renderer = 0;  // id of the rendering function, 0 for none
  uint32_t Tick = 0;
  uint32_t Socket = 0;  // or the entry's first value
  uint32_t Kind = 0;
  uint32_t Value = 0;   // the entry's second value (entries without data)
  uint32_t Length = 0;  // data length, or the entry's third value
  const uint8_t* Data = nullptr;  // entries with data: the bytes
};

// Turns an entry of its own kinds into text (each line ended by CR LF).
using TIpDebugRenderer = std::string (*)(const TIpDebugEntry& entry);
// A small id for a renderer (the ring stores ids, not pointers); the same renderer
// always gets the same id.
uint32_t IpDebugRendererId(TIpDebugRenderer renderer);
TIpDebugRenderer IpDebugRendererById(uint32_t id);

// Socket handles in log entries are 32-bit (Windows keeps them below 2^32).
inline uint32_t IpDebugSocketId(SOCKET socket) { return static_cast<uint32_t>(socket); }

class TIpDebugLog : public TIpBaseLog {
 public:
  static constexpr uint32_t kHeaderSize = 24;

  explicit TIpDebugLog(TComponent* owner);

  uint32_t BufferSize() const;
  // Resizes and empties the ring (making it when the log was never enabled).
  void SetBufferSize(uint32_t value);
  TIpWriteMode WriteMode() const;
  void SetWriteMode(TIpWriteMode value);
  // Enabling allocates the ring and records "Logging Enabled"; disabling records
  // "Logging Disabled" first.
  void SetEnabled(bool value) override;

  // While enabled: records an entry carrying `length` bytes (kind with bit 31).
  void AddEntry(uint32_t renderer, uint32_t socket, uint32_t kind, const void* data, uint32_t length);
  // While enabled: records an entry carrying three plain values (kind without bit 31).
  void AddValues(uint32_t renderer, uint32_t value1, uint32_t kind, uint32_t value2, uint32_t value3);

  // Renders every entry to the file (header first when the file is empty) and empties
  // the ring. File errors raise the stream exceptions.
  void WriteLog();
  bool IsEmpty() const;
  void Clear();
  // Visits the entries held, oldest first; an entry's Data is valid during its visit.
  void ForEachEntry(const std::function<void(const TIpDebugEntry&)>& visit) const;

  // The tick source (GetTickCount); SetClock also takes a new time base from it.
  using TClock = uint32_t (*)();
  void SetClock(TClock clock);
  uint32_t TimeBase() const { return time_base_; }

 private:
  void Store(uint32_t renderer, uint32_t socket, uint32_t kind, uint32_t value, const void* data,
             uint32_t length);
  uint32_t FreeSpace() const;
  void DropOldest();
  void CopyOut(uint32_t position, void* target, uint32_t count) const;
  void CopyIn(uint32_t position, const void* source, uint32_t count);
  // Reads the entry at `position`; data that wraps is copied into `work`.
  TIpDebugEntry ReadEntry(uint32_t position, std::vector<uint8_t>& work, uint32_t& size) const;

  uint32_t buffer_size_ = 65536;
  TIpWriteMode write_mode_ = TIpWriteMode::wmOverwrite;
  std::vector<uint8_t> ring_;
  uint32_t read_ = 0;
  uint32_t write_ = 0;
  mutable std::vector<uint8_t> work_;
  TClock clock_;
  uint32_t time_base_ = 0;
};
