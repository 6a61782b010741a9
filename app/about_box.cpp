/*
 * Ties the About box's controls and create handler to their names, loads the form, and shows the
 * running program's own file version in a label.
 */
#include "app/about_box.h"

#include "framework/files.h"

TAboutBox::TAboutBox(TComponent* owner) : TForm(owner) {
  Handlers().Add("FormCreate", TNotifyEvent(this, &TAboutBox::FormCreate));
  TFieldTable& f = Fields();
  f.Bind("Panel1", Panel1);
  f.Bind("ProductName", ProductName);
  f.Bind("ProductName2", ProductName2);
  f.Bind("VersionLabel", VersionLabel);
  f.Bind("Copyright", Copyright);
  f.Bind("LabelClients", LabelClients);
  f.Bind("URLCrossPoint", URLCrossPoint);
  f.Bind("URLOpenXP", URLOpenXP);
  f.Bind("URLXP2", URLXP2);
  f.Bind("URLFreeXP", URLFreeXP);
  f.Bind("VersionInfo", VersionInfo);
  f.Bind("Button1", Button1);
  InitInheritedComponent("TAboutBox");
}

void TAboutBox::FormCreate(TObject*) {
  // ParamStr0 is the program's own path. It must be set before GetFileVersion, which reads from
  // that file.
  VersionInfo->SetFileName(ParamStr0());
  VersionLabel->SetCaption("Version " + VersionInfo->GetFileVersion());
}
