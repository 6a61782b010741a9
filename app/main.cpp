// Program entry: start-up, the main window, the message loop, shut-down.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/main_form.h"
#include "framework/application.h"
#include "framework/files.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&controls);
  ::CoInitialize(nullptr);
  int result = 0;
  try {
    Application->Title = "Tormhollow Parlox";
    RegisterAppClasses();
    TFormMain::ProgramArguments = CommandLineParams();
    auto* form = new TFormMain(Application);
    SetMainForm(form);
    form->Show();
    Application->Run();
  } catch (...) {
    Application->HandleException(nullptr);
    result = 1;
  }
  // The forms go while every module they use is still there (the application object
  // itself lives until static destruction).
  Application->DestroyComponents();
  ::CoUninitialize();
  return result;
}
