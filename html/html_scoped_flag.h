// A flag that is set while an object of this class lives, and cleared however the scope ends.
#pragma once

class THtmlScopedFlag {
 public:
  explicit THtmlScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~THtmlScopedFlag() { flag_ = false; }
  THtmlScopedFlag(const THtmlScopedFlag&) = delete;
  THtmlScopedFlag& operator=(const THtmlScopedFlag&) = delete;

 private:
  bool& flag_;
};
