// The main window's manager, bars and items read from its form resource.
#include <gtest/gtest.h>

#include <map>

#include "bars_fixture.h"
#include "framework/form_reader.h"
#include "framework/form_reader_registry.h"
#include "framework/imagelist.h"
#include "framework/strings.h"

namespace {

// Looks at the direct children alone, not deeper, and compares names exactly; the first match
// wins. The pointer leads into parent.children, so it holds just as long as that vector lives
// unchanged. No match gives nullptr.
const TFormObject* Child(const TFormObject& parent, const std::string& name) {
  for (const TFormObject& child : parent.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

// A form of the main window's class (its bar reset reads that class's form resource).
class TFormMain : public TForm {
 public:
  explicit TFormMain(TComponent* owner) : TForm(owner) {}
};

// A form holding the main window's image list and bar manager, with every handler the
// bar items name recorded by name.
class MainFormBars : public testing::Test {
 protected:
  void SetUp() override {
    // The whole main form is parsed, but just two of its parts are copied into a fresh root, so
    // the form under test is built without the window's other controls. A missing part is a fatal
    // failure, after which gtest skips the test body and still runs TearDown.
    TFormObject main = ParseFormText(LoadFormResourceText("TFormMain"), "TFormMain");
    TFormObject root;
    root.name = "TestForm";
    root.class_name = "TForm";
    for (const char* name : {"BarImageList", "dxBarManager"}) {
      const TFormObject* part = Child(main, name);
      ASSERT_NE(part, nullptr) << name;
      root.children.push_back(*part);
    }
    for (const char* handler :
         {"ButtonOptionenClick", "dxBarManagerxBarButton1Click", "BarButtonExitClick", "Neu1Click", "Laden1Click",
          "Editieren1Click", "BarButtonOrderNewsClick", "Speichern1Click", "Speichernunter1Click",
          "BarButtonStartClick", "BarButtonMultiStartClick", "Telnet1Click", "ber1Click"}) {
      // The handler outlives this loop pass, so it captures a std::string copy of the name along
      // with the fixture pointer.
      std::string name = handler;
      handlers.Add(name, TNotifyEvent::FromCallable([this, name](TObject*) { calls.push_back(name); }));
    }
    // The object is a TFormMain although the description read into it calls itself TForm: the
    // reset tests below depend on the object's class, while reading the description does not.
    form = std::make_unique<TFormMain>(nullptr);
    ReadFormDescription(*form, "TForm", root, &handlers);
    manager = dynamic_cast<TdxBarManager*>(form->FindComponent("dxBarManager"));
    ASSERT_NE(manager, nullptr);
  }
  // Members are destroyed in reverse order, so calls would go before form. Freeing the form here
  // means that a handler run during its destruction still finds the vector it writes to.
  void TearDown() override { form.reset(); }

  // Gives nullptr both when the form has no component of that name and when the component is of
  // another class, since dynamic_cast passes a null pointer through.
  TdxBarButton* ButtonNamed(const std::string& name) { return dynamic_cast<TdxBarButton*>(form->FindComponent(name)); }

  THandlerTable handlers;
  std::unique_ptr<TForm> form;
  TdxBarManager* manager = nullptr;
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(MainFormBars, TheManagerHasItsSettings) {
  // Style, shortcut hints, recent items and percentage differ here from what a new manager starts
  // with (bmsEnhanced, false, true, 95), so these values can only have come from the resource.
  EXPECT_EQ(manager->Style(), TdxBarManagerStyle::bmsFlat);
  EXPECT_TRUE(manager->UseSystemFont());
  EXPECT_TRUE(manager->ShowShortCutInHint());
  EXPECT_FALSE(manager->MenusShowRecentItemsFirst());
  EXPECT_EQ(manager->MostRecentItemsPercents(), 100);
  EXPECT_TRUE(manager->UseFullReset);
  EXPECT_TRUE(manager->CanCustomize);
  EXPECT_EQ(manager->RegistryPath, "\\Software\\Tormhollow\\Parlox");
  ASSERT_NE(manager->Images(), nullptr);
  EXPECT_EQ(manager->Images(), manager->HotImages());
  // A lower bound, so images appended to the list later do not break the test.
  EXPECT_GE(manager->Images()->Count(), 13);
  std::vector<std::string> categories;
  // The order counts as well as the names, because items refer to their category by its index.
  for (int i = 0; i < manager->Categories().Count(); ++i) categories.push_back(manager->Categories().Strings(i));
  EXPECT_EQ(categories, (std::vector<std::string>{"Konfiguration", "Default", "Parlox", "Tools", "Hilfe", "Menus"}));
}

TEST_F(MainFormBars, TwoBarsDockedAtTheTop) {
  ASSERT_EQ(manager->Bars().Count(), 2);
  TdxBar* menu = manager->Bars().Items(0);
  TdxBar* tools = manager->Bars().Items(1);
  EXPECT_EQ(menu->Caption(), "Main Menu");
  EXPECT_TRUE(menu->IsMainMenu());
  EXPECT_TRUE(menu->WholeRow());
  EXPECT_TRUE(menu->MultiLine());
  EXPECT_EQ(menu->Row(), 0);
  EXPECT_EQ(manager->MainMenuBar(), menu);
  EXPECT_EQ(tools->Caption(), "Toolbar");
  EXPECT_EQ(tools->Row(), 1);
  EXPECT_EQ(tools->FloatLeft(), 276);
  EXPECT_EQ(tools->FloatTop(), 216);
  for (TdxBar* bar : {menu, tools}) {
    EXPECT_EQ(bar->DockingStyle(), TdxBarDockingStyle::dsTop);
    EXPECT_TRUE(bar->LoadedFromForm);
  }
  std::vector<std::string> titles, buttons;
  // The menu is compared by link captions, the toolbar by the names of the linked items. A link
  // can carry a caption of its own, so the item name is the surer proof of which button it leads
  // to.
  for (int i = 0; i < menu->ItemLinks().Count(); ++i) titles.push_back(menu->ItemLinks().Items(i)->Caption());
  for (int i = 0; i < tools->ItemLinks().Count(); ++i) buttons.push_back(tools->ItemLinks().Items(i)->Item()->Name());
  EXPECT_EQ(titles, (std::vector<std::string>{"&Parlox", "&Konfiguration", "&Online", "&Hilfe"}));
  EXPECT_EQ(buttons, (std::vector<std::string>{"Laden1", "Editieren1", "BarButtonStart", "BarButtonMultiStart",
                                               "BarButtonOrderNews", "BarButtonExit"}));
}

TEST_F(MainFormBars, EveryEntryHasItsCaptionShortCutAndHandler) {
  struct Entry {
    const char* name;
    const char* caption;
    // Key code and modifier bits in one number: 32856 is 32768 + 88, the Alt bit plus the code of
    // X, which the end of this test prints as "Alt+X". Function keys stand without a modifier, and
    // 0 means no shortcut.
    TShortCut shortcut;
    const char* handler;
  } entries[] = {
      {"ButtonOptionen", "&Optionen...", VK_F5, "ButtonOptionenClick"},
      {"dxBarManagerxBarButton1", "&Wizard...", VK_F6, "dxBarManagerxBarButton1Click"},
      {"BarButtonExit", "&Ende", 32856, "BarButtonExitClick"},
      {"Neu1", "&Neu", 0, "Neu1Click"},
      {"Laden1", "&Laden...", 0, "Laden1Click"},
      {"Editieren1", "&Konfiguration...", VK_F3, "Editieren1Click"},
      {"BarButtonOrderNews", "News &bestellen...", 0, "BarButtonOrderNewsClick"},
      {"Speichern1", "&Speichern", 0, "Speichern1Click"},
      {"Speichernunter1", "Speichern &unter...", 0, "Speichernunter1Click"},
      {"BarButtonStart", "&Start", VK_F7, "BarButtonStartClick"},
      {"BarButtonMultiStart", "&MultiStart", VK_F8, "BarButtonMultiStartClick"},
      {"Telnet1", "&Telnet", 0, "Telnet1Click"},
      {"ber1", "\xdc&ber...", 0, "ber1Click"},
  };
  for (const Entry& e : entries) {
    TdxBarButton* button = ButtonNamed(e.name);
    ASSERT_NE(button, nullptr) << e.name;
    EXPECT_EQ(button->Caption(), e.caption);
    EXPECT_EQ(button->ShortCut(), e.shortcut) << e.name;
    // Emptied before each click, so the comparison with a one-element vector catches a wrong
    // handler, a missing call and a double call alike.
    calls.clear();
    button->DoClick();
    EXPECT_EQ(calls, std::vector<std::string>{e.handler});
  }
  EXPECT_EQ(ButtonNamed("BarButtonStart")->PaintStyle(), TdxBarPaintStyle::psCaptionGlyph);
  EXPECT_EQ(ButtonNamed("Speichern1")->PaintStyle(), TdxBarPaintStyle::psStandard);
  EXPECT_EQ(ButtonNamed("ber1")->PaintStyle(), TdxBarPaintStyle::psStandard);
  EXPECT_EQ(ShortCutToText(ButtonNamed("BarButtonExit")->ShortCut()), "Alt+X");
}

TEST_F(MainFormBars, ShortCutsOfTheMenuBarReachTheirHandlers) {
  TdxBar* menu = manager->MainMenuBar();
  struct Case {
    TShortCut shortcut;
    const char* handler;
  } cases[] = {{VK_F3, "Editieren1Click"}, {VK_F5, "ButtonOptionenClick"}, {VK_F6, "dxBarManagerxBarButton1Click"},
               {VK_F7, "BarButtonStartClick"}, {VK_F8, "BarButtonMultiStartClick"}, {32856, "BarButtonExitClick"}};
  for (const Case& c : cases) {
    calls.clear();
    // IsShortCut does not just answer: on a match it also clicks the item, which is why a handler
    // name is expected in calls. The bar's own four links are menu titles, so the search has to
    // reach buttons beyond them.
    EXPECT_TRUE(menu->IsShortCut(c.shortcut)) << ShortCutToText(c.shortcut);
    EXPECT_EQ(calls, std::vector<std::string>{c.handler});
  }
  // During a run the buttons are disabled: Alt+X does nothing.
  ButtonNamed("BarButtonExit")->SetEnabled(false);
  // The last pass of the loop left "BarButtonExitClick" in calls; without clearing it the check
  // for an empty list would fail.
  calls.clear();
  EXPECT_FALSE(menu->IsShortCut(32856));
  EXPECT_TRUE(calls.empty());
}

TEST_F(MainFormBars, SeparatorsStandBeforeEndeAndTelnet) {
  auto* parlox = dynamic_cast<TdxBarSubItem*>(form->FindComponent("dxBarManagerxBarSubItem1"));
  auto* online = dynamic_cast<TdxBarSubItem*>(form->FindComponent("Tools1"));
  ASSERT_NE(parlox, nullptr);
  ASSERT_NE(online, nullptr);
  // BeginGroup is a property of the link, not of the item, and sets the separator in front of that
  // link. The check of link 1 shows that the flag is not simply set on all of them.
  EXPECT_TRUE(parlox->ItemLinks().Items(2)->BeginGroup());
  EXPECT_FALSE(parlox->ItemLinks().Items(1)->BeginGroup());
  EXPECT_TRUE(online->ItemLinks().Items(2)->BeginGroup());
  EXPECT_EQ(online->ItemLinks().Items(2)->Caption(), "&Telnet");
}

TEST_F(MainFormBars, ResetBringsTheDesignedLinksBack) {
  TdxBar* tools = manager->Bars().Items(1);
  // Deleting a link takes it out of the bar but leaves its item on the form, so the reset can link
  // BarButtonStart again. The caption "Anders" is likewise stored on the link, and the item keeps
  // "&Laden...".
  delete tools->ItemLinks().Items(2);
  tools->ItemLinks().Items(0)->SetUserCaption("Anders");
  ASSERT_EQ(tools->ItemLinks().Count(), 5);
  EXPECT_TRUE(tools->ResetFromDesign());
  std::vector<std::string> names;
  for (int i = 0; i < tools->ItemLinks().Count(); ++i) names.push_back(tools->ItemLinks().Items(i)->Item()->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Laden1", "Editieren1", "BarButtonStart", "BarButtonMultiStart",
                                             "BarButtonOrderNews", "BarButtonExit"}));
  EXPECT_EQ(tools->ItemLinks().Items(0)->Caption(), "&Laden...");
  // The links name the form's own items: their handlers are still bound.
  calls.clear();
  tools->ItemLinks().Items(2)->Item()->DoClick();
  EXPECT_EQ(calls, std::vector<std::string>{"BarButtonStartClick"});
  EXPECT_FALSE(manager->LockUpdate());
  EXPECT_FALSE(TdxBarManager::ResettingBars());
}

TEST_F(MainFormBars, ResetLeavesOutItemsTheFormNoLongerHas) {
  TdxBar* tools = manager->Bars().Items(1);
  // Here the item itself goes and takes its link along, six links becoming five. The design still
  // names six, but the reset skips the one whose item cannot be found, so BarButtonOrderNews moves
  // up from index 4 to 3.
  delete form->FindComponent("BarButtonMultiStart");
  ASSERT_EQ(tools->ItemLinks().Count(), 5);
  EXPECT_TRUE(tools->ResetFromDesign());
  ASSERT_EQ(tools->ItemLinks().Count(), 5);
  EXPECT_EQ(tools->ItemLinks().Items(3)->Item()->Name(), "BarButtonOrderNews");
}

TEST_F(MainFormBars, AResetThatFailsRestoresTheLockAndTheFlag) {
  TdxBar* tools = manager->Bars().Items(1);
  // The event fires while the reset adds the designed links, so the exception leaves
  // ResetFromDesign half-way through its work. Update lock and resetting flag must be undone on
  // that path too; the flag is static and would otherwise stay set for other managers.
  manager->OnItemLinkAdd = TdxBarItemLinkEvent::FromCallable([](TObject*, TdxBarItemLink*) {
    throw Exception("no room");
  });
  EXPECT_THROW(tools->ResetFromDesign(), Exception);
  EXPECT_FALSE(manager->LockUpdate());
  EXPECT_FALSE(TdxBarManager::ResettingBars());
  manager->OnItemLinkAdd = nullptr;
}

TEST(BarReset, AFormWithoutAResourceCannotBeReset) {
  TForm form(nullptr);
  // Owned by the form, which frees it at the end of the test. A plain TForm has no stored design,
  // and that is reported by nullptr and false, not by an exception.
  auto* manager = new TdxBarManager(&form);
  TdxBar* bar = manager->Bars().Add();
  EXPECT_EQ(manager->ReadDesignedBarsFromFormResource(), nullptr);
  EXPECT_FALSE(bar->ResetFromDesign());
}

namespace {

// The reader creates the probe item itself, so the test has no object to ask; the constructor
// leaves its observation here instead.
HCURSOR g_cursor_while_read = nullptr;

// An item that notes the cursor showing while it is read from a form resource.
class TResetProbeItem : public TdxBarButton {
 public:
  explicit TResetProbeItem(TComponent* owner) : TdxBarButton(owner) { g_cursor_while_read = ::GetCursor(); }
};

// A form class with a stored definition of its own (the test program's resource).
class TResetProbeForm : public TForm {
 public:
  explicit TResetProbeForm(TComponent* owner) : TForm(owner) {}
};

// The probe form with its manager, the probe item's class known for the reading.
class DesignedBarsReset : public testing::Test {
 protected:
  void SetUp() override {
    // Has to precede the reading, which finds the item's class by this name. The registry is
    // shared by the whole program, hence the matching Unregister in TearDown.
    TClassRegistry::Get().Register<TResetProbeItem, TdxBarButton>("TResetProbeItem");
    manager = new TdxBarManager(&form);
    manager->SetName("dxBarManager");
  }
  void TearDown() override { TClassRegistry::Get().Unregister("TResetProbeItem"); }

  TResetProbeForm form{nullptr};
  TdxBarManager* manager = nullptr;
};

}  // namespace

// The designed bars are read back under the hourglass, and the cursor that showed before
// comes back afterwards.
TEST_F(DesignedBarsReset, TheDesignedBarsAreReadUnderTheHourglass) {
  // System cursors are shared: loading the same one again returns the same handle, so handles can
  // be compared directly here and for the hourglass below.
  HCURSOR arrow = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  ::SetCursor(arrow);
  // Cleared so that a handle left by an earlier reading cannot satisfy the check; if no probe item
  // is created, it stays null and the test fails.
  g_cursor_while_read = nullptr;
  std::unique_ptr<TCustomForm> designed = manager->ReadDesignedBarsFromFormResource();
  ASSERT_NE(designed, nullptr);
  EXPECT_NE(designed->FindComponent("Probe"), nullptr);
  EXPECT_EQ(g_cursor_while_read, ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
  EXPECT_EQ(::GetCursor(), arrow);
}

// The template form is as large as the design says by its first two size values (width,
// then client height); later ones and the position are not taken.
TEST_F(DesignedBarsReset, TheTemplateFormTakesTheFirstTwoSizesOfTheDesign) {
  std::unique_ptr<TCustomForm> designed = manager->ReadDesignedBarsFromFormResource();
  ASSERT_NE(designed, nullptr);
  EXPECT_EQ(designed->Width(), 321);
  EXPECT_EQ(designed->ClientHeight(), 123);
  // The last two checks prove just that these values of the design were not applied; they do not
  // say what height and position the form has instead.
  EXPECT_NE(designed->Height(), 456);
  EXPECT_NE(designed->Left(), 10);
}
