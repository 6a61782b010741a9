/*
 * Checks the dialog for the program-wide settings against the real registry. The fixture fills the
 * form from a settings object tied to a test key; the tests then call Apply directly or click
 * through Execute, and read the key back. The key lies under HKEY_LOCAL_MACHINE, so the tests need
 * an account that may write there.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/edit_global_form.h"
#include "app/main_form.h"
#include "engine/global_config.h"
#include "framework/registry.h"
#include "gui_steps.h"
#include "message_boxes.h"

namespace {

// The fixture deletes this key with its whole subtree, so it must never name one that is in use.
constexpr const char* kKey = "SOFTWARE\\Tormhollow\\ParloxDialogTest";

class EditGlobal : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key is also deleted before the test, as one left by an aborted run would look like a
    // value written by this one.
    RegisterAppClasses();
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    settings.EventLog = true;
    settings.DebugLog = false;
    settings.TimeServer = "time.example";
    settings.MaxThreads = 8;
    form = std::make_unique<TFormEditGlobal>(nullptr);
    form->Fill(settings);
  }
  void TearDown() override {
    form.reset();
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
  }
  // Gives -1 when the key cannot be opened, which after the deletion means that nothing was
  // written.
  int32_t StoredThreads() {
    TRegistry registry(HKEY_LOCAL_MACHINE);
    return registry.OpenKeyReadOnly(kKey) ? registry.ReadInteger("MaxThreads") : -1;
  }
  TGlobalConfig settings{kKey};
  GuiSteps steps;
  std::unique_ptr<TFormEditGlobal> form;
};

TEST_F(EditGlobal, ControlsShowTheSettings) {
  EXPECT_TRUE(form->CheckBoxEventLog->Checked());
  EXPECT_FALSE(form->CheckBoxDebugLog->Checked());
  EXPECT_EQ(form->EditTimeServer->Text(), "time.example");
  EXPECT_EQ(form->EditMaxThreads->Text(), "8");
  EXPECT_EQ(form->Caption(), "Parlox Konfiguration");
}

// The thread field: above 10 counts 15, no number counts 4; fewer than one session, or
// a number too long to hold, is refused and nothing is written.
TEST_F(EditGlobal, ThreadCountsAsTyped) {
  // The -1 for a refusal equals what StoredThreads answers for an absent key, so one comparison
  // covers both outcomes.
  struct Case {
    const char* text;
    int32_t stored;  // -1: refused
  } cases[] = {{"11", 15}, {"10", 10}, {"1", 1}, {"abc", 4}, {" 7 ", 7},
               {"0", -1},  {"-3", -1}, {"99999999999999999999", -1}};
  for (const Case& c : cases) {
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    // Key and settings are reset in each round; otherwise a refused text would find the previous
    // round's number.
    settings.MaxThreads = 8;
    form->EditMaxThreads->SetText(c.text);
    MessageBoxes boxes;
    const bool applied = form->Apply(settings);
    EXPECT_EQ(applied, c.stored >= 0) << c.text;
    EXPECT_EQ(StoredThreads(), c.stored) << c.text;
    EXPECT_EQ(settings.MaxThreads, c.stored >= 0 ? c.stored : 8) << c.text;
    EXPECT_EQ(boxes.Texts().size(), c.stored >= 0 ? 0u : 1u) << c.text;
  }
}

TEST_F(EditGlobal, OkWritesTheRegistryAndCancelDoesNot) {
  steps.Post([&] {
    form->CheckBoxDebugLog->SetChecked(true);
    form->ButtonCancel->Click();
  });
  EXPECT_FALSE(form->Execute(settings));
  EXPECT_EQ(StoredThreads(), -1);
  EXPECT_FALSE(settings.DebugLog);

  steps.Post([&] {
    EXPECT_FALSE(form->CheckBoxDebugLog->Checked());  // filled anew from the settings
    form->CheckBoxDebugLog->SetChecked(true);
    form->EditTimeServer->SetText("ptbtime1.ptb.de");
    form->ButtonOK->Click();
  });
  EXPECT_TRUE(form->Execute(settings));
  EXPECT_TRUE(settings.DebugLog);
  // A second object loaded from the same key shows that the values reached the registry and not
  // just the settings in memory.
  TGlobalConfig stored(kKey);
  stored.Load();
  EXPECT_TRUE(stored.DebugLog);
  EXPECT_EQ(stored.TimeServer, "ptbtime1.ptb.de");
  EXPECT_EQ(stored.MaxThreads, 8);
}

// Settings that cannot be written are reported; the dialog stays and they stay as they were.
TEST_F(EditGlobal, AFailedWriteIsShownAndChangesNothing) {
  TGlobalConfig unwritable(std::string(300, 'k'));  // no registry key has so long a name
  unwritable.MaxThreads = 8;
  // A valid count, so the failed write is the one reason left for Apply to refuse.
  form->EditMaxThreads->SetText("3");
  MessageBoxes boxes;
  EXPECT_FALSE(form->Apply(unwritable));
  EXPECT_EQ(unwritable.MaxThreads, 8);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], "Die Einstellungen konnten nicht in die Registry geschrieben werden.");
}

}  // namespace
