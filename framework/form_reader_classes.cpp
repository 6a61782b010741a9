// The framework's visual classes as form resources name them.
#include "actions.h"
#include "dialogs.h"
#include "form.h"
#include "form_reader.h"
#include "image_control.h"
#include "imagelist.h"
#include "listview.h"
#include "menus.h"
#include "notebook.h"
#include "pagecontrol.h"
#include "stdctrls.h"
#include "timer.h"
#include "treeview.h"

namespace {
// These lists hold the value names of the set properties registered below, whose setters receive
// the whole set as one unsigned. A list carries no numbers, so the place of a name is its only
// link to a bit, and the order must agree with the bits the receiving class uses. The vectors are
// built during this file's static initialisation. RegisterFrameworkClasses must therefore not be
// called from a static initialiser in another file, which could run before they exist.
const std::vector<std::string> kFontStyles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
// Used by BorderIcons of TCustomForm. A name inserted in the middle shifts those behind it: one
// put before biMaximize would move biMaximize from third to fourth place, and forms that name it
// would set a different bit.
const std::vector<std::string> kBorderIcons = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
// Used by Options of TOpenDialog and, through that base, by TSaveDialog. That is why
// ofFileMustExist and ofOverwritePrompt share one list.
const std::vector<std::string> kOpenOptions = {"ofReadOnly",      "ofOverwritePrompt", "ofHideReadOnly",
                                               "ofNoChangeDir",   "ofAllowMultiSelect", "ofPathMustExist",
                                               "ofFileMustExist", "ofCreatePrompt",     "ofNoReadOnlyReturn"};

// Gives the enum types that the properties below take their names in form text. A call passes only
// the type and a list of strings, so a name is tied to its enumerator by position alone. When an
// enum gains, loses or reorders a value, its list here must change in the same way, because
// nothing in these calls lets the compiler compare the two.
void RegisterEnums() {
  TEnumNames::Register<TAlign>({"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
  // The order is that of the enum, not the order on screen: taCenter is third. Moving it between
  // the other two would make a form's taCenter select the second value, which belongs to
  // taRightJustify.
  TEnumNames::Register<TAlignment>({"taLeftJustify", "taRightJustify", "taCenter"});
  // bsNone and bsSingle are registered again for TBorderStyle further down. The lists are kept per
  // type, so the type of the setter's parameter decides which one applies: BorderStyle of a form
  // uses this list, BorderStyle of a panel the shorter one.
  TEnumNames::Register<TFormBorderStyle>({"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
  TEnumNames::Register<TPosition>({"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                                   "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
  TEnumNames::Register<TWindowState>({"wsNormal", "wsMinimized", "wsMaximized"});
  TEnumNames::Register<TFormStyle>({"fsNormal", "fsStayOnTop"});
  TEnumNames::Register<TBevelCut>({"bvNone", "bvLowered", "bvRaised", "bvSpace"});
  TEnumNames::Register<TScrollStyle>({"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
  // The third value can be reached only through the State property of a check box, since Checked
  // is a bool and can express just two.
  TEnumNames::Register<TCheckBoxState>({"cbUnchecked", "cbChecked", "cbGrayed"});
  TEnumNames::Register<TComboBoxStyle>({"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed"});
  TEnumNames::Register<TListBoxStyle>({"lbStandard", "lbOwnerDrawFixed"});
  TEnumNames::Register<TViewStyle>({"vsIcon", "vsSmallIcon", "vsList", "vsReport"});
  TEnumNames::Register<TBiDiMode>({"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
  TEnumNames::Register<TBorderStyle>({"bsNone", "bsSingle"});
}

// A size limit read from a form; the present size is brought within it at once.
template <int TSizeConstraints::*Limit>
void SetLimit(TControl& control, int value) {
  // Limit is a pointer to a member fixed at compile time, so one function serves the four limits.
  // SetLimit<&TSizeConstraints::MinWidth>(c, 320) stores 320 in c.Constraints.MinWidth and leaves
  // the other three alone.
  control.Constraints.*Limit = value;
  // ApplyConstraints takes no argument, so the new limit has to be stored first; called earlier,
  // it would work with the old one.
  control.ApplyConstraints();
}

// Properties every control has (also the nested Font and Constraints).
void ControlProperties(TClassInfo& info) {
  // The type of a lambda's second parameter states what kind of value the property takes, so
  // changing it changes what a form may write. Dotted names such as Font.Height are plain keys of
  // the control itself, and no class is registered here for the font or the constraints. Caption
  // and Text both end in SetText, so if a form gives both, the one applied last stays.
  // ParentShowHint, Tag and the events are stored straight into members, while the others go
  // through setters or SetLimit.
  info.Property("Left", [](TControl& c, int v) { c.SetLeft(v); })
      .Property("Top", [](TControl& c, int v) { c.SetTop(v); })
      .Property("Width", [](TControl& c, int v) { c.SetWidth(v); })
      .Property("Height", [](TControl& c, int v) { c.SetHeight(v); })
      .Property("ClientWidth", [](TControl& c, int v) { c.SetClientWidth(v); })
      .Property("ClientHeight", [](TControl& c, int v) { c.SetClientHeight(v); })
      .Property("Align", [](TControl& c, TAlign v) { c.SetAlign(v); })
      .Set("Anchors", {"akLeft", "akTop", "akRight", "akBottom"}, [](TControl& c, unsigned v) { c.SetAnchors(v); })
      .Property("Constraints.MinWidth", [](TControl& c, int v) { SetLimit<&TSizeConstraints::MinWidth>(c, v); })
      .Property("Constraints.MinHeight", [](TControl& c, int v) { SetLimit<&TSizeConstraints::MinHeight>(c, v); })
      .Property("Constraints.MaxWidth", [](TControl& c, int v) { SetLimit<&TSizeConstraints::MaxWidth>(c, v); })
      .Property("Constraints.MaxHeight", [](TControl& c, int v) { SetLimit<&TSizeConstraints::MaxHeight>(c, v); })
      .Property("BiDiMode", [](TControl& c, TBiDiMode v) { c.SetBiDiMode(v); })
      .Property("ParentBiDiMode", [](TControl& c, bool v) { c.SetParentBiDiMode(v); })
      .Property("Visible", [](TControl& c, bool v) { c.SetVisible(v); })
      .Property("Enabled", [](TControl& c, bool v) { c.SetEnabled(v); })
      .Property("Caption", [](TControl& c, std::string v) { c.SetText(v); })
      .Property("Text", [](TControl& c, std::string v) { c.SetText(v); })
      .Property("Color", [](TControl& c, int v) { c.SetColor(v); })
      .Property("ParentColor", [](TControl& c, bool v) { c.SetParentColor(v); })
      .Property("ParentFont", [](TControl& c, bool v) { c.SetParentFont(v); })
      .Property("Hint", [](TControl& c, std::string v) { c.SetHint(v); })
      .Property("ShowHint", [](TControl& c, bool v) { c.SetShowHint(v); })
      .Property("ParentShowHint", [](TControl& c, bool v) { c.ParentShowHint = v; })
      .Property("Tag", [](TControl& c, int v) { c.Tag = v; })
      .Property("Font.Name", [](TControl& c, std::string v) { c.Font().SetName(v); })
      .Property("Font.Height", [](TControl& c, int v) { c.Font().SetHeight(v); })
      .Property("Font.Size", [](TControl& c, int v) { c.Font().SetSize(v); })
      .Property("Font.Color", [](TControl& c, int v) { c.Font().SetColor(v); })
      .Property("Font.Charset", [](TControl& c, int v) { c.Font().SetCharset(v); })
      .Set("Font.Style", kFontStyles, [](TControl& c, unsigned v) { c.Font().SetStyle(v); })
      .Reference("PopupMenu", [](TControl& c, TPopupMenu* m) { c.SetPopupMenu(m); })
      .Event("OnClick", [](TControl& c, TNotifyEvent e) { c.OnClick = e; })
      .Event("OnDblClick", [](TControl& c, TNotifyEvent e) { c.OnDblClick = e; })
      .Event("OnResize", [](TControl& c, TNotifyEvent e) { c.OnResize = e; })
      .Event("OnMouseDown", [](TControl& c, TMouseEvent e) { c.OnMouseDown = e; })
      .Event("OnMouseUp", [](TControl& c, TMouseEvent e) { c.OnMouseUp = e; })
      .Event("OnMouseMove", [](TControl& c, TMouseMoveEvent e) { c.OnMouseMove = e; })
      .Event("OnContextPopup", [](TControl& c, TContextPopupEvent e) { c.OnContextPopup = e; });
}
}  // namespace

// Fills the registry with the framework's classes. The first template argument is the class, the
// second its base, and the string is the name used in form text. Properties are listed only on the
// class that introduces them and found through the base: for a TPanel with Align = alClient,
// neither TPanel nor TCustomPanel, TCustomControl or TWinControl lists Align, and the entry comes
// from TControl. Bases are registered before the classes that name them, and a new class should
// keep to that order.
void RegisterFrameworkClasses(TClassRegistry& r) {
  // Runs first, so the enum names are in place before a property with an enum type is registered.
  RegisterEnums();
  // The root of the hierarchy, hence void in the place of the base.
  r.Register<TPersistent, void>("TPersistent");
  // Tag set here serves the components that are not controls, such as timers, menus and dialogs.
  // TControl registers a Tag entry of its own.
  r.Register<TComponent, TPersistent>("TComponent").Property("Tag", [](TComponent& c, int v) { c.Tag = v; });
  // The two events are stored on the action and not run while it is being registered or assigned.
  r.Register<TBasicAction, TComponent>("TBasicAction")
      .Event("OnExecute", [](TBasicAction& a, TNotifyEvent e) { a.OnExecute = e; })
      .Event("OnUpdate", [](TBasicAction& a, TNotifyEvent e) { a.OnUpdate = e; });
  // Actions descend from TComponent and not from TControl, so Caption, Enabled, Hint and Visible
  // have to be listed again here with the action's own setters. ShortCut is taken as an int and
  // cast to TShortCut.
  r.Register<TCustomAction, TBasicAction>("TCustomAction")
      .Property("Caption", [](TCustomAction& a, std::string v) { a.SetCaption(v); })
      .Property("Checked", [](TCustomAction& a, bool v) { a.SetChecked(v); })
      .Property("Enabled", [](TCustomAction& a, bool v) { a.SetEnabled(v); })
      .Property("HelpContext", [](TCustomAction& a, int v) { a.SetHelpContext(v); })
      .Property("Hint", [](TCustomAction& a, std::string v) { a.SetHint(v); })
      .Property("ImageIndex", [](TCustomAction& a, int v) { a.SetImageIndex(v); })
      .Property("ShortCut", [](TCustomAction& a, int v) { a.SetShortCut(static_cast<TShortCut>(v)); })
      .Property("Visible", [](TCustomAction& a, bool v) { a.SetVisible(v); });
  r.Register<TAction, TCustomAction>("TAction");
  // Register returns the class's entry, and ControlProperties adds the common properties to it.
  // They are attached once, here, and reach the other controls through their bases.
  ControlProperties(r.Register<TControl, TComponent>("TControl"));
  // Focus and keyboard entries start at this level. A class registered directly under TControl,
  // such as TImage, therefore has no TabStop, TabOrder or OnKeyDown.
  r.Register<TWinControl, TControl>("TWinControl")
      .Property("TabStop", [](TWinControl& c, bool v) { c.SetTabStop(v); })
      .Property("TabOrder", [](TWinControl& c, int v) { c.SetTabOrder(v); })
      .Event("OnEnter", [](TWinControl& c, TNotifyEvent e) { c.OnEnter = e; })
      .Event("OnExit", [](TWinControl& c, TNotifyEvent e) { c.OnExit = e; })
      .Event("OnKeyDown", [](TWinControl& c, TKeyEvent e) { c.OnKeyDown = e; })
      .Event("OnKeyUp", [](TWinControl& c, TKeyEvent e) { c.OnKeyUp = e; })
      .Event("OnKeyPress", [](TWinControl& c, TKeyPressEvent e) { c.OnKeyPress = e; });
  // Adds nothing of its own but must be registered, since panels, group boxes, tab sheets,
  // notebooks and pages name it as their base.
  r.Register<TCustomControl, TWinControl>("TCustomControl");

  // Holds what a form adds to a windowed control; its Caption, size and font come from TControl.
  // Position, FormStyle and KeyPreview are written straight into members, so no setter reacts to
  // them, whereas BorderStyle, BorderIcons, WindowState and ActiveControl go through setters.
  // OnCreate is only stored by this entry.
  r.Register<TCustomForm, TWinControl>("TCustomForm")
      .Property("BorderStyle", [](TCustomForm& f, TFormBorderStyle v) { f.SetBorderStyle(v); })
      .Set("BorderIcons", kBorderIcons, [](TCustomForm& f, unsigned v) { f.SetBorderIcons(v); })
      .Property("Position", [](TCustomForm& f, TPosition v) { f.Position = v; })
      .Property("FormStyle", [](TCustomForm& f, TFormStyle v) { f.FormStyle = v; })
      .Property("WindowState", [](TCustomForm& f, TWindowState v) { f.SetWindowState(v); })
      .Property("KeyPreview", [](TCustomForm& f, bool v) { f.KeyPreview = v; })
      .Reference("ActiveControl", [](TCustomForm& f, TWinControl* c) { f.SetActiveControl(c); })
      .Event("OnCreate", [](TCustomForm& f, TNotifyEvent e) { f.OnCreate = e; })
      .Event("OnDestroy", [](TCustomForm& f, TNotifyEvent e) { f.OnDestroy = e; })
      .Event("OnShow", [](TCustomForm& f, TNotifyEvent e) { f.OnShow = e; })
      .Event("OnHide", [](TCustomForm& f, TNotifyEvent e) { f.OnHide = e; })
      .Event("OnActivate", [](TCustomForm& f, TNotifyEvent e) { f.OnActivate = e; })
      .Event("OnDeactivate", [](TCustomForm& f, TNotifyEvent e) { f.OnDeactivate = e; })
      .Event("OnCloseQuery", [](TCustomForm& f, TCloseQueryEvent e) { f.OnCloseQuery = e; })
      .Event("OnClose", [](TCustomForm& f, TCloseEvent e) { f.OnClose = e; });
  // Takes everything from TCustomForm. A program's own form classes, such as the TFormMain of a
  // form text, are not registered in this function.
  r.Register<TForm, TCustomForm>("TForm");

  // The label stands under TWinControl here, so it also accepts TabStop, TabOrder and the key
  // events. FocusControl is a reference: the form names another component, and the setter receives
  // it as a TWinControl pointer.
  r.Register<TLabel, TWinControl>("TLabel")
      .Property("Alignment", [](TLabel& l, TAlignment v) { l.SetAlignment(v); })
      .Property("AutoSize", [](TLabel& l, bool v) { l.SetAutoSize(v); })
      .Property("WordWrap", [](TLabel& l, bool v) { l.SetWordWrap(v); })
      .Property("Transparent", [](TLabel& l, bool v) { l.SetTransparent(v); })
      .Property("ShowAccelChar", [](TLabel& l, bool v) { l.ShowAccelChar = v; })
      .Reference("FocusControl", [](TLabel& l, TWinControl* c) { l.FocusControl = c; });
  // The bevel, border and alignment entries sit on this class rather than on TPanel, so another
  // class registered with TCustomPanel as its base would have them too.
  r.Register<TCustomPanel, TCustomControl>("TCustomPanel")
      .Property("BevelOuter", [](TCustomPanel& p, TBevelCut v) { p.SetBevelOuter(v); })
      .Property("BevelInner", [](TCustomPanel& p, TBevelCut v) { p.SetBevelInner(v); })
      .Property("BevelWidth", [](TCustomPanel& p, int v) { p.SetBevelWidth(v); })
      .Property("BorderWidth", [](TCustomPanel& p, int v) { p.SetBorderWidth(v); })
      .Property("Alignment", [](TCustomPanel& p, TAlignment v) { p.Alignment = v; })
      .Property("BorderStyle", [](TCustomPanel& p, TBorderStyle v) { p.SetBorderStyle(v); });
  r.Register<TPanel, TCustomPanel>("TPanel");
  r.Register<TGroupBox, TCustomControl>("TGroupBox");
  // A common base with no entries of its own; buttons, check boxes and radio buttons each list
  // what they need.
  r.Register<TButtonControl, TWinControl>("TButtonControl");
  r.Register<TButton, TButtonControl>("TButton")
      .Property("Default", [](TButton& b, bool v) { b.SetDefault(v); })
      .Property("Cancel", [](TButton& b, bool v) { b.Cancel = v; })
      .Property("ModalResult", [](TButton& b, int v) { b.ModalResult = v; });
  // Checked and State describe the same box through different setters, so a form should normally
  // give one of them; if both are given, the later assignment has the last word.
  r.Register<TCheckBox, TButtonControl>("TCheckBox")
      .Property("Checked", [](TCheckBox& c, bool v) { c.SetChecked(v); })
      .Property("State", [](TCheckBox& c, TCheckBoxState v) { c.SetState(v); })
      .Property("AllowGrayed", [](TCheckBox& c, bool v) { c.AllowGrayed = v; });
  r.Register<TRadioButton, TButtonControl>("TRadioButton")
      .Property("Checked", [](TRadioButton& c, bool v) { c.SetChecked(v); });
  // PasswordChar is written as a string but stored as one char. An empty string passes '\0', '*'
  // passes '*', and of a longer string only the first char is used. The handler parameter of
  // OnChange is called h because e already names the edit.
  r.Register<TCustomEdit, TWinControl>("TCustomEdit")
      .Property("MaxLength", [](TCustomEdit& e, int v) { e.SetMaxLength(v); })
      .Property("ReadOnly", [](TCustomEdit& e, bool v) { e.SetReadOnly(v); })
      .Property("AutoSelect", [](TCustomEdit& e, bool v) { e.AutoSelect = v; })
      .Property("PasswordChar", [](TCustomEdit& e, std::string v) { e.SetPasswordChar(v.empty() ? '\0' : v[0]); })
      .Event("OnChange", [](TCustomEdit& e, TNotifyEvent h) { e.OnChange = h; });
  r.Register<TEdit, TCustomEdit>("TEdit");
  // Lines.Strings hands the whole list to SetLines in one call, unlike the item lists of the combo
  // box and list box below, which are added one string at a time.
  r.Register<TMemo, TCustomEdit>("TMemo")
      .Property("Lines.Strings", [](TMemo& m, std::vector<std::string> v) { m.SetLines(v); })
      .Property("ScrollBars", [](TMemo& m, TScrollStyle v) { m.SetScrollBars(v); })
      .Property("WordWrap", [](TMemo& m, bool v) { m.SetWordWrap(v); })
      .Property("WantReturns", [](TMemo& m, bool v) { m.WantReturns = v; })
      .Property("WantTabs", [](TMemo& m, bool v) { m.WantTabs = v; });
  r.Register<TComboBox, TWinControl>("TComboBox")
      .Property("Items.Strings", [](TComboBox& c, std::vector<std::string> v) {
        // The strings are appended and nothing is cleared first. A combo box that already holds
        // two items and reads three more is asked to add those three to the two, so applying the
        // same description twice adds its items twice.
        for (const auto& item : v) c.Items().Add(item);
      })
      .Property("ItemIndex", [](TComboBox& c, int v) { c.SetItemIndex(v); })
      .Property("Style", [](TComboBox& c, TComboBoxStyle v) { c.SetStyle(v); })
      .Property("DropDownCount", [](TComboBox& c, int v) { c.DropDownCount = v; })
      .Property("Sorted", [](TComboBox& c, bool v) { c.SetSorted(v); })
      .Event("OnChange", [](TComboBox& c, TNotifyEvent e) { c.OnChange = e; })
      .Event("OnSelect", [](TComboBox& c, TNotifyEvent e) { c.OnSelect = e; });
  // ItemIndex refers to a position among the items, so it is meaningful only once Items.Strings
  // has been applied; in a form text the items belong before it.
  r.Register<TListBox, TWinControl>("TListBox")
      .Property("Items.Strings", [](TListBox& l, std::vector<std::string> v) {
        // Appends as the combo box does, keeping whatever the list already holds.
        for (const auto& item : v) l.Items().Add(item);
      })
      .Property("ItemIndex", [](TListBox& l, int v) { l.SetItemIndex(v); })
      .Property("MultiSelect", [](TListBox& l, bool v) { l.SetMultiSelect(v); })
      .Property("Style", [](TListBox& l, TListBoxStyle v) { l.SetStyle(v); })
      .Property("ItemHeight", [](TListBox& l, int v) { l.SetItemHeight(v); })
      .Property("Sorted", [](TListBox& l, bool v) { l.SetSorted(v); })
      .Event("OnDrawItem", [](TListBox& l, TDrawItemEvent e) { l.OnDrawItem = e; });

  // A column is a TPersistent and not a TComponent, so it has no Tag entry. Its properties are
  // those an item of the Columns collection of TListView can carry.
  r.Register<TListColumn, TPersistent>("TListColumn")
      .Property("Caption", [](TListColumn& c, std::string v) { c.SetCaption(v); })
      .Property("Width", [](TListColumn& c, int v) { c.SetWidth(v); })
      .Property("Alignment", [](TListColumn& c, TAlignment v) { c.SetAlignment(v); })
      .Property("MinWidth", [](TListColumn& c, int v) { c.MinWidth = v; })
      .Property("MaxWidth", [](TListColumn& c, int v) { c.MaxWidth = v; })
      .Property("AutoSize", [](TListColumn& c, bool v) { c.SetAutoSize(v); });
  // The Columns function is a factory, not a setter: a call adds one new column to the view and
  // returns it for its properties to be filled in. Three items in a form thus mean three calls and
  // three added columns. The result is typed TPersistent, the base under which TListColumn is
  // registered.
  r.Register<TListView, TWinControl>("TListView")
      .Collection("Columns", [](TListView& v) -> TPersistent* { return v.Columns().Add(); })
      .Property("ViewStyle", [](TListView& v, TViewStyle s) { v.SetViewStyle(s); })
      .Property("ReadOnly", [](TListView& v, bool b) { v.ReadOnly = b; })
      .Property("RowSelect", [](TListView& v, bool b) { v.SetRowSelect(b); })
      .Property("GridLines", [](TListView& v, bool b) { v.SetGridLines(b); })
      .Property("MultiSelect", [](TListView& v, bool b) { v.SetMultiSelect(b); })
      .Property("HideSelection", [](TListView& v, bool b) { v.SetHideSelection(b); })
      .Property("ShowColumnHeaders", [](TListView& v, bool b) { v.SetShowColumnHeaders(b); })
      .Reference("LargeImages", [](TListView& v, TImageList* i) { v.SetLargeImages(i); })
      .Reference("SmallImages", [](TListView& v, TImageList* i) { v.SetSmallImages(i); })
      .Event("OnSelectItem", [](TListView& v, TLVSelectItemEvent e) { v.OnSelectItem = e; })
      .Event("OnColumnClick", [](TListView& v, TLVColumnClickEvent e) { v.OnColumnClick = e; })
      .Event("OnChange", [](TListView& v, TNotifyEvent e) { v.OnChange = e; });
  // The display switches, from ReadOnly to HotTrack, are stored directly in members, while Indent
  // and both image lists go through setters. OnExpanding and OnCollapsing share one event type,
  // and OnChange and OnExpanded share another, so a handler must match the type of the event it is
  // bound to.
  r.Register<TTreeView, TWinControl>("TTreeView")
      .Property("ReadOnly", [](TTreeView& v, bool b) { v.ReadOnly = b; })
      .Property("ShowLines", [](TTreeView& v, bool b) { v.ShowLines = b; })
      .Property("ShowRoot", [](TTreeView& v, bool b) { v.ShowRoot = b; })
      .Property("ShowButtons", [](TTreeView& v, bool b) { v.ShowButtons = b; })
      .Property("HideSelection", [](TTreeView& v, bool b) { v.HideSelection = b; })
      .Property("RowSelect", [](TTreeView& v, bool b) { v.RowSelect = b; })
      .Property("HotTrack", [](TTreeView& v, bool b) { v.HotTrack = b; })
      .Property("Indent", [](TTreeView& v, int i) { v.SetIndent(i); })
      .Reference("Images", [](TTreeView& v, TImageList* i) { v.SetImages(i); })
      .Reference("StateImages", [](TTreeView& v, TImageList* i) { v.SetStateImages(i); })
      .Event("OnChange", [](TTreeView& v, TTVChangedEvent e) { v.OnChange = e; })
      .Event("OnExpanding", [](TTreeView& v, TTVExpandingEvent e) { v.OnExpanding = e; })
      .Event("OnCollapsing", [](TTreeView& v, TTVExpandingEvent e) { v.OnCollapsing = e; })
      .Event("OnExpanded", [](TTreeView& v, TTVChangedEvent e) { v.OnExpanded = e; });
  // ActivePage is a reference to a TTabSheet component, unlike the property of the same name on
  // TNotebook, which is a string.
  r.Register<TPageControl, TWinControl>("TPageControl")
      .Reference("ActivePage", [](TPageControl& p, TTabSheet* s) { p.SetActivePage(s); })
      .Property("TabMinWidth", [](TPageControl& p, int v) { p.SetTabMinWidth(v); })
      .Event("OnChange", [](TPageControl& p, TNotifyEvent e) { p.OnChange = e; })
      .Event("OnChanging", [](TPageControl& p, TTabChangingEvent e) { p.OnChanging = e; });
  // PageIndex on a sheet is the sheet's own place among the pages; on TNotebook the same name goes
  // to the notebook itself.
  r.Register<TTabSheet, TCustomControl>("TTabSheet")
      .Property("PageIndex", [](TTabSheet& s, int v) { s.SetPageIndex(v); })
      .Property("TabVisible", [](TTabSheet& s, bool v) { s.SetTabVisible(v); });

  // The page can be chosen by number through PageIndex or by string through ActivePage. Both act
  // on the notebook, so the one applied last decides.
  r.Register<TNotebook, TCustomControl>("TNotebook")
      .Property("PageIndex", [](TNotebook& n, int v) { n.SetPageIndex(v); })
      .Property("ActivePage", [](TNotebook& n, std::string v) { n.SetActivePage(v); })
      .Event("OnPageChanged", [](TNotebook& n, TNotifyEvent e) { n.OnPageChanged = e; });
  r.Register<TPage, TCustomControl>("TPage");
  // Registered under TControl, which gives it position, size and mouse events but none of the
  // focus or keyboard entries. Both picture properties take a string and pass it to a loader, so
  // the form text itself carries no image data.
  r.Register<TImage, TControl>("TImage")
      .Property("Center", [](TImage& i, bool v) { i.SetCenter(v); })
      .Property("Stretch", [](TImage& i, bool v) { i.SetStretch(v); })
      // The picture: a bitmap resource of the program.
      .Property("BitmapResource", [](TImage& i, std::string v) { i.LoadBitmapResource(v); })
      .Property("PictureResource", [](TImage& i, std::string v) { i.LoadPictureResource(v); });

  // A menu item is a component and not a control, so Caption, Enabled, Visible, Hint and OnClick
  // are listed here separately, and control properties such as Left or Font.Name do not exist for
  // it.
  r.Register<TMenuItem, TComponent>("TMenuItem")
      .Property("Caption", [](TMenuItem& m, std::string v) { m.SetCaption(v); })
      .Property("ShortCut", [](TMenuItem& m, int v) { m.SetShortCut(static_cast<TShortCut>(v)); })
      .Property("Enabled", [](TMenuItem& m, bool v) { m.SetEnabled(v); })
      .Property("Visible", [](TMenuItem& m, bool v) { m.SetVisible(v); })
      .Property("Checked", [](TMenuItem& m, bool v) { m.SetChecked(v); })
      .Property("Default", [](TMenuItem& m, bool v) { m.SetDefault(v); })
      .Property("ImageIndex", [](TMenuItem& m, int v) { m.ImageIndex = v; })
      .Property("Hint", [](TMenuItem& m, std::string v) { m.Hint = v; })
      .Event("OnClick", [](TMenuItem& m, TNotifyEvent e) { m.OnClick = e; });
  // Images is registered on the common base, so main menus and popup menus both accept it.
  r.Register<TMenu, TComponent>("TMenu").Reference("Images", [](TMenu& m, TImageList* i) { m.Images = i; });
  r.Register<TMainMenu, TMenu>("TMainMenu");
  r.Register<TPopupMenu, TMenu>("TPopupMenu")
      .Property("AutoPopup", [](TPopupMenu& m, bool v) { m.AutoPopup = v; })
      .Event("OnPopup", [](TPopupMenu& m, TNotifyEvent e) { m.OnPopup = e; });

  // Other components point to a list of this class by reference: Images of menus and tree views,
  // LargeImages and SmallImages of list views.
  r.Register<TImageList, TComponent>("TImageList")
      .Property("Width", [](TImageList& l, int v) { l.SetWidth(v); })
      .Property("Height", [](TImageList& l, int v) { l.SetHeight(v); })
      .Property("BkColor", [](TImageList& l, int v) { l.BkColor = v; })
      // The pictures: a strip bitmap resource of the program.
      .Property("Strip", [](TImageList& l, std::string v) { l.LoadStripResource(v); });
  // OnTimer goes through SetOnTimer, while the other events in this function are assigned to a
  // member directly; a change to the timer should keep using the setter. Interval is read as an
  // int and cast to unsigned, so a form should give it a value that is not negative.
  r.Register<TTimer, TComponent>("TTimer")
      .Property("Enabled", [](TTimer& t, bool v) { t.SetEnabled(v); })
      .Property("Interval", [](TTimer& t, int v) { t.SetInterval(static_cast<unsigned>(v)); })
      .Event("OnTimer", [](TTimer& t, TNotifyEvent e) { t.SetOnTimer(e); });
  // Options replaces the dialog's whole set instead of adding to it. A form that lists only
  // ofFileMustExist leaves just that option on, whatever the dialog had before. The properties are
  // plain members, so assigning them runs no setter.
  r.Register<TOpenDialog, TComponent>("TOpenDialog")
      .Property("Title", [](TOpenDialog& d, std::string v) { d.Title = v; })
      .Property("Filter", [](TOpenDialog& d, std::string v) { d.Filter = v; })
      .Property("FilterIndex", [](TOpenDialog& d, int v) { d.FilterIndex = v; })
      .Property("DefaultExt", [](TOpenDialog& d, std::string v) { d.DefaultExt = v; })
      .Property("FileName", [](TOpenDialog& d, std::string v) { d.FileName = v; })
      .Property("InitialDir", [](TOpenDialog& d, std::string v) { d.InitialDir = v; })
      .Set("Options", kOpenOptions, [](TOpenDialog& d, unsigned v) { d.Options = v; });
  // Adds nothing, and so takes the title, filter, file name and options entries from TOpenDialog.
  r.Register<TSaveDialog, TOpenDialog>("TSaveDialog");
}
