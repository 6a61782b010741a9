// Every control's window teardown (DestroyWnd) runs while its window still exists, when
// its form goes and when a control holding children is freed alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/form.h"

namespace {

// Notes its name when its window is torn down, and whether the window was still there.
class TTeardownLogger : public TCustomControl {
 public:
  TTeardownLogger(TComponent* owner, const std::string& name, std::vector<std::string>& log)
      : TCustomControl(owner), log_(log) {
    SetName(name);
  }

 protected:
  void DestroyWnd() override {
    log_.push_back(Name() + (::IsWindow(hwnd_) ? "" : " (no window)"));
    TCustomControl::DestroyWnd();
  }

 private:
  std::vector<std::string>& log_;
};

struct Controls {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TTeardownLogger* panel = nullptr;
  TTeardownLogger* inner = nullptr;
  TTeardownLogger* beside = nullptr;

  explicit Controls(std::vector<std::string>& log) {
    // Owned by the form in an order unlike their nesting: the inner control before its
    // panel.
    inner = new TTeardownLogger(form.get(), "Inner", log);
    panel = new TTeardownLogger(form.get(), "Panel", log);
    beside = new TTeardownLogger(form.get(), "Beside", log);
    panel->SetParent(form.get());
    inner->SetParent(panel);
    beside->SetParent(form.get());
    form->HandleNeeded();
  }
};

}  // namespace

TEST(ControlTeardown, AFormFreedTearsDownEveryControlsWindowChildrenFirst) {
  std::vector<std::string> log;
  Controls c(log);
  ASSERT_TRUE(c.inner->HandleAllocated());
  c.form.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"Inner", "Panel", "Beside"}));
}

TEST(ControlTeardown, AControlFreedAloneTearsDownItsChildrensWindows) {
  std::vector<std::string> log;
  Controls c(log);
  delete c.panel;
  EXPECT_EQ(log, (std::vector<std::string>{"Inner"}));
  EXPECT_FALSE(c.inner->HandleAllocated());
  EXPECT_EQ(c.inner->Parent(), nullptr);
  log.clear();
  c.form.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"Beside"}));
}
