#include "app/main_form.h"
#include "bars/startup.h"
#include "controls/controls_classes.h"

void RegisterAppClasses() {
  RegisterControlsClasses();
  // The command bars' start-up registers their item classes (the program runs it first).
  if (dxBarStartupCount() == 0) dxBarStartup();
  TClassRegistry& r = TClassRegistry::Get();
  if (!r.FindClass("TFormMain")) r.Register<TFormMain, TForm>("TFormMain");
}
