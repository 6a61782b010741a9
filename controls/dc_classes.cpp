/*
 * Describes the edit-control library to the form reader and then tells the library which of those
 * classes edit which property type. RegisterDCClasses is the only entry point and runs two phases
 * in a fixed order: RegisterFormClasses fills the class registry, and RegisterEditorClasses looks
 * the same classes up there by name. Property sets that recur, such as those of a button or of
 * drag and drop, come from helpers that add them to a given class description. The lambdas stored
 * here run later, when a form is read.
 */
#include "controls/dc_classes.h"

#include "controls/dc_class_registry.h"
#include "controls/dc_dir_edit.h"
#include "controls/dc_file_system.h"
#include "controls/dc_inner_edit.h"
#include "controls/dc_path_dialog.h"
#include "controls/dc_popup_list.h"
#include "controls/dc_popup_variants.h"
#include "controls/dc_value_editors.h"
#include "framework/cursors.h"
#include "framework/form_reader_registry.h"

namespace {

// Accepts a cursor by name or by number. An identifier known to IdentToCursor gives its cursor;
// anything else, including an unknown identifier, goes through the integer conversion, so the
// number 5 becomes cursor 5.
TCursor CursorValue(const TFormValue& value, TFormReadContext& context) {
  TCursor cursor = crDefault;
  if (value.kind == TFormValue::kIdent && IdentToCursor(value.text, cursor)) return cursor;
  return static_cast<TCursor>(form_values::Convert<int>(value, context));
}

// The properties of one embedded button, under its prefix ("Button1.").
void ButtonProperties(TClassInfo& info, const std::string& prefix, TButtonParams& (*params)(TCustomDCEdit&)) {
  // One helper serves both buttons: the prefix makes the key, "Button1." and "Width" giving
  // "Button1.Width", and params picks the button. Each lambda captures params by value, as a plain
  // function pointer, so it stays valid after this function returns and is called with the actual
  // control when a value is read.
  info.Property(prefix + "Width", [params](TCustomDCEdit& e, int v) { params(e).SetWidth(v); })
      .Raw(prefix + "Cursor",
           [params](TPersistent& object, const TFormValue& value, TFormReadContext& context) {
             // Raw passes the object as TPersistent and the value unconverted, which CursorValue
             // needs to tell names from numbers. The cast relies on info describing TCustomDCEdit
             // or a class derived from it.
             params(static_cast<TCustomDCEdit&>(object)).Cursor = CursorValue(value, context);
           })
      .Property(prefix + "Kind", [params](TCustomDCEdit& e, TButtonKind v) { params(e).SetKind(v); })
      .Property(prefix + "Hint", [params](TCustomDCEdit& e, std::string v) { params(e).SetHint(v); })
      .Property(prefix + "NumGlyphs", [params](TCustomDCEdit& e, int v) { params(e).SetNumGlyphs(v); })
      .Property(prefix + "ParentShowHint", [params](TCustomDCEdit& e, bool v) { params(e).SetParentShowHint(v); })
      .Property(prefix + "ShowHint", [params](TCustomDCEdit& e, bool v) { params(e).SetShowHint(v); })
      .Property(prefix + "Visible", [params](TCustomDCEdit& e, bool v) { params(e).SetVisible(v); })
      // The glyph: a bitmap resource of the program, by name.
      .Property(prefix + "Glyph", [params](TCustomDCEdit& e, std::string v) {
        // The local bitmap lives only until the lambda ends; the button receives the picture
        // through SetGlyph.
        TBitmap glyph;
        glyph.LoadFromResourceName(v);
        params(e).SetGlyph(glyph);
      });
}

// The drag-and-drop and docking settings (kept for the form; DragDock of T).
template <class T>
void DragDockProperties(TClassInfo& info) {
  // Works for a class T that has a public DragDock member with these fields. The values are only
  // stored there, and setting an event replaces the handler stored before.
  info.Property("DragKind", [](T& c, TDragKind v) { c.DragDock.DragKind = v; })
      .Raw("DragCursor",
           [](TPersistent& object, const TFormValue& value, TFormReadContext& context) {
             // The cast is unchecked, so T must be the class that info was registered for, or one
             // of its bases.
             static_cast<T&>(object).DragDock.DragCursor = CursorValue(value, context);
           })
      .Property("DragMode", [](T& c, TDragMode v) { c.DragDock.DragMode = v; })
      .Event("OnDragDrop", [](T& c, TDragDropEvent e) { c.DragDock.OnDragDrop = e; })
      .Event("OnDragOver", [](T& c, TDragOverEvent e) { c.DragDock.OnDragOver = e; })
      .Event("OnEndDock", [](T& c, TEndDockEvent e) { c.DragDock.OnEndDock = e; })
      .Event("OnStartDock", [](T& c, TStartDockEvent e) { c.DragDock.OnStartDock = e; })
      .Event("OnEndDrag", [](T& c, TEndDragEvent e) { c.DragDock.OnEndDrag = e; })
      .Event("OnStartDrag", [](T& c, TStartDragEvent e) { c.DragDock.OnStartDrag = e; });
}

// Registers enum names first, then the edit controls, then the parts they are built from: inner
// editors, drop-down lists, value holders, file systems and the path dialog. RegisterEditorClasses
// finds several of these by their exact names, so a name changed here has to change there too.
void RegisterFormClasses(TClassRegistry& r) {
  TEnumNames::Register<TDragKind>({"dkDrag", "dkDock"});
  TEnumNames::Register<TDragMode>({"dmManual", "dmAutomatic"});
  TEnumNames::Register<TEditBorderStyle>({"bsNone", "bsSingle"});
  // The value type of the "Kind" property that ButtonProperties adds for each of the two buttons.
  TEnumNames::Register<TButtonKind>({"bkCustom", "bkDropDown", "bkDots"});
  TEnumNames::Register<TFrameBorderStyle>({"fbsSunkenBorder", "fbsRaisedBorder", "fbsSunkenLine", "fbsRaisedLine",
                                           "fbsLine", "fbsLineBorder", "fbsSunkenSingle", "fbsRaisedSingle",
                                           "fbsNone"});
  // The value type of the Root property of TDCPathDialog, registered near the end of this
  // function.
  TEnumNames::Register<TDCPathDialogRoot>({"pdrNone", "pdrBitBucket", "pdrControls", "pdrDesktop",
                                           "pdrDesktopDirectory", "pdrDrives", "pdrFonts", "pdrNetHood",
                                           "pdrNetwork", "pdrPersonal", "pdrPrinters", "pdrPrograms", "pdrRecent",
                                           "pdrSendto", "pdrStartmenu", "pdrStartup", "pdrTemplates"});

  // The reference is kept because the description is extended in several steps: the chain below,
  // then the drag-and-drop settings, then one set of properties for each button.
  TClassInfo& edit = r.Register<TCustomDCEdit, TCustomControl>("TCustomDCEdit");
  // Most values go through setters, while ParentCtl3D, HelpContext, Version and the events are
  // stored directly in fields.
  edit.Property("BorderStyle", [](TCustomDCEdit& e, TEditBorderStyle v) { e.SetBorderStyle(v); })
      .Property("Caption", [](TCustomDCEdit& e, std::string v) { e.SetCaption(v); })
      .Property("Flat", [](TCustomDCEdit& e, bool v) { e.SetFlat(v); })
      .Property("FrameBorderStyle", [](TCustomDCEdit& e, TFrameBorderStyle v) { e.SetFrameBorderStyle(v); })
      .Property("UseFrameBorder", [](TCustomDCEdit& e, bool v) { e.SetUseFrameBorder(v); })
      .Property("LineColor", [](TCustomDCEdit& e, int v) { e.SetLineColor(v); })
      .Property("Ctl3D", [](TCustomDCEdit& e, bool v) { e.SetCtl3D(v); })
      .Property("ParentCtl3D", [](TCustomDCEdit& e, bool v) { e.ParentCtl3D = v; })
      .Property("AutoSize", [](TCustomDCEdit& e, bool v) { e.SetAutoSize(v); })
      .Property("ReadOnly", [](TCustomDCEdit& e, bool v) { e.SetReadOnly(v); })
      .Property("HelpContext", [](TCustomDCEdit& e, int v) { e.HelpContext = v; })
      .Property("Version", [](TCustomDCEdit& e, std::string v) { e.Version = v; })
      // The parts' classes, applied when the form is loaded.
      .Property("EditClassName", [](TCustomDCEdit& e, std::string v) { e.SetEditClassName(v); })
      .Property("PopupClassName", [](TCustomDCEdit& e, std::string v) { e.SetPopupClassName(v); })
      .Property("EditSourceClassName", [](TCustomDCEdit& e, std::string v) { e.SetEditSourceClassName(v); })
      .Event("OnChange", [](TCustomDCEdit& e, TNotifyEvent h) { e.OnChange = h; })
      .Event("OnDropDown", [](TCustomDCEdit& e, TNotifyEvent h) { e.OnDropDown = h; })
      .Event("OnButton2Click", [](TCustomDCEdit& e, TNotifyEvent h) { e.OnButton2Click = h; });
  DragDockProperties<TCustomDCEdit>(edit);
  // The return type is spelled out because a deduced one would drop the reference; the lambda
  // would then return a copy and no longer fit the function pointer that ButtonProperties takes.
  ButtonProperties(edit, "Button1.", [](TCustomDCEdit& e) -> TButtonParams& { return e.Button1(); });
  ButtonProperties(edit, "Button2.", [](TCustomDCEdit& e) -> TButtonParams& { return e.Button2(); });
  // Adds only what file and directory edits have beyond TCustomDCEdit. AcceptFiles needs its
  // setter, which also tells an existing window to accept or refuse drops.
  r.Register<TCustomFileDirEdit, TCustomDCEdit>("TCustomFileDirEdit")
      .Property("AcceptFiles", [](TCustomFileDirEdit& e, bool v) { e.SetAcceptFiles(v); })
      .Property("InitialDir", [](TCustomFileDirEdit& e, std::string v) { e.InitialDir = v; })
      .Event("OnDropFiles", [](TCustomFileDirEdit& e, TNotifyEvent h) { e.OnDropFiles = h; });
  // With MultipleDirs set, browsing appends a folder to the text instead of replacing it.
  r.Register<TDCDirectoryEdit, TCustomFileDirEdit>("TDCDirectoryEdit")
      .Property("DialogText", [](TDCDirectoryEdit& e, std::string v) { e.DialogText = v; })
      .Property("MultipleDirs", [](TDCDirectoryEdit& e, bool v) { e.MultipleDirs = v; });

  r.Register<TDummyPopup, TWinControl>("TDummyPopup");
  r.Register<TDCSimpleEdit, TCustomEdit>("TDCSimpleEdit");
  r.Register<TDCMaskEdit, TDCSimpleEdit>("TDCMaskEdit")
      .Property("EditMask", [](TDCMaskEdit& e, std::string v) { e.EditMask = v; });
  // The inner chain runs first and yields the description of TDCListBox, which DragDockProperties
  // then extends. The template argument has to name that same class, since the stored lambdas work
  // on it.
  DragDockProperties<TDCListBox>(r.Register<TDCListBox, TListBox>("TDCListBox")
      .Property("ColumnMode", [](TDCListBox& l, bool v) { l.SetColumnMode(v); })
      .Event("OnMeasureItem", [](TDCListBox& l, TMeasureItemEvent e) { l.OnMeasureItem = e; }));
  r.Register<TPopupListBox, TDCListBox>("TPopupListBox")
      .Property("DisplayNames", [](TPopupListBox& l, bool v) { l.SetDisplayNames(v); });
  r.Register<TGraphicEdit, TCustomControl>("TGraphicEdit");
  r.Register<TColorEdit, TGraphicEdit>("TColorEdit");
  r.Register<TPenStyleEdit, TGraphicEdit>("TPenStyleEdit");
  r.Register<TBrushStyleEdit, TGraphicEdit>("TBrushStyleEdit");
  r.Register<TCheckEdit, TCustomControl>("TCheckEdit")
      .Property("ClickAnywhere", [](TCheckEdit& e, bool v) { e.ClickAnywhere = v; });
  // The three boxes that follow share this base and add no properties; RegisterEditorClasses pairs
  // each with the graphic editor for the same property type.
  r.Register<TPopupGraphicBox, TPopupListBox>("TPopupGraphicBox");
  r.Register<TPopupColorBox, TPopupGraphicBox>("TPopupColorBox");
  r.Register<TPopupBrushBox, TPopupGraphicBox>("TPopupBrushBox");
  r.Register<TPopupPenBox, TPopupGraphicBox>("TPopupPenBox");
  // TEditSource has pure virtual methods and cannot be created itself; it is registered as the
  // base that TDummyEditSource names.
  r.Register<TEditSource, TComponent>("TEditSource");
  r.Register<TDummyEditSource, TEditSource>("TDummyEditSource");
  r.Register<TFileSystem, TComponent>("TFileSystem");
  r.Register<TWin32FileSystem, TFileSystem>("TWin32FileSystem");
  r.Register<TResFileSystem, TFileSystem>("TResFileSystem")
      .Property("FileName", [](TResFileSystem& f, std::string v) { f.SetFileName(v); });
  // Title, Root and Flags are fields, while SelectedItem goes through a setter. Flags arrives as
  // one unsigned value for the whole set and is cast to the dialog's own flag type.
  r.Register<TDCPathDialog, TComponent>("TDCPathDialog")
      .Property("Title", [](TDCPathDialog& d, std::string v) { d.Title = v; })
      .Property("SelectedItem", [](TDCPathDialog& d, std::string v) { d.SetSelectedItem(v); })
      .Property("Root", [](TDCPathDialog& d, TDCPathDialogRoot v) { d.Root = v; })
      .Set("Flags",
           {"pdfBrowseForComputer", "pdfBrowseForPrinter", "pdfDontGoBelowDomain", "pdfReturnfsAncestors",
            "pdfReturnOnlyFSDirs"},
           [](TDCPathDialog& d, unsigned v) { d.Flags = static_cast<TDCPathDialogFlags>(v); });
}

// Which editor and drop-down edit which property type.
void RegisterEditorClasses(TClassRegistry& r) {
  // The edit registrations dereference the result of FindClass, so the class must already be
  // registered under exactly this name; a null result here would be undefined behaviour.
  RegisterDefaultEditClass("String", 0, "", *r.FindClass("TDCSimpleEdit"));
  RegisterPopupClass("String", 0, "", r.FindClass("TPopupListBox"));
  // The qualifier is a single space, which tells this entry from the plain "String" entry above.
  // Both are marked as default, so the type name alone does not identify one editor.
  RegisterDefaultEditClass("String", 0, " ", *r.FindClass("TDCMaskEdit"));
  RegisterEditClass("TColor", 0, "", *r.FindClass("TColorEdit"));
  RegisterPopupClass("TColor", 0, "", r.FindClass("TPopupColorBox"));
  RegisterEditClass("TPenStyle", 0, "", *r.FindClass("TPenStyleEdit"));
  RegisterPopupClass("TPenStyle", 0, "", r.FindClass("TPopupPenBox"));
  RegisterEditClass("TBrushStyle", 0, "", *r.FindClass("TBrushStyleEdit"));
  RegisterPopupClass("TBrushStyle", 0, "", r.FindClass("TPopupBrushBox"));
  RegisterEditClass("Boolean", 0, "", *r.FindClass("TCheckEdit"));
  // The explicit null records that Boolean has no drop-down, which is different from having no
  // entry at all.
  RegisterPopupClass("Boolean", 0, "", nullptr);
  RegisterEditSourceClass(*r.FindClass("TDummyEditSource"));
}

}  // namespace

// The class registry has to be filled before the editor registries, because the second step looks
// its classes up in the first.
void RegisterDCClasses() {
  static bool registered = false;
  if (registered) return;
  // Set before the work starts, so a call made during registration returns at once instead of
  // adding the editor entries twice.
  registered = true;
  TClassRegistry& r = TClassRegistry::Get();
  RegisterFormClasses(r);
  RegisterEditorClasses(r);
}
