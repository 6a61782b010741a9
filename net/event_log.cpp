/*
 * Appends dated lines to a log file, either opening it for each entry or holding it open. Writing
 * an entry and changing a setting take the same lock, so a setter cannot close the held file while
 * a line is being written.
 */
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

TIpEventLog::TIpEventLog(TComponent* owner) : TIpBaseLog(owner) {}

TIpEventLog::~TIpEventLog() = default;

void TIpEventLog::WriteEntry(const std::string& text) {
  std::lock_guard lock(lock_);
  if (!enabled_) return;
  const std::string line = FormatDateTime(date_time_format_, Now()) + " " + text + "\r\n";
  if (!keep_open_) {
    IpAppendToFile(file_name_, line);
    return;
  }
  if (!file_) {
    // Created and closed at once, then reopened below in a mode that lets others read while the
    // file is held.
    if (!FileExists(file_name_)) TFileStream(file_name_, fmCreate);
    file_ = std::make_unique<TFileStream>(file_name_, fmOpenReadWrite | fmShareDenyWrite);
    file_->Seek(0, TSeekOrigin::soEnd);
  }
  file_->WriteString(line);
}

// Takes no lock itself; the setters call it with the lock held.
void TIpEventLog::CloseFile() { file_.reset(); }

void TIpEventLog::SetKeepOpen(bool value) {
  std::lock_guard lock(lock_);
  keep_open_ = value;
  if (!value) CloseFile();
}

void TIpEventLog::SetEnabled(bool value) {
  std::lock_guard lock(lock_);
  if (!value) CloseFile();
  TIpBaseLog::SetEnabled(value);
}

void TIpEventLog::SetFileName(const std::string& value) {
  std::lock_guard lock(lock_);
  CloseFile();
  TIpBaseLog::SetFileName(value);
}
