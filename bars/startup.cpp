/*
 * Brings the command bars up on the first start-up call and down on the last matching shut-down,
 * with one counter shared by both. The first call reads the platform flags, initializes the unit,
 * ties item classes to the functions that make their controls, loads the cursors and installs
 * customizing.
 */
#include "bars/startup.h"

#include <windows.h>

#include "bars/button_control.h"
#include "bars/button_items.h"
#include "bars/combo_control.h"
#include "bars/customizing_mode.h"
#include "bars/groups.h"
#include "bars/mdi_menus.h"
#include "bars/quick_customizing.h"
#include "bars/subitem_control.h"
#include "bars/sub_items.h"
#include "bars/unit_routines.h"

void RegisterBarsClasses();

namespace {

int g_startup_count = 0;
bool g_win95_family = false;
bool g_newer_platform = false;

void ReadPlatformFlags() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // When the version cannot be read, both flags stay false.
  if (!::GetVersionExA(&info)) return;
#pragma GCC diagnostic pop
  g_win95_family = info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
  // Windows 95 (4.0) gives false, Windows 98 (4.10) gives true, and on the NT line the major
  // version must be exactly 5.
  g_newer_platform = (g_win95_family && info.dwMinorVersion != 0) ||
                     (info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion == 5);
}

void LoadCursors() {
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  struct {
    TCursor id;
    const wchar_t* name;
  } cursors[] = {{crdxBarDrag, L"DXBARDRAGCURSOR"},
                 {crdxBarDragCopy, L"DXBARDRAGCOPYCURSOR"},
                 {crdxBarDragNoDrop, L"DXBARDRAGNODROPCURSOR"},
                 {crdxBarEditSizing, L"DXBAREDITSIZINGCURSOR"}};
  for (const auto& cursor : cursors) {
    // A cursor that the module's resources lack is skipped, and nothing is registered for its id.
    if (HCURSOR handle = ::LoadCursorW(module, cursor.name)) SetScreenCursor(cursor.id, handle);
  }
}

}  // namespace

bool dxBarIsWin95Family() { return g_win95_family; }
bool dxBarIsNewerPlatform() { return g_newer_platform; }
int dxBarStartupCount() { return g_startup_count; }

void dxBarStartup() {
  // The first call sees 0 and goes on; a second sees 1 and just raises the count to 2.
  if (g_startup_count++ > 0) return;
  ReadPlatformFlags();
  dxBarUnitInitialize();
  RegisterBarsClasses();
  dxBarRegisterItemControl<TdxBarButton>("TdxBarButton", &CreateButtonControl, true);
  dxBarRegisterItemControl<TdxBarEdit>("TdxBarEdit", &CreateEditControl, true);
  dxBarRegisterItemControl<TCustomdxBarCombo>("TCustomdxBarCombo", &CreateComboControl, true);
  dxBarRegisterItemControl<TdxBarCombo>("TdxBarCombo", &CreateListComboControl, true);
  dxBarRegisterItemControl<TdxBarSubItem>("TdxBarSubItem", &CreateSubItemControl, true);
  // Shares its maker with the container item, as both put links into the list that shows them.
  dxBarRegisterItemControl<TdxBarListItem>("TdxBarListItem", &CreateContainerItemControl, true);
  dxBarRegisterItemControl<TdxBarContainerItem>("TdxBarContainerItem", &CreateContainerItemControl, true);
  dxBarRegisterItemControl<TdxBarQuickCustExtButton>("TdxBarQuickCustExtButton", &CreateQuickCustExtButtonControl, false);
  dxBarRegisterItemControl<TdxBarQuickCustItem>("TdxBarQuickCustItem", &CreateQuickCustItemControl, false);
  dxBarRegisterItemControl<TSystemMenuSubItem>("TSystemMenuSubItem", &CreateSystemMenuSubItemControl, false);
  LoadCursors();
  dxBarInstallCustomizing();
}

void dxBarShutdown() {
  // An unmatched call is ignored, so the count does not fall below 0. From 2, the first call
  // leaves 1 and the second finalizes.
  if (g_startup_count == 0 || --g_startup_count > 0) return;
  dxBarUnitFinalize();
}
