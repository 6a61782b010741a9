/*
 * Checks how bar items behave: captions and hints, clicks, groups of checked buttons, edits and
 * combos, drop-down placement, sub-items, list and container items, and actions. The fixture tests
 * build their items on its form and manager and call the items directly; only the idle test shows
 * the form and runs the message loop. Click order is read from a CallLog that the manager's
 * OnClickItem and an item's OnClick both write to. List and container items insert links into a
 * menu and return how many, and that count must be handed back to the call that deletes them.
 */
#include <gtest/gtest.h>

#include "bars_fixture.h"
#include "framework/actions.h"
#include "framework/picture.h"

// The caption is compared with the part of the hint before "|", without its accelerator mark and
// trailing dots: "&Open..." counts as "Open", and "A&&B" as "A&B". If they agree, only that part
// is replaced and the long text after "|" stays. An empty hint follows the caption too, while
// "Load" differs from "Open" and is kept.
TEST_F(BarsTest, HintFollowsTheCaptionWhileItsShortPartWasTheCaption) {
  struct Case {
    const char* caption;
    const char* hint;
    const char* new_caption;
    const char* new_hint;
  } cases[] = {
      {"&Open...", "Open|Opens a file", "&Save", "Save|Opens a file"},
      {"&Open...", "Load|x", "&Save", "Load|x"},
      {"&Open...", "", "&Save...", "Save"},
      {"A&&B", "A&B", "C", "C"},
  };
  for (const Case& c : cases) {
    TdxBarButton* button = Button(c.caption);
    // Assigned after the button has its first caption, so that each row starts from exactly this
    // hint and only the SetCaption below can change it.
    button->Hint = c.hint;
    button->SetCaption(c.new_caption);
    EXPECT_EQ(button->Hint, c.new_hint) << c.caption << " -> " << c.new_caption;
  }
  // A sub-item's hint does not follow: "Datei" agrees with the old caption and still stays.
  TdxBarSubItem* sub_item = SubItem("&Datei");
  sub_item->Hint = "Datei";
  sub_item->SetCaption("&File");
  EXPECT_EQ(sub_item->Hint, "Datei");
}

TEST_F(BarsTest, ClickChainRunsOnClickItemThenOnClickAndNothingWhenDisabled) {
  CallLog log;
  manager->OnClickItem = TdxBarClickItemEvent(&log, &CallLog::ClickItem);
  TdxBarButton* button = Button("&Start");
  button->SetName("Start");
  button->OnClick = TNotifyEvent(&log, &CallLog::Item);
  button->DoClick();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"OnClickItem Start", "OnClick Start"}));
  log.calls.clear();
  button->SetEnabled(false);
  button->DoClick();
  // DirectClick is checked besides DoClick, as both must respect the disabled state; neither the
  // manager's event nor the item's own may be logged.
  button->DirectClick();
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(BarsTest, ACheckedButtonTogglesBeforeItsHandlerRuns) {
  TdxBarButton* button = Button("x");
  button->SetButtonStyle(TdxBarButtonStyle::bsChecked);
  bool down_in_handler = false;
  // Down is read inside the handler, since a check after DoClick alone could not tell whether the
  // toggle came before or after the event.
  button->OnClick = TNotifyEvent::FromCallable([&](TObject*) { down_in_handler = button->Down(); });
  button->DoClick();
  EXPECT_TRUE(down_in_handler);
  EXPECT_TRUE(button->Down());
}

TEST_F(BarsTest, CheckedButtonsOfAGroupReleaseEachOther) {
  TdxBarButton* buttons[3];
  for (auto*& b : buttons) {
    b = Button("x");
    // The style has to come before the group index: a button that is not checked does not take
    // one, as the plain button at the end shows, where 3 reads back as 0.
    b->SetButtonStyle(TdxBarButtonStyle::bsChecked);
    b->SetGroupIndex(1);
  }
  buttons[0]->SetDown(true);
  buttons[1]->SetDown(true);
  EXPECT_FALSE(buttons[0]->Down());
  EXPECT_TRUE(buttons[1]->Down());
  buttons[1]->SetDown(false);  // the only down button of the group stays down
  EXPECT_TRUE(buttons[1]->Down());
  buttons[0]->SetAllowAllUp(true);  // copied to the whole group
  EXPECT_TRUE(buttons[2]->AllowAllUp());
  // The same call that was refused above now works, because the group may be left with no button
  // down.
  buttons[1]->SetDown(false);
  EXPECT_FALSE(buttons[1]->Down());
  // Without the check style a button takes neither a group index nor the down state.
  TdxBarButton* plain = Button("y");
  plain->SetGroupIndex(3);
  EXPECT_EQ(plain->GroupIndex(), 0);
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
}

// A button that left the check style keeps its group index and follows the group's
// AllowAllUp: checked again, it may be released alone.
TEST_F(BarsTest, AllowAllUpReachesAButtonOfTheGroupThatIsNotCheckedNow) {
  TdxBarButton* a = Button("a");
  TdxBarButton* b = Button("b");
  for (TdxBarButton* button : {a, b}) {
    button->SetButtonStyle(TdxBarButtonStyle::bsChecked);
    button->SetGroupIndex(1);
  }
  // Leaving the check style keeps an index that was already set, although setting one in this
  // style would be refused.
  b->SetButtonStyle(TdxBarButtonStyle::bsDefault);
  ASSERT_EQ(b->GroupIndex(), 1);
  a->SetAllowAllUp(true);
  EXPECT_TRUE(b->AllowAllUp());
  b->SetButtonStyle(TdxBarButtonStyle::bsChecked);
  // b is now the only down button of its group, so the release succeeds only if AllowAllUp reached
  // b while it was not checked.
  b->SetDown(true);
  b->SetDown(false);
  EXPECT_FALSE(b->Down());
}

// Widths are held to 20..600, so 10 becomes 20 and 1000 becomes 600; a negative maximum length
// becomes 0.
TEST_F(BarsTest, EditWidthAndLengthAreClamped) {
  TdxBarEdit edit(form.get());
  struct Case {
    int in, out;
  } widths[] = {{10, 20}, {1000, 600}, {100, 100}};
  for (const Case& c : widths) {
    edit.SetWidth(c.in);
    EXPECT_EQ(edit.Width(), c.out);
  }
  edit.SetMaxLength(-5);
  EXPECT_EQ(edit.MaxLength(), 0);
}

// The entry sharing the most leading characters wins, without regard to case, and the first one
// wins a tie. "abx" shares two characters with both "abc" and "abd", giving 0; "abz" shares three
// with the second entry and two with the first, giving 1. With no character in common the result
// is -1.
TEST_F(BarsTest, ComboPrefixMatchTakesTheLongestAgreement) {
  TdxBarCombo combo(form.get());
  struct Case {
    std::vector<std::string> entries;
    const char* text;
    int index;
  } cases[] = {{{"Abc", "abd", "x"}, "ab", 0},
               {{"x", "Ab"}, "ab", 1},
               {{"x"}, "ab", -1},
               {{"abc", "abz"}, "abz", 1},
               {{"abc", "abd"}, "abx", 0},
               {{"\xe4pfel", "\xc4rger"}, "\xc4r", 1}};
  for (const Case& c : cases) {
    combo.Items().Clear();
    for (const std::string& e : c.entries) combo.Items().Add(e);
    EXPECT_EQ(combo.FindPrefix(c.text), c.index) << c.text;
  }
}

TEST_F(BarsTest, ComboListIsSizedByItsDropDownCount) {
  TdxBarCombo combo(form.get());
  for (int i = 0; i < 20; ++i) combo.Items().Add("entry " + std::to_string(i));
  int h = 0;
  combo.MeasureItem(0, h);
  EXPECT_GT(h, 0);
  // Eight rows show although there are 20 entries, plus 4 pixels.
  EXPECT_EQ(combo.DropDownListHeight(), 4 + 8 * h);
  int widest = 0;
  for (int i = 0; i < 20; ++i) {
    int w = 0;
    combo.MeasureItemWidth(i, w);
    widest = std::max(widest, w);
  }
  // The width comes from the widest of all 20 entries, not just the eight in view, plus the same 4
  // pixels and a vertical scroll bar.
  EXPECT_EQ(combo.GetDropDownWidth(0, 0), widest + 4 + ::GetSystemMetrics(SM_CXVSCROLL));
  // Only the plain Down key opens the list here: with Shift or the left mouse button held it does
  // not.
  EXPECT_TRUE(combo.CheckKeyForDropDownWindow(VK_DOWN, 0));
  EXPECT_FALSE(combo.CheckKeyForDropDownWindow(VK_DOWN, ssShift));
  EXPECT_FALSE(combo.CheckKeyForDropDownWindow(VK_DOWN, ssLeft));
  EXPECT_FALSE(combo.CheckKeyForDropDownWindow(VK_RETURN, 0));
  combo.SetItemIndex(3);
  EXPECT_EQ(combo.Text(), "entry 3");
  // An index past the end selects nothing and also clears the text left by entry 3.
  combo.SetItemIndex(42);
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Text(), "");
}

TEST(DropDown, PositionStaysOnTheMonitorsWorkArea) {
  struct Case {
    POINT wanted;
    bool horizontal_bar;
    RECT work;
    POINT placed;
  } cases[] = {
      // Below a tool-bar button on the primary monitor.
      {{100, 100}, true, {0, 0, 1024, 768}, {100, 100}},
      // Past the right edge: pulled left.
      {{1000, 100}, true, {0, 0, 1024, 768}, {824, 100}},
      // Past the bottom with more room above: opens above the control (22 high).
      {{100, 700}, true, {0, 0, 1024, 768}, {100, 478}},
      // On a monitor left of the primary: kept there, not thrown to x 0.
      {{-1000, 100}, true, {-1280, 0, 0, 1024}, {-1000, 100}},
      {{-1300, -20}, true, {-1280, -50, 0, 1024}, {-1280, -20}},
      // Beside a menu entry at the right edge: opens to the left of it (width 150).
      {{1000, 100}, false, {0, 0, 1024, 768}, {650, 100}},
  };
  for (const Case& c : cases) {
    // The window is 200 by 200 and the control 150 by 22. At x 1000 the right edge would be 1200,
    // so x becomes 1024 - 200 = 824. At y 700 the bottom would be 900, past 768, so the window
    // goes above the control: 700 - 22 - 200 = 478. Beside a menu entry it flips to the other
    // side: 1000 - 150 - 200 = 650.
    POINT p = dxBarAdjustDropDownPosition(c.wanted, SIZE{200, 200}, SIZE{150, 22}, c.horizontal_bar, c.work);
    EXPECT_EQ(p.x, c.placed.x) << c.wanted.x << "," << c.wanted.y;
    EXPECT_EQ(p.y, c.placed.y) << c.wanted.x << "," << c.wanted.y;
  }
}

// ---- sub-items, list and container items ---------------------------------------------

TEST_F(BarsTest, ASubItemCannotContainItself) {
  TdxBarSubItem* a = SubItem("a");
  TdxBarSubItem* b = SubItem("b");
  // With a already inside b, putting b into a would close a loop through two levels; putting a
  // into itself is the direct case. Both must be refused.
  Link(b->ItemLinks(), a);
  for (TdxBarItem* recursive : {static_cast<TdxBarItem*>(a), static_cast<TdxBarItem*>(b)}) {
    TdxBarItemLink* link = a->ItemLinks().Add();
    try {
      link->SetItem(recursive);
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "You cannot create recursive subitems");
    }
    // The link stays, without item.
    EXPECT_EQ(link->Item(), nullptr);
    EXPECT_EQ(link->Links(), &a->ItemLinks());
    // The refused link is still in a's list, so it is removed before the next round adds its own.
    delete link;
  }
  EXPECT_TRUE(a->CanContain(Button("c")));
}

TEST_F(BarsTest, DetachingBarIsAnExistingBarIndexOrMinusOne) {
  TdxBarSubItem* item = SubItem("s");
  item->SetDetachingBar(0);
  EXPECT_EQ(item->DetachingBar(), -1);  // no bars yet
  AddBar("one");
  TdxBar* two = AddBar("two");
  AddBar("three");
  // With three bars the valid indexes are 0 to 2, so 3 is the first one past the end.
  for (int value : {7, -2, 3}) {
    item->SetDetachingBar(value);
    EXPECT_EQ(item->DetachingBar(), -1) << value;
  }
  item->SetDetachingBar(1);
  EXPECT_EQ(item->DetachingBar(), 1);
  // Deleting the chosen bar resets the index to -1; it does not slide on to "three".
  delete two;
  EXPECT_EQ(item->DetachingBar(), -1);
}

TEST_F(BarsTest, ListItemProducesNumberedCheckedEntries) {
  TdxBarSubItem* menu = SubItem("menu");
  auto* list = new TdxBarListItem(form.get());
  list->SetName("Liste");
  for (const char* s : {"a", "-", "b"}) list->Items().Add(s);
  list->ShowCheck = true;
  list->SetItemIndex(2);
  TdxBarItemLink* origin = Link(menu->ItemLinks(), list);
  TdxBarItemLink* after = Link(menu->ItemLinks(), Button("after"));
  // The links go in at position 1, right behind origin. The "-" entry gets no link of its own and
  // is not counted, hence 2 for three entries; instead it makes the next link, b, begin a group.
  // The last argument asks for a group before the first link.
  int count = list->AddListedItemLinks(menu->ItemLinks(), 1, origin, true);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(menu->ItemLinks().Count(), 4);
  TdxBarItemLink* first = menu->ItemLinks().Items(1);
  TdxBarItemLink* second = menu->ItemLinks().Items(2);
  EXPECT_EQ(first->Caption(), "&1 a");
  EXPECT_TRUE(first->OwnBeginGroup());
  EXPECT_EQ(second->Caption(), "&2 b");
  EXPECT_TRUE(second->OwnBeginGroup());
  // Each entry is shown by a button of its own; ShowCheck gives it the check style, and it is down
  // because item index 2 is b.
  auto* b = dynamic_cast<TdxBarButton*>(second->Item());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ButtonStyle(), TdxBarButtonStyle::bsChecked);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(menu->ItemLinks().Items(3), after);

  // Clicking the entry b selects it: OnClickItem for the entry, then for the list, then OnClick.
  CallLog log;
  manager->OnClickItem = TdxBarClickItemEvent(&log, &CallLog::ClickItem);
  list->OnClick = TNotifyEvent(&log, &CallLog::Item);
  b->SetName("Entry");
  // Selection is moved away first, so that the 2 expected below can only come from the click.
  list->SetItemIndex(0);
  b->DoClick();
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"OnClickItem Entry", "OnClickItem Liste", "OnClick Liste"}));

  // The entries change while the menu is open: exactly the links inserted go.
  list->Items().Add("c");
  // The list now has three entries that are not separators, but only two links were inserted.
  // Passing the count from the insertion keeps "after" from being deleted with them.
  list->DeleteListedItemLinks(menu->ItemLinks(), 1, count);
  ASSERT_EQ(menu->ItemLinks().Count(), 2);
  EXPECT_EQ(menu->ItemLinks().Items(0), origin);
  EXPECT_EQ(menu->ItemLinks().Items(1), after);
}

TEST_F(BarsTest, TheTenthListEntryTakesTheLetterA) {
  TdxBarSubItem* menu = SubItem("menu");
  auto* list = new TdxBarListItem(form.get());
  for (int i = 0; i < 11; ++i) list->Items().Add("e" + std::to_string(i));
  TdxBarItemLink* origin = Link(menu->ItemLinks(), list);
  list->AddListedItemLinks(menu->ItemLinks(), 1, origin, false);
  // Position 0 holds origin, so entry e8, the ninth, is at position 9; letters take over once the
  // digits 1 to 9 are used up.
  EXPECT_EQ(menu->ItemLinks().Items(9)->Caption(), "&9 e8");
  EXPECT_EQ(menu->ItemLinks().Items(10)->Caption(), "&A e9");
  EXPECT_EQ(menu->ItemLinks().Items(11)->Caption(), "&B e10");
}

// The item index counts "-" and the data index skips it: b is item 2 but data 1. A data index
// outside the entries selects none.
TEST_F(BarsTest, DataIndexCountsEntriesWithoutSeparators) {
  TdxBarListItem list(form.get());
  for (const char* s : {"a", "-", "b"}) list.Items().Add(s);
  struct Case {
    int data_index, item_index;
  } cases[] = {{1, 2}, {0, 0}, {5, -1}, {-1, -1}};
  for (const Case& c : cases) {
    list.SetDataIndex(c.data_index);
    EXPECT_EQ(list.ItemIndex(), c.item_index) << c.data_index;
  }
  list.SetItemIndex(2);
  EXPECT_EQ(list.DataIndex(), 1);
  list.SetItemIndex(9);  // outside the list: no entry
  EXPECT_EQ(list.DataIndex(), -1);
}

TEST_F(BarsTest, ContainerItemCopiesItsOwnLinksIntoTheMenu) {
  TdxBarSubItem* menu = SubItem("menu");
  auto* container = new TdxBarContainerItem(form.get());
  Link(container->ItemLinks(), Button("one"));
  Link(container->ItemLinks(), Button("two"));
  TdxBarItemLink* origin = Link(menu->ItemLinks(), container);
  int count = container->AddListedItemLinks(menu->ItemLinks(), 1, origin, true);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(menu->ItemLinks().Items(1)->Caption(), "one");
  EXPECT_TRUE(menu->ItemLinks().Items(1)->OwnBeginGroup());
  EXPECT_EQ(menu->ItemLinks().Items(2)->Caption(), "two");
  container->DeleteListedItemLinks(menu->ItemLinks(), 1, count);
  EXPECT_EQ(menu->ItemLinks().Count(), 1);
  // A container asked to copy its links into its own list inserts nothing.
  EXPECT_EQ(container->AddListedItemLinks(container->ItemLinks(), 0, origin, false), 0);
}

// ---- actions -------------------------------------------------------------------------

TEST_F(BarsTest, AnItemWhoseOnClickIsItsActionsOnExecuteRunsTheAction) {
  TCustomAction action(form.get());
  int executed = 0, clicked = 0;
  struct Handlers {
    int* executed;
    void Execute(TObject*) { ++*executed; }
  } handlers{&executed};
  action.OnExecute = TNotifyEvent(&handlers, &Handlers::Execute);
  action.SetCaption("&Aktion");
  TdxBarButton* button = Button("");
  button->SetAction(&action);
  EXPECT_EQ(button->Caption(), "&Aktion");
  // SetAction hands the action's caption and its OnExecute to the button, and this equality is
  // what marks the click as belonging to the action.
  EXPECT_TRUE(button->OnClick == action.OnExecute);
  button->DoClick();
  // Exactly one: the shared handler must not run once as OnClick and again through the action.
  EXPECT_EQ(executed, 1);
  // A handler of the button's own takes the action's place on a click, so executed stays at 1.
  button->OnClick = TNotifyEvent::FromCallable([&](TObject*) { ++clicked; });
  button->DoClick();
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(executed, 1);
  action.SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
}

// When the application falls idle, the items on the manager's visible bars let their
// actions update (the action's OnUpdate runs); those on hidden bars do not.
TEST_F(BarsTest, AnIdleApplicationUpdatesTheActionsOfTheVisibleBars) {
  form->SetBounds(50, 50, 300, 200);
  auto* shown_action = new TCustomAction(form.get());
  auto* hidden_action = new TCustomAction(form.get());
  int shown_updates = 0, hidden_updates = 0;
  shown_action->OnUpdate = TNotifyEvent::FromCallable([&](TObject*) { ++shown_updates; });
  hidden_action->OnUpdate = TNotifyEvent::FromCallable([&](TObject*) { ++hidden_updates; });
  TdxBar* shown = AddBar("shown");
  Link(shown->ItemLinks(), Button("a"))->Item()->SetAction(shown_action);
  shown->SetDockingStyle(TdxBarDockingStyle::dsTop);
  shown->SetVisible(true);
  TdxBar* hidden = AddBar("hidden");
  Link(hidden->ItemLinks(), Button("b"))->Item()->SetAction(hidden_action);
  form->Show();
  // Showing the form may already cause updates; the pending messages are handled and the counters
  // cleared, so that only later idle moments count.
  Application->ProcessMessages();
  shown_updates = hidden_updates = 0;
  // A repeating timer keeps messages coming: each wait for the next one is an idle moment.
  UINT_PTR timer = ::SetTimer(form->Handle(), 1, 20, nullptr);
  // Stops at the first update and gives up after 50 messages, so a failure ends the test instead
  // of hanging it.
  for (int i = 0; i < 50 && shown_updates == 0; ++i) ASSERT_TRUE(Application->HandleMessage());
  EXPECT_GE(shown_updates, 1);
  EXPECT_EQ(hidden_updates, 0);
  // Nothing is updated while the form is hidden.
  form->Hide();
  Application->ProcessMessages();
  shown_updates = 0;
  // The timer still runs on the hidden form and keeps these five calls from waiting forever for a
  // message.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Application->HandleMessage());
  ::KillTimer(form->Handle(), timer);
  EXPECT_EQ(shown_updates, 0);
}

TEST_F(BarsTest, WhileCustomizingAnItemWithACategoryReadsAsEnabled) {
  TdxBarButton* button = Button("x");
  button->SetCategory(0);
  button->SetEnabled(false);
  // The flag changes only what Enabled reports: once it is cleared, the stored false shows again.
  manager->SetCustomizingFlag(true);
  EXPECT_TRUE(button->Enabled());
  manager->SetCustomizingFlag(false);
  EXPECT_FALSE(button->Enabled());
}

// An edit item draws its value from the top of the rectangle it is given (2 pixels lower
// in the flat style), not centred in it.
TEST_F(BarsTest, AnEditDrawsItsValueFromTheTop) {
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat);
    manager->SetStyle(flat ? TdxBarManagerStyle::bmsFlat : TdxBarManagerStyle::bmsEnhanced);
    TdxBarEdit edit(form.get());
    edit.SetText("Wert");
    TBitmap sheet;
    sheet.SetSize(100, 60);
    TCanvas& canvas = sheet.Canvas();
    canvas.Brush.SetColor(clWhite);
    canvas.Font.SetColor(clBlack);
    // Measured on the same canvas that draws the value, so the rows checked below fit its font.
    int text_height = canvas.TextHeight("Wert");
    // The rectangle is much taller than the text so that centring would show: text 13 pixels high
    // would then start at row 23, not at row 0 or 2.
    edit.DrawValue(canvas, RECT{0, 0, 100, 60}, nullptr);
    // Looks for a purely black pixel in the rows from top up to, but not including, bottom; the
    // mask leaves just the three colour bytes to compare.
    auto ink_in_rows = [&](int top, int bottom) {
      for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < 100; ++x) {
          if ((canvas.Pixel(x, y) & 0xFFFFFF) == 0) return true;
        }
      }
      return false;
    };
    // For text 13 pixels high in the flat style, rows 0 and 1 must be blank, rows 2 to 14 hold ink
    // and rows 15 to 59 are blank again. Otherwise the first range is empty and the ink starts at
    // row 0.
    int top = flat ? 2 : 0;
    EXPECT_FALSE(ink_in_rows(0, top));
    EXPECT_TRUE(ink_in_rows(top, top + text_height));
    EXPECT_FALSE(ink_in_rows(top + text_height, 60));
  }
}
