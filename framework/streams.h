// Byte streams: base, memory, file and string streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classes.h"
#include "handles.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  // Read/Write move up to count bytes and return how many were moved.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size);

  // Raise EReadError "Stream read error" / EWriteError "Stream write error" when short.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  void WriteString(const std::string& bytes) { WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }
  // Copies count bytes from source's current position; count 0 copies all of
  // source from its beginning. Returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

class TCustomMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }
  const char* Memory() const { return data_.data(); }
  char* Memory() { return data_.data(); }
  void SaveToStream(TStream& stream);
  void SaveToFile(const std::string& file_name);

 protected:
  std::vector<char> data_;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
 public:
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t size) override;
  void Clear();
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& file_name);
  // The bytes as a string (the whole stream, position unchanged).
  std::string DataString() const { return std::string(data_.data(), static_cast<size_t>(size_)); }
};

// File open modes: an access mode or'ed with a share mode, or fmCreate / fmCreateNew.
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFFFF,     // create or truncate, read/write, exclusive
  fmCreateNew = 0xFFFE,  // as fmCreate, but an existing file is an error and stays as it is
};

// Raises EFCreateError "Cannot create file \"<name>\". <reason>" or
// EFOpenError "Cannot open file \"<name>\". <reason>".
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& file_name, uint16_t mode);
  // With further access rights for the handle (DELETE, to rename the open file).
  TFileStream(const std::string& file_name, uint16_t mode, DWORD extra_access);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  const std::string& FileName() const { return file_name_; }
  HANDLE Handle() const { return handle_.get(); }
  // FlushFileBuffers; raises EWriteError naming the file on failure.
  void Flush();

 private:
  std::string file_name_;
  FileHandle handle_;
};

class TStringStream : public TStream {
 public:
  explicit TStringStream(std::string data = {}) : data_(std::move(data)) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  const std::string& DataString() const { return data_; }
  std::string ReadString(int64_t count);

 private:
  std::string data_;
  int64_t position_ = 0;
};
