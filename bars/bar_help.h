// Help in the command bars: the owner form's help message (F1) while a menu is open, or
// over a bar, shows the help topic of the command concerned after the menus close.
#pragma once

#include <windows.h>

#include "bars/bar_types.h"

// The form's WM_HELP for a window (HELPINFO_WINDOW); other help requests are left alone.
void dxBarFormHelp(TdxBarManager* manager, const HELPINFO& info);
