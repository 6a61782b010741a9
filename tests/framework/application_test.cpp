/*
 * Drives the message loop, the exception handling and the start-up state of the application
 * object. The loop tests run local TApplication objects, but all of them pump the one message
 * queue of the test's thread, so a quit message has to be taken out before a test ends. Exceptions
 * given to the global Application come back through the fixture's list, where their order, sender
 * and text are compared.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app_fixture.h"
#include "framework/files.h"
#include "framework/utility_window.h"

namespace {

constexpr UINT kStop = WM_USER + 10;

class TStopper : public TObject {
 public:
  explicit TStopper(TApplication& app) : app_(app) {}
  int handled = 0;
  void Dispatch(TMessage& m) override {
    if (m.Msg == kStop) {
      ++handled;
      app_.Terminate();
      return;
    }
    TObject::Dispatch(m);
  }

 private:
  // Held by reference, so the application has to be declared before the stopper and outlive it.
  TApplication& app_;
};

class ApplicationLoop : public ApplicationTest {};

TEST_F(ApplicationLoop, RunEndsWhenAHandlerTerminates) {
  TApplication app;
  TStopper stopper(app);
  TUtilityWindow window(&stopper);
  int idles = 0;
  app.OnIdle = TNotifyEvent::FromCallable([&](TObject*) {
    // Posting once keeps the expected count at 1. The message goes through the queue to the window
    // and on to TStopper::Dispatch, which calls Terminate and so lets Run return.
    if (++idles == 1) window.Post(kStop, 0, 0);  // the first idle moment starts the stop
  });
  app.Run();
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(stopper.handled, 1);
  EXPECT_GE(idles, 1);
  // The queue belongs to the thread, not to app: a quit message left behind would end the loop of
  // a later test.
  app.ProcessMessages();  // takes the quit message Terminate posted
}

TEST_F(ApplicationLoop, HandleMessageReportsTheQuitMessage) {
  TApplication app;
  ::PostQuitMessage(3);
  EXPECT_FALSE(app.HandleMessage());
  EXPECT_TRUE(app.Terminated());
}

TEST_F(ApplicationLoop, OnMessageSeesMessagesFirstAndCanSwallowThem) {
  TStopper stopper(*Application);
  TUtilityWindow window(&stopper);
  TApplication app;
  int seen = 0;
  app.OnMessage = TEvent<MSG&, bool&>::FromCallable([&](MSG& msg, bool& handled) {
    // The handler is offered messages of other windows too, so the window is compared as well as
    // the number.
    if (msg.hwnd == window.Handle() && msg.message == kStop) {
      ++seen;
      handled = true;
    }
  });
  window.Post(kStop, 0, 0);
  app.ProcessMessages();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(stopper.handled, 0);
}

// HandleException takes no exception argument and finds the one being handled by itself. Four
// calls leave two entries, since EAbort and the call outside a catch block add none.
TEST_F(ApplicationLoop, HandleExceptionWrapsForeignExceptionsAndIgnoresAbort) {
  TObject sender;
  try {
    throw std::out_of_range("vector");
  } catch (...) {
    Application->HandleException(&sender);
  }
  try {
    throw EAbort("");
  } catch (...) {
    Application->HandleException(&sender);
  }
  try {
    throw 42;
  } catch (...) {
    Application->HandleException(&sender);
  }
  Application->HandleException(&sender);  // outside a catch block: nothing to do
  ASSERT_EQ(caught.size(), 2u);
  EXPECT_EQ(caught[0].message, "vector");
  EXPECT_EQ(caught[0].sender, &sender);
  EXPECT_EQ(caught[1].message, "Unknown exception");
  // The barrier reports the exception like the calls above and returns its second argument, -1, in
  // place of the result.
  EXPECT_EQ(ExceptionBarrier(&sender, -1, []() -> int { throw ERangeError("Range check error"); }), -1);
  ASSERT_EQ(caught.size(), 3u);
  EXPECT_EQ(caught[2].class_name, "ERangeError");
}

TEST(Application, ExistsFromStartUpWithTheProgramsNameAsTitle) {
  ASSERT_NE(Application, nullptr);
  EXPECT_EQ(Application->Title, "framework_tests");
  EXPECT_EQ(Application->ExeName(), ParamStr0());
  EXPECT_EQ(Application->Instance(), ::GetModuleHandleW(nullptr));
}

}  // namespace

// The text of the exception being handled, whatever was thrown.
TEST(CurrentException, MessageOfEachKindThrown) {
  // The parameter is taken by value with its own type, so the throw raises exactly the type passed
  // in.
  auto message_of = [](auto thrown) {
    try {
      throw thrown;
    } catch (...) {
      return CurrentExceptionMessage();
    }
  };
  EXPECT_EQ(message_of(EConvertError("'x' is not a valid integer value")), "'x' is not a valid integer value");
  EXPECT_EQ(message_of(std::runtime_error("broken")), "broken");
  EXPECT_EQ(message_of(42), "Unknown exception");
}
