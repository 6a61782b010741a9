// The command bars' classes as form resources name them.
#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/dock_control.h"
#include "bars/groups.h"
#include "bars/layout_storage.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/popup_menu_links.h"
#include "bars/sub_items.h"
#include "framework/actions.h"
#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/imagelist.h"

namespace {

// Names in the order of TdxBarDockingStyle. The list serves the enumeration itself and the
// NotDocking sets of TdxBar and TdxBarManager, whose mask is stored as read, so position and bit
// must agree with DockingStyleBit: dsTop stands at index 2 and has bit 1 << 2 = 4. A style added
// to the enumeration belongs at the same place here.
const std::vector<std::string> kDockingStyles = {"dsNone", "dsLeft", "dsTop", "dsRight", "dsBottom"};
// The mask goes to SetUserDefine untranslated, so the order has to follow the values of
// TdxBarUserDefine: udPaintStyle is at index 2 and has the value 4, udWidth at index 3 the value
// 8. Sorting this list would switch on the wrong overrides.
const std::vector<std::string> kUserDefines = {"udCaption", "udGlyph", "udPaintStyle", "udWidth"};
// FontProperties passes this mask to TFont::SetStyle as it comes; the order must be that of the
// bits TFont uses.
const std::vector<std::string> kFontStyles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Ties the enumerators to the names that form resources use for them. The lists carry no numbers,
// so a name counts by its place: psCaptionInMenu is third and stands for the value 2. A swapped
// pair would still compile and would load forms with the wrong setting.
void RegisterEnums() {
  TEnumNames::Register<TdxBarDockingStyle>(kDockingStyles);
  TEnumNames::Register<TdxBarItemVisible>({"ivNever", "ivInCustomizing", "ivAlways"});
  TEnumNames::Register<TdxBarPaintStyle>({"psStandard", "psCaption", "psCaptionInMenu", "psCaptionGlyph"});
  TEnumNames::Register<TdxBarButtonStyle>({"bsDefault", "bsChecked", "bsDropDown"});
  TEnumNames::Register<TdxBarManagerStyle>({"bmsStandard", "bmsEnhanced", "bmsFlat"});
  TEnumNames::Register<TdxBarMenuAnimations>({"maNone", "maRandom", "maUnfold", "maSlide"});
  TEnumNames::Register<TdxBarItemAlign>({"iaLeft", "iaCenter", "iaRight", "iaClient"});
  TEnumNames::Register<TdxBarBorderStyle>({"bbsNone", "bbsSingle"});
  // The sides come here as top, bottom, left, right, another order than in TdxBarDockingStyle. The
  // ordinals of the two types are not interchangeable: 1 is dalTop here but dsLeft there.
  TEnumNames::Register<TdxBarDockAlign>({"dalNone", "dalTop", "dalBottom", "dalLeft", "dalRight"});
}

// Font properties of a font reached through the object.
template <class T, class Get>
void FontProperties(TClassInfo& info, Get font) {
  // The callable returns the font of a given object. The handlers capture it by value, since they
  // run when a form is read, after this call has returned. Callers have to name T, because it
  // can't be deduced from the TClassInfo argument.
  info.Property("Font.Name", [font](T& o, std::string v) { font(o).SetName(v); })
      .Property("Font.Height", [font](T& o, int v) { font(o).SetHeight(v); })
      .Property("Font.Size", [font](T& o, int v) { font(o).SetSize(v); })
      .Property("Font.Color", [font](T& o, int v) { font(o).SetColor(v); })
      .Property("Font.Charset", [font](T& o, int v) { font(o).SetCharset(v); })
      .Set("Font.Style", kFontStyles, [font](T& o, unsigned v) { font(o).SetStyle(v); });
}

// Links are elements of the ItemLinks collections of bars, sub-items and popup menus. The owner's
// collection handler adds an empty link and returns it, and these properties then fill it. The
// override values and the UserDefine mask that puts them in force are separate properties, each
// passed on as it is read.
void RegisterLinks(TClassRegistry& r) {
  r.Register<TdxBarItemLink, TPersistent>("TdxBarItemLink")
      .Property("BeginGroup", [](TdxBarItemLink& l, bool v) { l.SetBeginGroup(v); })
      .Reference("Item", [](TdxBarItemLink& l, TdxBarItem* i) { l.SetItem(i); })
      .Property("MostRecentlyUsed", [](TdxBarItemLink& l, bool v) { l.SetMostRecentlyUsed(v); })
      .Property("UserCaption", [](TdxBarItemLink& l, std::string v) { l.SetUserCaption(v); })
      .Set("UserDefine", kUserDefines, [](TdxBarItemLink& l, unsigned v) { l.SetUserDefine(v); })
      .Property("UserGlyph",
                [](TdxBarItemLink& l, std::string v) {
                  // The form holds the name of a bitmap resource, not the pixels. This bitmap is
                  // local and goes when the handler returns, so SetUserGlyph must not keep a
                  // reference to it. For the Glyph of TdxBarItem, in contrast, the item's own
                  // bitmap loads in place.
                  TBitmap glyph;
                  glyph.LoadFromResourceName(v);
                  l.SetUserGlyph(glyph);
                })
      .Property("UserPaintStyle", [](TdxBarItemLink& l, TdxBarPaintStyle v) { l.SetUserPaintStyle(v); })
      .Property("UserWidth", [](TdxBarItemLink& l, int v) { l.SetUserWidth(v); })
      .Property("Visible", [](TdxBarItemLink& l, bool v) { l.SetVisible(v); });
}

// Most settings go through a setter, which lets the bar react. AllowCustomizing, AllowReset,
// NotDocking and OneOnRow are written straight to the member, so a reaction to a change of one of
// these would need a setter and a changed handler here.
void RegisterBar(TClassRegistry& r) {
  // Kept by reference because the chain returns the class record it extends, and FontProperties
  // below adds to that same record. With plain auto the font properties would go to a copy.
  auto& info =
      r.Register<TdxBar, TPersistent>("TdxBar")
          .Property("AllowClose", [](TdxBar& b, bool v) { b.SetAllowClose(v); })
          .Property("AllowCustomizing", [](TdxBar& b, bool v) { b.AllowCustomizing = v; })
          .Property("AllowQuickCustomizing", [](TdxBar& b, bool v) { b.SetAllowQuickCustomizing(v); })
          .Property("AllowReset", [](TdxBar& b, bool v) { b.AllowReset = v; })
          .Property("BorderStyle", [](TdxBar& b, TdxBarBorderStyle v) { b.SetBorderStyle(v); })
          .Property("Caption", [](TdxBar& b, std::string v) { b.SetCaption(v); })
          .Reference("DockControl", [](TdxBar& b, TdxBarDockControl* c) { b.SetDockControl(c); })
          .Reference("DockedDockControl", [](TdxBar& b, TdxBarDockControl* c) { b.SetDockedDockControl(c); })
          .Property("DockedDockingStyle", [](TdxBar& b, TdxBarDockingStyle v) { b.SetDockedDockingStyle(v); })
          .Property("DockedLeft", [](TdxBar& b, int v) { b.SetDockedLeft(v); })
          .Property("DockedTop", [](TdxBar& b, int v) { b.SetDockedTop(v); })
          .Property("DockingStyle", [](TdxBar& b, TdxBarDockingStyle v) { b.SetDockingStyle(v); })
          .Property("FloatLeft", [](TdxBar& b, int v) { b.SetFloatLeft(v); })
          .Property("FloatTop", [](TdxBar& b, int v) { b.SetFloatTop(v); })
          .Property("FloatClientWidth", [](TdxBar& b, int v) { b.SetFloatClientWidth(v); })
          .Property("FloatClientHeight", [](TdxBar& b, int v) { b.SetFloatClientHeight(v); })
          .Property("Hidden", [](TdxBar& b, bool v) { b.SetHidden(v); })
          .Property("IsMainMenu", [](TdxBar& b, bool v) { b.SetIsMainMenu(v); })
          .Collection("ItemLinks", [](TdxBar& b) -> TPersistent* { return b.ItemLinks().Add(); })
          .Property("MultiLine", [](TdxBar& b, bool v) { b.SetMultiLine(v); })
          .Property("Name", [](TdxBar& b, std::string v) { b.SetName(v); })
          .Set("NotDocking", kDockingStyles, [](TdxBar& b, unsigned v) { b.NotDocking = v; })
          .Property("OneOnRow", [](TdxBar& b, bool v) { b.OneOnRow = v; })
          .Property("RotateWhenVertical", [](TdxBar& b, bool v) { b.SetRotateWhenVertical(v); })
          .Property("Row", [](TdxBar& b, int v) { b.SetRow(v); })
          .Property("ShowMark", [](TdxBar& b, bool v) { b.SetShowMark(v); })
          .Property("SizeGrip", [](TdxBar& b, bool v) { b.SetSizeGrip(v); })
          .Property("UseOwnFont", [](TdxBar& b, bool v) { b.SetUseOwnFont(v); })
          .Property("UseRecentItems", [](TdxBar& b, bool v) { b.SetUseRecentItems(v); })
          .Property("UseRestSpace", [](TdxBar& b, bool v) { b.SetUseRestSpace(v); })
          .Property("Visible", [](TdxBar& b, bool v) { b.SetVisible(v); })
          .Property("WholeRow", [](TdxBar& b, bool v) { b.SetWholeRow(v); });
  // The return type TFont& must be spelled out. Without it the lambda would return the font by
  // value, and the setters would change a temporary while the bar's font stayed as it was.
  FontProperties<TdxBar>(info, [](TdxBar& b) -> TFont& { return b.Font(); });
}

// Besides typed handlers there are collections, where Bars and PopupMenuLinks add an empty element
// and return it to be filled, and raw handlers for lists whose shape needs checking by hand. A raw
// handler gets the parsed TFormValue and the context, and has to reject unfit input itself.
void RegisterManager(TClassRegistry& r) {
  auto& info =
      r.Register<TdxBarManager, TComponent>("TdxBarManager")
          .Property("AllowCallFromAnotherForm", [](TdxBarManager& m, bool v) { m.AllowCallFromAnotherForm = v; })
          .Property("AllowReset", [](TdxBarManager& m, bool v) { m.AllowReset = v; })
          .Property("AlwaysMerge", [](TdxBarManager& m, bool v) { m.AlwaysMerge = v; })
          .Property("AlwaysSaveText", [](TdxBarManager& m, bool v) { m.AlwaysSaveText = v; })
          .Property("AutoDockColor", [](TdxBarManager& m, bool v) { m.SetAutoDockColor(v); })
          .Property("AutoHideEmptyBars", [](TdxBarManager& m, bool v) { m.SetAutoHideEmptyBars(v); })
          .Property("Scaled", [](TdxBarManager& m, bool v) { m.SetScaled(v); })
          .Collection("Bars", [](TdxBarManager& m) -> TPersistent* { return m.Bars().Add(); })
          .Property("ButtonArrowWidth", [](TdxBarManager& m, int v) { m.SetButtonArrowWidth(v); })
          .Property("CanCustomize", [](TdxBarManager& m, bool v) { m.CanCustomize = v; })
          .Property("Categories.Strings",
                    [](TdxBarManager& m, std::vector<std::string> v) { m.Categories().SetStrings(v); })
          .Raw("Categories.ItemsVisibles",
               [](TPersistent& o, const TFormValue& value, TFormReadContext& context) {
                 // The loop below reads value.list, so the kind is tested first and a wrong one is
                 // reported with its line in the form.
                 if (value.kind != TFormValue::kList) context.Fail(value.line, "list of integers expected");
                 // The integers are gathered before Categories is touched, so ReadItemsVisibles
                 // gets the complete list in one call, in form order. An empty list is passed on
                 // as an empty vector.
                 std::vector<int64_t> values;
                 for (const TFormValue& item : value.list) values.push_back(form_values::Integer(item, context));
                 // A static_cast is enough: the handler belongs to the record of TdxBarManager, so
                 // the object is a manager or of a class derived from it.
                 static_cast<TdxBarManager&>(o).Categories().ReadItemsVisibles(values);
               })
          .Raw("Categories.Visibles",
               [](TPersistent& o, const TFormValue& value, TFormReadContext& context) {
                 if (value.kind != TFormValue::kList) context.Fail(value.line, "list of booleans expected");
                 std::vector<bool> values;
                 for (const TFormValue& item : value.list) values.push_back(form_values::Boolean(item, context));
                 static_cast<TdxBarManager&>(o).Categories().ReadVisibles(values);
               })
          .Property("DockColor", [](TdxBarManager& m, int v) { m.SetDockColor(v); })
          .Raw("DockControlHeights",
               [](TPersistent& o, const TFormValue& value, TFormReadContext& context) {
                 if (value.kind != TFormValue::kList) context.Fail(value.line, "list of integers expected");
                 std::vector<int64_t> values;
                 for (const TFormValue& item : value.list) values.push_back(form_values::Integer(item, context));
                 // Turns the integers into the sizes of the four dock sites, or gives an empty
                 // result when they don't fit, for instance with three numbers in the list.
                 auto heights = dxBarDockHeightsOf(values);
                 // Fail has to leave the handler, since the next line dereferences heights without
                 // another test. The kind checks of the raw handlers rely on the same rule.
                 if (!heights) context.Fail(value.line, "four dock site sizes expected");
                 dxBarSetDockControlHeights(static_cast<TdxBarManager&>(o), *heights);
               })
          .Property("FlatCloseButton", [](TdxBarManager& m, bool v) { m.SetFlatCloseButton(v); })
          .Property("HelpContext", [](TdxBarManager& m, int v) { m.HelpContext = v; })
          .Reference("HotImages", [](TdxBarManager& m, TImageList* l) { m.SetHotImages(l); })
          .Property("ImageListBkColor", [](TdxBarManager& m, int v) { m.SetImageListBkColor(v); })
          .Reference("Images", [](TdxBarManager& m, TImageList* l) { m.SetImages(l); })
          .Property("IniFileName", [](TdxBarManager& m, std::string v) { m.IniFileName = v; })
          .Reference("LargeImages", [](TdxBarManager& m, TImageList* l) { m.SetLargeImages(l); })
          .Property("LargeButtonArrowWidth", [](TdxBarManager& m, int v) { m.SetLargeButtonArrowWidth(v); })
          .Property("LargeIcons", [](TdxBarManager& m, bool v) { m.SetLargeIcons(v); })
          .Property("MenuAnimations", [](TdxBarManager& m, TdxBarMenuAnimations v) { m.SetMenuAnimations(v); })
          .Property("MenusShowRecentItemsFirst", [](TdxBarManager& m, bool v) { m.SetMenusShowRecentItemsFirst(v); })
          .Property("MostRecentItemsPercents", [](TdxBarManager& m, int v) { m.SetMostRecentItemsPercents(v); })
          .Set("NotDocking", kDockingStyles, [](TdxBarManager& m, unsigned v) { m.NotDocking = v; })
          .Collection("PopupMenuLinks", [](TdxBarManager& m) -> TPersistent* { return m.PopupMenuLinks().Add(); })
          .Property("RegistryPath", [](TdxBarManager& m, std::string v) { m.RegistryPath = v; })
          .Property("ShowCloseButton", [](TdxBarManager& m, bool v) { m.SetShowCloseButton(v); })
          .Property("ShowFullMenusAfterDelay", [](TdxBarManager& m, bool v) { m.SetShowFullMenusAfterDelay(v); })
          .Property("ShowHelpButton", [](TdxBarManager& m, bool v) { m.SetShowHelpButton(v); })
          .Property("ShowHint", [](TdxBarManager& m, bool v) { m.SetShowHint(v); })
          .Property("ShowHintForDisabledItems", [](TdxBarManager& m, bool v) { m.ShowHintForDisabledItems = v; })
          .Property("ShowShortCutInHint", [](TdxBarManager& m, bool v) { m.SetShowShortCutInHint(v); })
          .Property("StoreInIniFile", [](TdxBarManager& m, bool v) { m.StoreInIniFile = v; })
          .Property("StoreInRegistry", [](TdxBarManager& m, bool v) { m.StoreInRegistry = v; })
          .Property("StretchGlyphs", [](TdxBarManager& m, bool v) { m.StretchGlyphs = v; })
          .Property("Style", [](TdxBarManager& m, TdxBarManagerStyle v) { m.SetStyle(v); })
          .Property("SunkenBorder", [](TdxBarManager& m, bool v) { m.SetSunkenBorder(v); })
          .Property("UseF10ForMenu", [](TdxBarManager& m, bool v) { m.UseF10ForMenu = v; })
          .Property("UseFullReset", [](TdxBarManager& m, bool v) { m.UseFullReset = v; })
          .Property("UseSystemFont", [](TdxBarManager& m, bool v) { m.SetUseSystemFont(v); })
          .Property("WaitForDockingTime", [](TdxBarManager& m, int v) { m.SetWaitForDockingTime(v); })
          .Event("OnBarAdd", [](TdxBarManager& m, TdxBarEvent e) { m.OnBarAdd = e; })
          .Event("OnBarAfterReset", [](TdxBarManager& m, TdxBarEvent e) { m.OnBarAfterReset = e; })
          .Event("OnBarBeforeReset", [](TdxBarManager& m, TdxBarEvent e) { m.OnBarBeforeReset = e; })
          .Event("OnBarClose", [](TdxBarManager& m, TdxBarEvent e) { m.OnBarClose = e; })
          .Event("OnBarDelete", [](TdxBarManager& m, TdxBarEvent e) { m.OnBarDelete = e; })
          .Event("OnBarDockingStyleChange", [](TdxBarManager& m, TdxBarEvent e) { m.OnBarDockingStyleChange = e; })
          .Event("OnBarVisibleChange", [](TdxBarManager& m, TdxBarVisibleChangeEvent e) { m.OnBarVisibleChange = e; })
          .Event("OnItemLinkAdd", [](TdxBarManager& m, TdxBarItemLinkEvent e) { m.OnItemLinkAdd = e; })
          .Event("OnItemLinkChange", [](TdxBarManager& m, TdxBarItemLinkEvent e) { m.OnItemLinkChange = e; })
          .Event("OnItemLinkDelete", [](TdxBarManager& m, TdxBarItemLinkEvent e) { m.OnItemLinkDelete = e; })
          .Event("OnCloseButtonClick", [](TdxBarManager& m, TNotifyEvent e) { m.OnCloseButtonClick = e; })
          .Event("OnDocking", [](TdxBarManager& m, TdxBarCanDockingEvent e) { m.OnDocking = e; })
          .Event("OnHelpButtonClick", [](TdxBarManager& m, TNotifyEvent e) { m.OnHelpButtonClick = e; })
          .Event("OnHideCustomizingForm", [](TdxBarManager& m, TNotifyEvent e) { m.OnHideCustomizingForm = e; })
          .Event("OnMenuMerge", [](TdxBarManager& m, TdxBarMenuMergeEvent e) { m.OnMenuMerge = e; })
          .Event("OnShowCustomizingForm", [](TdxBarManager& m, TNotifyEvent e) { m.OnShowCustomizingForm = e; })
          .Event("OnShowCustomizingPopup",
                 [](TdxBarManager& m, TdxBarShowPopupEvent e) { m.OnShowCustomizingPopup = e; })
          .Event("OnShowToolbarsPopup", [](TdxBarManager& m, TdxBarShowPopupEvent e) { m.OnShowToolbarsPopup = e; })
          .Event("OnClickItem", [](TdxBarManager& m, TdxBarClickItemEvent e) { m.OnClickItem = e; });
  // As for TdxBar, the lambda returns a reference, so that the manager's own font is changed and
  // not a copy.
  FontProperties<TdxBarManager>(info, [](TdxBarManager& m) -> TFont& { return m.Font(); });
  // Bitmaps are bitmap resources of the program, by name.
  info.Property("HelpButtonGlyph", [](TdxBarManager& m, std::string v) { m.HelpButtonGlyph().LoadFromResourceName(v); });
}

// Registers the classes the item kinds build on, bases first: TdxBarItem, then the window item and
// the sub-item on top of it, then the container item on the sub-item. The kinds derive from these
// directly or through another kind, so common properties such as Caption or OnClick are listed
// once, here.
void RegisterItemBases(TClassRegistry& r) {
  // ShortCut is read as an integer and cast, because a form stores key and modifiers as one
  // number. Glyph holds a resource name. The setters run while the form is still loading, so they
  // must cope with an item that is half filled.
  r.Register<TdxBarItem, TComponent>("TdxBarItem")
      .Reference("Action", [](TdxBarItem& i, TBasicAction* a) { i.SetAction(a); })
      .Property("Align", [](TdxBarItem& i, TdxBarItemAlign v) { i.SetAlign(v); })
      .Property("Caption", [](TdxBarItem& i, std::string v) { i.SetCaption(v); })
      .Property("Category", [](TdxBarItem& i, int v) { i.SetCategory(v); })
      .Property("Description", [](TdxBarItem& i, std::string v) { i.SetDescription(v); })
      .Property("Enabled", [](TdxBarItem& i, bool v) { i.SetEnabled(v); })
      .Property("HelpContext", [](TdxBarItem& i, int v) { i.HelpContext = v; })
      .Property("Hint", [](TdxBarItem& i, std::string v) { i.Hint = v; })
      .Property("Visible", [](TdxBarItem& i, TdxBarItemVisible v) { i.SetVisible(v); })
      .Property("ImageIndex", [](TdxBarItem& i, int v) { i.SetImageIndex(v); })
      .Property("ShortCut", [](TdxBarItem& i, int v) { i.SetShortCut(static_cast<TShortCut>(v)); })
      .Property("UnclickAfterDoing", [](TdxBarItem& i, bool v) { i.UnclickAfterDoing = v; })
      .Event("OnClick", [](TdxBarItem& i, TNotifyEvent e) { i.OnClick = e; })
      .Event("OnDestroy", [](TdxBarItem& i, TNotifyEvent e) { i.OnDestroy = e; })
      .Property("Glyph", [](TdxBarItem& i, std::string v) { i.Glyph().LoadFromResourceName(v); });
  // TdxBarEdit names this class as its base, and the combos reach it through TdxBarEdit, so Text
  // and the key events need no entry in those branches.
  r.Register<TdxBarWindowItem, TdxBarItem>("TdxBarWindowItem")
      .Property("Text", [](TdxBarWindowItem& i, std::string v) { i.SetText(v); })
      .Event("OnChange", [](TdxBarWindowItem& i, TNotifyEvent e) { i.OnChange = e; })
      .Event("OnCurChange", [](TdxBarWindowItem& i, TNotifyEvent e) { i.OnCurChange = e; })
      .Event("OnEnter", [](TdxBarWindowItem& i, TNotifyEvent e) { i.OnEnter = e; })
      .Event("OnExit", [](TdxBarWindowItem& i, TNotifyEvent e) { i.OnExit = e; })
      .Event("OnKeyDown", [](TdxBarWindowItem& i, TKeyEvent e) { i.OnKeyDown = e; })
      .Event("OnKeyUp", [](TdxBarWindowItem& i, TKeyEvent e) { i.OnKeyUp = e; })
      .Event("OnKeyPress", [](TdxBarWindowItem& i, TKeyPressEvent e) { i.OnKeyPress = e; });
  // ItemLinks is filled as it is for a bar. A sub-item is itself a TdxBarItem and can be the Item
  // of a link, which is how menus nest. DetachingBar is a plain integer, not a reference to a bar.
  r.Register<TCustomdxBarSubItem, TdxBarItem>("TCustomdxBarSubItem")
      .Property("BarSize", [](TCustomdxBarSubItem& i, int v) { i.SetBarSize(v); })
      .Property("Detachable", [](TCustomdxBarSubItem& i, bool v) { i.Detachable = v; })
      .Property("DetachingBar", [](TCustomdxBarSubItem& i, int v) { i.SetDetachingBar(v); })
      .Property("ShowCaption", [](TCustomdxBarSubItem& i, bool v) { i.SetShowCaption(v); })
      .Collection("ItemLinks", [](TCustomdxBarSubItem& i) -> TPersistent* { return i.ItemLinks().Add(); })
      .Event("OnDetaching", [](TCustomdxBarSubItem& i, TNotifyEvent e) { i.OnDetaching = e; })
      .Event("OnPaintBar", [](TCustomdxBarSubItem& i, TdxBarPaintSubMenuBarEvent e) { i.OnPaintBar = e; })
      .Event("OnCloseUp", [](TCustomdxBarSubItem& i, TNotifyEvent e) { i.OnCloseUp = e; })
      .Event("OnPopup", [](TCustomdxBarSubItem& i, TNotifyEvent e) { i.OnPopup = e; });
  // TdxBarListItem and TdxBarContainerItem derive from this class, so OnGetData is registered once
  // for both.
  r.Register<TCustomdxBarContainerItem, TCustomdxBarSubItem>("TCustomdxBarContainerItem")
      .Event("OnGetData", [](TCustomdxBarContainerItem& i, TNotifyEvent e) { i.OnGetData = e; });
}

}  // namespace

// Registers one item class of the item-kind registry with its properties.
void RegisterBarItemClassForStreaming(const std::string& name) {
  // Chooses the registration by the exact, case-sensitive class name. A name without a branch
  // falls through with nothing registered and no error, so a new item kind needs its branch here.
  // TdxBarButton, TdxBarEdit and TCustomdxBarCombo are bases of other kinds but have branches of
  // their own: a call for a derived kind doesn't register them, and the caller has to pass their
  // names as well.
  TClassRegistry& r = TClassRegistry::Get();
  if (name == "TdxBarButton") {
    // CloseSubMenuOnClick is a plain member that TdxBarButtonControl asks for when it decides
    // whether a click closes the menus. ButtonStyle, Down, Lowered and PaintStyle bear on the size
    // or look of the button's controls and go through setters.
    r.Register<TdxBarButton, TdxBarItem>(name)
        .Property("AllowAllUp", [](TdxBarButton& b, bool v) { b.SetAllowAllUp(v); })
        .Property("ButtonStyle", [](TdxBarButton& b, TdxBarButtonStyle v) { b.SetButtonStyle(v); })
        .Property("CloseSubMenuOnClick", [](TdxBarButton& b, bool v) { b.CloseSubMenuOnClick = v; })
        .Property("DropDownEnabled", [](TdxBarButton& b, bool v) { b.SetDropDownEnabled(v); })
        .Property("GroupIndex", [](TdxBarButton& b, int v) { b.SetGroupIndex(v); })
        .Property("Down", [](TdxBarButton& b, bool v) { b.SetDown(v); })
        .Reference("DropDownMenu", [](TdxBarButton& b, TdxBarPopupMenu* m) { b.SetDropDownMenu(m); })
        .Property("Lowered", [](TdxBarButton& b, bool v) { b.SetLowered(v); })
        .Property("PaintStyle", [](TdxBarButton& b, TdxBarPaintStyle v) { b.SetPaintStyle(v); });
  } else if (name == "TdxBarEdit") {
    // ReadOnly is stored as it is; the other three go through setters. The combos build on this
    // class and take these properties from it.
    r.Register<TdxBarEdit, TdxBarWindowItem>(name)
        .Property("MaxLength", [](TdxBarEdit& e, int v) { e.SetMaxLength(v); })
        .Property("ReadOnly", [](TdxBarEdit& e, bool v) { e.ReadOnly = v; })
        .Property("ShowCaption", [](TdxBarEdit& e, bool v) { e.SetShowCaption(v); })
        .Property("Width", [](TdxBarEdit& e, int v) { e.SetWidth(v); });
  } else if (name == "TCustomdxBarCombo") {
    // Adds the drop-down window to what TdxBarEdit offers. OnGetDropDownWindow and
    // OnCheckKeyForDropDownWindow have event types of their own rather than TNotifyEvent, so a
    // form's handler must have the matching signature.
    r.Register<TCustomdxBarCombo, TdxBarEdit>(name)
        .Property("ShowEditor", [](TCustomdxBarCombo& c, bool v) { c.SetShowEditor(v); })
        .Event("OnCheckKeyForDropDownWindow",
               [](TCustomdxBarCombo& c, TdxBarCheckKeyForDropDownWindowEvent e) { c.OnCheckKeyForDropDownWindow = e; })
        .Event("OnCloseUp", [](TCustomdxBarCombo& c, TNotifyEvent e) { c.OnCloseUp = e; })
        .Event("OnDropDown", [](TCustomdxBarCombo& c, TNotifyEvent e) { c.OnDropDown = e; })
        .Event("OnGetDropDownWindow",
               [](TCustomdxBarCombo& c, TdxBarGetDropDownWindowEvent e) { c.OnGetDropDownWindow = e; });
  } else if (name == "TdxBarCombo") {
    // Registered again with every start-up: its base class may have been registered anew.
    r.Register<TdxBarCustomCombo, TCustomdxBarCombo>("TdxBarCustomCombo")
        .Property("DropDownCount", [](TdxBarCustomCombo& c, int v) { c.DropDownCount = v; })
        .Property("DropDownWidth", [](TdxBarCustomCombo& c, int v) { c.DropDownWidth = v; })
        .Event("OnDrawItem", [](TdxBarCustomCombo& c, TdxBarDrawItemEvent e) { c.OnDrawItem = e; })
        .Event("OnMeasureItem", [](TdxBarCustomCombo& c, TdxBarMeasureItemEvent e) { c.OnMeasureItem = e; });
    // Follows TdxBarCustomCombo because it names that class as its base. The drop-down size and
    // the drawing events come from there.
    r.Register<TdxBarCombo, TdxBarCustomCombo>(name)
        .Property("ItemHeight", [](TdxBarCombo& c, int v) { c.ItemHeight = v; })
        .Property("Items.Strings",
                  [](TdxBarCombo& c, std::vector<std::string> v) {
                    // The form's list replaces the present one; without Clear, strings already
                    // there would be joined by those read. An empty list leaves the combo empty.
                    c.Items().Clear();
                    for (const std::string& s : v) c.Items().Add(s);
                  })
        .Property("Sorted", [](TdxBarCombo& c, bool v) { c.SetSorted(v); })
        .Property("ItemIndex", [](TdxBarCombo& c, int v) { c.SetItemIndex(v); });
  } else if (name == "TdxBarSubItem") {
    // The links and the detaching properties come from TCustomdxBarSubItem; AllowCustomizing is a
    // plain member here, as it is for TdxBar.
    r.Register<TdxBarSubItem, TCustomdxBarSubItem>(name).Property(
        "AllowCustomizing", [](TdxBarSubItem& s, bool v) { s.AllowCustomizing = v; });
  } else if (name == "TdxBarListItem") {
    // Has its own strings in Items next to the ItemLinks it takes from the sub-item base. The two
    // indexes go through setters, while ShowCheck and ShowNumbers are just stored.
    r.Register<TdxBarListItem, TCustomdxBarContainerItem>(name)
        .Property("DataIndex", [](TdxBarListItem& l, int v) { l.SetDataIndex(v); })
        .Property("ItemIndex", [](TdxBarListItem& l, int v) { l.SetItemIndex(v); })
        .Property("Items.Strings",
                  [](TdxBarListItem& l, std::vector<std::string> v) {
                    // Replaces the strings as for TdxBarCombo, so reading the property a second
                    // time doesn't double the list.
                    l.Items().Clear();
                    for (const std::string& s : v) l.Items().Add(s);
                  })
        .Property("ShowCheck", [](TdxBarListItem& l, bool v) { l.ShowCheck = v; })
        .Property("ShowNumbers", [](TdxBarListItem& l, bool v) { l.ShowNumbers = v; });
  } else if (name == "TdxBarContainerItem") {
    // Nothing to add to the container base, but the class needs a record so that its name in a
    // form can be matched to it.
    r.Register<TdxBarContainerItem, TCustomdxBarContainerItem>(name);
  } else if (name == "TdxBarQuickCustExtButton") {
    // A button under another class name: the button's properties apply, and TdxBarButton itself
    // has to be registered by a separate call. The same holds for TdxBarQuickCustItem below.
    r.Register<TdxBarQuickCustExtButton, TdxBarButton>(name);
  } else if (name == "TdxBarQuickCustItem") {
    r.Register<TdxBarQuickCustItem, TdxBarButton>(name);
  } else if (name == "TSystemMenuSubItem") {
    // Derives from the sub-item base, not from TdxBarSubItem, so the AllowCustomizing of that
    // class isn't among its properties.
    r.Register<TSystemMenuSubItem, TCustomdxBarSubItem>(name);
  }
}

// The classes of the command bars other than the item kinds (those come with start-up).
void RegisterBarsClasses() {
  // Enumerations come first, so that their names are known before a class lists a property of such
  // a type. The item kinds build on the classes of RegisterItemBases, which is why this belongs
  // before the first call of RegisterBarItemClassForStreaming.
  TClassRegistry& r = TClassRegistry::Get();
  RegisterEnums();
  RegisterLinks(r);
  RegisterBar(r);
  RegisterManager(r);
  RegisterItemBases(r);
  // These are the elements of the manager's PopupMenuLinks collection, hence the base TPersistent
  // and not TComponent. Control and PopupMenu are references to components that the form describes
  // elsewhere.
  r.Register<TdxBarPopupMenuLink, TPersistent>("TdxBarPopupMenuLink")
      .Reference("Control", [](TdxBarPopupMenuLink& l, TWinControl* c) { l.SetControl(c); })
      .Reference("PopupMenu", [](TdxBarPopupMenuLink& l, TdxBarPopupMenu* m) { l.SetPopupMenu(m); })
      .Event("OnAction", [](TdxBarPopupMenuLink& l, TdxBarPopupMenuLinkActionEvent e) { l.OnAction = e; });
  // Items arrives as a list of names and is put aside in PendingItemNames unchanged. Nothing is
  // looked up here, so an unknown name goes unnoticed at this point. Enabled and Visible go to
  // their setters at once.
  r.Register<TdxBarGroup, TComponent>("TdxBarGroup")
      .Property("Enabled", [](TdxBarGroup& g, bool v) { g.SetEnabled(v); })
      .Property("Visible", [](TdxBarGroup& g, TdxBarItemVisible v) { g.SetVisible(v); })
      .Property("Items", [](TdxBarGroup& g, std::vector<std::string> v) { g.PendingItemNames = v; });
  // The menu has the same kind of ItemLinks collection as a bar, so its entries are read through
  // the TdxBarItemLink record. The reference is kept for the font properties below.
  auto& popup = r.Register<TdxBarPopupMenu, TComponent>("TdxBarPopupMenu")
                    .Reference("BarManager", [](TdxBarPopupMenu& p, TdxBarManager* m) { p.SetBarManager(m); })
                    .Property("BarSize", [](TdxBarPopupMenu& p, int v) { p.SetBarSize(v); })
                    .Collection("ItemLinks", [](TdxBarPopupMenu& p) -> TPersistent* { return p.ItemLinks().Add(); })
                    .Property("UseOwnFont", [](TdxBarPopupMenu& p, bool v) { p.SetUseOwnFont(v); })
                    .Property("UseRecentItems", [](TdxBarPopupMenu& p, bool v) { p.SetUseRecentItems(v); })
                    .Event("OnCloseUp", [](TdxBarPopupMenu& p, TNotifyEvent e) { p.OnCloseUp = e; })
                    .Event("OnPaintBar",
                           [](TdxBarPopupMenu& p, TdxBarPaintSubMenuBarEvent e) { p.OnPaintBar = e; })
                    .Event("OnPopup", [](TdxBarPopupMenu& p, TNotifyEvent e) { p.OnPopup = e; });
  FontProperties<TdxBarPopupMenu>(popup, [](TdxBarPopupMenu& p) -> TFont& { return p.Font(); });
  // Two property names differ from the setters they reach: Align takes a TdxBarDockAlign and goes
  // to SetDockAlign, and BarManager goes to SetManager. UseOwnColor and UseOwnSunkenBorder are
  // switches apart from Color and SunkenBorder, passed on separately.
  r.Register<TdxBarDockControl, TWinControl>("TdxBarDockControl")
      .Property("Align", [](TdxBarDockControl& d, TdxBarDockAlign v) { d.SetDockAlign(v); })
      .Property("AllowDocking", [](TdxBarDockControl& d, bool v) { d.SetAllowDocking(v); })
      .Property("AllowZeroSizeInDesignTime", [](TdxBarDockControl& d, bool v) { d.AllowZeroSizeInDesignTime = v; })
      .Property("Color", [](TdxBarDockControl& d, int v) { d.SetColor(v); })
      .Property("ParentColor", [](TdxBarDockControl& d, bool v) { d.SetParentColor(v); })
      .Property("SunkenBorder", [](TdxBarDockControl& d, bool v) { d.SetSunkenBorder(v); })
      .Property("UseOwnColor", [](TdxBarDockControl& d, bool v) { d.SetUseOwnColor(v); })
      .Property("UseOwnSunkenBorder", [](TdxBarDockControl& d, bool v) { d.SetUseOwnSunkenBorder(v); })
      .Reference("BarManager", [](TdxBarDockControl& d, TdxBarManager* m) { d.SetManager(m); });
  // Has no properties of its own beyond those of TForm; the record lets a form resource name the
  // class.
  r.Register<TdxBarTempForm, TForm>("TdxBarTempForm");
}
