/*
 * Drives the main window against a fake engine. The fixture links the fake and builds TFormMain;
 * the tests then call the window's handlers or the MainFrm callbacks directly and compare what the
 * controls show with what the fake recorded. Starting a run goes through the message queue, so a
 * test sees it only after Application->ProcessMessages, while status rows, totals and the mail
 * list are brought up to date by UpdateStatusView. Some plain tests cover the number formatting
 * and the loading of the form resources without the fixture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/main_form.h"
#include "controls/html_hint.h"
#include "fake_engine.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

class MainWindow : public ::testing::Test {
 protected:
  // Each test calls this itself, since the constructor already acts on the arguments.
  // ProgramArguments is static, so the assignment also replaces what an earlier test left there.
  void Create(std::vector<std::string> arguments = {}) {
    RegisterAppClasses();
    // Must come before the window is built: construction already queues boxes and passes the
    // version to the engine.
    SetEngineLink(&engine);
    TFormMain::ProgramArguments = std::move(arguments);
    form = std::make_unique<TFormMain>(nullptr);
  }
  void TearDown() override {
    // The window goes first, while the engine it talks to is still linked.
    form.reset();
    SetEngineLink(nullptr);
  }
  // SubItems leaves out the first column, so index 2 is the fourth one, the status text. Rows
  // count from 0, the session numbers given to SessionStatus from 1.
  std::string ShownStatus(int row) { return form->StatusView->Items().Item(row)->SubItems().at(2); }
  std::string Panel(int i) { return form->StatusBar->Panels().GetItem(i)->Text(); }

  FakeEngine engine;
  std::unique_ptr<TFormMain> form;
};

TEST_F(MainWindow, CaptionIsTheProductAndTheFileVersion) {
  Create();
  EXPECT_EQ(form->Caption(), "Tormhollow Parlox V1.0.0.0");
  EXPECT_EQ(form->TrayIcon->Hint(), form->Caption());
  EXPECT_EQ(engine.version, "1.0.0.0");
  EXPECT_EQ(Application->HintPause, 2000);
}

// Every tool-tip of the program is drawn by the main window's HTML hint.
TEST_F(MainWindow, CarriesTheHTMLHintForEveryToolTip) {
  Create();
  auto* hint = dynamic_cast<THTMLHint*>(form->FindComponent("HTMLHint1"));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->HintFont().Name(), "Tahoma");
  EXPECT_EQ(hint->HintFont().Height(), -11);
  EXPECT_EQ(hint->HintFont().Color(), clInfoText);
  EXPECT_EQ(hint->HintStyle, THintStyle::hsRectangle);
  EXPECT_EQ(hint->URLColor, clBlack);
  EXPECT_EQ(hint->ShadowColor, clBlack);
  EXPECT_EQ(hint->ShadowOffset, 0);
  EXPECT_EQ(hint->XMargin, 0);
  EXPECT_TRUE(Application->OnShowHint);
}

TEST_F(MainWindow, ArgumentsQueueBoxesSetEntriesAndStartTheRun) {
  // "/hangup" carries no value and takes over the entry given to "-dial". Both "-" and "/"
  // introduce a switch, and the unknown "/other:1" is not mistaken for a box.
  Create({"box1", "-dial:Net", "/hangup", "/SENDONLY", "/other:1", "box2"});
  EXPECT_EQ(engine.queued, (std::vector<std::string>{"box1", "box2"}));
  EXPECT_EQ(form->DialEntry, "Net");
  EXPECT_EQ(form->HangupEntry, "Net");
  EXPECT_TRUE(engine.send_only);
  // The constructor only requests the run; it starts once the queue is processed.
  EXPECT_EQ(engine.runs, 0);
  Application->ProcessMessages();
  EXPECT_EQ(engine.runs, 1);
}

TEST_F(MainWindow, WithoutArgumentsNothingRunsUntilStart) {
  Create();
  Application->ProcessMessages();
  EXPECT_EQ(engine.runs, 0);
  form->BarButtonStart->Click();
  Application->ProcessMessages();
  EXPECT_EQ(engine.runs, 1);
  // A second start while the run is active is ignored.
  ::PostMessageW(form->Handle(), WM_STARTRUN, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(engine.runs, 1);
}

TEST_F(MainWindow, ClosingIsRefusedWhileARunIsActive) {
  Create();
  form->RunToDoList();
  EXPECT_FALSE(form->CloseQuery());
  EXPECT_FALSE(form->BarButtonExit->Enabled());
  EXPECT_FALSE(form->BarButtonOrderNews->Enabled());
  EXPECT_TRUE(form->ButtonEndTasks->Enabled());
  // Puts the window back into its idle state, in which closing is allowed again and there are no
  // tasks to end.
  form->EnableButtons(true);
  EXPECT_TRUE(form->CloseQuery());
  EXPECT_FALSE(form->ButtonEndTasks->Enabled());
}

TEST_F(MainWindow, ClosingSavesAModifiedBoxWithAFileName) {
  Create();
  engine.config.Modified = true;
  engine.config.FileName = "box.cfg";
  EXPECT_TRUE(form->CloseQuery());
  EXPECT_EQ(engine.saves, 1);
}

// Each caption of the session list fits its column in the header's own font, and the
// columns together keep their designed width.
TEST_F(MainWindow, SessionColumnsShowTheirWholeCaptions) {
  Create();
  HWND header = reinterpret_cast<HWND>(::SendMessageW(form->StatusView->Handle(), LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  HDC dc = ::GetDC(header);
  // A fresh window DC has the system font selected; without this step the captions would be
  // measured in a font the header does not use.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(header, WM_GETFONT, 0, 0)));
  // Three edge widths of padding on either side of the caption: with an edge of 2 pixels, 2 * 3 *
  // 2 = 12.
  const int margins = 2 * 3 * ::GetSystemMetrics(SM_CXEDGE);
  int total = 0;
  for (int i = 0; i < static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)); ++i) {
    wchar_t caption[64] = L"";
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = caption;
    item.cchTextMax = 64;
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, caption, lstrlenW(caption), &size);
    EXPECT_GE(item.cxy, size.cx + margins) << FromWide(caption);
    total += item.cxy;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(header, dc);
  // 513 in all, so a column widened for its caption has to take the room from another one.
  EXPECT_EQ(total, 46 + 46 + 60 + 361);
}

// The limits themselves still belong to the smaller unit: 1024 stays in bytes and 1025 is the
// first in KB, 1048576 is 1024.00 KB and 1048577 the first in MB. Numbers in KB and MB are padded
// to six characters, and there is no unit above MB, so 5 GiB gives 5120.000 MB.
TEST(FormatByteCount, Table) {
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "0 Bytes"},          {1024, "1024 Bytes"},       {1025, "  1.00 KB"},
               {1048576, "1024.00 KB"}, {1048577, " 1.000 MB"},     {int64_t{5} << 30, "5120.000 MB"}};
  for (const auto& c : cases) EXPECT_EQ(MainFrm::FormatByteCount(c.bytes), c.text) << c.bytes;
}

// Ties go to the even neighbour: 5 / 2 = 2.5 gives 2, 7 / 2 = 3.5 gives 4. With no time elapsed
// the byte count itself is the rate, which avoids a division by zero. The last case needs a result
// beyond the signed 32-bit range.
TEST(FormatCps, RateOverElapsedSecondsRoundedHalfToEven) {
  // Times are counted in days, so a second is 1/86400.
  constexpr double kSecond = 1.0 / 86400;
  struct Case {
    int64_t bytes;
    double elapsed;
    const char* text;
  } cases[] = {{1000, 0, "1000"},
               {5, 2 * kSecond, "2"},
               {7, 2 * kSecond, "4"},
               {3000, 3 * kSecond, "1000"},
               {int64_t{5} << 30, 2 * kSecond, "2684354560"}};
  for (const auto& c : cases) EXPECT_EQ(MainFrm::FormatCps(c.bytes, 100.0, 100.0 + c.elapsed), c.text) << c.bytes;
}

TEST_F(MainWindow, StatusReportsWithinHalfASecondAreStoredButNotShown) {
  Create();
  engine.rows = {{"1", "POP3", "", "", 0}, {"2", "SMTP", "100", "sending", 100}};
  // A whole day back, so that the first report is certainly outside the half second and gets
  // shown.
  StatusThrottleTime = Now() - 1;
  MainFrm::SessionStatus(nullptr, 1, "first", false);
  ASSERT_EQ(form->StatusView->Items().Count(), 2);
  EXPECT_EQ(ShownStatus(0), "first");
  // Follows at once and is held back from the list, though the engine's row already has it. The
  // last argument sends the text to the log as well, which is why "first" is missing there.
  MainFrm::SessionStatus(nullptr, 1, "second", true);
  EXPECT_EQ(engine.rows[0].Status, "second");
  EXPECT_EQ(ShownStatus(0), "first");
  EXPECT_EQ(engine.log, (std::vector<std::string>{"second"}));
  // A direct refresh does not wait for the half second to pass.
  form->UpdateStatusView(false);
  EXPECT_EQ(ShownStatus(0), "second");
  EXPECT_EQ(Panel(1), " 3 Mails");
  EXPECT_EQ(Panel(2), " 0 News");
  EXPECT_EQ(Panel(3), " 100 Bytes");
  MainFrm::SessionProgress(nullptr, 1);
  EXPECT_EQ(engine.rows[0].Bytes, "2048");
}

// The row shows the count of the session's last progress report; the status bar counts
// every byte of the run: the finished sessions' and what the running ones carried so far,
// past 4 GiB.
TEST_F(MainWindow, StatusBarTotalsCountEveryByteOfTheRun) {
  Create();
  form->TotalBytes = int64_t{3} << 30;
  // 3 GiB finished plus 2 GiB and 1 MiB running make 3072 + 2048 + 1 = 5121 MB. The total comes
  // from the numeric counts, not from the text "2048" in the row.
  engine.rows = {{"1", "NNTP", "2048", "", int64_t{2} << 30}, {"2", "POP3", "", "", 1048576}};
  form->UpdateStatusView(false);
  EXPECT_EQ(form->StatusView->Items().Item(0)->SubItems().at(1), "2048");
  EXPECT_EQ(Panel(3), " 5121.000 MB");
}

TEST_F(MainWindow, HardStopMarksTheSessionsForTheRun) {
  Create();
  engine.log_open = true;
  form->RunToDoList();
  form->AlleTaskshartbeenden1Click(nullptr);
  EXPECT_TRUE(engine.stopped);
  EXPECT_FALSE(engine.running);
  EXPECT_FALSE(form->ButtonEndTasks->Enabled());
  // \xe4 is the single byte for "ä" in the Windows-1252 code page.
  EXPECT_EQ(engine.log.back(), "User: Tasks hart beenden gew\xe4hlt");
}

TEST_F(MainWindow, ExceptionsDuringARunGoToTheRunsLog) {
  Create();
  engine.log_open = true;
  form->ApplicationException(nullptr, Exception("disk full"));
  EXPECT_EQ(engine.log.back(), "Exception: disk full");
}

TEST_F(MainWindow, DeletingAMailRemovesOnlyThatFileAndLine) {
  Create();
  std::string dir = GetTempDir();
  std::string first = dir + "parlox_m0.msg", second = dir + "parlox_m1.msg";
  for (const std::string& name : {first, second}) {
    // The temporary stream closes at the end of the statement; an open handle could keep the file
    // from being deleted below.
    TFileStream(name, fmCreate).WriteString("DATA");
  }
  // An entry is path, \x01, date, \x02, subject, \x03, sender, \x04, size. The literals are split
  // after some separators because a hex escape would swallow following characters such as "a" or
  // "0" as further digits.
  MainFrm::MailSaved(nullptr, first + "\x01Mon, 1 Jan 2024\x02Hallo\x03" "a@b\x04" "0");
  MainFrm::MailSaved(nullptr, second + "\x01Tue, 2 Jan 2024\x02Zweite\x03" "c@d\x04" "1234");
  // With no run active a saved mail is listed immediately and becomes the selected one.
  EXPECT_EQ(form->LogList->ItemIndex(), 1);
  form->LogList->SetItemIndex(0);
  form->MsgLoeschenClick(nullptr);
  EXPECT_FALSE(FileExists(first));
  EXPECT_TRUE(FileExists(second));
  ASSERT_EQ(form->LogList->Items().Count(), 1);
  // Pos counts from 1, so 1 means the entry starts with the second file's path.
  EXPECT_EQ(Pos(second, form->LogList->Items()[0]), 1);
  DeleteFile(second);
}

// During a run the received mails reach the list with the session list's refresh, all at
// once, the last one selected.
TEST_F(MainWindow, DuringARunSavedMailsShowWithTheNextRefresh) {
  Create();
  form->RunToDoList();  // the fake run only disables the buttons: a run is active
  MainFrm::MailSaved(nullptr, "C:\\spool\\m0.msg\x01" "d\x02s\x03" "f\x04" "1");
  MainFrm::MailSaved(nullptr, "C:\\spool\\m1.msg\x01" "d\x02s\x03" "f\x04" "2");
  EXPECT_EQ(form->LogList->Items().Count(), 0);
  form->UpdateStatusView(false);
  ASSERT_EQ(form->LogList->Items().Count(), 2);
  EXPECT_EQ(form->LogList->ItemIndex(), 1);
  // "C:\spool\" is nine characters long, so the file name starts at position 10.
  EXPECT_EQ(Pos("m1.msg", form->LogList->Items()[1]), 10);
}

// The list holds subject and sender with their encoded words decoded; the path, the date
// and the size stay as the session gave them, and so does an entry short of a separator.
TEST_F(MainWindow, MailListShowsEncodedWordsDecoded) {
  Create();
  // Path and date contain encoded words too, so decoding the entry as a whole instead of field by
  // field would fail here.
  MainFrm::MailSaved(nullptr, "C:\\spool\\=?utf-8?q?x?=\\m0.msg\x01=?utf-8?q?Mo?=\x02"
                              "=?utf-8?q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=\x03"
                              "=?utf-8?q?J=C3=BCrgen?= <j@example.test>\x04" "12");
  // The \x04 before the size is missing, so even the subject keeps its encoded form.
  MainFrm::MailSaved(nullptr, "C:\\spool\\m1.msg\x01" "d\x02=?utf-8?q?a?=\x03" "f");
  ASSERT_EQ(form->LogList->Items().Count(), 2);
  EXPECT_EQ(form->LogList->Items()[0], "C:\\spool\\=?utf-8?q?x?=\\m0.msg\x01=?utf-8?q?Mo?=\x02"
                                       "Gr\xFC\xDF" "e aus M\xFCnchen\x03"
                                       "J\xFCrgen <j@example.test>\x04" "12");
  EXPECT_EQ(form->LogList->Items()[1], "C:\\spool\\m1.msg\x01" "d\x02=?utf-8?q?a?=\x03" "f");
}

TEST_F(MainWindow, DoubleClickWithNothingSelectedOpensNothing) {
  Create();
  MainFrm::MailSaved(nullptr, "C:\\spool\\m0.msg\x01" "d\x02s\x03" "f\x04" "1");
  // MailSaved has selected the new entry; -1 takes the selection away, and both handlers must then
  // not index the list.
  form->LogList->SetItemIndex(-1);
  EXPECT_NO_THROW(form->LogListDblClick(nullptr));
  EXPECT_NO_THROW(form->MsgLoeschenClick(nullptr));
  EXPECT_EQ(form->LogList->Items().Count(), 1);
}

TEST_F(MainWindow, TimeLines) {
  Create();
  TDateTime sunday = EncodeDate(2024, 1, 7) + EncodeTime(12, 30, 5, 0);
  EXPECT_EQ(MainFrm::RemoteTimeLine(sunday),
            "Remote Zeit: Sunday, " + DateTimeToStr(sunday) + ", Coordinated Universal Time (UTC)");
  // An empty zone name drops the comma along with the name.
  EXPECT_EQ(MainFrm::LocalTimeLine(sunday, ""), "Lokale Zeit: Sunday, " + DateTimeToStr(sunday));
}

TEST(FormResources, EveryFormResourceOfTheProgramLoads) {
  RegisterAppClasses();
  // Arguments left by an earlier test must not be acted on by a form built here.
  TFormMain::ProgramArguments.clear();
  std::vector<std::string> names = FormResourceNames();
  // Without this check an empty list would skip the loop and pass.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const TClassInfo* info = TClassRegistry::Get().FindClass(name);
    ASSERT_TRUE(info && info->factory) << name;
    // Built without an owner, so the unique_ptr alone deletes the form.
    std::unique_ptr<TComponent> form(info->factory(nullptr));
    EXPECT_NE(form, nullptr) << name;
  }
}

}  // namespace
