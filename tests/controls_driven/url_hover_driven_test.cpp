/*
 * Moves the real mouse over and off a URL label and checks the colour of its font. The label
 * reports its own hovering state, and the tests wait for that to change before they read a colour,
 * since entering and leaving are noticed only while messages are pumped.
 */
#include <gtest/gtest.h>

#include "controls/url_label.h"
#include "framework/application.h"
#include "framework/form.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"

namespace {

class URLHover : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 300, 120);
    url = new TOvcURL(form.get());
    url->SetParent(form.get());
    url->SetBounds(20, 20, 150, 20);
    url->SetCaption("Parlox im Netz");
    url->SetURL("http://www.example.org/");
    // Called by hand because the label is created in code and not read from a form resource.
    url->Loaded();
    url->Font().SetColor(clWindowText);
    form->Show();
    guidriver::BringToFront(form->Handle());
    guidriver::MoveMouseTo(POINT{5, 5});
    PumpFor(50);
  }

  void HoverOverLabel() {
    guidriver::MoveMouseToClient(url->Handle(), POINT{10, 8});
    ASSERT_TRUE(PumpUntil([&] { return url->Hovering(); }, 2000));
  }
  // The point lies to the right of and below the label, which covers 20 to 170 across and 20 to 40
  // down.
  void LeaveLabel() {
    guidriver::MoveMouseToClient(form->Handle(), POINT{250, 80});
    ASSERT_TRUE(PumpUntil([&] { return !url->Hovering(); }, 1000));
  }

  std::unique_ptr<TForm> form;
  TOvcURL* url = nullptr;
};

}  // namespace

TEST_F(URLHover, TheHighlightShowsWhileTheMouseIsOverTheLabel) {
  HoverOverLabel();
  EXPECT_EQ(url->Font().Color(), clRed);
  DWORD left_at = ::GetTickCount();
  LeaveLabel();
  // The time measured includes the mouse move and the pumping, so the limit is well above one
  // poll.
  EXPECT_LT(::GetTickCount() - left_at, 500u);  // the 100 ms poll restores it
  EXPECT_EQ(url->Font().Color(), clWindowText);
}

TEST_F(URLHover, AVisitedLabelKeepsTheVisitedColourOnlyWhenAskedTo) {
  // Replaces the step that opens the address, so that Click runs the label's own handling without
  // starting a browser.
  class TNoShell : public TOvcURL {
   public:
    using TOvcURL::TOvcURL;

   protected:
    intptr_t OpenWithShell(const std::string&) override { return 42; }
  };
  auto* visited = new TNoShell(form.get());
  visited->SetParent(form.get());
  visited->SetBounds(20, 50, 150, 20);
  visited->SetCaption("Besucht");
  visited->SetURL("http://www.example.org/");
  visited->Font().SetColor(clWindowText);
  visited->SetVisitedColor(clPurple);
  // The pass without the visited colour comes first, while the font still has its plain colour.
  // Purple can then only come from the second pass; in the other order it could be left over from
  // the first.
  for (bool use_visited : {false, true}) {
    visited->UseVisitedColor = use_visited;
    guidriver::MoveMouseToClient(visited->Handle(), POINT{10, 8});
    ASSERT_TRUE(PumpUntil([&] { return visited->Hovering(); }, 2000));
    visited->Click();
    guidriver::MoveMouseToClient(form->Handle(), POINT{250, 100});
    ASSERT_TRUE(PumpUntil([&] { return !visited->Hovering(); }, 1000));
    EXPECT_EQ(visited->Font().Color(), use_visited ? clPurple : clWindowText) << use_visited;
  }
}
