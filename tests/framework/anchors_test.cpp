// Anchors: a control that is not aligned keeps its distances to the edges of its parent it
// is anchored to while the parent changes size, stretches when anchored to both opposite
// edges and keeps its place in the middle when anchored to neither.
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

TEST(Anchors, ControlsFollowTheEdgesTheyAreAnchoredTo) {
  const char text[] =
      "object Anchored: TForm\n"
      "  ClientWidth = 400\n"
      "  ClientHeight = 300\n"
      "  object Corner: TPanel\n"
      "    Left = 300\n"
      "    Top = 200\n"
      "    Width = 50\n"
      "    Height = 40\n"
      "    Anchors = [akRight, akBottom]\n"
      "  end\n"
      "  object Across: TPanel\n"
      "    Left = 10\n"
      "    Top = 10\n"
      "    Width = 100\n"
      "    Height = 20\n"
      "    Anchors = [akLeft, akTop, akRight]\n"
      "  end\n"
      "  object Middle: TPanel\n"
      "    Left = 150\n"
      "    Top = 100\n"
      "    Width = 100\n"
      "    Height = 20\n"
      "    Anchors = []\n"
      "  end\n"
      "  object Plain: TPanel\n"
      "    Left = 20\n"
      "    Top = 250\n"
      "    Width = 30\n"
      "    Height = 20\n"
      "  end\n"
      "end\n";
  auto form = std::make_unique<TForm>(nullptr);
  ReadFormText(*form, "TForm", text, nullptr, nullptr);
  form->SetClientSize(500, 360);
  ASSERT_EQ(form->ClientWidth(), 500);
  ASSERT_EQ(form->ClientHeight(), 360);
  struct Case {
    const char* name;
    RECT bounds;
  } cases[] = {{"Corner", {400, 260, 450, 300}},
               {"Across", {10, 10, 210, 30}},
               {"Middle", {200, 130, 300, 150}},
               {"Plain", {20, 250, 50, 270}}};
  for (const Case& c : cases) {
    auto* panel = Find<TPanel>(*form, c.name);
    ASSERT_NE(panel, nullptr) << c.name;
    RECT b = panel->BoundsRect();
    EXPECT_EQ(b.left, c.bounds.left) << c.name;
    EXPECT_EQ(b.top, c.bounds.top) << c.name;
    EXPECT_EQ(b.right, c.bounds.right) << c.name;
    EXPECT_EQ(b.bottom, c.bounds.bottom) << c.name;
  }
  // Placed anew, a control keeps its distances from there; the form shown and made
  // smaller moves it back with its edges.
  auto* corner = Find<TPanel>(*form, "Corner");
  corner->SetBounds(420, 300, 50, 40);
  form->Show();
  form->SetClientSize(400, 300);
  EXPECT_EQ(corner->Left(), 320);
  EXPECT_EQ(corner->Top(), 240);
  RECT window;
  ::GetWindowRect(corner->Handle(), &window);
  POINT origin{0, 0};
  ::ClientToScreen(form->Handle(), &origin);
  EXPECT_EQ(window.left - origin.x, 320);
  EXPECT_EQ(window.top - origin.y, 240);
}

// A windowed control that an anchor stretches is already of its new size when it lays
// itself out (OnResize reads the new client area).
TEST(Anchors, AStretchedWindowLaysOutForItsNewSize) {
  TForm form(nullptr);
  form.SetClientSize(400, 300);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(10, 10, 200, 40);
  panel->SetAnchors(akLeft | akTop | akRight);
  form.Show();
  int seen = -1;
  panel->OnResize = TNotifyEvent::FromCallable([&](TObject*) { seen = panel->ClientWidth(); });
  form.SetClientSize(450, 300);
  EXPECT_EQ(panel->Width(), 250);
  EXPECT_EQ(seen, 250);
  panel->SetWidth(120);
  EXPECT_EQ(seen, 120);
}
