// A panel's BorderStyle: bsSingle draws a sunken edge inside the panel's bounds, so its
// client area and the controls aligned in it shrink by the edge; bsNone takes it away.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/stdctrls.h"

TEST(PanelBorder, ASingleBorderIsASunkenEdgeInsideTheBounds) {
  // Both panels switch their outer bevel off, so the border alone accounts for the difference
  // between bounds and client area.
  const char text[] =
      "object Bordered: TForm\n"
      "  ClientWidth = 300\n"
      "  ClientHeight = 200\n"
      "  object Framed: TPanel\n"
      "    Left = 10\n"
      "    Top = 10\n"
      "    Width = 200\n"
      "    Height = 100\n"
      "    BevelOuter = bvNone\n"
      "    BorderStyle = bsSingle\n"
      "    object Filling: TPanel\n"
      "      Align = alClient\n"
      "      BevelOuter = bvNone\n"
      "    end\n"
      "  end\n"
      "end\n";
  auto form = std::make_unique<TForm>(nullptr);
  ReadFormText(*form, "TForm", text, nullptr, nullptr);
  auto* framed = dynamic_cast<TPanel*>(form->FindComponent("Framed"));
  auto* filling = dynamic_cast<TPanel*>(form->FindComponent("Filling"));
  // The casts give null for a missing component or one of another class; stop here before either
  // pointer is used.
  ASSERT_TRUE(framed && filling);
  form->Show();
  // The edge's thickness comes from the system, not from a constant. It is taken off on both
  // sides: an edge of 2 would leave 200 - 2 * 2 = 196.
  const int edge_x = ::GetSystemMetrics(SM_CXEDGE), edge_y = ::GetSystemMetrics(SM_CYEDGE);
  EXPECT_EQ(framed->BorderStyle(), TBorderStyle::bsSingle);
  EXPECT_NE(::GetWindowLongW(framed->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(framed->Width(), 200);
  EXPECT_EQ(framed->ClientWidth(), 200 - 2 * edge_x);
  EXPECT_EQ(filling->Width(), 200 - 2 * edge_x);
  EXPECT_EQ(filling->Height(), 100 - 2 * edge_y);
  // The style changes while the form is showing, and the aligned child must regain its full size
  // without a further call from the test.
  framed->SetBorderStyle(TBorderStyle::bsNone);
  EXPECT_EQ(::GetWindowLongW(framed->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(framed->ClientWidth(), 200);
  EXPECT_EQ(filling->Width(), 200);
  EXPECT_EQ(filling->Height(), 100);
}
