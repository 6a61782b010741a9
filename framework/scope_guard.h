// Runs a function when the scope ends, unless dismissed first: the undo step of work that
// may fail half-way.
#pragma once

#include <utility>

template <class F>
class TScopeGuard {
 public:
  explicit TScopeGuard(F undo) : undo_(std::move(undo)) {}
  ~TScopeGuard() {
    if (armed_) undo_();
  }
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  // The work succeeded: nothing is undone.
  void Dismiss() { armed_ = false; }

 private:
  F undo_;
  bool armed_ = true;
};
