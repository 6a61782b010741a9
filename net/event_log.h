// A log file that gets one dated line per entry, appended at once.
#pragma once

#include <string>

#include "net/log_base.h"

class TIpEventLog : public TIpBaseLog {
 public:
  explicit TIpEventLog(TComponent* owner) : TIpBaseLog(owner) {}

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

 private:
  std::string date_time_format_;
};

// Appends bytes to a file: opened read/write denying others writing when it exists,
// created otherwise.
void IpAppendToFile(const std::string& file_name, const std::string& bytes);
