#include "net/event_log.h"

#include "framework/datetime.h"
#include "framework/files.h"
#include "framework/streams.h"

void IpAppendToFile(const std::string& file_name, const std::string& bytes) {
  if (FileExists(file_name)) {
    TFileStream file(file_name, fmOpenReadWrite | fmShareDenyWrite);
    file.Seek(0, TSeekOrigin::soEnd);
    file.WriteString(bytes);
  } else {
    TFileStream file(file_name, fmCreate);
    file.WriteString(bytes);
  }
}

void TIpEventLog::WriteEntry(const std::string& text) {
  std::lock_guard lock(lock_);
  if (!enabled_) return;
  IpAppendToFile(file_name_, FormatDateTime(date_time_format_, Now()) + " " + text + "\r\n");
}
