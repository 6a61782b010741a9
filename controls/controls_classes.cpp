// The auxiliary controls as form resources name them.
#include "controls/controls_classes.h"

#include "controls/dc_classes.h"
#include "controls/status_bar.h"
#include "controls/tray_icon.h"
#include "controls/version_info.h"
#include "framework/imagelist.h"

// Works in three stages: the edit-control library, then the version, tray-icon and status-bar
// classes below, then the hint controls. Each lambda gets the object with its concrete type and
// passes the form's value to a setter, a public field or an event. Within this function a base
// class is registered before the classes that name it as their base; keep that order when adding
// one.
void RegisterControlsClasses() {
  // Comes before the check below and so runs on repeated calls too; RegisterDCClasses has a flag
  // of its own and returns at once the second time.
  RegisterDCClasses();
  TClassRegistry& r = TClassRegistry::Get();
  // The registry itself is the done flag: TdfsStatusBar is registered further down, so finding it
  // means an earlier call got that far. The name here and the name there must stay the same.
  if (r.FindClass("TdfsStatusBar")) return;
  // These three enums are the value types of PanelType, GaugeAttrs.Style and Bevel below, so their
  // names are in place before those properties.
  TEnumNames::Register<TdfsStatusPanelType>({"sptNormal", "sptCapsLock", "sptNumLock", "sptScrollLock", "sptDate",
                                             "sptTime", "sptDateTime", "sptTimeDate", "sptEllipsisText",
                                             "sptEllipsisPath", "sptGlyph", "sptGauge", "sptOwnerDraw"});
  TEnumNames::Register<TdfsGaugeStyle>({"gsPercent", "gsIndeterminate", "gsIndeterminate2"});
  TEnumNames::Register<TStatusPanelBevel>({"pbNone", "pbLowered", "pbRaised"});
  r.Register<TStComponent, TComponent>("TStComponent")
      .Property("Version", [](TStComponent& c, std::string v) { c.SetVersion(v); });
  r.Register<TStCustomVersionInfo, TStComponent>("TStCustomVersionInfo")
      .Property("FileName", [](TStCustomVersionInfo& v, std::string s) { v.SetFileName(s); });
  r.Register<TStVersionInfo, TStCustomVersionInfo>("TStVersionInfo");
  r.Register<TStShellComponent, TStComponent>("TStShellComponent");
  // CloseToTray, HideOnRestore and MinimizeToTray are plain fields; the other properties call a
  // method of the icon. Images and PopupMenu use Reference because their value is another
  // component, passed as a pointer.
  r.Register<TStCustomTrayIcon, TStShellComponent>("TStCustomTrayIcon")
      .Property("Active", [](TStCustomTrayIcon& t, bool v) { t.SetActive(v); })
      .Property("Animate", [](TStCustomTrayIcon& t, bool v) { t.SetAnimate(v); })
      .Property("CloseToTray", [](TStCustomTrayIcon& t, bool v) { t.CloseToTray = v; })
      .Property("HideOnRestore", [](TStCustomTrayIcon& t, bool v) { t.HideOnRestore = v; })
      .Property("MinimizeToTray", [](TStCustomTrayIcon& t, bool v) { t.MinimizeToTray = v; })
      .Property("Hint", [](TStCustomTrayIcon& t, std::string v) { t.SetHint(v); })
      .Property("ShowHint", [](TStCustomTrayIcon& t, bool v) { t.SetShowHint(v); })
      .Property("ImageIndex", [](TStCustomTrayIcon& t, int v) { t.SetImageIndex(v); })
      .Property("Icon.Data", [](TStCustomTrayIcon& t, TFormData v) { t.LoadIconData(v.bytes); })
      .Property("Interval", [](TStCustomTrayIcon& t, int v) { t.SetInterval(v); })
      .Reference("Images", [](TStCustomTrayIcon& t, TImageList* i) { t.SetImages(i); })
      .Reference("PopupMenu", [](TStCustomTrayIcon& t, TPopupMenu* m) { t.SetPopupMenu(m); })
      .Event("OnClick", [](TStCustomTrayIcon& t, TTrayClickEvent e) { t.OnClick = e; })
      .Event("OnDblClick", [](TStCustomTrayIcon& t, TTrayDblClickEvent e) { t.OnDblClick = e; })
      .Event("OnMinimize", [](TStCustomTrayIcon& t, TNotifyEvent e) { t.OnMinimize = e; })
      .Event("OnRestore", [](TStCustomTrayIcon& t, TNotifyEvent e) { t.OnRestore = e; });
  r.Register<TStTrayIcon, TStCustomTrayIcon>("TStTrayIcon");
  // Panels are TPersistent objects made by the status bar's Panels collection below. A dotted name
  // is one flat key: "GaugeAttrs.Speed" selects a lambda that fetches the panel's gauge object and
  // calls SetSpeed on it.
  r.Register<TdfsStatusPanel, TPersistent>("TdfsStatusPanel")
      .Property("PanelType", [](TdfsStatusPanel& p, TdfsStatusPanelType v) { p.SetPanelType(v); })
      .Property("Text", [](TdfsStatusPanel& p, std::string v) { p.SetText(v); })
      .Property("Width", [](TdfsStatusPanel& p, int v) { p.SetWidth(v); })
      .Property("AutoFit", [](TdfsStatusPanel& p, bool v) { p.SetAutoFit(v); })
      .Property("Alignment", [](TdfsStatusPanel& p, TAlignment v) { p.SetAlignment(v); })
      .Property("Bevel", [](TdfsStatusPanel& p, TStatusPanelBevel v) { p.SetBevel(v); })
      .Property("BorderWidth", [](TdfsStatusPanel& p, int v) { p.SetBorderWidth(v); })
      .Property("Enabled", [](TdfsStatusPanel& p, bool v) { p.SetEnabled(v); })
      .Property("DateFormat", [](TdfsStatusPanel& p, std::string v) { p.SetDateFormat(v); })
      .Property("TimeFormat", [](TdfsStatusPanel& p, std::string v) { p.SetTimeFormat(v); })
      .Property("Hint", [](TdfsStatusPanel& p, std::string v) { p.SetHint(v); })
      .Property("GaugeAttrs.Style", [](TdfsStatusPanel& p, TdfsGaugeStyle v) { p.GaugeAttrs().SetStyle(v); })
      .Property("GaugeAttrs.Position", [](TdfsStatusPanel& p, int v) { p.GaugeAttrs().SetPosition(v); })
      .Property("GaugeAttrs.Speed", [](TdfsStatusPanel& p, int v) { p.GaugeAttrs().SetSpeed(v); })
      .Property("GaugeAttrs.Color", [](TdfsStatusPanel& p, TColor v) { p.GaugeAttrs().SetColor(v); })
      .Property("GaugeAttrs.TextColor", [](TdfsStatusPanel& p, TColor v) { p.GaugeAttrs().SetTextColor(v); })
      .Property("BiDiMode", [](TdfsStatusPanel& p, TBiDiMode v) { p.SetBiDiMode(v); })
      .Property("ParentBiDiMode", [](TdfsStatusPanel& p, bool v) { p.SetParentBiDiMode(v); })
      // The glyph: a bitmap resource of the program, by name.
      .Property("Glyph", [](TdfsStatusPanel& p, std::string v) {
        // The picture is loaded into a local bitmap and then handed to the panel's own Glyph
        // object with Assign; the local one ends with the lambda.
        TBitmap glyph;
        glyph.LoadFromResourceName(v);
        p.Glyph().Assign(glyph);
      })
      .Event("OnClick", [](TdfsStatusPanel& p, TNotifyEvent e) { p.OnClick = e; })
      .Event("OnDrawPanel", [](TdfsStatusPanel& p, TdfsDrawPanelEvent e) { p.OnDrawPanel = e; })
      .Event("OnHintText", [](TdfsStatusPanel& p, TdfsPanelHintTextEvent e) { p.OnHintText = e; });
  // The Panels lambda adds a new panel on each call and returns it as the object to fill.
  // OnDrawPanel here is the bar's handler, separate from the one of the same name on a panel.
  r.Register<TdfsStatusBar, TWinControl>("TdfsStatusBar")
      .Collection("Panels", [](TdfsStatusBar& b) -> TPersistent* { return b.Panels().Add(); })
      .Property("AutoHint", [](TdfsStatusBar& b, bool v) { b.AutoHint = v; })
      .Property("SimplePanel", [](TdfsStatusBar& b, bool v) { b.SetSimplePanel(v); })
      .Property("SimpleText", [](TdfsStatusBar& b, std::string v) { b.SetSimpleText(v); })
      .Property("SizeGrip", [](TdfsStatusBar& b, bool v) { b.SizeGrip = v; })
      .Property("UseMonitorDLL", [](TdfsStatusBar& b, bool v) { b.SetUseMonitorDLL(v); })
      .Property("Version", [](TdfsStatusBar& b, std::string v) { b.SetVersion(v); })
      .Event("OnDrawPanel", [](TdfsStatusBar& b, TdfsDrawPanelEvent e) { b.OnDrawPanel = e; });
  // Also sits behind the check above, so the hint controls are registered once, together with the
  // rest.
  RegisterHintControlsClasses(r);
}
