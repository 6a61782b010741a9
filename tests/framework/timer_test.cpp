/*
 * Drives TTimer through Application's message loop and checks when its handler runs, where an
 * exception from it goes and that the handler may delete its timer. The tests set a short
 * interval, then either pump until something has happened or sleep past the interval and pump once
 * to show that nothing fires.
 */
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "framework/timer.h"

namespace {

class Timer : public ApplicationTest {};

class TTicker : public TObject {
 public:
  int ticks = 0;
  void Tick(TObject*) { ++ticks; }
};

TEST_F(Timer, FiresInsideProcessMessagesOnlyWhileEnabledWithAHandler) {
  TComponent owner(nullptr);
  TTicker ticker;
  auto* timer = new TTimer(&owner);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000u);
  timer->SetInterval(10);
  ::Sleep(30);
  Application->ProcessMessages();
  EXPECT_EQ(ticker.ticks, 0);  // no handler: no timer

  timer->SetOnTimer(TNotifyEvent(&ticker, &TTicker::Tick));
  EXPECT_TRUE(timer->OnTimer() == TNotifyEvent(&ticker, &TTicker::Tick));
  EXPECT_TRUE(PumpUntil([&] { return ticker.ticks >= 3; }));

  timer->SetEnabled(false);
  // Takes in a tick that may already be due, so that the count saved below is final.
  Application->ProcessMessages();
  int stopped_at = ticker.ticks;
  ::Sleep(40);
  Application->ProcessMessages();
  EXPECT_EQ(ticker.ticks, stopped_at);

  timer->SetEnabled(true);
  // Nothing is pumped between these two calls, so the old 10 ms interval gets no chance to fire.
  timer->SetInterval(0);  // interval 0 stops it too
  ::Sleep(40);
  Application->ProcessMessages();
  EXPECT_EQ(ticker.ticks, stopped_at);
  EXPECT_TRUE(caught.empty());
}

TEST_F(Timer, AnExceptionInOnTimerGoesToTheApplicationAndTheTimerRunsOn) {
  TTimer timer(nullptr);
  int calls = 0;
  timer.SetInterval(5);
  timer.SetOnTimer(TNotifyEvent::FromCallable([&](TObject*) {
    ++calls;
    throw EInOutError("Disk full");
  }));
  // Waiting for a second call shows that the timer outlived the first exception.
  EXPECT_TRUE(PumpUntil([&] { return calls >= 2; }));
  ASSERT_GE(caught.size(), 2u);
  EXPECT_EQ(caught[0].sender, &timer);
  EXPECT_EQ(caught[0].message, "Disk full");
}

TEST_F(Timer, ATimerMayFreeItselfInItsHandler) {
  bool freed = false;
  auto* timer = new TTimer(nullptr);
  timer->SetInterval(5);
  timer->SetOnTimer(TNotifyEvent::FromCallable([&](TObject* sender) {
    delete static_cast<TTimer*>(sender);
    freed = true;
  }));
  EXPECT_TRUE(PumpUntil([&] { return freed; }));
  ::Sleep(20);
  // Four intervals have passed, so a tick left over for the deleted timer would come out here.
  Application->ProcessMessages();
  EXPECT_TRUE(caught.empty());
}

}  // namespace
