// While the Customize dialog is open the forms that carry bars are disabled; a thread
// mouse hook passes the mouse messages over their bar windows on to those windows.
#pragma once

void InstallCustomizingMouse();
void RemoveCustomizingMouse();
