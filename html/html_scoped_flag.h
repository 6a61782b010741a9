// A flag that is set while an object of this class lives, and cleared however the scope ends;
// a variable that holds a value for a scope.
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

// A variable that holds a value while an object of this class lives, and its earlier value
// again however the scope ends.
template <class T>
class THtmlScopedValue {
 public:
  THtmlScopedValue(T& variable, T value) : variable_(variable), earlier_(variable) { variable_ = value; }
  ~THtmlScopedValue() { variable_ = earlier_; }
  THtmlScopedValue(const THtmlScopedValue&) = delete;
  THtmlScopedValue& operator=(const THtmlScopedValue&) = delete;

 private:
  T& variable_;
  T earlier_;
};
