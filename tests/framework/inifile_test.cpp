/*
 * Writes a small ini file byte for byte, reads it back through TIniFile with a default for
 * whatever is absent or unparsable, then edits a second section through the same object and
 * watches it come and go. A second test names a folder that does not exist, where the write, not
 * the construction, raises.
 */
#include <gtest/gtest.h>

#include "framework/inifile.h"
#include "framework/lists.h"
#include "framework/streams.h"
#include "tests/engine_support/scratch.h"

namespace {

TEST(IniFile, ReadsWhatItWroteAndFallsBackOtherwise) {
  TScratch dir;
  const std::string name = dir / "bars.ini";
  {
    TFileStream f(name, fmCreate);
    // Two hex spellings are covered: 0x10 must read as 16 and $20 as 32. Width=wide is no number,
    // so the caller's default comes back.
    f.WriteString("[Bar1]\r\nVisible=1\r\nLeft=0x10\r\nTop=$20\r\nWidth=wide\r\nCaption=Men\xFC\r\n");
  }
  TIniFile ini(name);
  EXPECT_TRUE(ini.ReadBool("Bar1", "Visible", false));
  EXPECT_EQ(ini.ReadInteger("Bar1", "Left", -1), 16);
  EXPECT_EQ(ini.ReadInteger("bar1", "TOP", -1), 32);
  EXPECT_EQ(ini.ReadInteger("Bar1", "Width", -1), -1);
  EXPECT_EQ(ini.ReadString("Bar1", "Caption", ""), "Men\xFC");
  EXPECT_EQ(ini.ReadString("Bar1", "Missing", "dflt"), "dflt");
  EXPECT_TRUE(ini.ReadBool("Nope", "Visible", true));

  ini.WriteInteger("Bar2", "Row", 3);
  ini.WriteBool("Bar2", "Floating", false);
  ini.WriteString("Bar2", "Name", "Werkzeuge");
  TStringList idents;
  ini.ReadSection("Bar2", idents);
  EXPECT_EQ(idents.CommaText(), "Row,Floating,Name");
  EXPECT_EQ(ini.ReadInteger("Bar2", "Row", 0), 3);
  ini.DeleteKey("Bar2", "Row");
  EXPECT_EQ(ini.ReadInteger("Bar2", "Row", 0), 0);
  // Floating and Name are still there, so the section outlives its deleted key.
  EXPECT_TRUE(ini.SectionExists("Bar2"));
  ini.EraseSection("Bar2");
  EXPECT_FALSE(ini.SectionExists("Bar2"));
  EXPECT_TRUE(ini.SectionExists("Bar1"));
}

TEST(IniFile, AFailedWriteRaises) {
  TScratch dir;
  TIniFile ini(dir / "missing\\dir\\x.ini");
  try {
    ini.WriteString("S", "K", "V");
    FAIL();
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + ini.FileName());
  }
}

}  // namespace
