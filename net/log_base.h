// The base of the event and debug logs: a switch, a file name and a lock.
#pragma once

#include <mutex>
#include <string>

#include "framework/classes.h"

class TIpBaseLog : public TPersistent {
 public:
  explicit TIpBaseLog(TComponent* owner) : owner_(owner) {}

  bool Enabled() const {
    std::lock_guard lock(lock_);
    return enabled_;
  }
  virtual void SetEnabled(bool value) {
    std::lock_guard lock(lock_);
    enabled_ = value;
  }
  std::string FileName() const {
    std::lock_guard lock(lock_);
    return file_name_;
  }
  virtual void SetFileName(const std::string& value) {
    std::lock_guard lock(lock_);
    file_name_ = value;
  }
  TComponent* Owner() const { return owner_; }

 protected:
  mutable std::recursive_mutex lock_;
  bool enabled_ = false;
  std::string file_name_;

 private:
  TComponent* owner_;
};
