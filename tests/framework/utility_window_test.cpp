/*
 * Checks how a TUtilityWindow hands the messages of its hidden window to the Dispatch method of a
 * target object. The targets record what reaches them, set a Result or throw, and the tests
 * compare those records with what was sent or posted. Sent messages are answered at once, while
 * posted ones wait for Application->ProcessMessages. Exceptions that leave a handler are looked up
 * in the fixture's caught list.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "framework/utility_window.h"

namespace {

// All five values lie above the system's own messages, which end below WM_USER (1024), so Windows
// does not send them by itself.
constexpr UINT kRunMessage = 4597;
constexpr UINT kLoadMessage = 4598;
constexpr UINT kFailMessage = WM_USER + 1;
constexpr UINT kStdFailMessage = WM_USER + 2;
constexpr UINT kAbortMessage = WM_USER + 3;

// A base class with a handler of its own, and a derived one with more.
class TBaseTarget : public TObject {
 public:
  // Each entry names the handler and, for the run and load messages, a parameter, so one
  // comparison checks routing, order and arguments.
  std::vector<std::string> seen;
  void Dispatch(TMessage& m) override {
    if (m.Msg == kLoadMessage) {
      seen.push_back("base load " + std::to_string(m.WParam));
      // Send returns this value to its caller, which tells this handler (11) from the derived one
      // (22).
      m.Result = 11;
      return;
    }
    TObject::Dispatch(m);
  }
};

class TDerivedTarget : public TBaseTarget {
 public:
  // Tries its own messages first and passes the rest up: kLoadMessage falls to the default case
  // and is handled in TBaseTarget.
  void Dispatch(TMessage& m) override {
    switch (m.Msg) {
      case kRunMessage:
        seen.push_back("derived run " + std::to_string(m.LParam));
        m.Result = 22;
        return;
      case kFailMessage:
        // Recorded before the throw, so the test can see that the handler was entered; the two
        // cases below leave no entry.
        seen.push_back("fail");
        throw EConvertError("'x' is not a valid integer value");
      case kStdFailMessage:
        throw std::runtime_error("plain failure");
      case kAbortMessage:
        throw EAbort("Operation aborted");
      default:
        TBaseTarget::Dispatch(m);
    }
  }
};

class UtilityWindow : public ApplicationTest {};

// Records every message it is given.
class TRecorder : public TObject {
 public:
  std::vector<UINT> messages;
  void Dispatch(TMessage& m) override {
    messages.push_back(m.Msg);
    TObject::Dispatch(m);
  }
};

TEST_F(UtilityWindow, TheTargetHearsNeitherCreationNorDestruction) {
  TRecorder target;
  {
    // The inner scope destroys the window before the final comparison, so messages of its
    // destruction would show up in the list as well.
    TUtilityWindow window(&target);
    EXPECT_TRUE(target.messages.empty());
    window.Send(kRunMessage, 0, 0);
  }
  EXPECT_EQ(target.messages, std::vector<UINT>{kRunMessage});
}

TEST_F(UtilityWindow, PostedMessagesArriveInsideProcessMessages) {
  TDerivedTarget target;
  TUtilityWindow window(&target);
  ASSERT_NE(window.Handle(), nullptr);
  EXPECT_EQ(::GetParent(window.Handle()), nullptr);
  EXPECT_FALSE(::IsWindowVisible(window.Handle()));
  EXPECT_TRUE(window.Post(kRunMessage, 0, 7));
  EXPECT_TRUE(window.Post(kLoadMessage, 3, 0));
  EXPECT_TRUE(target.seen.empty());  // nothing before the loop runs
  Application->ProcessMessages();
  EXPECT_EQ(target.seen, (std::vector<std::string>{"derived run 7", "base load 3"}));
}

TEST_F(UtilityWindow, HandlersAreInheritedAndTheRestGetsTheDefaultHandling) {
  TDerivedTarget target;
  TUtilityWindow window(&target);
  // A sent message is handled before Send returns, so no pumping is needed here.
  EXPECT_EQ(window.Send(kRunMessage, 0, 1), 22);
  EXPECT_EQ(window.Send(kLoadMessage, 0, 0), 11);  // the base class's handler
  // Unhandled messages reach DefWindowProc: the window keeps a text and reports it.
  ::SetWindowTextW(window.Handle(), L"hello");
  EXPECT_EQ(window.Send(WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_EQ(TUtilityWindow::DefaultProc(window.Handle(), TMessage{WM_GETTEXTLENGTH, 0, 0, 0}), 5);
  EXPECT_TRUE(caught.empty());
}

TEST_F(UtilityWindow, AnExceptionInAHandlerReachesTheApplicationNotUser32) {
  TDerivedTarget target;
  TUtilityWindow window(&target);
  window.Post(kFailMessage, 0, 0);
  window.Post(kStdFailMessage, 0, 0);
  window.Post(kAbortMessage, 0, 0);  // EAbort is silent
  window.Post(kRunMessage, 0, 9);    // and the loop goes on afterwards
  Application->ProcessMessages();
  // Three of the four posted messages throw, but EAbort is not reported, which leaves two entries.
  ASSERT_EQ(caught.size(), 2u);
  EXPECT_EQ(caught[0].sender, &target);
  EXPECT_EQ(caught[0].class_name, "EConvertError");
  EXPECT_EQ(caught[0].message, "'x' is not a valid integer value");
  // An exception from outside the framework's classes is reported under the general name, with its
  // what() text as the message.
  EXPECT_EQ(caught[1].class_name, "Exception");
  EXPECT_EQ(caught[1].message, "plain failure");
  EXPECT_EQ(target.seen, (std::vector<std::string>{"fail", "derived run 9"}));
  EXPECT_EQ(window.Send(kFailMessage, 0, 0), 0);  // a sent message returns 0 after the failure
  EXPECT_EQ(caught.size(), 3u);
}

// An object that frees its own window from inside a handler.
class TSelfClosing : public TObject {
 public:
  std::unique_ptr<TUtilityWindow> window;
  int handled = 0;
  void Dispatch(TMessage& m) override {
    if (m.Msg == kRunMessage) {
      ++handled;
      // Destroys the window while its message is still being handled. The target itself lives on,
      // and the return right after leaves the window alone.
      window.reset();
      return;
    }
    TObject::Dispatch(m);
  }
};

TEST_F(UtilityWindow, AWindowFreedFromItsOwnHandlerIsGoneCleanly) {
  TSelfClosing target;
  target.window = std::make_unique<TUtilityWindow>(&target);
  // Kept in a local because target.window is null once the handler has run.
  HWND hwnd = target.window->Handle();
  target.window->Post(kRunMessage, 0, 0);
  target.window->Post(kRunMessage, 0, 0);  // dropped with the window
  Application->ProcessMessages();
  EXPECT_EQ(target.handled, 1);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_TRUE(caught.empty());
}

}  // namespace
