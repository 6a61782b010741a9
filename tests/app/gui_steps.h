// Steps a test wants done while a dialog is shown modally: each is posted to the GUI
// thread's queue and runs, in order, inside the dialog's message loop.
#pragma once

#include <deque>
#include <functional>

#include "framework/classes.h"
#include "framework/utility_window.h"

class GuiSteps : public TObject {
 public:
  GuiSteps() : window_(this) {}
  void Post(std::function<void()> step) {
    steps_.push_back(std::move(step));
    window_.Post(WM_APP, 0, 0);
  }
  // A step that waits, posted again and again, until `ready` holds (a dialog's own
  // message box closed, say); it gives up after `limit_ms`.
  void PostWhen(std::function<bool()> ready, std::function<void()> step, DWORD limit_ms = 10000) {
    const DWORD start = ::GetTickCount();
    Post([this, ready, step, start, limit_ms] {
      if (ready() || ::GetTickCount() - start > limit_ms) {
        step();
      } else {
        ::Sleep(5);
        PostWhen(ready, step, limit_ms - (::GetTickCount() - start));
      }
    });
  }
  void Dispatch(TMessage& message) override {
    if (message.Msg != WM_APP || steps_.empty()) {
      TObject::Dispatch(message);
      return;
    }
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
  }

 private:
  std::deque<std::function<void()>> steps_;
  TUtilityWindow window_;
};
