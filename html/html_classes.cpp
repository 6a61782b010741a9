/*
 * Tells the form reader's class registry which HTML classes exist, what each derives from, and how
 * to set their properties, references and events. Each entry pairs a name with a small function
 * that stores the value in the object, through a setter or straight into a field. Bases are
 * registered before the classes that name them, and the panel comes last because its presence
 * marks the work as done.
 */
#include "html/html_classes.h"

#include "framework/form_reader_registry.h"
#include "html/html_panel.h"
#include "html/html_provider.h"
#include "net/net_classes.h"

void RegisterHtmlClasses() {
  TClassRegistry& r = TClassRegistry::Get();
  // TIpHtmlPanel is the last class registered below, so finding it means that the others were
  // registered too. A class added after it would not be covered by this test.
  if (r.FindClass("TIpHtmlPanel")) return;
  // Has to run first: the provider classes below build on TIpBaseComponent.
  RegisterIpBaseClasses(r);
  r.Register<TIpAbstractHtmlDataProvider, TIpBaseComponent>("TIpAbstractHtmlDataProvider");
  r.Register<TIpCustomHtmlDataProvider, TIpAbstractHtmlDataProvider>("TIpCustomHtmlDataProvider")
      .Property("HandledProtocols.Strings",
                [](TIpCustomHtmlDataProvider& p, std::vector<std::string> lines) {
                  // The reader delivers the strings as a vector, while the setter takes a
                  // TStringList, so they are copied over in their order.
                  TStringList list;
                  for (const std::string& line : lines) list.Add(line);
                  p.SetHandledProtocols(list);
                })
      .Event("OnGetHtml", [](TIpCustomHtmlDataProvider& p, TIpGetHtmlDataEvent e) { p.OnGetHtml = e; })
      .Event("OnCheckURL", [](TIpCustomHtmlDataProvider& p, TIpCheckURLEvent e) { p.OnCheckURL = e; })
      .Event("OnLeave", [](TIpCustomHtmlDataProvider& p, TIpLeaveHtmlDocumentEvent e) { p.OnLeave = e; })
      .Event("OnReportReference",
             [](TIpCustomHtmlDataProvider& p, TIpReportReferenceEvent e) { p.OnReportReference = e; })
      .Event("OnGetImage", [](TIpCustomHtmlDataProvider& p, TIpGetImageDataEvent e) { p.OnGetImage = e; })
      .Event("OnCanHandle", [](TIpCustomHtmlDataProvider& p, TIpCanHandleEvent e) { p.OnCanHandle = e; });
  // Adds no entries of its own; the properties and events are declared on its base class.
  r.Register<TIpHtmlDataProvider, TIpCustomHtmlDataProvider>("TIpHtmlDataProvider");
  // The entry names are the keys looked up for a form, so renaming a field here is harmless but
  // changing a string is not. The value type of each function also matters: print margins are
  // doubles, the other margins whole numbers.
  r.Register<TIpHtmlCustomPanel, TCustomPanel>("TIpHtmlCustomPanel")
      .Reference("DataProvider",
                 [](TIpHtmlCustomPanel& p, TIpAbstractHtmlDataProvider* d) { p.SetDataProvider(d); })
      .Property("FlagErrors", [](TIpHtmlCustomPanel& p, bool v) { p.FlagErrors = v; })
      .Property("FixedTypeface", [](TIpHtmlCustomPanel& p, std::string v) { p.FixedTypeface = v; })
      .Property("LinkColor", [](TIpHtmlCustomPanel& p, int v) { p.LinkColor = v; })
      .Property("VLinkColor", [](TIpHtmlCustomPanel& p, int v) { p.VLinkColor = v; })
      .Property("ALinkColor", [](TIpHtmlCustomPanel& p, int v) { p.ALinkColor = v; })
      .Property("TextColor", [](TIpHtmlCustomPanel& p, int v) { p.TextColor = v; })
      .Property("MarginWidth", [](TIpHtmlCustomPanel& p, int v) { p.MarginWidth = v; })
      .Property("MarginHeight", [](TIpHtmlCustomPanel& p, int v) { p.MarginHeight = v; })
      .Property("ShowHints", [](TIpHtmlCustomPanel& p, bool v) { p.ShowHints = v; })
      .Property("AllowTextSelect", [](TIpHtmlCustomPanel& p, bool v) { p.AllowTextSelect = v; })
      .Property("PrintSettings.MarginLeft", [](TIpHtmlCustomPanel& p, double v) { p.PrintSettings.MarginLeft = v; })
      .Property("PrintSettings.MarginTop", [](TIpHtmlCustomPanel& p, double v) { p.PrintSettings.MarginTop = v; })
      .Property("PrintSettings.MarginRight",
                [](TIpHtmlCustomPanel& p, double v) { p.PrintSettings.MarginRight = v; })
      .Property("PrintSettings.MarginBottom",
                [](TIpHtmlCustomPanel& p, double v) { p.PrintSettings.MarginBottom = v; })
      .Event("OnHotChange", [](TIpHtmlCustomPanel& p, TNotifyEvent e) { p.OnHotChange = e; })
      .Event("OnHotClick", [](TIpHtmlCustomPanel& p, TNotifyEvent e) { p.OnHotClick = e; })
      .Event("OnControlClick", [](TIpHtmlCustomPanel& p, TIpHtmlControlEvent e) { p.OnControlClick = e; })
      .Event("OnControlCreate", [](TIpHtmlCustomPanel& p, TIpHtmlControlEvent e) { p.OnControlCreate = e; })
      .Event("OnCurElementChange", [](TIpHtmlCustomPanel& p, TNotifyEvent e) { p.OnCurElementChange = e; })
      .Event("OnDocumentOpen", [](TIpHtmlCustomPanel& p, TNotifyEvent e) { p.OnDocumentOpen = e; });
  // Keep this registration last, since the test at the top relies on it.
  r.Register<TIpHtmlPanel, TIpHtmlCustomPanel>("TIpHtmlPanel");
}
