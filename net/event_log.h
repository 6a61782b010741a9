// A log file that gets one dated line per entry, appended at once.
#pragma once

#include <memory>
#include <string>

#include "net/log_base.h"

class TFileStream;

class TIpEventLog : public TIpBaseLog {
 public:
  explicit TIpEventLog(TComponent* owner);
  ~TIpEventLog() override;

  std::string DateTimeFormat() const {
    std::lock_guard lock(lock_);
    return date_time_format_;
  }
  void SetDateTimeFormat(const std::string& value) {
    std::lock_guard lock(lock_);
    date_time_format_ = value;
  }

  // While Enabled: appends FormatDateTime(DateTimeFormat, now) + " " + text + CR LF,
  // creating the file on the first line. File errors raise the stream exceptions.
  void WriteEntry(const std::string& text);

  // Holds the file open from one entry to the next (others may read it meanwhile) instead
  // of opening it for each entry: for logs that get many lines. The file is closed by a
  // new file name, disabling and destruction.
  bool KeepOpen() const {
    std::lock_guard lock(lock_);
    return keep_open_;
  }
  void SetKeepOpen(bool value);
  void SetEnabled(bool value) override;
  void SetFileName(const std::string& value) override;

 private:
  void CloseFile();

  std::string date_time_format_;
  bool keep_open_ = false;
  std::unique_ptr<TFileStream> file_;
};

// Appends bytes to a file: opened read/write denying others writing when it exists,
// created otherwise.
void IpAppendToFile(const std::string& file_name, const std::string& bytes);
