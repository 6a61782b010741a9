// A block's element queue: the first entries in a growing array, the rest in chunks of a
// fixed size. A page that puts millions of elements in one block (a long plain-text mail, a
// list of many items) then never holds an old and a doubled array at once, and wastes at
// most one chunk instead of up to half the array. A queue of one entry (a table cell of one
// word) keeps it in place of the array's pointer, without an allocation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

struct TIpHtmlElement;

class TIpHtmlElementQueue {
 public:
  // Entries kept in the first vector, and in each further chunk.
  static constexpr size_t kChunk = 4096;

  TIpHtmlElementQueue() = default;
  TIpHtmlElementQueue(std::initializer_list<TIpHtmlElement*> elements) { *this = elements; }
  TIpHtmlElementQueue(TIpHtmlElementQueue&& other) noexcept { Take(other); }
  TIpHtmlElementQueue& operator=(TIpHtmlElementQueue&& other) noexcept {
    if (this != &other) {
      clear();
      Take(other);
    }
    return *this;
  }
  TIpHtmlElementQueue(const TIpHtmlElementQueue&) = delete;
  TIpHtmlElementQueue& operator=(const TIpHtmlElementQueue&) = delete;
  ~TIpHtmlElementQueue() { clear(); }
  TIpHtmlElementQueue& operator=(std::initializer_list<TIpHtmlElement*> elements) {
    clear();
    for (TIpHtmlElement* e : elements) push_back(e);
    return *this;
  }

  size_t size() const { return head_size_ + (tail_ ? tail_->size : 0); }
  bool empty() const { return head_size_ == 0; }
  void clear() {
    if (head_capacity_ != 0) delete[] many_;
    one_ = nullptr;
    head_size_ = head_capacity_ = 0;
    tail_.reset();
  }
  void push_back(TIpHtmlElement* element) {
    if (head_size_ == 0 && head_capacity_ == 0) {
      one_ = element;
      head_size_ = 1;
      return;
    }
    if (head_size_ < kChunk) {
      if (head_size_ == std::max<uint32_t>(head_capacity_, 1)) GrowHead();
      many_[head_size_++] = element;
      return;
    }
    if (!tail_) tail_ = std::make_unique<Tail>();
    if (tail_->size % kChunk == 0) tail_->chunks.push_back(std::make_unique<TIpHtmlElement*[]>(kChunk));
    tail_->chunks.back()[tail_->size % kChunk] = element;
    ++tail_->size;
  }
  TIpHtmlElement*& operator[](size_t i) {
    if (i < head_size_) return head_capacity_ == 0 ? one_ : many_[i];
    i -= head_size_;
    return tail_->chunks[i / kChunk][i % kChunk];
  }
  TIpHtmlElement* operator[](size_t i) const { return const_cast<TIpHtmlElementQueue&>(*this)[i]; }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TIpHtmlElement*;
    using difference_type = std::ptrdiff_t;
    using pointer = TIpHtmlElement* const*;
    using reference = TIpHtmlElement*;
    const_iterator(const TIpHtmlElementQueue* queue, size_t index) : queue_(queue), index_(index) {}
    TIpHtmlElement* operator*() const { return (*queue_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

   private:
    const TIpHtmlElementQueue* queue_;
    size_t index_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  struct Tail {
    std::vector<std::unique_ptr<TIpHtmlElement*[]>> chunks;
    size_t size = 0;
  };
  // Doubles the first array's room (from the one entry in place), up to kChunk.
  void GrowHead() {
    uint32_t capacity = head_capacity_ == 0 ? 2 : head_capacity_ * 2;
    auto* grown = new TIpHtmlElement*[capacity];
    if (head_capacity_ == 0) {
      grown[0] = one_;
    } else {
      std::copy(many_, many_ + head_size_, grown);
      delete[] many_;
    }
    many_ = grown;
    head_capacity_ = capacity;
  }
  void Take(TIpHtmlElementQueue& other) {
    if (other.head_capacity_ == 0) {
      one_ = other.one_;
    } else {
      many_ = other.many_;
    }
    head_size_ = other.head_size_;
    head_capacity_ = other.head_capacity_;
    tail_ = std::move(other.tail_);
    other.one_ = nullptr;
    other.head_size_ = other.head_capacity_ = 0;
  }
  // As small as a vector: most blocks hold a few elements. While head_capacity_ is 0 the
  // first entry, if any, is one_; after that the entries are the array many_.
  union {
    TIpHtmlElement* one_ = nullptr;
    TIpHtmlElement** many_;
  };
  uint32_t head_size_ = 0, head_capacity_ = 0;
  std::unique_ptr<Tail> tail_;
};

static_assert(sizeof(TIpHtmlElementQueue) <= 3 * sizeof(void*), "a block's queue is as small as a vector");
