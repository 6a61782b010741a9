// Bidirectional mode: a control reads right to left, aligns right and puts its scroll bar
// on the left as its BiDiMode says, through its window's extended styles; while
// ParentBiDiMode is on it follows its parent, also when the parent's mode changes later.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/stdctrls.h"

namespace {

// Only these three bits are compared; other extended styles of the window do not matter to the
// tests.
constexpr LONG kBiDiStyles = WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR;

// Asks the live window instead of the control's property, which proves that a mode has reached the
// window.
LONG BiDiStylesOf(TWinControl& control) { return ::GetWindowLongW(control.Handle(), GWL_EXSTYLE) & kBiDiStyles; }

// Gives null when no component has the name or when it is of another class, so callers check the
// result before using it.
template <class T>
T* Find(TComponent& root, const std::string& name) {
  return dynamic_cast<T*>(root.FindComponent(name));
}

}  // namespace

TEST(BiDiMode, EachModeGivesItsWindowStyles) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetText("abc");
  form.HandleNeeded();
  EXPECT_EQ(edit->BiDiMode(), TBiDiMode::bdLeftToRight);
  EXPECT_TRUE(edit->ParentBiDiMode());
  EXPECT_EQ(BiDiStylesOf(*edit), 0);
  struct Case {
    TBiDiMode mode;
    LONG styles;
  } cases[] = {{TBiDiMode::bdRightToLeft, WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR},
               {TBiDiMode::bdRightToLeftNoAlign, WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR},
               {TBiDiMode::bdRightToLeftReadingOnly, WS_EX_RTLREADING},
               {TBiDiMode::bdLeftToRight, 0}};
  // The cases share one edit, so each step must also clear bits of the step before. The last one
  // goes from reading order only back to no bits at all.
  for (const Case& c : cases) {
    edit->SetBiDiMode(c.mode);
    EXPECT_EQ(edit->BiDiMode(), c.mode);
    // Setting a mode directly cuts the tie to the parent. It stays cut in the last case, although
    // that mode equals the form's.
    EXPECT_FALSE(edit->ParentBiDiMode());
    EXPECT_EQ(BiDiStylesOf(*edit), c.styles) << static_cast<int>(c.mode);
    EXPECT_EQ(edit->Text(), "abc");  // the new window keeps the text
  }
}

// Inner and Box name no mode and take the form's. Own names one, which turns its ParentBiDiMode
// off. Again names one too, but the ParentBiDiMode line after it gives that mode up for the
// parent's.
TEST(BiDiMode, ControlsFollowTheirParentWhileParentBiDiMode) {
  const char text[] =
      "object Mirrored: TForm\n"
      "  BiDiMode = bdRightToLeftReadingOnly\n"
      "  object Box: TPanel\n"
      "    object Inner: TEdit\n"
      "    end\n"
      "  end\n"
      "  object Own: TEdit\n"
      "    BiDiMode = bdLeftToRight\n"
      "  end\n"
      "  object Again: TEdit\n"
      "    BiDiMode = bdRightToLeft\n"
      "    ParentBiDiMode = True\n"
      "  end\n"
      "end\n";
  auto form = std::make_unique<TForm>(nullptr);
  ReadFormText(*form, "TForm", text, nullptr, nullptr);
  auto* box = Find<TPanel>(*form, "Box");
  auto* inner = Find<TEdit>(*form, "Inner");
  auto* own = Find<TEdit>(*form, "Own");
  auto* again = Find<TEdit>(*form, "Again");
  ASSERT_TRUE(box && inner && own && again);
  form->HandleNeeded();
  EXPECT_EQ(inner->BiDiMode(), TBiDiMode::bdRightToLeftReadingOnly);
  EXPECT_EQ(BiDiStylesOf(*box), WS_EX_RTLREADING);
  EXPECT_EQ(BiDiStylesOf(*inner), WS_EX_RTLREADING);
  EXPECT_EQ(BiDiStylesOf(*own), 0);
  EXPECT_FALSE(own->ParentBiDiMode());
  EXPECT_EQ(again->BiDiMode(), TBiDiMode::bdRightToLeftReadingOnly);  // back to the parent's
  // The windows exist by now, so the change has to reach them as well as the properties. It passes
  // through Box to Inner, two levels down, and adds the right alignment and left scroll bar bits
  // to the reading bit; Own keeps 0.
  form->SetBiDiMode(TBiDiMode::bdRightToLeft);
  EXPECT_EQ(BiDiStylesOf(*inner), kBiDiStyles);
  EXPECT_EQ(BiDiStylesOf(*again), kBiDiStyles);
  EXPECT_EQ(BiDiStylesOf(*own), 0);
}
