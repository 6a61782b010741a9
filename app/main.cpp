// Program entry: start-up, the main window, the message loop, shut-down.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/main_form.h"
#include "app/part_folders.h"
#include "bars/startup.h"
#include "controls/jpeg_image.h"
#include "engine/global_config.h"
#include "engine/run_state.h"
#include "framework/application.h"
#include "framework/files.h"
#include "html/png_image.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&controls);
  ::CoInitialize(nullptr);
  int result = 0;
  try {
    // Parts opened in an earlier run and held open then.
    RemoveLeftPartFolders();
    GlobalSettingsStartup();
    EngineStartup();
    dxBarStartup();
    RegisterJpegPictureFormat();
    RegisterPngPictureFormat();
    Application->Title = "Tormhollow Parlox";
    RegisterAppClasses();
    TFormMain::ProgramArguments = CommandLineParams();
    auto* form = new TFormMain(Application);
    SetMainForm(form);
    form->Show();
    Application->Run();
    // Freed here, while every module is still alive, not in the static destruction.
    delete form;
    SetMainForm(nullptr);
  } catch (...) {
    Application->HandleException(nullptr);
    result = 1;
  }
  RemovePartFolders();
  dxBarShutdown();
  EngineShutdown();
  GlobalSettingsShutdown();
  ::CoUninitialize();
  return result;
}
