/*
 * Fills the class registry with the classes the program refers to by name. Controls, command bars,
 * telnet, network and HTML classes come from their own registration functions. The application's
 * forms are then entered here directly, with TForm as their base class.
 */
#include "app/about_box.h"
#include "app/edit_config_form.h"
#include "app/edit_global_form.h"
#include "app/group_manager_form.h"
#include "app/main_form.h"
#include "app/multi_config_form.h"
#include "app/telnet_form.h"
#include "app/view_message_form.h"
#include "app/wizard_form.h"
#include "bars/startup.h"
#include "controls/controls_classes.h"
#include "controls/jpeg_image.h"
#include "html/html_classes.h"
#include "net/net_classes.h"

void RegisterAppClasses() {
  RegisterControlsClasses();
  // The command bars' start-up registers their item classes (the program runs it first).
  if (dxBarStartupCount() == 0) dxBarStartup();
  RegisterTelnetClasses();
  // The wizard's picture is a JPEG.
  RegisterJpegPictureFormat();
  TClassRegistry& r = TClassRegistry::Get();
  RegisterIpComponentClasses(r);
  RegisterHtmlClasses();
  // Each form name is looked up before it is registered, so a name the registry already holds is
  // skipped and a repeated call adds no form twice. A new form needs a line of its own here.
  if (!r.FindClass("TFormMain")) r.Register<TFormMain, TForm>("TFormMain");
  if (!r.FindClass("TFormEditGlobal")) r.Register<TFormEditGlobal, TForm>("TFormEditGlobal");
  if (!r.FindClass("TFormEditConfig")) r.Register<TFormEditConfig, TForm>("TFormEditConfig");
  if (!r.FindClass("TFormMultiConfig")) r.Register<TFormMultiConfig, TForm>("TFormMultiConfig");
  if (!r.FindClass("TFormGroupManager")) r.Register<TFormGroupManager, TForm>("TFormGroupManager");
  if (!r.FindClass("TFormWizard")) r.Register<TFormWizard, TForm>("TFormWizard");
  if (!r.FindClass("TFormViewMessage")) r.Register<TFormViewMessage, TForm>("TFormViewMessage");
  if (!r.FindClass("TAboutBox")) r.Register<TAboutBox, TForm>("TAboutBox");
}
