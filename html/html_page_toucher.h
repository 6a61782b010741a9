// Fresh memory faulted in ahead of its use: a helper thread writes one byte to each page of a
// range while the caller goes on with memory faulted in before. The system's cost of a
// page's first touch (large in a virtual machine: a big page took a third of its parse in
// page faults) then overlaps the work that fills the memory before it.
#pragma once

#include <cstddef>
#include <memory>

class THtmlPageToucher {
 public:
  THtmlPageToucher();
  ~THtmlPageToucher() { Wait(); }
  THtmlPageToucher(const THtmlPageToucher&) = delete;
  THtmlPageToucher& operator=(const THtmlPageToucher&) = delete;

  // Starts faulting in [begin, begin + bytes), after the ranges started before, by writing
  // a zero to one byte of each page: the range holds nothing yet, or zeros. Nothing may use
  // the range, nor free it, until Wait has returned. Without a helper thread it does
  // nothing (the pages fault in when used).
  void Start(void* begin, size_t bytes);
  // Returns when every range started is faulted in; touches itself the pieces no helper
  // thread has begun.
  void Wait();

  // What the helper thread shares with its toucher (kept alive by both).
  struct State;

 private:
  std::shared_ptr<State> state_;
};
