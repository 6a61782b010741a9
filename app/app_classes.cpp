#include "app/main_form.h"
#include "app/telnet_form.h"
#include "controls/controls_classes.h"

void RegisterAppClasses() {
  RegisterControlsClasses();
  RegisterBarStandInClasses();
  RegisterTelnetClasses();
  TClassRegistry& r = TClassRegistry::Get();
  if (!r.FindClass("TFormMain")) r.Register<TFormMain, TForm>("TFormMain");
}
