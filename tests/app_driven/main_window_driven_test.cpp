#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "framework/format.h"
#include "framework/strings.h"
#include "parlox_program.h"

using namespace guidriver;

namespace {

// The file version text of a program's version resource, read here independently.
std::string FileVersionOf(const std::string& program) {
  std::wstring path = ToWide(WindowsPath(program));
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<char> data(size);
  if (size == 0 || !::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return "";
  struct Translation {
    WORD language, code_page;
  }* translation = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation)) {
    return "";
  }
  std::string key = Format("\\StringFileInfo\\%.4x%.4x\\FileVersion", translation->language, translation->code_page);
  wchar_t* value = nullptr;
  if (!::VerQueryValueW(data.data(), ToWide(key).c_str(), reinterpret_cast<void**>(&value), &length)) return "";
  return FromWide(value);
}

}  // namespace

TEST_F(ParloxProgram, CaptionIsTheProductAndTheFileVersionAndTheListsAreReady) {
  std::string version = FileVersionOf(ProgramPath());
  ASSERT_FALSE(version.empty());
  Start();
  EXPECT_EQ(WindowText(main), "Tormhollow Parlox V" + version);

  std::vector<std::string> captions;
  for (const ColumnInfo& column : ListViewColumns(sessions)) captions.push_back(column.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Thread", "Typ", "Bytes    ", "Status"}));
  EXPECT_TRUE(ListViewRows(sessions).empty());
  EXPECT_TRUE(ListBoxTexts(mails).empty());
  EXPECT_EQ(Panels(), (std::vector<std::string>{"", "", "", "", ""}));
}

// Every short-cut reaches its handler, which shows its window; Alt+X ends the program.
TEST_F(ParloxProgram, ShortCutsReachTheirHandlers) {
  Start();
  struct Case {
    WORD key;
    const char* caption;
  } cases[] = {{VK_F3, "Konfiguration"},
               {VK_F5, "Parlox Konfiguration"},
               {VK_F6, "Exportieren"},
               {VK_F8, "Mehrere Accounts starten"}};
  for (const Case& c : cases) {
    Press(c.key);
    HWND dialog = WaitForTopLevel(program->Id(), "ParloxForm", c.caption);
    ASSERT_NE(dialog, nullptr) << c.caption;
    EXPECT_EQ(WindowText(dialog), c.caption);
    ASSERT_TRUE(BringToFront(dialog));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); })) << c.caption;
  }
  // Start: the run goes through and shows its totals.
  Press(VK_F7);
  EXPECT_TRUE(WaitUntil([&] { return Panels().at(1) == " 0 Mails"; })) << Panels().at(1);
  // Until the run has tidied up, closing is refused: Alt+X again until the program ends.
  ASSERT_TRUE(WaitUntil([&] {
    Press('X', {VK_MENU});
    return program->WaitForExit(1000);
  }, 15000));
  EXPECT_EQ(program->ExitCode(), 0u);
}

// The menu bar is worked with the keyboard, as a user without a mouse would.
TEST_F(ParloxProgram, MenuCommandsByKeyboard) {
  Start();
  Press('H', {VK_MENU});
  PressKey('B');
  HWND about = WaitForTopLevel(program->Id(), "ParloxForm", "Informationen");
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(BringToFront(about));
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(about) || !::IsWindowVisible(about); }));
  Press('P', {VK_MENU});
  PressKey('E');
  ASSERT_TRUE(program->WaitForExit(5000));
  EXPECT_EQ(program->ExitCode(), 0u);
}
