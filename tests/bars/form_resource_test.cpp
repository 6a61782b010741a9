// The command bars' components as a form resource describes them: every published property
// and event is read, and what the setters refuse is refused while reading too.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bars/button_items.h"
#include "bars/dock_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/sub_items.h"
#include "framework/actions.h"
#include "framework/canvas.h"
#include "framework/form.h"
#include "framework/form_reader.h"

namespace {

// Plain and Checked ask for the same GroupIndex and Down, but only Checked has a ButtonStyle, and
// it comes before the other two. Send has no Caption or click handler of its own, so whatever it
// shows or runs must come from Action1.
const char kForm[] =
    "object FormBars: TForm\n"
    "  object Action1: TAction\n"
    "    Caption = '&Senden'\n"
    "    OnExecute = SendExecute\n"
    "  end\n"
    "  object Manager: TdxBarManager\n"
    "    HelpButtonGlyph = 'DCDIRECTORYEDIT'\n"
    "    OnMenuMerge = MenuMerge\n"
    "    OnShowCustomizingPopup = ShowPopup\n"
    "    OnShowToolbarsPopup = ShowPopup\n"
    "    object Send: TdxBarButton\n"
    "      Action = Action1\n"
    "    end\n"
    "    object Plain: TdxBarButton\n"
    "      Caption = 'Plain'\n"
    "      GroupIndex = 4\n"
    "      Down = True\n"
    "      Glyph = 'DCDIRECTORYEDIT'\n"
    "    end\n"
    "    object Checked: TdxBarButton\n"
    "      ButtonStyle = bsChecked\n"
    "      GroupIndex = 4\n"
    "      Down = True\n"
    "    end\n"
    "    object Choice: TdxBarCombo\n"
    "      OnCheckKeyForDropDownWindow = CheckKey\n"
    "      OnGetDropDownWindow = GetWindow\n"
    "      OnDrawItem = DrawItem\n"
    "      OnMeasureItem = MeasureItem\n"
    "    end\n"
    "  end\n"
    "end\n";

// One counter for each handler, all starting at zero, so that a test can tell a call that never
// came from one that came twice.
struct Calls {
  int sent = 0, popups = 0, merges = 0, keys = 0, windows = 0, draws = 0, measures = 0;
};

// The names added here must match the handler names in kForm. The lambdas hold calls by reference,
// so the caller's Calls has to outlive the table and every component that took a handler from it;
// the test declares it before the form for that reason.
THandlerTable HandlersFor(Calls& calls) {
  THandlerTable h;
  h.Add("SendExecute", TNotifyEvent::FromCallable([&calls](TObject*) { ++calls.sent; }));
  h.Add("MenuMerge", TdxBarMenuMergeEvent::FromCallable([&calls](TObject*, TdxBarManager*, bool) { ++calls.merges; }));
  h.Add("ShowPopup", TdxBarShowPopupEvent::FromCallable([&calls](TObject*, TdxBarItemLinks*) { ++calls.popups; }));
  h.Add("CheckKey", TdxBarCheckKeyForDropDownWindowEvent::FromCallable(
                        [&calls](TObject*, uint16_t, TShiftState, bool& result) {
                          ++calls.keys;
                          // The answer travels back through the reference and is what the test
                          // expects CheckKeyForDropDownWindow to return.
                          result = false;
                        }));
  h.Add("GetWindow", TdxBarGetDropDownWindowEvent::FromCallable([&calls](TObject*, HWND&) { ++calls.windows; }));
  h.Add("DrawItem", TdxBarDrawItemEvent::FromCallable([&calls](TObject*, int, RECT, unsigned) { ++calls.draws; }));
  h.Add("MeasureItem", TdxBarMeasureItemEvent::FromCallable([&calls](TObject*, int, int& height) {
          ++calls.measures;
          height = 17;
        }));
  return h;
}

// Gives null when the component found is of another class as well as when FindComponent returns
// null, so callers assert on the result before using it. The form is the root even for items
// nested inside the manager's object.
template <class T>
T* Find(TComponent& root, const std::string& name) {
  return dynamic_cast<T*>(root.FindComponent(name));
}

}  // namespace

TEST(BarsFormResource, EventsBitmapsAndActionsAreReadAndDownFollowsTheButtonStyle) {
  Calls calls;
  THandlerTable handlers = HandlersFor(calls);
  auto form = std::make_unique<TForm>(nullptr);
  ReadFormText(*form, "TForm", kForm, &handlers, nullptr);
  auto* manager = Find<TdxBarManager>(*form, "Manager");
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->HelpButtonGlyph().Empty());
  ASSERT_TRUE(manager->OnMenuMerge);
  // The events are raised by hand, which proves that the names were bound without a menu or popup
  // having to open.
  manager->OnMenuMerge(manager, manager, true);
  ASSERT_TRUE(manager->OnShowCustomizingPopup);
  ASSERT_TRUE(manager->OnShowToolbarsPopup);
  manager->OnShowCustomizingPopup(manager, nullptr);
  manager->OnShowToolbarsPopup(manager, nullptr);
  EXPECT_EQ(calls.merges, 1);
  // Both popup events name the ShowPopup handler, so the two calls above land in one counter.
  EXPECT_EQ(calls.popups, 2);

  auto* send = Find<TdxBarButton>(*form, "Send");
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(send->Action(), Find<TAction>(*form, "Action1"));
  // The caption is the one written on Action1, taken over through the action link.
  EXPECT_EQ(send->Caption(), "&Senden");
  send->DoClick();
  EXPECT_EQ(calls.sent, 1);

  // A button that is no check button is never down and has no group.
  auto* plain = Find<TdxBarButton>(*form, "Plain");
  ASSERT_NE(plain, nullptr);
  // The form text gives Plain Down = True and GroupIndex = 4; neither survives, because it never
  // sets a ButtonStyle.
  EXPECT_FALSE(plain->Down());
  EXPECT_EQ(plain->GroupIndex(), 0);
  EXPECT_FALSE(plain->Glyph().Empty());
  auto* checked = Find<TdxBarButton>(*form, "Checked");
  ASSERT_NE(checked, nullptr);
  // The same two values are kept here, since bsChecked was read first.
  EXPECT_TRUE(checked->Down());
  EXPECT_EQ(checked->GroupIndex(), 4);

  auto* choice = Find<TdxBarCombo>(*form, "Choice");
  ASSERT_NE(choice, nullptr);
  choice->Items().Add("eins");
  // Naming the class in the call switches off virtual dispatch, so the base implementation runs
  // even if TdxBarCombo overrides it. That is the one expected to raise the event.
  EXPECT_FALSE(static_cast<TCustomdxBarCombo*>(choice)->TCustomdxBarCombo::CheckKeyForDropDownWindow('A', 0));
  EXPECT_EQ(calls.keys, 1);
  choice->GetDropDownWindow();
  EXPECT_EQ(calls.windows, 1);
  // Starts at 0, so the 17 checked below can only have come from the handler.
  int height = 0;
  choice->MeasureItem(0, height);
  EXPECT_EQ(height, 17);
  EXPECT_EQ(calls.measures, 1);
  TBitmap sheet;
  sheet.SetSize(50, 20);
  // Painting goes to an off-screen bitmap, so no window is needed for OnDrawItem to be raised.
  choice->DrawValue(sheet.Canvas(), RECT{0, 0, 50, 20}, nullptr);
  EXPECT_EQ(calls.draws, 1);
}

// A category the manager does not have is kept as read from the form, but refused when
// set later.
TEST(BarsFormResource, ACategoryBeyondTheListIsKeptWhileReadingOnly) {
  const char text[] =
      "object FormBars: TForm\n"
      "  object Manager: TdxBarManager\n"
      "    object Open: TdxBarButton\n"
      "      Caption = 'Open'\n"
      "      Category = 5\n"
      "    end\n"
      "  end\n"
      "end\n";
  auto form = std::make_unique<TForm>(nullptr);
  ReadFormText(*form, "TForm", text, nullptr, nullptr);
  auto* open = Find<TdxBarButton>(*form, "Open");
  ASSERT_NE(open, nullptr);
  auto* manager = Find<TdxBarManager>(*form, "Manager");
  ASSERT_NE(manager, nullptr);
  // With fewer than 6 categories the highest index is at most 4, so both 5 and the later 7 lie
  // beyond the list. Without this check the test could pass for the wrong reason.
  ASSERT_LT(manager->Categories().Count(), 6);
  EXPECT_EQ(open->Category(), 5);
  open->SetCategory(7);
  // The refused 7 leaves the earlier value standing; it is not replaced by a default or clamped to
  // the last category.
  EXPECT_EQ(open->Category(), 5);
}

// The rest of what the bar classes publish: the side-bar painting of sub-items and popup
// menus, a popup menu's manager, a link's own glyph, a list item's data index and a
// placed dock site's anchors.
TEST(BarsFormResource, SideBarPaintingLinkGlyphsAndDataIndexAreRead) {
  // The order of the objects matters: Popup names Manager, and Sub's link names Entry, before
  // either has been described, so both references can be resolved only later in the reading. Site
  // names Manager after it.
  const char text[] =
      "object FormBars: TForm\n"
      "  object Popup: TdxBarPopupMenu\n"
      "    BarManager = Manager\n"
      "    BarSize = 16\n"
      "    OnPaintBar = PaintBar\n"
      "  end\n"
      "  object Manager: TdxBarManager\n"
      "    object Sub: TdxBarSubItem\n"
      "      Caption = 'Sub'\n"
      "      BarSize = 20\n"
      "      OnPaintBar = PaintBar\n"
      "      ItemLinks = <\n"
      "        item\n"
      "          Item = Entry\n"
      "          UserDefine = [udGlyph]\n"
      "          UserGlyph = 'DCDIRECTORYEDIT'\n"
      "        end>\n"
      "    end\n"
      "    object Entry: TdxBarButton\n"
      "      Caption = 'Entry'\n"
      "    end\n"
      "    object List: TdxBarListItem\n"
      "      Items.Strings = (\n"
      "        'a'\n"
      "        '-'\n"
      "        'b')\n"
      "      DataIndex = 1\n"
      "    end\n"
      "  end\n"
      "  object Site: TdxBarDockControl\n"
      "    Left = 100\n"
      "    Width = 200\n"
      "    Height = 30\n"
      "    Align = dalNone\n"
      "    Anchors = [akTop, akRight]\n"
      "    BarManager = Manager\n"
      "  end\n"
      "end\n";
  // Shared by the sub-item and the popup menu, which both use PaintBar, so the count runs on from
  // 1 to 2 in the checks below.
  int paints = 0;
  THandlerTable handlers;
  handlers.Add("PaintBar", TdxBarPaintSubMenuBarEvent::FromCallable(
                               [&paints](TObject*, TCanvas&, const RECT&) { ++paints; }));
  // The popup menu, read before the form's manager, first takes the one there is.
  TForm elsewhere(nullptr);
  // Kept in a variable so that the test can show the popup menu has let go of it in favour of the
  // manager its form names.
  auto* first_manager = new TdxBarManager(&elsewhere);
  auto form = std::make_unique<TForm>(nullptr);
  ReadFormText(*form, "TForm", text, &handlers, nullptr);
  TCanvas canvas;
  auto* sub = Find<TdxBarSubItem>(*form, "Sub");
  ASSERT_NE(sub, nullptr);
  // The handler only counts and never touches the canvas, so one with no bitmap behind it is
  // enough.
  sub->DoPaintBar(canvas, RECT{0, 0, 20, 50});
  EXPECT_EQ(paints, 1);
  ASSERT_EQ(sub->ItemLinks().Count(), 1);
  TdxBarItemLink* link = sub->ItemLinks().Items(0);
  EXPECT_EQ(link->Item(), Find<TdxBarButton>(*form, "Entry"));
  // UserDefine is a set of bits, so the test masks out udGlyph and does not compare the whole
  // value.
  EXPECT_TRUE(link->UserDefine() & udGlyph);
  EXPECT_FALSE(link->UserGlyph().Empty());

  auto* popup = Find<TdxBarPopupMenu>(*form, "Popup");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->BarManager(), Find<TdxBarManager>(*form, "Manager"));
  EXPECT_NE(popup->BarManager(), first_manager);
  popup->DoPaintBar(canvas, RECT{0, 0, 16, 50});
  EXPECT_EQ(paints, 2);

  auto* list = Find<TdxBarListItem>(*form, "List");
  ASSERT_NE(list, nullptr);
  // DataIndex counts entries without the '-' separator: 'a' is 0 and 'b' is 1. In the full list
  // 'a', '-', 'b' that same 'b' stands at index 2.
  EXPECT_EQ(list->ItemIndex(), 2);

  auto* site = Find<TdxBarDockControl>(*form, "Site");
  ASSERT_NE(site, nullptr);
  // Compared as a whole set, so an extra anchor such as a left one added on the way would fail the
  // test too.
  EXPECT_EQ(site->Anchors(), static_cast<TAnchors>(akTop | akRight));
}
