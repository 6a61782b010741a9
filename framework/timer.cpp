// TTimer: a SetTimer timer on a utility window of its own.
#include "framework/timer.h"

#include <windows.h>

#include "framework/utility_window.h"

namespace {

constexpr UINT_PTR kTimerId = 1;

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner), window_(std::make_unique<TUtilityWindow>(this)) {}

TTimer::~TTimer() {
  enabled_ = false;
  ::KillTimer(window_->Handle(), kTimerId);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(unsigned interval) {
  if (interval == interval_) return;
  interval_ = interval;
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  on_timer_ = std::move(handler);
  Update();
}

// Runs only while enabled, with an interval and a handler.
void TTimer::Update() {
  ::KillTimer(window_->Handle(), kTimerId);
  if (enabled_ && interval_ != 0 && on_timer_) {
    if (!::SetTimer(window_->Handle(), kTimerId, interval_, nullptr)) {
      throw EOutOfResources("Not enough timers available");
    }
  }
}

void TTimer::Dispatch(TMessage& message) {
  if (message.Msg != WM_TIMER) {
    TComponent::Dispatch(message);
    return;
  }
  message.Result = 0;
  if (!enabled_) return;
  // A copy: the handler may free this timer.
  TNotifyEvent handler = on_timer_;
  handler(this);
}
