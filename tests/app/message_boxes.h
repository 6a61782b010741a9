// Message boxes the code under test shows: a watcher thread reads each one's text and
// closes it with OK, so that a test on the GUI thread goes on.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class MessageBoxes {
 public:
  MessageBoxes();
  ~MessageBoxes();
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  // The texts of the boxes closed so far.
  std::vector<std::string> Texts() const;

 private:
  void Watch();
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::vector<std::string> texts_;
  std::set<HWND> seen_;
  std::thread thread_;
};
