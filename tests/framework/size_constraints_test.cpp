// Size constraints: every control keeps its width and height within its Constraints (0
// is no limit) whatever sets them: its own bounds, alignment, anchors or a form resource;
// changed limits bring the present size within them at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/stdctrls.h"

namespace {

template <class T>
T* Find(TComponent& root, const std::string& name) {
  return dynamic_cast<T*>(root.FindComponent(name));
}

}  // namespace

TEST(SizeConstraints, EveryNewSizeStaysWithinTheLimits) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, 100, 50);
  panel->Constraints.MinWidth = 60;
  panel->Constraints.MaxWidth = 150;
  panel->Constraints.MinHeight = 30;
  struct Case {
    int width, height, want_width, want_height;
  } cases[] = {{200, 40, 150, 40}, {10, 10, 60, 30}, {120, 500, 120, 500}, {-5, 0, 60, 30}};
  for (const Case& c : cases) {
    panel->SetBounds(5, 6, c.width, c.height);
    EXPECT_EQ(panel->Left(), 5);
    EXPECT_EQ(panel->Top(), 6);
    EXPECT_EQ(panel->Width(), c.want_width) << c.width;
    EXPECT_EQ(panel->Height(), c.want_height) << c.height;
  }
  // A minimum above the maximum wins.
  panel->Constraints.MaxHeight = 20;
  panel->SetHeight(100);
  EXPECT_EQ(panel->Height(), 30);
}

TEST(SizeConstraints, AFormsLimitsApplyToItsControlsWindowsAndToAlignedControls) {
  const char text[] =
      "object Limited: TForm\n"
      "  ClientWidth = 400\n"
      "  ClientHeight = 300\n"
      "  object Stretched: TPanel\n"
      "    Left = 10\n"
      "    Top = 10\n"
      "    Width = 200\n"
      "    Height = 40\n"
      "    Anchors = [akLeft, akTop, akRight]\n"
      "    Constraints.MaxWidth = 250\n"
      "  end\n"
      "  object Wide: TPanel\n"
      "    Left = 10\n"
      "    Top = 60\n"
      "    Width = 300\n"
      "    Height = 40\n"
      "    Constraints.MaxWidth = 120\n"
      "    Constraints.MinHeight = 50\n"
      "  end\n"
      "  object Bottom: TPanel\n"
      "    Align = alBottom\n"
      "    Height = 20\n"
      "    Constraints.MinHeight = 35\n"
      "  end\n"
      "end\n";
  auto form = std::make_unique<TForm>(nullptr);
  ReadFormText(*form, "TForm", text, nullptr, nullptr);
  auto* stretched = Find<TPanel>(*form, "Stretched");
  auto* wide = Find<TPanel>(*form, "Wide");
  auto* bottom = Find<TPanel>(*form, "Bottom");
  ASSERT_TRUE(stretched && wide && bottom);
  // Limits read after the size bring it within them.
  EXPECT_EQ(wide->Width(), 120);
  EXPECT_EQ(wide->Height(), 50);
  EXPECT_EQ(bottom->Height(), 35);
  form->Show();
  form->SetClientSize(440, 300);
  EXPECT_EQ(stretched->Width(), 240);  // anchored: grows with the form
  form->SetClientSize(600, 300);
  EXPECT_EQ(stretched->Width(), 250);  // up to its maximum
  RECT window;
  ::GetWindowRect(stretched->Handle(), &window);
  EXPECT_EQ(window.right - window.left, 250);
  EXPECT_EQ(bottom->Height(), 35);
  EXPECT_EQ(bottom->Width(), form->ClientWidth());
  EXPECT_EQ(bottom->Top(), form->ClientHeight() - 35);
}

TEST(SizeConstraints, AFormKeepsItsOwnLimits) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  form.Constraints.MinWidth = 300;
  form.Constraints.MaxHeight = 350;
  form.ApplyConstraints();
  form.SetBounds(0, 0, 200, 500);
  EXPECT_EQ(form.Width(), 300);
  EXPECT_EQ(form.Height(), 350);
}
