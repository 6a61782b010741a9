#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/main_form.h"
#include "framework/picture.h"

namespace {

// The received-mail list drawn by the system's own item painting (one device context
// for every item, as in a real paint) into a bitmap.
class MailListDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAppClasses();
    TFormMain::ProgramArguments.clear();
    form = std::make_unique<TFormMain>(nullptr);
  }

  void Render() {
    HWND list = form->LogList->Handle();
    RECT client;
    ::GetClientRect(list, &client);
    picture.SetSize(client.right, client.bottom);
    TCanvas& canvas = picture.Canvas();
    canvas.Brush.SetColor(clWhite);
    canvas.FillRect(client);
    ::SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Handle()), PRF_CLIENT);
  }

  // Whether any pixel of the rows [top, bottom) and columns [left, right) is dark.
  bool Ink(int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        COLORREF c = picture.Canvas().Pixel(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) return true;
      }
    }
    return false;
  }

  std::unique_ptr<TFormMain> form;
  TBitmap picture;
};

// Every item, the first as well: date top left, sender top from a little over a third of
// the width, subject bottom left, the size bottom right unless it is "0", a line below.
TEST_F(MailListDrawing, EachItemShowsItsFieldsInTheirPlaces) {
  MainFrm::MailSaved(nullptr, "C:\\spool\\m1.msg\x01Mon, 1 Jan 2024\x02" "Erste\x03" "a@example.test\x04" "0");
  MainFrm::MailSaved(nullptr, "C:\\spool\\m2.msg\x01Tue, 2 Jan 2024\x02" "Zweite\x03" "b@example.test\x04" "1234");
  MainFrm::MailSaved(nullptr, "C:\\spool\\m3.msg\x01Wed, 3 Jan 2024\x02" "Dritte\x03" "c@example.test\x04" "0");
  Render();
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    RECT r = form->LogList->ItemRect(index);
    ASSERT_EQ(r.bottom - r.top, 34);
    int sender_x = static_cast<int>(std::nearbyint((r.right - r.left) / 2.7));
    int middle = r.top + 17;
    EXPECT_TRUE(Ink(r.left, r.top, sender_x, middle)) << "date";
    EXPECT_TRUE(Ink(sender_x, r.top, r.right, middle)) << "sender";
    EXPECT_TRUE(Ink(r.left, middle, sender_x, r.bottom - 1)) << "subject";
    EXPECT_EQ(Ink(sender_x, middle, r.right, r.bottom - 1), index == 1) << "size label";
    EXPECT_TRUE(Ink(r.left + 1, r.bottom - 1, r.left + 2, r.bottom) && Ink(r.right - 1, r.bottom - 1, r.right, r.bottom))
        << "separator line";
  }
}

}  // namespace
