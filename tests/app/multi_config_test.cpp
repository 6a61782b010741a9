/*
 * Tests the dialog for choosing several configuration files, the function that turns one such file
 * into a list row, and the about box. The fixture fills a scratch directory, points the dialog at
 * it and creates the dialog beside a main window linked to a fake engine. The tests read the list
 * back or call the button handlers and look at what the fake had queued.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/config_file_rows.h"
#include "app/multi_config_form.h"
#include "fake_engine.h"
#include "tests/engine_support/scratch.h"

namespace {

// The Parlox heading decides before any setting, so Own.Box.cfg is no OpenXP box despite its
// client-mode line. Otherwise Client-Mode=J gives OpenXP and XPScoreAktiv=J gives XP2; an empty
// value or a missing file falls back to XP. The name ends at the first dot, "Own" for Own.Box.cfg,
// and is empty for a file without one.
TEST(ConfigFileRow, TypeAndPictureFromTheFile) {
  TScratch dir;
  WriteBytes(dir / "Own.Box.cfg", "### Parlox Configuration File ###\r\nclient-mode=J\r\n");
  WriteBytes(dir / "open.bfg", "Client-Mode=J\r\n");
  WriteBytes(dir / "xp2.bfg", "XPScoreAktiv=J\r\n");
  WriteBytes(dir / "plain.bfg", "Client-Mode=\r\nBoxname=PLAIN\r\n");
  WriteBytes(dir / "NODOT", "x=y\r\n");
  struct Case {
    const char* file;
    const char* name;
    const char* type;
    int image;
  } cases[] = {{"Own.Box.cfg", "Own", "Parlox", 0},
               {"open.bfg", "open", "OpenXP", 0},
               {"xp2.bfg", "xp2", "XP2", 1},
               {"plain.bfg", "plain", "XP", 1},
               {"NODOT", "", "XP", 1},
               {"missing.bfg", "missing", "XP", 1}};
  for (const Case& c : cases) {
    TConfigFileRow row = ConfigFileRow(dir / c.file);
    EXPECT_EQ(row.Name, c.name) << c.file;
    EXPECT_EQ(row.Type, c.type) << c.file;
    EXPECT_EQ(row.Image, c.image) << c.file;
    EXPECT_EQ(row.Path, dir / c.file);
  }
}

class MultiConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAppClasses();
    SetEngineLink(&engine);
    TFormMain::ProgramArguments.clear();
    main = std::make_unique<TFormMain>(nullptr);
    WriteBytes(dir / "zeta.cfg", "### Parlox Configuration File ###\r\n");
    WriteBytes(dir / "Alpha.bfg", "Client-Mode=J\r\n");
    WriteBytes(dir / "beta.cfg", "### Parlox Configuration File ###\r\n");
    // Has neither extension the dialog lists and must not appear.
    WriteBytes(dir / "notes.txt", "x\r\n");
    // Set before the dialog is built, because its list is already filled after construction.
    TFormMultiConfig::Directory = dir.Path();
    form = std::make_unique<TFormMultiConfig>(nullptr);
  }
  void TearDown() override {
    form.reset();
    main.reset();
    // Static, so it would otherwise carry the path of this test's scratch directory into later
    // tests.
    TFormMultiConfig::Directory.clear();
    SetEngineLink(nullptr);
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int i = 0; i < form->FileView->Items().Count(); ++i) captions.push_back(form->FileView->Items()[i]->Caption());
    return captions;
  }
  TScratch dir;
  FakeEngine engine;
  std::unique_ptr<TFormMain> main;
  std::unique_ptr<TFormMultiConfig> form;
};

TEST_F(MultiConfig, ListsConfigurationsAndBoxFilesSortedByName) {
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  EXPECT_EQ(form->FileView->Items()[0]->SubItems(), (std::vector<std::string>{"OpenXP", dir / "Alpha.bfg"}));
  EXPECT_EQ(form->FileView->Items()[0]->ImageIndex(), 0);
  EXPECT_EQ(form->FileView->Items()[1]->SubItems(), (std::vector<std::string>{"Parlox", dir / "beta.cfg"}));
  EXPECT_EQ(form->FileView->ViewStyle(), TViewStyle::vsReport);
  // The same button switches to icons and back.
  form->Button1Click(form->Button1);
  EXPECT_EQ(form->FileView->ViewStyle(), TViewStyle::vsIcon);
  form->Button1Click(form->Button1);
  EXPECT_EQ(form->FileView->ViewStyle(), TViewStyle::vsReport);
}

// "Typ" keeps its width, "Name" never gets narrower than 70, and "Dateiname" takes the
// width the others leave.
TEST_F(MultiConfig, ColumnWidthsKeepTheirLimits) {
  HWND view = form->FileView->Handle();
  HWND header = reinterpret_cast<HWND>(::SendMessageW(view, LVM_GETHEADER, 0, 0));
  auto width = [&](int column) { return static_cast<int>(::SendMessageW(view, LVM_GETCOLUMNWIDTH, column, 0)); };
  // Sets the width on the header control itself, as dragging a divider would, so the limits have
  // to hold for changes that bypass the form's own code.
  auto drag = [&](int column, int to) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = to;
    ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
  };
  RECT client{};
  ::GetClientRect(view, &client);
  // The three columns fill the client area exactly.
  EXPECT_EQ(width(0) + width(1) + width(2), client.right);
  drag(1, 100);
  EXPECT_EQ(width(1), 55);
  drag(0, 30);
  EXPECT_EQ(width(0), 70);
  drag(0, 120);
  EXPECT_EQ(width(0), 120);
  // "Dateiname" has a lower limit of its own: a client width of 300 leaves it 125, while 200 would
  // leave 25 and is raised to 50.
  EXPECT_EQ(width(2), std::max<int>(client.right - 120 - 55, 50));
}

TEST_F(MultiConfig, OkQueuesTheSelectedFilesInListOrder) {
  // Selected from the bottom up, so that queueing in order of selection would be noticed.
  form->FileView->Items()[2]->SetSelected(true);
  form->FileView->Items()[0]->SetSelected(true);
  form->ButtonOKClick(form->ButtonOK);
  EXPECT_EQ(engine.queued, (std::vector<std::string>{dir / "Alpha.bfg", dir / "zeta.cfg"}));
}

TEST_F(MultiConfig, OkWithNothingSelectedQueuesNothing) {
  form->ButtonOKClick(form->ButtonOK);
  EXPECT_TRUE(engine.queued.empty());
}

TEST(AboutBox, ShowsTheFileVersion) {
  RegisterAppClasses();
  TAboutBox box(nullptr);
  EXPECT_EQ(box.Caption(), "Informationen");
  EXPECT_EQ(box.VersionLabel->Caption(), "Version 1.0.0.0");
  EXPECT_EQ(box.ProductName->Caption(), "Parlox Client");
  EXPECT_EQ(box.URLOpenXP->URL(), "http://www.openxp.de/");
  EXPECT_EQ(box.URLOpenXP->HighlightColor(), clRed);
  EXPECT_FALSE(box.URLOpenXP->UseVisitedColor);
}

}  // namespace
