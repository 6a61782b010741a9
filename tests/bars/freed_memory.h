// Objects freed while a FreedMemoryWatch lives are filled with 0xDD and kept, not given
// back: code that still calls through a freed object crashes on its poisoned table, and
// one that writes into it shows in Untouched().
#pragma once

class FreedMemoryWatch {
 public:
  FreedMemoryWatch();
  ~FreedMemoryWatch();  // the kept blocks are given back
  FreedMemoryWatch(const FreedMemoryWatch&) = delete;
  FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;
  // Whether every block freed since the watch began still holds only its poison.
  bool Untouched() const;
  int Kept() const;
};
