/*
 * Checks the mailbox wizard at two levels: the functions that derive names and write a box's
 * setup, and the form that drives them. The file tests build a TWizardAccount, pass it through
 * WithPreset and WriteBoxSetup, then compare the box file and the configuration on disk with the
 * expected text. The form tests call the button handlers directly and follow the page index from 0
 * to 3. Both kinds work in a scratch CrossPoint directory made for each test; the form tests also
 * overwrite the shared GlobalSettings and engine link.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/wizard_form.h"
#include "app/wizard_setup.h"
#include "engine/global_config.h"
#include "fake_engine.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/strings.h"
#include "message_boxes.h"
#include "tests/engine_support/scratch.h"

namespace {

// A box in client mode as CrossPoint writes it, with lines of its own around the keys the
// wizard sets: comments, a section, an unknown key, a byte above 127, an LF-only line and
// no line end at the very end.
const std::string kClientBox =
    "; CrossPoint Boxdatei\r\n"
    "[Box]\r\n"
    "Boxname=CLIENT\r\n"
    "Client-Mode=J\r\n"
    "Client-Path=\r\n"
    "Client-Exec=XP.EXE\r\n"
    "Client-Spool=\r\n"
    "Client-MailInServer=\r\n"
    "Client-MailInUser=\r\n"
    "Client-MailInPassword=\r\n"
    "Client-MailInPort=995\r\n"
    "Client-MailOutServer=\r\n"
    "Client-MailOutPort=\r\n"
    "Client-NewsServer=\r\n"
    "Client-NewsPort=\r\n"
    "SysopInFile=in.txt\r\n"
    "SysopOutFile=out.txt\n"
    "Username=\r\n"
    "Domain=\r\n"
    "Pointname=\r\n"
    "FQDN=alt.example\r\n"
    "Unbekannt=Gr\xfc\xdf" "e\r\n"
    "Client-Mode=zweiter Eintrag";

// The empty Client-Mode makes this a PPP box, where the J of kClientBox selects client mode.
// SmtpSpool has to stay the last line, because a test cuts it off by erasing from there to the
// end.
const std::string kPppBox =
    "Boxname=PPPBOX\r\n"
    "Client-Mode=\r\n"
    "PPP_Dialer=dial.exe\r\n"
    "PPP_HangUp=hang.exe\r\n"
    "PPP_Mail=mail.exe\r\n"
    "PPP_News=news.exe\r\n"
    "PPP_UUZ_Spool=\r\n"
    "Pop3Server=\r\n"
    "Pop3User=\r\n"
    "Pop3Pass=\r\n"
    "Pop3Spool=C:\\ALT\\\r\n"
    "SmtpServer=\r\n"
    "SmtpSpool=C:\\ALT\\\r\n";

// The value of a "key=value" line of a file.
std::string ValueIn(const std::string& file, const std::string& key) {
  TStringList lines;
  lines.LoadFromFile(file);
  return lines.Values(key);
}

TEST(BoxDirectoryName, LettersDigitsAndUnderscoreOfTheAddressTheLastEight) {
  struct Case {
    const char* address;
    const char* name;
  } cases[] = {{"max@web.de", "maxwebde"},
               {"max.muster@web.de", "terwebde"},
               {"a-b_c@x-y.de", "ab_cxyde"},
               {"", ""},
               {"M\xfcller@t-online.de", "onlinede"}};
  for (const Case& c : cases) EXPECT_EQ(BoxDirectoryName(c.address), c.name) << c.address;
}

// The result is an index into ProviderPresets(), or -1 for no match. The whole domain has to
// match, so a subdomain of web.de is unknown, as is text without an @. Later tests use the same
// indexes, so reordering the presets breaks them too.
TEST(RecognisePreset, ByTheDomainInLowerCase) {
  EXPECT_EQ(RecognisePreset("a@GMX.de"), 0);
  EXPECT_EQ(RecognisePreset("a@web.de"), 1);
  EXPECT_EQ(RecognisePreset("a@t-online.de"), 2);
  EXPECT_EQ(RecognisePreset("a@sub.web.de"), -1);
  EXPECT_EQ(RecognisePreset("web.de"), -1);
}

class WizardFiles : public ::testing::Test {
 protected:
  // xp keeps its trailing backslash, since the tests append file names to it directly.
  void SetUp() override {
    xp = dir / "XP\\";
    ForceDirectories(xp);
  }
  // CrosspointDir goes in without the trailing backslash and BoxFile as a full path. No servers or
  // user name are set here; the tests get those by passing the account through WithPreset.
  TWizardAccount Account(const std::string& box, const std::string& address) {
    TWizardAccount account;
    account.CrosspointDir = ExcludeTrailingPathDelimiter(xp);
    account.MailAddress = address;
    account.Password = "geheim";
    account.BoxFile = xp + box;
    return account;
  }
  TScratch dir;
  std::string xp;
};

// Client mode: the configuration lies in "Parlox\", the box file gets the client keys;
// every other line of it stays as it was, each saved with CR LF.
TEST_F(WizardFiles, ClientBox) {
  WriteBytes(xp + "CLIENT.BFG", kClientBox);
  const TWizardAccount account = WithPreset(Account("CLIENT.BFG", "max.muster@web.de"), ProviderPresets()[1]);
  const TWizardResult result = WriteBoxSetup(account);
  // The whole spool path is expected in upper case, not just the derived last part, while the path
  // of the configuration file keeps its mixed case.
  const std::string spool = UpperCase(xp + "terwebde\\");
  EXPECT_TRUE(result.ClientMode);
  EXPECT_EQ(result.ConfigFile, xp + "Parlox\\CLIENT.cfg");
  EXPECT_EQ(result.Spool, spool);
  EXPECT_TRUE(result.MissingKeys.empty());
  EXPECT_TRUE(DirectoryExists(xp + "Parlox"));
  EXPECT_TRUE(DirectoryExists(ExcludeTrailingPathDelimiter(spool)));

  // rfind with position 0 can match only at the start, so this tests for a prefix without
  // searching the file.
  EXPECT_EQ(ReadBytes(result.ConfigFile).rfind("### Parlox Configuration File ###\r\n", 0), 0u);
  EXPECT_EQ(ValueIn(result.ConfigFile, "Pop3Server"), "pop3.web.de");
  // The user name depends on the preset: the part before the @ for web.de, the full address for
  // GMX and an empty value for T-Online.
  EXPECT_EQ(ValueIn(result.ConfigFile, "Pop3User"), "max.muster");
  EXPECT_EQ(ValueIn(result.ConfigFile, "Pop3Pass"), "geheim");
  EXPECT_EQ(ValueIn(result.ConfigFile, "SmtpServer"), "smtp.web.de");
  EXPECT_EQ(ValueIn(result.ConfigFile, "NntpServer"), "");
  EXPECT_EQ(ValueIn(result.ConfigFile, "GlobalSpool"), spool);

  // Values already present are overwritten, such as port 995 by 110, and SysopInFile, SysopOutFile
  // and FQDN are emptied. The domain web.de is split at its dot into Pointname "web" and Domain
  // ".de". Only the first Client-Mode line counts as the key; the second passes through unchanged.
  const std::string expected =
      "; CrossPoint Boxdatei\r\n"
      "[Box]\r\n"
      "Boxname=CLIENT\r\n"
      "Client-Mode=J\r\n"
      "Client-Path=PARLOX\\\r\n"
      "Client-Exec=$CLPATH+PARLOX $CONFIG\r\n"
      "Client-Spool=" + spool + "\r\n"
      "Client-MailInServer=pop3.web.de\r\n"
      "Client-MailInUser=max.muster\r\n"
      "Client-MailInPassword=geheim\r\n"
      "Client-MailInPort=110\r\n"
      "Client-MailOutServer=smtp.web.de\r\n"
      "Client-MailOutPort=25\r\n"
      "Client-NewsServer=\r\n"
      "Client-NewsPort=119\r\n"
      "SysopInFile=\r\n"
      "SysopOutFile=\r\n"
      "Username=max.muster\r\n"
      "Domain=.de\r\n"
      "Pointname=web\r\n"
      "FQDN=\r\n"
      "Unbekannt=Gr\xfc\xdf" "e\r\n"
      "Client-Mode=zweiter Eintrag\r\n";
  // Compared as raw bytes, because reading by key would hide changed line ends, reordered lines
  // and a damaged byte above 127.
  EXPECT_EQ(ReadBytes(xp + "CLIENT.BFG"), expected);
}

// A client box that names its spool keeps it, and that directory is made.
TEST_F(WizardFiles, AClientSpoolOfTheBoxIsKept) {
  std::string box = kClientBox;
  const std::string own = xp + "EIGEN\\";
  // 15 is the length of the replaced line: 13 characters for "Client-Spool=" and two for CR LF.
  box.replace(box.find("Client-Spool=\r\n"), 15, "Client-Spool=" + own + "\r\n");
  WriteBytes(xp + "CLIENT.BFG", box);
  const TWizardResult result = WriteBoxSetup(WithPreset(Account("CLIENT.BFG", "a@gmx.de"), ProviderPresets()[0]));
  // The path comes back exactly as the box spells it, without the upper-casing that a derived
  // spool gets.
  EXPECT_EQ(result.Spool, own);
  EXPECT_TRUE(DirectoryExists(xp + "EIGEN"));
  EXPECT_EQ(ValueIn(xp + "CLIENT.BFG", "Client-Spool"), own);
  EXPECT_EQ(ValueIn(xp + "CLIENT.BFG", "Client-MailInUser"), "a@gmx.de");
}

// PPP mode: the configuration lies in CrossPoint's directory, the box file gets the PPP
// keys; keys it lacks are reported, not added.
TEST_F(WizardFiles, PppBoxAndMissingKeys) {
  std::string box = kPppBox;
  // Without a count, erase removes everything from here to the end, which is just the last line.
  // The next erase needs its count of 19: 17 characters of text and CR LF.
  box.erase(box.find("SmtpSpool="));
  box.erase(box.find("PPP_Mail=mail.exe\r\n"), 19);
  WriteBytes(xp + "PPPBOX.BFG", box);
  const TWizardResult result =
      WriteBoxSetup(WithPreset(Account("PPPBOX.BFG", "Max@T-Online.de"), ProviderPresets()[2]));
  EXPECT_FALSE(result.ClientMode);
  EXPECT_EQ(result.ConfigFile, xp + "PPPBOX.cfg");
  EXPECT_FALSE(DirectoryExists(xp + "Parlox"));
  // The vectors are compared in order, so the missing keys have to be reported in this sequence.
  EXPECT_EQ(result.MissingKeys, (std::vector<std::string>{"PPP_Mail", "SmtpSpool"}));
  EXPECT_EQ(ValueIn(result.ConfigFile, "NntpServer"), "news.t-online.de");
  EXPECT_EQ(ValueIn(result.ConfigFile, "Pop3User"), "");
  // The dialer, hang-up and Pop3Spool entries are emptied, not left at their old values. The
  // expected text takes the spool from the result, so the check after it is what pins down the
  // path itself.
  EXPECT_EQ(ReadBytes(xp + "PPPBOX.BFG"),
            "Boxname=PPPBOX\r\n"
            "Client-Mode=\r\n"
            "PPP_Dialer=\r\n"
            "PPP_HangUp=\r\n"
            "PPP_News=START /W PARLOX $CONFIG\r\n"
            "PPP_UUZ_Spool=" + result.Spool + "\r\n"
            "Pop3Server=popmail.t-online.de\r\n"
            "Pop3User=\r\n"
            "Pop3Pass=geheim\r\n"
            "Pop3Spool=\r\n"
            "SmtpServer=mailto.t-online.de\r\n");
  // "Max@T-Online.de" reduces to "MaxTOnlinede", whose last eight characters are "Onlinede";
  // upper-casing follows.
  EXPECT_EQ(result.Spool, UpperCase(xp + "Onlinede\\"));
}

// A box file that cannot be replaced is reported and stays as it was.
TEST_F(WizardFiles, ABoxFileThatCannotBeWrittenStaysWhole) {
  WriteBytes(xp + "PPPBOX.BFG", kPppBox);
  // A directory occupying the name of the temporary file makes creating that file fail, so the
  // error comes before the box file is replaced.
  ASSERT_TRUE(CreateDir(xp + "PPPBOX.BFG.new"));  // the replacement cannot be made
  EXPECT_THROW(WriteBoxSetup(WithPreset(Account("PPPBOX.BFG", "a@gmx.de"), ProviderPresets()[0])), Exception);
  EXPECT_EQ(ReadBytes(xp + "PPPBOX.BFG"), kPppBox);
}

class Wizard : public WizardFiles {
 protected:
  // The order matters: the base SetUp creates xp, which the settings need, and the settings are
  // filled before the form is built because its edit fields start with their values.
  void SetUp() override {
    WizardFiles::SetUp();
    RegisterAppClasses();
    SetEngineLink(&engine);
    GlobalSettings->CrosspointDir = ExcludeTrailingPathDelimiter(xp);
    GlobalSettings->eMail = "hans@web.de";
    GlobalSettings->Realname = "Hans Muster";
    GlobalSettings->Save();
    form = std::make_unique<TFormWizard>(nullptr);
  }
  // The form goes first, while the engine link is still set.
  void TearDown() override {
    form.reset();
    SetEngineLink(nullptr);
  }
  int Page() const { return form->WizardNotebook->PageIndex(); }
  // Declared before the form so that it is destroyed after it.
  FakeEngine engine;
  std::unique_ptr<TFormWizard> form;
};

TEST_F(Wizard, ThePictureIsTheProgramsJpeg) {
  ASSERT_NE(form->ImageSide->Picture().Graphic(), nullptr);
  EXPECT_EQ(form->ImageSide->Picture().Width(), 120);
  EXPECT_EQ(form->ImageSide->Picture().Height(), 260);
}

TEST_F(Wizard, WithoutBoxFilesItStaysOnTheFirstPage) {
  EXPECT_EQ(form->EditXPDir->Text(), ExcludeTrailingPathDelimiter(xp));
  EXPECT_EQ(form->EditeMail->Text(), "hans@web.de");
  EXPECT_EQ(form->EditRealname->Text(), "Hans Muster");
  EXPECT_FALSE(form->btnBack->Enabled());
  form->btnNextClick(form->btnNext);
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(form->LabelCrosspointDir->Font().Color(), clRed);
}

TEST_F(Wizard, AKnownProviderIsWrittenAtOnce) {
  WriteBytes(xp + "CLIENT.BFG", kClientBox);
  WriteBytes(xp + "PPPBOX.BFG", kPppBox);
  form->EditPassword->SetText("pw");
  form->btnNextClick(form->btnNext);
  ASSERT_EQ(Page(), 1);
  EXPECT_EQ(form->ListBoxBoxen->Items().Count(), 2);
  // The first box is preselected, so a test with a single box can click Next without choosing one.
  EXPECT_EQ(form->ListBoxBoxen->ItemIndex(), 0);
  EXPECT_TRUE(form->btnBack->Enabled());

  form->ListBoxBoxen->SetItemIndex(-1);
  form->btnNextClick(form->btnNext);
  EXPECT_EQ(Page(), 1);
  EXPECT_TRUE(form->LabelWarningBox->Visible());

  const int row = form->ListBoxBoxen->Items().IndexOf("PPPBOX");
  ASSERT_GE(row, 0);
  form->ListBoxBoxen->SetItemIndex(row);
  form->btnNextClick(form->btnNext);
  EXPECT_EQ(Page(), 3);
  EXPECT_FALSE(form->LabelWarningBox->Visible());
  EXPECT_EQ(form->PresetIndex, 1);
  EXPECT_FALSE(form->btnBack->Enabled());
  EXPECT_FALSE(form->btnNext->Enabled());
  EXPECT_EQ(form->btnCancel->Caption(), "Beenden");
  EXPECT_EQ(ValueIn(xp + "PPPBOX.BFG", "Pop3Pass"), "pw");
  EXPECT_EQ(ReadBytes(xp + "CLIENT.BFG"), kClientBox);  // the box not chosen stays as it was
  EXPECT_FALSE(FileExists(xp + "Parlox\\CLIENT.cfg"));
  // The new configuration is loaded into the engine once, which happens here because the engine's
  // current one has no unsaved changes.
  EXPECT_EQ(engine.loaded, (std::vector<std::string>{xp + "PPPBOX.cfg"}));
}

// An unknown provider: its servers are asked for on the provider page and written on Next.
TEST_F(Wizard, AnUnknownProviderIsAskedFor) {
  WriteBytes(xp + "CLIENT.BFG", kClientBox);
  form->EditeMail->SetText("eva@example.org");
  engine.config.Modified = true;  // the main window's box has unsaved changes
  form->btnNextClick(form->btnNext);
  form->btnNextClick(form->btnNext);
  ASSERT_EQ(Page(), 2);
  EXPECT_FALSE(FileExists(xp + "Parlox\\CLIENT.cfg"));
  // The suggestion is "pop." put before the domain of the address, and the user name starts as the
  // full address.
  EXPECT_EQ(form->EditPop3Server->Text(), "pop.example.org");
  EXPECT_EQ(form->EditPOP3Username->Text(), "eva@example.org");
  form->EditPop3Server->SetText("127.0.0.1:1110");
  form->EditPOP3Username->SetText("eva");
  form->EditSMTPServer->SetText("127.0.0.1:1125");
  form->btnBackClick(form->btnBack);
  EXPECT_EQ(Page(), 1);
  // Going back and forward again must not replace the typed servers with fresh suggestions. The
  // first click returns to the provider page, the second writes.
  form->btnNextClick(form->btnNext);
  form->btnNextClick(form->btnNext);
  ASSERT_EQ(Page(), 3);
  EXPECT_EQ(ValueIn(xp + "CLIENT.BFG", "Client-MailInServer"), "127.0.0.1:1110");
  EXPECT_EQ(ValueIn(xp + "CLIENT.BFG", "Client-MailInUser"), "eva");
  EXPECT_EQ(ValueIn(xp + "Parlox\\CLIENT.cfg", "SmtpServer"), "127.0.0.1:1125");
  // Unsaved changes in the open box would be lost by loading another, so the files are written but
  // the engine is left alone.
  EXPECT_TRUE(engine.loaded.empty());
}

// The entries of the first page are kept for the next start, even after Abbrechen.
TEST_F(Wizard, TheEntriesAreKeptInTheSettings) {
  form->EditeMail->SetText("neu@example.org");
  form->EditRealname->SetText("Neu");
  // Destroying the form, with no button clicked, is enough to store the entries. The reset in
  // TearDown then finds an empty pointer and does nothing.
  form.reset();
  // A second object on the same key reads what was really stored, where GlobalSettings would show
  // only the values in memory.
  TGlobalConfig stored(GlobalSettings->Key());
  stored.Load();
  EXPECT_EQ(stored.eMail, "neu@example.org");
  EXPECT_EQ(stored.Realname, "Neu");
  EXPECT_EQ(stored.CrosspointDir, ExcludeTrailingPathDelimiter(xp));
}

}  // namespace
