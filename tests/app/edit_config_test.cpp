/*
 * Exercises the box configuration dialog through its own controls and checks what reaches a
 * TParloxConfig. The direct tests call Fill, set controls, then CheckNumbers and Store. The others
 * run the dialog with Execute, which holds the test until the dialog closes, so the typing and
 * clicking is queued through GuiSteps beforehand. The last test leaves the fixture and follows an
 * edit from the dialog into the engine's current box and on to a real file when the main window
 * closes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/edit_config_form.h"
#include "app/engine_link.h"
#include "app/main_form.h"
#include "engine/config.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "gui_steps.h"
#include "message_boxes.h"
#include "tests/engine_support/scratch.h"

namespace {

// googletest builds a new fixture for each test, so no control text, queued step or changed record
// passes from one test to the next.
class EditConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration comes before the form is constructed; keep that order when adding set-up steps.
    RegisterAppClasses();
    form = std::make_unique<TFormEditConfig>(nullptr);
  }
  // Members are destroyed in reverse order: the form goes first, while the record it may have
  // edited and the queued steps still exist.
  TParloxConfig config;
  GuiSteps steps;
  std::unique_ptr<TFormEditConfig> form;
};

// A record with distinct values in its fields, so that two controls mixed up in Fill or Store show
// as a mismatch. DialUseConnection and HangupAskBefore are not set here; the round-trip test
// expects both to come back false.
TParloxConfig Sample() {
  TParloxConfig c;
  c.GlobalSpool = "C:\\XP\\SPOOL\\";
  c.Pop3Server = "pop.example";
  c.Pop3User = "hans";
  c.Pop3Pass = "geheim=1";
  c.Pop3Auth = true;
  c.Pop3Keep = true;
  c.Pop3OnlyNew = true;
  c.Pop3MaxLen = 50000;
  c.Pop3Envelope = "hans@example.org";
  c.SmtpServer = "smtp.example";
  c.SmtpUser = "h";
  c.SmtpPass = "p";
  c.SmtpEnvelope = "host.example";
  c.SmtpAfterPop = true;
  c.NntpServer = "news.example";
  c.NntpUser = "n";
  c.NntpPass = "np";
  c.NntpDupeSize = 60000;
  c.NntpDupeType = "MsgID";
  c.NntpPosting = false;
  // Above 2147483647, the signed 32-bit limit, but still below 4294967295: a detour through a
  // signed number in Fill or Store would change it.
  c.NntpNewMax = 4000000000u;
  c.NntpSort = 1;
  c.NntpMaxThreads = 4;
  c.DialOnStart = true;
  c.DialAskBefore = true;
  c.DialName = "Provider";
  c.HangupOnExit = true;
  c.ExtractAttach = true;
  c.ExtractPath = "C:\\Anhang";
  return c;
}

// Every field goes into its control and comes back unchanged; a dial-up entry the system
// does not list stays the box's choice.
TEST_F(EditConfig, StoringUnchangedControlsKeepsEveryField) {
  const TParloxConfig sample = Sample();
  form->Fill(sample);
  EXPECT_EQ(form->EditNNTPDupeType->Text(), "MsgID");
  // The sort order is a number in the record and a word in the control: 1 is shown as "Betreff",
  // and Store has to turn the word back into 1.
  EXPECT_EQ(form->EditNNTPSort->Text(), "Betreff");
  EXPECT_EQ(form->EditConnection->Text(), "Provider");
  EXPECT_EQ(form->EditNNTPNewMax->Text(), "4000000000");
  ASSERT_TRUE(form->CheckNumbers());
  // A record of its own rather than a copy of the sample: a field that Store forgets keeps its
  // default and fails the comparison wherever the sample differs from it.
  TParloxConfig stored;
  form->Store(stored);
  EXPECT_EQ(stored.GlobalSpool, sample.GlobalSpool);
  EXPECT_EQ(stored.Pop3Server, sample.Pop3Server);
  EXPECT_EQ(stored.Pop3User, sample.Pop3User);
  EXPECT_EQ(stored.Pop3Pass, sample.Pop3Pass);
  EXPECT_TRUE(stored.Pop3Auth && stored.Pop3Keep && stored.Pop3OnlyNew && stored.SmtpAfterPop);
  EXPECT_EQ(stored.Pop3MaxLen, 50000);
  EXPECT_EQ(stored.Pop3Envelope, sample.Pop3Envelope);
  EXPECT_EQ(stored.SmtpServer, sample.SmtpServer);
  EXPECT_EQ(stored.SmtpUser, sample.SmtpUser);
  EXPECT_EQ(stored.SmtpPass, sample.SmtpPass);
  EXPECT_EQ(stored.SmtpEnvelope, sample.SmtpEnvelope);
  EXPECT_EQ(stored.NntpServer, sample.NntpServer);
  EXPECT_EQ(stored.NntpUser, sample.NntpUser);
  EXPECT_EQ(stored.NntpPass, sample.NntpPass);
  EXPECT_EQ(stored.NntpDupeSize, 60000);
  EXPECT_EQ(stored.NntpDupeType, "MsgID");
  EXPECT_FALSE(stored.NntpPosting);
  EXPECT_EQ(stored.NntpNewMax, 4000000000u);
  EXPECT_EQ(stored.NntpSort, 1);
  EXPECT_EQ(stored.NntpMaxThreads, 4);
  EXPECT_TRUE(stored.DialOnStart && stored.DialAskBefore && stored.HangupOnExit && stored.ExtractAttach);
  // Both flags were left out of the sample, so a true here would mean that Store took a
  // neighbouring box's state.
  EXPECT_FALSE(stored.DialUseConnection || stored.HangupAskBefore);
  EXPECT_EQ(stored.DialName, "Provider");
  EXPECT_EQ(stored.ExtractPath, sample.ExtractPath);
}

// A box that does not dial opens with the dial controls enabled, as the form has them;
// checking and unchecking the box disables them and keeps their values.
TEST_F(EditConfig, DialControlsFollowTheDialBox) {
  TParloxConfig quiet;
  quiet.DialAskBefore = true;
  form->Fill(quiet);
  EXPECT_TRUE(form->CheckBoxAskDial->Enabled());
  EXPECT_TRUE(form->EditConnection->Enabled());
  // Fill left the box unticked, so unticking it at once would change nothing. Ticking it first
  // makes the second call a real change.
  form->CheckBoxDial->SetChecked(true);
  form->CheckBoxDial->SetChecked(false);
  // The controls are of different classes, and a braced list in a range-for needs one element
  // type; hence the casts to TControl*.
  for (TControl* c : {static_cast<TControl*>(form->CheckBoxAskDial), static_cast<TControl*>(form->CheckBoxUseConnection),
                      static_cast<TControl*>(form->EditConnection), static_cast<TControl*>(form->ButtonNewConnection),
                      static_cast<TControl*>(form->ButtonEditConnection)}) {
    EXPECT_FALSE(c->Enabled()) << c->Name();
  }
  TParloxConfig stored;
  form->Store(stored);
  // The box behind this value is disabled by now, yet Store still reads its tick.
  EXPECT_TRUE(stored.DialAskBefore);
  EXPECT_FALSE(stored.DialOnStart);

  // The same form is filled again. The sample has Pop3Keep, ExtractAttach and HangupOnExit set, so
  // the dependent controls start enabled and unticking each master box has something to disable.
  form->Fill(Sample());
  EXPECT_TRUE(form->CheckBoxAskHangup->Enabled());
  EXPECT_TRUE(form->CheckBoxPop3OnlyNew->Enabled());
  form->CheckBoxPop3Keep->SetChecked(false);
  form->CheckBoxExtractAttach->SetChecked(false);
  form->CheckBoxHangup->SetChecked(false);
  EXPECT_FALSE(form->CheckBoxPop3OnlyNew->Enabled());
  EXPECT_FALSE(form->EditExtractPath->Enabled());
  EXPECT_FALSE(form->CheckBoxAskHangup->Enabled());
}

// Text that is no number stores the field's fallback; a number out of range is refused
// with a message before anything is stored.
TEST_F(EditConfig, NumberFields) {
  struct Case {
    // A pointer to a member of the form, so one table can name different edits and the loop
    // applies it to the current form.
    TEdit* TFormEditConfig::*field;
    const char* text;
    bool accepted;
    // The expected text holds umlauts as single bytes. The literals are split after \xfc and \xdf
    // because the next letters, "b" and "e", are hex digits and would be read as part of the
    // escape.
    const char* message;
  } cases[] = {
      {&TFormEditConfig::EditPop3MaxLen, "abc", true, ""},
      {&TFormEditConfig::EditNNTPMaxThreads, "viele", true, ""},
      {&TFormEditConfig::EditNNTPNewMax, "-1", false,
       "\"Maximale neue Nachrichten\": bitte eine Zahl von 0 bis 4294967295 eingeben."},
      {&TFormEditConfig::EditNNTPNewMax, "4294967296", false,
       "\"Maximale neue Nachrichten\": bitte eine Zahl von 0 bis 4294967295 eingeben."},
      {&TFormEditConfig::EditPop3MaxLen, "-10", false,
       "\"Nachricht \xfc" "berspringen, wenn gr\xf6\xdf" "er als\": bitte eine Zahl von 0 bis 2147483647 eingeben."},
      {&TFormEditConfig::EditNNTPMaxThreads, "0", false,
       "\"Maximale Zahl gleichzeitiger Verbindungen\": bitte eine Zahl von 1 bis 2147483647 eingeben."},
  };
  for (const Case& c : cases) {
    // Refilling removes the bad text of the case before, so exactly one field is under test in
    // each round.
    form->Fill(Sample());
    (form.get()->*c.field)->SetText(c.text);
    // A new collector for each case, so the count below covers this case's message alone.
    MessageBoxes boxes;
    EXPECT_EQ(form->CheckNumbers(), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_TRUE(boxes.Texts().empty());
    } else {
      // An assertion that stops the test, because the next line reads element 0.
      ASSERT_EQ(boxes.Texts().size(), 1u) << c.text;
      EXPECT_EQ(boxes.Texts()[0], c.message);
      // A refusal also brings the page with the offending field to the front; the field's parent
      // is that page.
      EXPECT_EQ(form->PageControl1->ActivePage(), (form.get()->*c.field)->Parent());
    }
  }
  form->Fill(Sample());
  // Three texts without a number, each replacing a sample value: 50000 becomes 0, 4 becomes 15 and
  // 60000 becomes 0. The fallback belongs to the field and is not the value it held before.
  form->EditPop3MaxLen->SetText("abc");
  form->EditNNTPMaxThreads->SetText("viele");
  form->EditNNTPDupeSize->SetText("");
  TParloxConfig stored;
  form->Store(stored);
  EXPECT_EQ(stored.Pop3MaxLen, 0);
  EXPECT_EQ(stored.NntpMaxThreads, 15);
  EXPECT_EQ(stored.NntpDupeSize, 0);
}

TEST_F(EditConfig, AbbruchLeavesTheConfigurationAndItsFlag) {
  config = Sample();
  steps.Post([&] {
    // Runs inside Execute, after the controls have been filled; typed any earlier, the text would
    // be overwritten.
    form->EditPOP3Server->SetText("other.example");
    form->Button2->Click();
  });
  EXPECT_FALSE(form->Execute(config));
  EXPECT_FALSE(config.Modified);
  EXPECT_EQ(config.Pop3Server, "pop.example");
}

TEST_F(EditConfig, OkStoresAndMarksTheConfigurationModified) {
  config = Sample();
  steps.Post([&] {
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheetGeneral);
    // The sample has posting switched off, so a true in the record afterwards can only come from
    // this tick.
    form->CheckBoxNNTPPosting->SetChecked(true);
    form->Button1->Click();
  });
  EXPECT_TRUE(form->Execute(config));
  EXPECT_TRUE(config.Modified);
  EXPECT_TRUE(config.NntpPosting);
}

// OK with a number out of range keeps the dialog open; the record is not touched.
TEST_F(EditConfig, OkWithANumberOutOfRangeStoresNothing) {
  config = Sample();
  // A value that is neither the sample's nor the typed one, so the check at the end recognises an
  // untouched record.
  config.NntpNewMax = 100;
  MessageBoxes boxes;
  steps.Post([&] {
    form->EditNNTPNewMax->SetText("-3");
    form->Button1->Click();
  });
  // Once the refusal is shown and closed, the dialog is still there.
  steps.PostWhen([&] { return form->ModalResult() == mrNone && boxes.Texts().size() == 1; }, [&] {
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->PageControl1->ActivePage(), form->EditNNTPNewMax->Parent());
    // Cancel ends the dialog. After the refused OK nothing else would close it, and Execute would
    // not return.
    form->Button2->Click();
  });
  EXPECT_FALSE(form->Execute(config));
  EXPECT_FALSE(config.Modified);
  EXPECT_EQ(config.NntpNewMax, 100u);
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

// A box edited with OK whose file cannot be replaced when the main window closes: the user
// is told, the window stays open, the file stays as it was and the edit stays in the box.
TEST(EditConfigSaving, AFailedSaveIsShownAndLosesNothing) {
  RegisterAppClasses();
  SetEngineLink(nullptr);  // the real engine's current box
  TScratch dir;
  const std::string cfg = dir / "BOX.cfg";
  TParloxConfig original;
  original.Pop3Server = "pop.alt.example";
  original.SaveToFile(cfg);
  // The exact bytes, taken before the edit, to show later that the failed save did not alter the
  // file.
  const std::string before = ReadBytes(cfg);
  EngineLink().LoadCurrent(cfg);
  auto main = std::make_unique<TFormMain>(nullptr);
  auto editor = std::make_unique<TFormEditConfig>(nullptr);
  GuiSteps steps;
  steps.Post([&] {
    editor->EditPOP3Server->SetText("pop.neu.example");
    editor->Button1->Click();
  });
  // Current() hands out the engine's own record, so OK changes it in place. The file still has the
  // old server at this point.
  ASSERT_TRUE(editor->Execute(EngineLink().Current()));
  ASSERT_TRUE(CreateDir(cfg + ".new"));  // the replacement cannot be made
  {
    // The collector lives for the closing attempt alone. SendMessageW returns after the window has
    // handled WM_CLOSE, so the message is already collected when it is counted.
    MessageBoxes boxes;
    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("BOX.cfg"), std::string::npos) << boxes.Texts()[0];
  }
  EXPECT_TRUE(::IsWindow(main->Handle()));
  EXPECT_EQ(ReadBytes(cfg), before);
  EXPECT_TRUE(EngineLink().CurrentModified());
  EXPECT_EQ(EngineLink().Current().Pop3Server, "pop.neu.example");
  EXPECT_EQ(EngineLink().CurrentFileName(), cfg);

  // With the directory gone the name is free again, and closing saves the edit still held in
  // memory without a second trip through the dialog.
  ASSERT_TRUE(::RemoveDirectoryW(ToWide(cfg + ".new").c_str()));
  EXPECT_TRUE(main->CloseQuery());  // now the edit is saved
  EXPECT_NE(ReadBytes(cfg).find("Pop3Server=pop.neu.example\r\n"), std::string::npos);
  EXPECT_FALSE(EngineLink().CurrentModified());
  // The current box belongs to the engine and outlives this test, so it is cleared for whatever
  // runs next.
  EngineLink().ClearCurrent();
}

}  // namespace
