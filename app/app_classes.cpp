#include "app/main_form.h"
#include "controls/controls_classes.h"

void RegisterAppClasses() {
  RegisterControlsClasses();
  RegisterBarStandInClasses();
  TClassRegistry& r = TClassRegistry::Get();
  if (!r.FindClass("TFormMain")) r.Register<TFormMain, TForm>("TFormMain");
}
