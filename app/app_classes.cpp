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
#include "net/ras_dialer.h"
#include "net/ras_entry_combo.h"

namespace {

// The dial-up dialer as the configuration editor's form holds it.
void RegisterDialerClass(TClassRegistry& r) {
  if (r.FindClass("TIpRasDialer")) return;
  TEnumNames::Register<TIpRasDialMode>({"dmSync", "dmAsync"});
  RegisterIpBaseClasses(r);
  r.Register<TIpCustomRasDialer, TIpBaseComponent>("TIpCustomRasDialer")
      .Property("CallBackNumber", [](TIpCustomRasDialer& d, std::string v) { d.CallBackNumber = v; })
      .Property("DialMode", [](TIpCustomRasDialer& d, TIpRasDialMode v) { d.DialMode = v; })
      .Set("ExtendedDialOptions",
           {"edoUsePrefixSuffix", "edoAllowPausedStates", "edoIgnoreModemSpeaker", "edoSetModemSpeaker",
            "edoIgnoreSWCompression", "edoSetSWCompression"},
           [](TIpCustomRasDialer& d, unsigned v) { d.ExtendedDialOptions = static_cast<TIpRasExtendedDialOptions>(v); })
      .Property("Domain", [](TIpCustomRasDialer& d, std::string v) { d.Domain = v; })
      .Property("EntryName", [](TIpCustomRasDialer& d, std::string v) { d.SetEntryName(v); })
      .Reference("EntryNameCbx", [](TIpCustomRasDialer& d, TIpRasEntryComboBox* c) { d.SetEntryNameCbx(c); })
      .Property("HangupOnDestroy", [](TIpCustomRasDialer& d, bool v) { d.HangupOnDestroy = v; })
      .Event("OnConnected", [](TIpCustomRasDialer& d, TNotifyEvent e) { d.OnConnected = e; })
      .Event("OnDialStatus", [](TIpCustomRasDialer& d, TIpRasStatusEvent e) { d.OnDialStatus = e; })
      .Event("OnDialError", [](TIpCustomRasDialer& d, TIpRasErrorEvent e) { d.OnDialError = e; })
      .Event("OnDisconnected", [](TIpCustomRasDialer& d, TNotifyEvent e) { d.OnDisconnected = e; })
      .Property("Password", [](TIpCustomRasDialer& d, std::string v) { d.Password = v; })
      .Property("Phonebook", [](TIpCustomRasDialer& d, std::string v) { d.Phonebook = v; })
      .Property("PhoneNumber", [](TIpCustomRasDialer& d, std::string v) { d.PhoneNumber = v; })
      .Reference("StatusDisplay",
                 [](TIpCustomRasDialer& d, TIpAbstractRasStatus* s) { d.SetStatusDisplay(s); })
      .Property("UserName", [](TIpCustomRasDialer& d, std::string v) { d.UserName = v; });
  r.Register<TIpRasDialer, TIpCustomRasDialer>("TIpRasDialer");
}

}  // namespace

void RegisterAppClasses() {
  RegisterControlsClasses();
  // The command bars' start-up registers their item classes (the program runs it first).
  if (dxBarStartupCount() == 0) dxBarStartup();
  RegisterTelnetClasses();
  // The wizard's picture is a JPEG.
  RegisterJpegPictureFormat();
  TClassRegistry& r = TClassRegistry::Get();
  RegisterDialerClass(r);
  RegisterHtmlClasses();
  if (!r.FindClass("TFormMain")) r.Register<TFormMain, TForm>("TFormMain");
  if (!r.FindClass("TFormEditGlobal")) r.Register<TFormEditGlobal, TForm>("TFormEditGlobal");
  if (!r.FindClass("TFormEditConfig")) r.Register<TFormEditConfig, TForm>("TFormEditConfig");
  if (!r.FindClass("TFormMultiConfig")) r.Register<TFormMultiConfig, TForm>("TFormMultiConfig");
  if (!r.FindClass("TFormGroupManager")) r.Register<TFormGroupManager, TForm>("TFormGroupManager");
  if (!r.FindClass("TFormWizard")) r.Register<TFormWizard, TForm>("TFormWizard");
  if (!r.FindClass("TFormViewMessage")) r.Register<TFormViewMessage, TForm>("TFormViewMessage");
  if (!r.FindClass("TAboutBox")) r.Register<TAboutBox, TForm>("TAboutBox");
}
