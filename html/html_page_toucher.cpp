#include "html/html_page_toucher.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "html/html_virtual_memory.h"

struct THtmlPageToucher::State {
  std::mutex lock;
  std::condition_variable done;
  int pending = 0;
};

namespace {

// Writes a zero to `begin` and to the first byte of every further page of the range.
void TouchPages(std::byte* begin, size_t bytes) {
  if (bytes == 0) return;
  auto* volatile_begin = static_cast<volatile std::byte*>(begin);
  volatile_begin[0] = std::byte{0};
  const auto start = reinterpret_cast<uintptr_t>(begin);
  constexpr uintptr_t kPage = html_vm::kPageSize;
  for (uintptr_t page = (start / kPage + 1) * kPage; page - start < bytes; page += kPage) {
    volatile_begin[page - start] = std::byte{0};
  }
}

// The helper threads: they touch the pieces of the ranges handed to them, several at once
// (page faults in one process go on side by side on several processors).
class TouchWorker {
 public:
  // nullptr when no thread could be started. Never destroyed: its threads wait for work
  // until the program ends.
  static TouchWorker* Instance() {
    static TouchWorker* worker = Start();
    return worker;
  }

  // Hands out the range in pieces; returns how many it took (a piece it could not queue is
  // left to fault in when used).
  int Add(const std::shared_ptr<THtmlPageToucher::State>& state, std::byte* begin, size_t bytes) {
    int pieces = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      try {
        for (size_t at = 0; at < bytes; at += kPiece, ++pieces) {
          jobs_.push_back({state, begin + at, std::min(kPiece, bytes - at)});
        }
      } catch (const std::bad_alloc&) {
      }
    }
    wake_.notify_all();
    return pieces;
  }

  // Touches, on the calling thread, the pieces of `state` that no helper has started: a
  // helper kept from running (a busy machine) does not hold up the thread that needs them.
  void RunOwn(const std::shared_ptr<THtmlPageToucher::State>& state) noexcept {
    for (;;) {
      Job job;
      {
        std::lock_guard<std::mutex> hold(lock_);
        auto own = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& queued) { return queued.state == state; });
        if (own == jobs_.end()) return;
        job = std::move(*own);
        jobs_.erase(own);
      }
      Finish(job);
    }
  }

 private:
  static constexpr size_t kPiece = size_t{128} * 1024;
  static constexpr unsigned kMaxThreads = 3;

  struct Job {
    std::shared_ptr<THtmlPageToucher::State> state;
    std::byte* begin;
    size_t bytes;
  };

  static TouchWorker* Start() {
    auto* worker = new TouchWorker;
    // Leaves a processor to the program's own thread.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, kMaxThreads + 1) - 1;
    unsigned started = 0;
    for (; started < threads; ++started) {
      try {
        std::thread([worker] { worker->Run(); }).detach();
      } catch (const std::system_error&) {
        break;
      }
    }
    if (started == 0) {
      delete worker;
      return nullptr;
    }
    return worker;
  }

  void Run() noexcept {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Finish(job);
    }
  }

  static void Finish(const Job& job) noexcept {
    TouchPages(job.begin, job.bytes);
    std::lock_guard<std::mutex> hold(job.state->lock);
    if (--job.state->pending == 0) job.state->done.notify_all();
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
};

}  // namespace

THtmlPageToucher::THtmlPageToucher() : state_(std::make_shared<State>()) {}

void THtmlPageToucher::Start(void* begin, size_t bytes) {
  TouchWorker* worker = TouchWorker::Instance();
  if (worker == nullptr || bytes == 0) return;
  // Counted under the lock, which a piece done meanwhile waits for.
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->pending += worker->Add(state_, static_cast<std::byte*>(begin), bytes);
}

void THtmlPageToucher::Wait() {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->pending == 0) return;
  }
  // Pieces pending: the helpers run.
  TouchWorker::Instance()->RunOwn(state_);
  std::unique_lock<std::mutex> hold(state_->lock);
  state_->done.wait(hold, [this] { return state_->pending == 0; });
}
