// The bar layout written to the registry and to an ini file and read back; damaged stores
// and failed writes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "bars/layout_storage.h"
#include "bars_fixture.h"
#include "framework/form_reader.h"
#include "framework/form_reader_registry.h"
#include "framework/picture.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// The process id keeps two test runs at the same time out of each other's keys. The name starts
// with a backslash, which the Win32 calls here do not accept in a sub key, so the helpers below
// cut it off with substr(1).
std::string TestKey() { return "\\Software\\ParloxTests\\BarLayout" + IntToStr(::GetCurrentProcessId()); }

// Removes the whole tree under the key. The result is ignored because the key need not exist yet
// when SetUp calls this.
void DeleteTestKeys() {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, ToWide(TestKey().substr(1)).c_str());
}

// Creates the key, with any parents it lacks, when it is not there, so the setters below can write
// damage into sub keys no layout has made. The caller closes the handle. An empty sub means the
// test key itself.
HKEY OpenTestKey(const std::string& sub = "") {
  HKEY key = nullptr;
  std::string path = TestKey().substr(1) + (sub.empty() ? "" : "\\" + sub);
  ::RegCreateKeyExW(HKEY_CURRENT_USER, ToWide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

// Opens the key and never creates it, unlike OpenTestKey; otherwise the check itself would make
// the key it asks about.
bool KeyExists(const std::string& sub) {
  HKEY key = nullptr;
  std::string path = TestKey().substr(1) + "\\" + sub;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, ToWide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

// The data size of 4 is that of a DWORD. A sub key such as "Bar9\\ItemLink3" is created on the
// way, both levels of it.
void SetDword(const std::string& sub, const char* name, DWORD value) {
  HKEY key = OpenTestKey(sub);
  ::RegSetValueExW(key, ToWide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  ::RegCloseKey(key);
}

// Stores the bytes as they are, so a test can give a value a wrong length or broken contents.
void SetBinary(const std::string& sub, const char* name, const std::vector<uint8_t>& bytes) {
  HKEY key = OpenTestKey(sub);
  ::RegSetValueExW(key, ToWide(name).c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  ::RegCloseKey(key);
}

// Goes through OpenTestKey, so a missing sub key is left behind empty rather than reported.
void DeleteValue(const std::string& sub, const char* name) {
  HKEY key = OpenTestKey(sub);
  ::RegDeleteValueW(key, ToWide(name).c_str());
  ::RegCloseKey(key);
}

// GetTempPathW returns a path that ends in a backslash, so the name is joined without a separator.
// The process id keeps parallel runs apart, as in TestKey.
std::string TempFile(const std::string& name) {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  return FromWide(dir) + "parlox_" + IntToStr(::GetCurrentProcessId()) + "_" + name;
}

// Binary mode keeps the CR LF pairs, which the ini tests search for literally. A file that cannot
// be opened gives an empty string.
std::string FileText(const std::string& file) {
  std::ifstream in(ToWide(file).c_str(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stored part of the links as text: item, begin group, overrides, visibility (links
// of unnamed items are never stored).
std::string Describe(TdxBarItemLinks& links) {
  std::string text;
  for (int j = 0; j < links.Count(); ++j) {
    TdxBarItemLink* link = links.Items(j);
    if (!link->Item() || link->Item()->Name().empty()) continue;
    text += link->Item()->Name();
    // The link's own flag is used, not BeginGroup(), whose answer also depends on which neighbours
    // are shown.
    if (link->OwnBeginGroup()) text += "|";
    if (link->UserDefine() & udCaption) text += " c=" + link->UserCaption();
    if (link->UserDefine() & udPaintStyle) text += " p=" + IntToStr(static_cast<int>(link->UserPaintStyle()));
    if (link->UserDefine() & udWidth) text += " w=" + IntToStr(link->UserWidth());
    // Only the width stands for the glyph, so two texts can be equal although the pixels differ.
    if (link->UserDefine() & udGlyph) text += " g=" + IntToStr(link->UserGlyph().Width());
    if (!link->Visible()) text += " hidden";
    text += ";";
  }
  return text;
}

// One line for each bar, in order, so that two managers can be compared with a single string
// comparison. The links of sub items are not part of it; tests that need them call Describe on the
// sub item.
std::string DescribeBars(TdxBarManager& manager) {
  std::string text;
  for (int i = 0; i < manager.Bars().Count(); ++i) {
    TdxBar* bar = manager.Bars().Items(i);
    text += bar->Caption() + " row=" + IntToStr(bar->Row()) + " float=" + IntToStr(bar->FloatLeft()) + "," +
            IntToStr(bar->FloatTop()) + " style=" + IntToStr(static_cast<int>(bar->DockingStyle())) +
            " visible=" + (bar->Visible() ? "1" : "0") + " [" + Describe(bar->ItemLinks()) + "]\n";
  }
  return text;
}

// The bitmap file image of a square glyph, as TBitmap streams it; the damage cases below start
// from copies of it.
std::vector<uint8_t> GlyphBytes(int size) {
  TBitmap glyph;
  glyph.SetSize(size, size);
  TMemoryStream stream;
  glyph.SaveToStream(stream);
  std::string bytes = stream.DataString();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Two forms with the same items; the first gets a designed layout that is stored, the
// second reads it.
class LayoutStorageTest : public BarsTest {
 protected:
  // Both forms, both managers and their items carry the same names: the ini sections are prefixed
  // with form and manager name, and a stored link finds its item by name. The second manager
  // starts with one bar, "Only", which shows whether a read changed an existing bar or added new
  // ones.
  void SetUp() override {
    BarsTest::SetUp();
    DeleteTestKeys();
    form->SetName("FormLayout");
    manager->SetName("Manager");
    MakeItems(form.get(), items);
    other_form = std::make_unique<TForm>(nullptr);
    other_form->SetName("FormLayout");
    other_manager = new TdxBarManager(other_form.get());
    other_manager->SetName("Manager");
    MakeItems(other_form.get(), other_items);
    other_manager->Bars().Add()->SetCaption("Only");
  }
  void TearDown() override {
    // The second form owns its manager and items, so they go with it and other_manager must not be
    // used afterwards.
    other_form.reset();
    DeleteTestKeys();
    BarsTest::TearDown();
  }

  // The tests pick items by position: 0 Open, 1 Save, 2 Start, 3 Stop, 4 the sub item FileMenu, 5
  // the unnamed button. A changed order here changes what DesignLayout links and what the expected
  // texts say.
  static void MakeItems(TForm* owner, std::vector<TdxBarItem*>& list) {
    const char* names[] = {"Open", "Save", "Start", "Stop"};
    for (const char* name : names) {
      auto* button = new TdxBarButton(owner);
      button->SetName(name);
      button->SetCaption(name);
      list.push_back(button);
    }
    auto* sub = new TdxBarSubItem(owner);
    sub->SetName("FileMenu");
    sub->SetCaption("&File");
    list.push_back(sub);
    auto* unnamed = new TdxBarButton(owner);
    unnamed->SetCaption("Unnamed");
    list.push_back(unnamed);
  }

  // Three bars: one with overrides and a gap (an unnamed item), one hidden, one empty.
  void DesignLayout() {
    // Describe gives "Open;", then Save with its group mark, caption and paint style, then "Start
    // w=77 hidden;". The links sit at positions 0, 2 and 3 because the unnamed one takes position
    // 1.
    TdxBar* tools = AddBar("Tools");
    tools->SetRow(2);
    tools->SetFloatLeft(120);
    tools->SetFloatTop(80);
    Link(tools->ItemLinks(), items[0]);
    Link(tools->ItemLinks(), items[5]);  // unnamed: not stored, leaves a gap
    TdxBarItemLink* save = Link(tools->ItemLinks(), items[1], true);
    save->SetUserCaption("Sichern");
    save->SetUserPaintStyle(TdxBarPaintStyle::psCaptionGlyph);
    TdxBarItemLink* start = Link(tools->ItemLinks(), items[2]);
    start->SetUserWidth(77);
    start->SetVisible(false);
    TdxBar* second = AddBar("Second");
    second->SetRow(4);
    Link(second->ItemLinks(), items[3]);
    AddBar("Empty")->SetFloatLeft(7);
    // The same items are linked a second time, here in a menu, with an override of their own: Stop
    // is "Halt" in the menu but keeps its own caption in the bar "Second".
    auto* file_menu = static_cast<TdxBarSubItem*>(items[4]);
    Link(file_menu->ItemLinks(), items[0]);
    Link(file_menu->ItemLinks(), items[3], true)->SetUserCaption("Halt");
  }

  std::unique_ptr<TForm> other_form;
  TdxBarManager* other_manager = nullptr;
  std::vector<TdxBarItem*> items, other_items;
};

}  // namespace

TEST_F(LayoutStorageTest, RegistryRoundTripCreatesTheMissingBarsAndKeepsLinkGaps) {
  DesignLayout();
  manager->SetShowHint(false);
  manager->SetMenuAnimations(TdxBarMenuAnimations::maSlide);
  // Written with a trailing backslash and read below without the leading one: both spellings must
  // lead to the same key.
  manager->WriteLayoutToRegistry(TestKey() + "\\");
  EXPECT_TRUE(KeyExists("Bar0\\ItemLink0"));
  EXPECT_FALSE(KeyExists("Bar0\\ItemLink1"));  // the unnamed item
  EXPECT_TRUE(KeyExists("Bar0\\ItemLink2"));
  EXPECT_TRUE(KeyExists("SubItem_FileMenu\\ItemLink1"));

  other_manager->ReadLayoutFromRegistry(TestKey().substr(1));
  EXPECT_EQ(DescribeBars(*other_manager), DescribeBars(*manager));
  // The reading manager had one bar; the other two were created by the read.
  ASSERT_EQ(other_manager->Bars().Count(), 3);
  EXPECT_EQ(Describe(static_cast<TdxBarSubItem*>(other_items[4])->ItemLinks()), "Open;Stop| c=Halt;");
  EXPECT_FALSE(other_manager->ShowHint());
  EXPECT_EQ(other_manager->MenuAnimations(), TdxBarMenuAnimations::maSlide);
}

TEST_F(LayoutStorageTest, WritingTheRegistryKeepsKeysAndValuesThatAreNotTheLayouts) {
  SetDword("Settings\\Deep", "Keep", 5);
  SetDword("", "OwnValue", 7);
  // The new layout has only three bars, so a Bar9 key can only be a leftover and has to go,
  // together with its sub keys.
  SetDword("Bar9\\ItemLink3", "Stale", 1);  // an older, longer layout
  DesignLayout();
  manager->WriteLayoutToRegistry(TestKey());
  EXPECT_TRUE(KeyExists("Settings\\Deep"));
  EXPECT_FALSE(KeyExists("Bar9"));
  // Checks the value, not just the key: a write that deleted and rebuilt the whole key would lose
  // OwnValue although the key exists again.
  HKEY key = OpenTestKey();
  DWORD value = 0, size = 4;
  EXPECT_EQ(::RegQueryValueExW(key, L"OwnValue", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
  EXPECT_EQ(value, 7u);
}

TEST_F(LayoutStorageTest, AFailedRegistryWriteIsReportedAndLeavesThePreviousLayoutWhole) {
  DesignLayout();
  manager->WriteLayoutToRegistry(TestKey());
  // Taken before the changes below, so it describes what the store holds and not what the manager
  // holds later.
  std::string written = DescribeBars(*manager);
  // A sub item whose key name is longer than the registry allows fails late in the write.
  auto* long_named = new TdxBarSubItem(form.get());
  // Registry key names end at 255 characters, so 300 cannot be created whatever prefix is put
  // before them.
  long_named->SetName(std::string(300, 'L'));
  // These two changes make a partial write visible. Had the failed write touched the store, the
  // second bar would read back without its link or a fourth bar would appear.
  manager->Bars().Items(1)->ItemLinks().Clear();
  manager->Bars().Add()->SetCaption("Fourth");
  try {
    manager->WriteLayoutToRegistry(TestKey());
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("could not be written to the registry"), std::string::npos) << e.Message();
  }
  other_manager->ReadLayoutFromRegistry(TestKey());
  EXPECT_EQ(DescribeBars(*other_manager), written);
}

TEST_F(LayoutStorageTest, ADamagedRegistryLayoutLoadsWhatItCan) {
  DesignLayout();
  manager->WriteLayoutToRegistry(TestKey());
  SetDword("", "BarCount", 0x7FFFFFFF);                       // a count nothing backs
  SetDword("Bar2000000000", "Row", 1);                        // a far index
  SetDword("Bar0", "ItemLinkCount", 0x7FFFFFFF);
  DeleteValue("Bar0", "Caption");                             // missing value
  SetDword("Bar1", "Caption", 12);                            // wrong type
  SetDword("Bar1", "DockingStyle", 99);                       // out of range
  SetBinary("Bar0\\ItemLink2", "UserDefine", {0x03, 0x00});   // not one byte: no overrides
  SetBinary("Bar0\\ItemLink3", "UserDefine", {0x0A});         // glyph and width
  SetBinary("Bar0\\ItemLink3", "UserGlyph", {'B', 'M', 1, 2, 3});
  DeleteValue("Bar0\\ItemLink0", "ItemName");                 // link without item
  other_manager->ReadLayoutFromRegistry(TestKey());
  // Bar0 to Bar2 are the keys that really hold a layout. Neither the huge count nor the key with
  // the far index adds a bar.
  ASSERT_EQ(other_manager->Bars().Count(), 3);
  // Bar0 lands on the bar that already exists, so its missing caption leaves "Only" in place. Bar1
  // is newly created, and its caption of the wrong type leaves it empty.
  EXPECT_EQ(other_manager->Bars().Items(0)->Caption(), "Only");
  EXPECT_EQ(other_manager->Bars().Items(1)->Caption(), "");
  // Open is gone because its link names no item. Save keeps its group mark but loses caption and
  // paint style with the two-byte UserDefine. For Start, 0x0A is 2 for the glyph plus 8 for the
  // width: the broken glyph is dropped, the stored width 77 still counts.
  EXPECT_EQ(Describe(other_manager->Bars().Items(0)->ItemLinks()), "Save|;Start w=77 hidden;");
  EXPECT_TRUE(errors.empty());
}

TEST_F(LayoutStorageTest, StoredGlyphsAreTakenOnlyWhenEveryPartLiesInside) {
  // The undamaged bytes must load first; without that check, a loader that refuses everything
  // would pass all the cases below.
  std::vector<uint8_t> good = GlyphBytes(16);
  TBitmap glyph;
  EXPECT_TRUE(dxBarLoadStoredGlyph(good, glyph));
  EXPECT_EQ(glyph.Width(), 16);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Overwrites four bytes in the bitmap headers. By the BMP layout, 10 holds the pixel offset, 14
  // the info header size, 18 the width, 28 the bit count and 30 the compression; the pixels of a
  // plain file start at 54, after 14 and 40 bytes of headers. memcpy is used because these
  // positions need not be aligned.
  auto put32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  const Case cases[] = {
      {"truncated pixels", [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }},
      {"only the headers", [](std::vector<uint8_t>& b) { b.resize(54); }},
      {"no signature", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"pixel offset past the end", [&](std::vector<uint8_t>& b) { put32(b, 10, 0x7FFFFFF0); }},
      {"huge width", [&](std::vector<uint8_t>& b) { put32(b, 18, 100000); }},
      {"negative width", [&](std::vector<uint8_t>& b) { put32(b, 18, -16); }},
      {"run-length compressed", [&](std::vector<uint8_t>& b) { put32(b, 30, BI_RLE8); }},
      {"odd bit count", [](std::vector<uint8_t>& b) { b[28] = 7; }},
      {"header size past the end", [&](std::vector<uint8_t>& b) { put32(b, 14, 0x10000); }},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so exactly one thing is wrong with it.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    TBitmap target;
    EXPECT_FALSE(dxBarLoadStoredGlyph(bytes, target)) << c.what;
    // A refused glyph must also leave the target as it was, here an empty bitmap of width 0.
    EXPECT_EQ(target.Width(), 0) << c.what;
  }
}

TEST_F(LayoutStorageTest, AGlyphOverrideSurvivesTheRegistry) {
  DesignLayout();
  TBitmap glyph;
  glyph.SetSize(16, 16);
  // Link 0 had no overrides in the designed layout, so the glyph is the only one on it, and its
  // text becomes "Open g=16;".
  manager->Bars().Items(0)->ItemLinks().Items(0)->SetUserGlyph(glyph);
  manager->WriteLayoutToRegistry(TestKey());
  other_manager->ReadLayoutFromRegistry(TestKey());
  EXPECT_EQ(Describe(other_manager->Bars().Items(0)->ItemLinks()), Describe(manager->Bars().Items(0)->ItemLinks()));
}

TEST_F(LayoutStorageTest, AMissingStoreReadsNothing) {
  // Three kinds of nothing: a key that does not exist, a file that does not exist and an empty
  // path. The one bar from SetUp has to survive all of them, so a read without a store does not
  // clear the layout.
  other_manager->ReadLayoutFromRegistry(TestKey() + "\\Nowhere");
  other_manager->ReadLayoutFromIniFile(TempFile("missing.ini"));
  other_manager->ReadLayoutFromRegistry("");
  ASSERT_EQ(other_manager->Bars().Count(), 1);
  EXPECT_EQ(other_manager->Bars().Items(0)->Caption(), "Only");
}

TEST_F(LayoutStorageTest, IniRoundTripUsesTheFormAndManagerPrefixAndKeepsOtherSections) {
  std::string file = TempFile("layout.ini");
  {
    // The inner block closes the stream, and so flushes the file, before the manager rewrites it.
    std::ofstream out(ToWide(file).c_str(), std::ios::binary);
    // One section belongs to someone else and must stay. The other has this manager's prefix but a
    // bar number the new layout does not reach, so it must vanish.
    out << "[Other]\r\nKey=1\r\n[FormLayout.Manager.Bar7]\r\nRow=1\r\n";
  }
  DesignLayout();
  manager->WriteLayoutToIniFile(file);
  std::string text = FileText(file);
  EXPECT_NE(text.find("[Other]"), std::string::npos);
  EXPECT_EQ(text.find("[FormLayout.Manager.Bar7]"), std::string::npos);
  EXPECT_NE(text.find("[FormLayout.Manager.Main]"), std::string::npos);
  // The search text fixes the order of the values and the CR LF line ends as well. UserDefine=5 is
  // 1 for the caption plus 4 for the paint style, the two overrides DesignLayout gives Save.
  EXPECT_NE(text.find("[FormLayout.Manager.Bar0.ItemLink2]\r\nItemName=Save\r\nBeginGroup=1\r\nUserDefine=5\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("[FormLayout.Manager.Bar0.ItemLink1]"), std::string::npos);
  other_manager->ReadLayoutFromIniFile(file);
  EXPECT_EQ(DescribeBars(*other_manager), DescribeBars(*manager));
  EXPECT_EQ(Describe(static_cast<TdxBarSubItem*>(other_items[4])->ItemLinks()), "Open;Stop| c=Halt;");
  ::DeleteFileW(ToWide(file).c_str());
}

TEST_F(LayoutStorageTest, ADamagedIniLayoutLoadsWhatItCan) {
  std::string file = TempFile("damaged.ini");
  {
    std::ofstream out(ToWide(file).c_str(), std::ios::binary);
    // The lines end in a bare LF here, while the manager writes CR LF, so the reader has to take
    // both. The links of Bar1 are listed in reverse order on purpose.
    out << "[FormLayout.Manager.Main]\nBarCount=2147483647\nMenuAnimations=77\n"
           "[FormLayout.Manager.Bar0]\nCaption=First\nRow=x\nItemLinkCount=99999999\n"
           "[FormLayout.Manager.Bar1]\nCaption=Second\nRow=3\nDockingStyle=-5\nItemLinkCount=5\n"
           "[FormLayout.Manager.Bar1.ItemLink4]\nItemName=Stop\nUserDefine=15\nUserPaintStyle=9\nUserWidth=abc\n"
           "[FormLayout.Manager.Bar1.ItemLink1]\nItemName=NoSuchItem\n"
           "[FormLayout.Manager.Bar1.ItemLink0]\nItemName=Open\n"
           "[FormLayout.Manager.Bar2000000000]\nRow=1\n"
           "garbage line without equals\n=no key\n";
  }
  other_manager->ReadLayoutFromIniFile(file);
  // Only Bar1 adds a bar. Bar0 has no usable row and leaves the existing bar alone, and
  // Bar2000000000 is not reached in spite of the huge BarCount.
  ASSERT_EQ(other_manager->Bars().Count(), 2);
  EXPECT_EQ(other_manager->Bars().Items(0)->Caption(), "Only");  // "Row=x": no bar there
  // The links follow their index, not their place in the file: Open from ItemLink0 comes before
  // Stop from ItemLink4. ItemLink1 names an item the form does not have and yields no link. The
  // unreadable width "abc" comes out as 100.
  EXPECT_EQ(other_manager->Bars().Items(1)->Caption(), "Second");
  // The caption bit with no caption stored gives an empty one; the bad paint style and the
  // glyph (never in an ini file) are dropped.
  EXPECT_EQ(Describe(other_manager->Bars().Items(1)->ItemLinks()), "Open;Stop c= w=100;");
  // 77 is no animation, so the value reads as maNone.
  EXPECT_EQ(other_manager->MenuAnimations(), TdxBarMenuAnimations::maNone);
  ::DeleteFileW(ToWide(file).c_str());
}

TEST_F(LayoutStorageTest, AFailedIniWriteIsReportedAndLeavesThePreviousFileWhole) {
  std::string file = TempFile("failing.ini");
  DesignLayout();
  manager->WriteLayoutToIniFile(file);
  std::string before = FileText(file);
  // The new contents cannot be written beside the file.
  ASSERT_TRUE(::CreateDirectoryW(ToWide(file + ".new").c_str(), nullptr));
  // Changes the layout, so a write that went through after all would alter the file and fail the
  // comparison below.
  manager->Bars().Add()->SetCaption("Fourth");
  EXPECT_THROW(manager->WriteLayoutToIniFile(file), EdxBarError);
  EXPECT_EQ(FileText(file), before);
  ::RemoveDirectoryW(ToWide(file + ".new").c_str());
  ::DeleteFileW(ToWide(file).c_str());
}

namespace {

std::string RegistryText(const char* name) {
  HKEY key = OpenTestKey();
  wchar_t text[256] = {};
  // One character of the zeroed buffer is held back from the call, so the text stays terminated
  // even when the stored string has no null: 510 of the 512 bytes may be filled.
  DWORD size = sizeof(text) - sizeof(wchar_t), type = 0;
  LONG rc = ::RegQueryValueExW(key, ToWide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  ::RegCloseKey(key);
  // A missing value and one of another type both read as "(none)", which no real list of sizes can
  // equal.
  return rc == ERROR_SUCCESS && type == REG_SZ ? FromWide(text) : std::string("(none)");
}

// The byte count includes the terminating null, as REG_SZ expects: "1,2,3" is stored as 6
// characters, 12 bytes.
void SetText(const char* name, const std::string& value) {
  HKEY key = OpenTestKey();
  std::wstring wide = ToWide(value);
  ::RegSetValueExW(key, ToWide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

void WriteFile(const std::string& file, const std::string& text) {
  std::ofstream out(ToWide(file).c_str(), std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

// The thickness of the form's four implicit dock sites (left, right, top, bottom) goes
// with the layout, to the registry and to the ini file, and reading gives it back to the
// sites. A layout stored before the sizes were kept, or with a damaged value, reads as
// before and leaves the sites as they are.
TEST_F(LayoutStorageTest, DockSiteSizesGoWithTheLayout) {
  DesignLayout();
  // Four different numbers each, so that two sites exchanged on the way would show. No number
  // appears in both lists, so a size that was read cannot be taken for one that was kept.
  const TdxBarDockHeights stored{31, 12, 49, 24}, kept{5, 6, 7, 8};
  dxBarSetDockControlHeights(*manager, stored);
  ASSERT_EQ(dxBarDockControlHeights(*manager), stored);
  std::string file = TempFile("heights.ini");
  manager->WriteLayoutToRegistry(TestKey());
  manager->WriteLayoutToIniFile(file);
  EXPECT_EQ(RegistryText("DockControlHeights"), "31,12,49,24");
  std::string ini = FileText(file);
  EXPECT_NE(ini.find("[FormLayout.Manager.Main]\r\n"), std::string::npos);
  EXPECT_NE(ini.find("DockControlHeights=31,12,49,24\r\n"), std::string::npos) << ini;
  std::string bars = DescribeBars(*manager);

  dxBarSetDockControlHeights(*other_manager, kept);
  other_manager->ReadLayoutFromRegistry(TestKey());
  EXPECT_EQ(dxBarDockControlHeights(*other_manager), stored);
  // Put back before the second read; otherwise the sizes from the registry would still be there
  // and the ini check would prove nothing.
  dxBarSetDockControlHeights(*other_manager, kept);
  other_manager->ReadLayoutFromIniFile(file);
  EXPECT_EQ(dxBarDockControlHeights(*other_manager), stored);

  // Written before the value existed, or damaged: the rest is read, the sizes stay.
  std::string old_ini = ini;
  // Cuts the whole line with its CR LF, which leaves the file as it looked before the value
  // existed.
  old_ini.erase(old_ini.find("DockControlHeights="), std::string("DockControlHeights=31,12,49,24\r\n").size());
  struct Case {
    const char* value;  // nullptr: no value at all
  } cases[] = {{nullptr}, {""}, {"1,2,3"}, {"1,2,3,4,5"}, {"a,b,c,d"}, {"-1,0,0,0"}, {"0,0,99999,0"}, {"1,,3,4"}};
  for (const Case& c : cases) {
    std::string what = c.value ? c.value : "(none)";
    if (c.value) {
      SetText("DockControlHeights", c.value);
      // The damaged value comes in a further Main section at the end of the file, after the
      // complete layout without sizes.
      WriteFile(file, old_ini + "[FormLayout.Manager.Main]\r\nDockControlHeights=" + c.value + "\r\n");
    } else {
      DeleteValue("", "DockControlHeights");
      WriteFile(file, old_ini);
    }
    for (bool registry : {true, false}) {
      // Each read gets a new form, so nothing from an earlier case can stand in for a failed read.
      // Replacing the form frees the old manager and items, which is why the pointer is set again
      // and the list cleared before MakeItems fills it.
      other_form = std::make_unique<TForm>(nullptr);
      other_form->SetName("FormLayout");
      other_manager = new TdxBarManager(other_form.get());
      other_manager->SetName("Manager");
      other_items.clear();
      MakeItems(other_form.get(), other_items);
      dxBarSetDockControlHeights(*other_manager, kept);
      if (registry) {
        other_manager->ReadLayoutFromRegistry(TestKey());
      } else {
        other_manager->ReadLayoutFromIniFile(file);
      }
      EXPECT_EQ(dxBarDockControlHeights(*other_manager), kept) << what << (registry ? " registry" : " ini");
      // A bad size list must not cost the rest of the layout: all the bars read as they were
      // designed.
      EXPECT_EQ(DescribeBars(*other_manager), bars) << what << (registry ? " registry" : " ini");
    }
  }
  EXPECT_TRUE(errors.empty());
  ::DeleteFileW(ToWide(file).c_str());
}

namespace {

// A global, because the form reader creates the probe and the test never gets hold of it.
TdxBarDockHeights g_heights_while_read{};

// Read after the manager from a form resource: notes the manager's dock site sizes then
// (the form's loading ends by laying the sites out again).
class THeightsProbe : public TComponent {
 public:
  // Runs when the reader creates the probe. The manager stands before it in the resource text, so
  // it can already be found by name with its sizes read. Without an owner or a manager the global
  // keeps its value.
  explicit THeightsProbe(TComponent* owner) : TComponent(owner) {
    if (auto* read = owner ? dynamic_cast<TdxBarManager*>(owner->FindComponent("Manager")) : nullptr) {
      g_heights_while_read = dxBarDockControlHeights(*read);
    }
  }
};

}  // namespace

// A form resource gives the sizes in the same order while the form loads; a list that is
// not four sizes is an error of the resource.
TEST_F(LayoutStorageTest, AFormResourceGivesTheDockSiteSizes) {
  TClassRegistry::Get().Register<THeightsProbe, TComponent>("THeightsProbe");
  // Its destructor takes the class out of the registry however the test ends, so later tests do
  // not see it.
  struct Unregister {
    ~Unregister() { TClassRegistry::Get().Unregister("THeightsProbe"); }
  } unregister;
  auto text = [](const std::string& heights) {
    return "object FormLayout: TForm\n"
           "  object Manager: TdxBarManager\n"
           "    DockControlHeights = (" + heights + ")\n"
           "  end\n"
           "  object Probe: THeightsProbe\n"
           "  end\n"
           "end\n";
  };
  // Cleared first, so a probe that is never created cannot pass with old numbers.
  g_heights_while_read = {};
  TForm read(nullptr);
  ReadFormText(read, "TForm", text("3 4 26 20"), nullptr, nullptr);
  // The resource order is left, right, top, bottom, as in the stored layout: 3 is the left site
  // and 26 the top one.
  EXPECT_EQ(g_heights_while_read, (TdxBarDockHeights{3, 4, 26, 20}));
  // One size too few, one too many, a negative one and one that is too large. Each gets its own
  // form, since a failed read may leave it half built.
  for (const char* bad : {"3 4 26", "3 4 26 20 1", "-3 4 26 20", "3 4 26 70000"}) {
    TForm failed(nullptr);
    EXPECT_THROW(ReadFormText(failed, "TForm", text(bad), nullptr, nullptr), Exception) << bad;
  }
}
