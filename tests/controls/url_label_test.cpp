/*
 * These tests drive a label that shows a web or mail address and opens it through the shell when
 * clicked. Subclasses override the shell call and the beep, so a click can be followed without
 * starting a program or making a sound. One test leaves the real shell in place and counts only
 * the beeps. The others cover reading labels from form text, the fallback colours and the cursor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controls_classes.h"
#include "controls/url_label.h"
#include "framework/form.h"
#include "framework/form_reader.h"

namespace {

// A URL label whose shell and beep are recorded; the shell answers `shell_result`.
class TRecordingURL : public TOvcURL {
 public:
  explicit TRecordingURL(TComponent* owner) : TOvcURL(owner) {}
  // Above 32, so a click counts as opened until a test lowers it.
  intptr_t shell_result = 42;
  std::vector<std::string> opened;
  int beeps = 0;

 protected:
  intptr_t OpenWithShell(const std::string& url) override {
    // Recorded before the answer is given, so refused addresses are in the list too.
    opened.push_back(url);
    return shell_result;
  }
  void Beep() override { ++beeps; }
};

// Only the beep is recorded: the system's shell is asked.
class TBeepCountingURL : public TOvcURL {
 public:
  explicit TBeepCountingURL(TComponent* owner) : TOvcURL(owner) {}
  int beeps = 0;

 protected:
  void Beep() override { ++beeps; }
};

class TClickCounter : public TObject {
 public:
  void Clicked(TObject*) { ++clicks; }
  int clicks = 0;
};

}  // namespace

TEST(URLLabel, ReadFromAFormShowsItsCaptionUnderlined) {
  // The form text refers to TOvcURL only by name, so the class is registered before the text is
  // read.
  RegisterControlsClasses();
  TForm form(nullptr);
  ReadFormText(form, "TForm", R"(object AboutBox: TForm
  object HomePage: TOvcURL
    Left = 8
    Top = 8
    Caption = 'Parlox im Netz'
    URL = 'http://www.example.org/parlox'
    HighlightColor = clRed
    UseVisitedColor = False
  end
  object MailTo: TOvcURL
    Left = 8
    Top = 30
    URL = 'mailto:parlox@example.org'
  end
end
)", nullptr, nullptr);
  auto* home = dynamic_cast<TOvcURL*>(form.FindComponent("HomePage"));
  auto* mail = dynamic_cast<TOvcURL*>(form.FindComponent("MailTo"));
  ASSERT_NE(home, nullptr);
  ASSERT_NE(mail, nullptr);
  form.HandleNeeded();
  EXPECT_EQ(home->Text(), "Parlox im Netz");
  EXPECT_EQ(home->URL(), "http://www.example.org/parlox");
  EXPECT_EQ(home->HighlightColor(), clRed);
  EXPECT_FALSE(home->UseVisitedColor);
  // The form text sets no font, so the underline comes from the label itself.
  EXPECT_NE(home->Font().Style() & fsUnderline, 0u);
  EXPECT_EQ(home->About(), "v3.08");
  // Without a caption the address is shown, and follows it.
  EXPECT_EQ(mail->Text(), "mailto:parlox@example.org");
  mail->SetURL("mailto:other@example.org");
  EXPECT_EQ(mail->Text(), "mailto:other@example.org");
  mail->SetCaption("Post");
  // An explicit caption hides the change of address, but the address is still stored: clearing the
  // caption below shows the third one, not the second.
  mail->SetURL("mailto:third@example.org");
  EXPECT_EQ(mail->Text(), "Post");
  mail->SetCaption("");
  EXPECT_EQ(mail->Text(), "mailto:third@example.org");
}

TEST(URLLabel, ClickOpensTheAddressAndRaisesOnClick) {
  TForm form(nullptr);
  // The form is passed as the owner, and the test does not delete the label itself.
  auto* url = new TRecordingURL(&form);
  url->SetParent(&form);
  TClickCounter counter;
  url->OnClick = TNotifyEvent(&counter, &TClickCounter::Clicked);

  url->Click();  // no address: no shell, but the event
  EXPECT_TRUE(url->opened.empty());
  EXPECT_EQ(counter.clicks, 1);

  url->SetURL("http://www.example.org/");
  url->Click();
  ASSERT_EQ(url->opened.size(), 1u);
  EXPECT_EQ(url->opened[0], "http://www.example.org/");
  EXPECT_EQ(url->beeps, 0);
  EXPECT_EQ(counter.clicks, 2);

  // At most 1023 characters reach the shell; a refusal (32 or less) beeps.
  url->SetURL("http://www.example.org/" + std::string(2000, 'x'));
  url->shell_result = 32;
  // The address is 23 + 2000 = 2023 characters long and is cut to 1023 on its way to the shell.
  // The answer 32 is the highest that still counts as a refusal.
  url->Click();
  ASSERT_EQ(url->opened.size(), 2u);
  EXPECT_EQ(url->opened[1].size(), 1023u);
  EXPECT_EQ(url->beeps, 1);
  // OnClick is raised for a refused address as well, as it was for the empty one.
  EXPECT_EQ(counter.clicks, 3);
}

TEST(URLLabel, AnAddressTheShellCannotOpenBeepsWithoutError) {
  TForm form(nullptr);
  auto* url = new TBeepCountingURL(&form);
  url->SetParent(&form);
  url->SetURL("C:\\no\\such\\folder\\nothing.parloxunknown");
  // The real shell is asked here, with a file that does not exist and an extension made up for the
  // test. The failure must show as a single beep and not as an exception.
  EXPECT_NO_THROW(url->Click());
  EXPECT_EQ(url->beeps, 1);
}

TEST(URLLabel, ColoursStandInForTheFontColourWhenNone) {
  TForm form(nullptr);
  auto* url = new TOvcURL(&form);
  url->Font().SetColor(clNavy);
  url->SetHighlightColor(clNone);
  url->SetVisitedColor(clNone);
  EXPECT_EQ(url->HighlightColor(), clNavy);
  EXPECT_EQ(url->VisitedColor(), clNavy);
}

TEST(URLLabel, TheCursorOverTheLabelIsTheHand) {
  TForm form(nullptr);
  auto* url = new TOvcURL(&form);
  url->SetParent(&form);
  url->SetCaption("Link");
  // The window has to exist before the message below can be sent to its handle.
  form.HandleNeeded();
  ::SendMessageW(url->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(url->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // 32649 is IDC_HAND. System cursors are shared, so loading it again gives the same handle and
  // the two can be compared directly. SendMessage returns only after the label has handled the
  // message, so the cursor is already set.
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
  EXPECT_EQ(TOvcURL::Cursor, -21);
}
