// Timer component: fires OnTimer every Interval ms while Enabled (and OnTimer set).
#pragma once

#include <memory>

#include "classes.h"

class TUtilityWindow;

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);
  TNotifyEvent OnTimer() const { return on_timer_; }
  void SetOnTimer(TNotifyEvent handler);

  void Dispatch(TMessage& message) override;

 private:
  void Update();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  TNotifyEvent on_timer_;
  std::unique_ptr<TUtilityWindow> window_;
};
