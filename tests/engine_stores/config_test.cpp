/*
 * Checks how the configuration is parsed, loaded from a .cfg file and CrossPoint's .bfg box file,
 * and saved again. Parse reads one file and lets errors through as exceptions; Load finds the
 * files, resets the fields, reads the .cfg and, if asked, the .bfg, and hands an error text to the
 * installed handler. SaveToFile writes the fields in a fixed order. Most tests put small files
 * into a scratch directory and compare fields or bytes, while the fallback test also writes into
 * the parent of the program directory.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/program_dir.h"
#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "tests/engine_support/scratch.h"

namespace {

constexpr const char* kHeader = "### Parlox Configuration File ###\r\n";

// Collects the load error texts instead of showing a message box.
class ConfigErrors {
 public:
  // The handler holds a pointer to this object, so the destructor has to put the previous one back
  // before texts goes away. Declare it ahead of the Load it should observe.
  ConfigErrors() {
    previous_ = SetConfigErrorHandler([this](const std::string& text) { texts.push_back(text); });
  }
  ~ConfigErrors() { SetConfigErrorHandler(previous_); }
  std::vector<std::string> texts;

 private:
  TConfigErrorHandler previous_;
};

struct ParseCase {
  const char* name;
  const char* lines;  // after the header line
  std::function<void(const TParloxConfig&)> check;
};

TEST(ParloxConfig, ParsesEveryKindOfLineAsTheReaderDid) {
  const std::vector<ParseCase> cases = {
      {"only enabled j y are true", "Pop3Auth=enabled\r\nPop3Keep=j\r\nPop3OnlyNew=y\r\nSmtpAfterPop=Enabled\r\n"
                                    "DialOnStart=yes\r\nDialAskBefore=1\r\nHangupOnExit=Y\r\nExtractAttach=J\r\n",
       [](const TParloxConfig& c) {
         // Keys ignore case but these values don't: enabled, j and y count, while Enabled, J, Y,
         // yes and 1 give false.
         EXPECT_TRUE(c.Pop3Auth);
         EXPECT_TRUE(c.Pop3Keep);
         EXPECT_TRUE(c.Pop3OnlyNew);
         EXPECT_FALSE(c.SmtpAfterPop);
         EXPECT_FALSE(c.DialOnStart);
         EXPECT_FALSE(c.DialAskBefore);
         EXPECT_FALSE(c.HangupOnExit);
         EXPECT_FALSE(c.ExtractAttach);
       }},
      {"a boolean that is not true is false", "NntpPosting=disabled\r\n",
       [](const TParloxConfig& c) { EXPECT_FALSE(c.NntpPosting); }},
      {"blanks around the key set nothing", "Pop3Server = host\r\n Pop3User=u\r\nPop3Pass =p\r\n",
       [](const TParloxConfig& c) {
         // A blank before or after the key makes it an unknown key, so the fields keep their empty
         // default.
         EXPECT_EQ(c.Pop3Server, "");
         EXPECT_EQ(c.Pop3User, "");
         EXPECT_EQ(c.Pop3Pass, "");
       }},
      {"values are kept untrimmed", "Pop3Server= host \r\n", [](const TParloxConfig& c) { EXPECT_EQ(c.Pop3Server, " host "); }},
      {"keys compare in lower case", "POP3SERVER=pop.example\r\nNntpDupeType=MD5\r\n",
       [](const TParloxConfig& c) {
         EXPECT_EQ(c.Pop3Server, "pop.example");
         EXPECT_EQ(c.NntpDupeType, "MD5");
       }},
      {"a value keeps every = after the first", "Pop3Pass=a=b==c\r\n", [](const TParloxConfig& c) { EXPECT_EQ(c.Pop3Pass, "a=b==c"); }},
      {"non-numeric ports fall back", "Pop3Port=995\r\nPop3Port=abc\r\nSmtpPort=\r\nNntpPort=12x\r\n",
       [](const TParloxConfig& c) {
         // The bad second line puts the port back to 110 instead of leaving the 995 read before
         // it. The value must be a number as a whole, so 12x gives 119 and not 12.
         EXPECT_EQ(c.Pop3Port, 110);
         EXPECT_EQ(c.SmtpPort, 25);
         EXPECT_EQ(c.NntpPort, 119);
       }},
      {"a number beyond 32 bits is not a number", "Pop3MaxLen=99999999999\r\nNntpSort=1\r\n",
       [](const TParloxConfig& c) {
         // 99999999999 doesn't fit into 32 bits and is treated like text, which gives the fallback
         // 0 and no error.
         EXPECT_EQ(c.Pop3MaxLen, 0);
         EXPECT_EQ(c.NntpSort, 1);
       }},
      {"nntpnewmax that is not a number is 0, not 2500", "NntpNewMax=many\r\n",
       [](const TParloxConfig& c) { EXPECT_EQ(c.NntpNewMax, 0u); }},
      {"nntpnewmax keeps a large value", "NntpNewMax=2147483647\r\n",
       [](const TParloxConfig& c) { EXPECT_EQ(c.NntpNewMax, 2147483647u); }},
      {"the misspelled smpttimeout is the SMTP time-out", "smpttimeout=45\r\nSmtpTimeout=99\r\nPop3Timeout=x\r\nNntpTimeout=7\r\n",
       [](const TParloxConfig& c) {
         // The value 45 comes from the misspelled key; the line SmtpTimeout=99 has no effect
         // although it comes later.
         EXPECT_EQ(c.SmtpTimeout, 45);
         EXPECT_EQ(c.Pop3Timeout, 30);
         EXPECT_EQ(c.NntpTimeout, 7);
       }},
      {"numbers are decimal only", "Pop3Port=$6F\r\nSmtpPort=0x1A\r\nPop3Timeout= 45 \r\nNntpNewMax=$FFFFFFFF\r\n"
                                   "NntpDupeSize=+12\r\nNntpSort=1e2\r\n",
       [](const TParloxConfig& c) {
         // Hexadecimal forms with $ or 0x and the exponent in 1e2 count as text and give the
         // fallback. Blanks around a number and a plus sign are accepted, so 45 and 12 are read.
         EXPECT_EQ(c.Pop3Port, 110);
         EXPECT_EQ(c.SmtpPort, 25);
         EXPECT_EQ(c.Pop3Timeout, 45);
         EXPECT_EQ(c.NntpNewMax, 0u);
         EXPECT_EQ(c.NntpDupeSize, 12);
         EXPECT_EQ(c.NntpSort, 0);
       }},
      {"nntpartclanz is read", "nntpartclanz=5\r\n", [](const TParloxConfig& c) { EXPECT_EQ(c.NntpArtClAnz, 5); }},
      {"session limits below 1 become 1", "NntpMaxThreads=0\r\n", [](const TParloxConfig& c) { EXPECT_EQ(c.NntpMaxThreads, 1); }},
      {"negative session limit becomes 1", "NntpMaxThreads=-4\r\n", [](const TParloxConfig& c) { EXPECT_EQ(c.NntpMaxThreads, 1); }},
      {"a non-numeric session limit falls back to 15", "NntpMaxThreads=\r\n", [](const TParloxConfig& c) { EXPECT_EQ(c.NntpMaxThreads, 15); }},
      {"CrossPoint's box keys", "client-mailinserver=pop\r\nclient-mailinenv=me@x\r\nclient-mailinuser=u\r\n"
                                "client-mailinpassword=p\r\nclient-mailinport=1110\r\nclient-mailoutserver=smtp\r\n"
                                "client-mailoutenvelope=helo\r\nclient-mailoutuser=su\r\nclient-mailoutpassword=sp\r\n"
                                "client-mailoutport=x\r\nclient-newsserver=news\r\nclient-newsuser=nu\r\n"
                                "client-newspassword=np\r\nclient-newsport=1119\r\nclient-dialup=T-Online\r\n",
       [](const TParloxConfig& c) {
         EXPECT_EQ(c.Pop3Server, "pop");
         EXPECT_EQ(c.Pop3Envelope, "me@x");
         EXPECT_EQ(c.Pop3User, "u");
         EXPECT_EQ(c.Pop3Pass, "p");
         EXPECT_EQ(c.Pop3Port, 1110);
         EXPECT_EQ(c.SmtpServer, "smtp");
         EXPECT_EQ(c.SmtpEnvelope, "helo");
         EXPECT_EQ(c.SmtpUser, "su");
         EXPECT_EQ(c.SmtpPass, "sp");
         // The value x is no number, so the box key falls back to the same 25 as SmtpPort does.
         EXPECT_EQ(c.SmtpPort, 25);
         EXPECT_EQ(c.NntpServer, "news");
         EXPECT_EQ(c.NntpUser, "nu");
         EXPECT_EQ(c.NntpPass, "np");
         EXPECT_EQ(c.NntpPort, 1119);
         EXPECT_EQ(c.DialName, "T-Online");
       }},
      {"later lines win; lines without = and unknown keys are ignored",
       "Pop3Server=first\r\njust text\r\nunknown=1\r\nPop3Server=second\r\n",
       [](const TParloxConfig& c) { EXPECT_EQ(c.Pop3Server, "second"); }},
      {"lines end CR LF, LF or CR", "Pop3Server=a\rSmtpServer=b\nNntpServer=c\r\nDialName=d",
       [](const TParloxConfig& c) {
         EXPECT_EQ(c.Pop3Server, "a");
         EXPECT_EQ(c.SmtpServer, "b");
         EXPECT_EQ(c.NntpServer, "c");
         EXPECT_EQ(c.DialName, "d");
       }},
  };
  TScratch dir;
  for (const ParseCase& test : cases) {
    SCOPED_TRACE(test.name);
    // The file is overwritten for each case and read into a new TParloxConfig, so no value carries
    // over from the case before.
    const std::string file = dir / "box.cfg";
    WriteBytes(file, std::string(kHeader) + test.lines);
    TParloxConfig config;
    config.Parse(file);
    test.check(config);
  }
}

// -1 is a valid number, unlike the text many, which gives 0, but it doesn't fit the unsigned
// field. Parse lets the exception out; Load turns such an error into a message and returns false.
TEST(ParloxConfig, NegativeNntpNewMaxRaisesARangeError) {
  TScratch dir;
  WriteBytes(dir / "box.cfg", "NntpNewMax=-1\r\n");
  TParloxConfig config;
  EXPECT_THROW(config.Parse(dir / "box.cfg"), ERangeError);
}

TEST(ParloxConfig, SpoolRuleOfTheCfgThenOfTheBoxFile) {
  TScratch dir;
  WriteBytes(dir / "box.cfg", "GlobalSpool=C:\\G\\\r\nPop3Spool=C:\\P\\\r\n");
  WriteBytes(dir / "box.bfg", "Pop3Spool=C:\\X\\\r\nNntpSpool=C:\\N\\\r\n");
  ConfigErrors errors;
  TParloxConfig config;
  // Without the box file, a spool named in the .cfg wins over GlobalSpool, and the two that are
  // not named take GlobalSpool.
  ASSERT_TRUE(config.Load(dir / "box", false));
  EXPECT_EQ(config.Pop3Spool, "C:\\P\\");
  EXPECT_EQ(config.SmtpSpool, "C:\\G\\");
  EXPECT_EQ(config.NntpSpool, "C:\\G\\");

  ASSERT_TRUE(config.Load(dir / "box", true));  // the box file forces the global spool
  EXPECT_EQ(config.Pop3Spool, "C:\\G\\");
  EXPECT_EQ(config.SmtpSpool, "C:\\G\\");
  EXPECT_EQ(config.NntpSpool, "C:\\G\\");
  EXPECT_TRUE(errors.texts.empty());
}

TEST(ParloxConfig, ClientSpoolOfTheBoxFileSetsAllSpools) {
  TScratch dir;
  WriteBytes(dir / "box.cfg", "GlobalSpool=C:\\G\\\r\nSmtpSpool=C:\\S\\\r\n");
  WriteBytes(dir / "box.bfg", "Client-Spool=C:\\XP\\SPOOL\\\r\n");
  TParloxConfig config;
  // The name may carry the .cfg extension or leave it out, as the other tests do; the .bfg beside
  // it is found either way. Client-Spool also replaces the SmtpSpool set in the .cfg.
  ASSERT_TRUE(config.Load(dir / "box.cfg", true));
  EXPECT_EQ(config.GlobalSpool, "C:\\XP\\SPOOL\\");
  EXPECT_EQ(config.Pop3Spool, "C:\\XP\\SPOOL\\");
  EXPECT_EQ(config.SmtpSpool, "C:\\XP\\SPOOL\\");
  EXPECT_EQ(config.NntpSpool, "C:\\XP\\SPOOL\\");
  EXPECT_EQ(config.FileName, dir / "box.cfg");
}

// The program is installed in a subdirectory of CrossPoint's: a box that is not found
// beside the given name is looked up in the parent of the program directory.
TEST(ParloxConfig, FallsBackToTheParentOfTheProgramDirectory) {
  const std::string program_dir = ProgramDir();
  const std::string parent = ExtractFilePath(ExcludeTrailingPathDelimiter(program_dir));
  const std::string box = "stores_fallback_" + IntToStr(GetCurrentProcessId());
  // These files lie outside the scratch directory, so they are removed here even when an ASSERT
  // leaves the test early.
  struct Cleanup {
    std::string a, b;
    ~Cleanup() {
      RemoveFile(a);
      RemoveFile(b);
    }
  } cleanup{parent + box + ".cfg", parent + box + ".bfg"};
  WriteBytes(parent + box + ".cfg", "Pop3Server=from-parent\r\n");
  WriteBytes(parent + box + ".bfg", "client-newsserver=news-from-parent\r\n");

  TScratch elsewhere;
  TParloxConfig config;
  ASSERT_TRUE(config.Load(elsewhere / box, true));
  EXPECT_EQ(config.FileName, parent + box + ".cfg");
  EXPECT_EQ(config.Pop3Server, "from-parent");
  EXPECT_EQ(config.NntpServer, "news-from-parent");

  // A file beside the given name wins.
  WriteBytes(elsewhere / (box + ".cfg"), "Pop3Server=beside\r\n");
  // Loaded without the box file, so the news server from the parent's .bfg plays no part in this
  // check.
  ASSERT_TRUE(config.Load(elsewhere / box, false));
  EXPECT_EQ(config.FileName, elsewhere / (box + ".cfg"));
  EXPECT_EQ(config.Pop3Server, "beside");
}

TEST(ParloxConfig, MissingFilesKeepTheDefaultsAndTheFallbackName) {
  TScratch dir;
  TParloxConfig config;
  // A value from before the call shows that Load resets the fields even when it finds no file to
  // read.
  config.Pop3Server = "stale";
  ASSERT_TRUE(config.Load(dir / "nobox", true));
  const std::string parent = ExtractFilePath(ExcludeTrailingPathDelimiter(ProgramDir()));
  EXPECT_EQ(config.FileName, parent + "nobox.cfg");
  EXPECT_EQ(config.Pop3Server, "");
  // 2500 is the default for a missing line. A line whose value is not a number gives 0 instead, as
  // the parse cases show.
  EXPECT_EQ(config.NntpNewMax, 2500u);
  EXPECT_EQ(config.NntpDupeType, "CRC");
  EXPECT_TRUE(config.NntpPosting);
}

TEST(ParloxConfig, LoadErrorIsShownAndEndsTheLoad) {
  TScratch dir;
  // The bad value stands in the middle on purpose. Lines before it have taken effect, the line
  // after it is not read, and the box file is not opened for its values, so a failed Load leaves a
  // partly filled config.
  WriteBytes(dir / "box.cfg", "Pop3Server=read\r\nNntpNewMax=-5\r\nSmtpServer=not-read\r\n");
  WriteBytes(dir / "box.bfg", "client-newsserver=not-read\r\n");
  ConfigErrors errors;
  TParloxConfig config;
  EXPECT_FALSE(config.Load(dir / "box", true));
  ASSERT_EQ(errors.texts.size(), 1u);
  EXPECT_EQ(errors.texts[0], "Fehler beim Lesen der Konfiguration: Range check error");
  EXPECT_EQ(config.Pop3Server, "read");
  EXPECT_EQ(config.SmtpServer, "");
  EXPECT_EQ(config.NntpServer, "");
}

// Gives the save tests a value for the stored fields that can be told from the default, such as
// NntpPosting set to false because it starts as true. The password holds an equals sign and a
// blank to show that values are written as they are.
TParloxConfig EveryFieldSet() {
  TParloxConfig c;
  c.GlobalSpool = "C:\\XP\\SPOOL\\";
  c.Pop3Server = "pop.example:1110";
  c.Pop3Port = 1110;
  c.Pop3User = "user";
  c.Pop3Pass = "p=ss word";
  c.Pop3Spool = "C:\\XP\\POP\\";
  c.Pop3Auth = true;
  c.Pop3Envelope = "me@example.org";
  c.Pop3Timeout = 61;
  c.Pop3Keep = true;
  c.Pop3MaxLen = 100000;
  c.Pop3OnlyNew = true;
  c.SmtpServer = "smtp.example";
  c.SmtpPort = 587;
  c.SmtpUser = "suser";
  c.SmtpPass = "spass";
  c.SmtpEnvelope = "host.example";
  c.SmtpSpool = "C:\\XP\\SMTP\\";
  c.SmtpTimeout = 62;
  c.SmtpAfterPop = true;
  c.NntpServer = "news.example";
  c.NntpPort = 563;
  c.NntpUser = "nuser";
  c.NntpPass = "npass";
  c.NntpSpool = "C:\\XP\\NEWS\\";
  c.NntpDupeSize = 200000;
  c.NntpDupeType = "MD5";
  c.NntpTimeout = 63;
  c.NntpPosting = false;
  // Above 2147483647, so it fits the unsigned field and can be saved, but the reader's signed
  // 32-bit numbers can't take it back.
  c.NntpNewMax = 4000000000u;
  c.NntpArtClAnz = 7;
  c.NntpSort = 1;
  c.NntpMaxThreads = 4;
  c.DialOnStart = true;
  c.DialAskBefore = true;
  c.DialUseConnection = true;
  c.DialName = "Arcor";
  c.HangupOnExit = true;
  c.HangupAskBefore = true;
  c.ExtractAttach = true;
  c.ExtractPath = "C:\\Anhang";
  return c;
}

// Pins the order and spelling of the keys, including SmptTimeout: the reader knows the time-out by
// that spelling, so changing it here alone would lose the value on the next load.
TEST(ParloxConfig, SaveWritesTheCfgFormByteForByte) {
  TScratch dir;
  TParloxConfig config = EveryFieldSet();
  config.Modified = true;
  config.SaveToFile(dir / "box.cfg");
  EXPECT_EQ(ReadBytes(dir / "box.cfg"),
            "### Parlox Configuration File ###\r\n"
            "GlobalSpool=C:\\XP\\SPOOL\\\r\n"
            "Pop3Server=pop.example:1110\r\n"
            "Pop3Port=1110\r\n"
            "Pop3User=user\r\n"
            "Pop3Pass=p=ss word\r\n"
            "Pop3Spool=C:\\XP\\POP\\\r\n"
            "Pop3Auth=enabled\r\n"
            "Pop3Envelope=me@example.org\r\n"
            "Pop3Timeout=61\r\n"
            "Pop3Keep=enabled\r\n"
            "Pop3MaxLen=100000\r\n"
            "Pop3OnlyNew=enabled\r\n"
            "SmtpServer=smtp.example\r\n"
            "SmtpPort=587\r\n"
            "SmtpUser=suser\r\n"
            "SmtpPass=spass\r\n"
            "SmtpEnvelope=host.example\r\n"
            "SmtpSpool=C:\\XP\\SMTP\\\r\n"
            "SmptTimeout=62\r\n"
            "SmtpAfterPop=enabled\r\n"
            "NntpServer=news.example\r\n"
            "NntpPort=563\r\n"
            "NntpUser=nuser\r\n"
            "NntpPass=npass\r\n"
            "NntpSpool=C:\\XP\\NEWS\\\r\n"
            "NntpDupeSize=200000\r\n"
            "NntpDupeType=MD5\r\n"
            "NntpTimeout=63\r\n"
            "NntpPosting=disabled\r\n"
            "NntpNewMax=4000000000\r\n"
            "NntpArtClAnz=7\r\n"
            "NntpSort=1\r\n"
            "NntpMaxThreads=4\r\n"
            "DialOnStart=enabled\r\n"
            "DialAskBefore=enabled\r\n"
            "DialUseConnection=enabled\r\n"
            "DialName=Arcor\r\n"
            "HangupOnExit=enabled\r\n"
            "HangupAskBefore=enabled\r\n"
            "ExtractAttach=enabled\r\n"
            "ExtractPath=C:\\Anhang\r\n");
  EXPECT_FALSE(config.Modified);
  EXPECT_EQ(config.FileName, dir / "box.cfg");
}

TEST(ParloxConfig, SaveAndLoadKeepEveryStoredField) {
  TScratch dir;
  TParloxConfig saved = EveryFieldSet();
  saved.NntpNewMax = 2147483647u;  // the reader's numbers are 32-bit signed
  saved.SaveToFile(dir / "box.cfg");
  TParloxConfig loaded;
  ASSERT_TRUE(loaded.Load(dir / "box", false));
  // Saving the loaded config again and comparing the two files covers the stored fields in one
  // step: one that got lost on the way would come out with its default and change the bytes.
  loaded.SaveToFile(dir / "again.cfg");
  EXPECT_EQ(ReadBytes(dir / "again.cfg"), ReadBytes(dir / "box.cfg"));
  EXPECT_EQ(loaded.Pop3Port, 1110);
  EXPECT_EQ(loaded.SmtpPort, 587);
  EXPECT_EQ(loaded.NntpPort, 563);
  EXPECT_EQ(loaded.Pop3Timeout, 61);
  EXPECT_EQ(loaded.SmtpTimeout, 62);
  EXPECT_EQ(loaded.NntpTimeout, 63);
  EXPECT_EQ(loaded.NntpArtClAnz, 7);
  EXPECT_EQ(loaded.Pop3Pass, "p=ss word");
  EXPECT_EQ(loaded.NntpDupeType, "MD5");
  EXPECT_FALSE(loaded.NntpPosting);
}

TEST(ParloxConfig, SessionLimitBelowOneIsSavedAsOne) {
  TScratch dir;
  TParloxConfig config;
  config.NntpMaxThreads = 0;
  EXPECT_EQ(config.NntpThreadLimit(), 1);
  config.SaveToFile(dir / "box.cfg");
  // The line ends in the search text tie it to a complete line, so a value such as 10 wouldn't
  // match. The limit is raised to 1 on saving although the field was set to 0.
  EXPECT_NE(ReadBytes(dir / "box.cfg").find("\r\nNntpMaxThreads=1\r\n"), std::string::npos);
}

TEST(ParloxConfig, FailedSaveKeepsModifiedAndTheOldFile) {
  TScratch dir;
  WriteBytes(dir / "box.cfg", "Pop3Server=old\r\n");
  TParloxConfig config;
  config.Modified = true;
  // The directory doesn't exist, so nothing can be written. Modified stays set, but FileName has
  // already taken the new name.
  EXPECT_ANY_THROW(config.SaveToFile(dir / "missing\\box.cfg"));
  EXPECT_TRUE(config.Modified);
  EXPECT_EQ(config.FileName, dir / "missing\\box.cfg");

  // A save that cannot replace the file (it is held open without sharing) leaves it whole.
  HANDLE held = ::CreateFileW(ToWide(dir / "box.cfg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Share mode 0 makes other attempts to open, replace or delete the file fail while the handle is
  // open. It has to be closed again before ReadBytes can look at the content.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_ANY_THROW(config.SaveToFile(dir / "box.cfg"));
  ::CloseHandle(held);
  EXPECT_TRUE(config.Modified);
  EXPECT_EQ(ReadBytes(dir / "box.cfg"), "Pop3Server=old\r\n");
}

}  // namespace
