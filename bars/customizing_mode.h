// Customizing mode of a manager (the Customize dialog is open, links can be dragged and
// edited), the selection of that mode, and the tool-bars list.
#pragma once

#include "bars/bar_types.h"

class TdxBarButton;

// Switches the manager's bars into or out of customizing mode and opens or closes the
// Customize dialog. Nothing when the mode is unchanged, or when switching on while a
// Customize dialog exists.
void SetCustomizing(TdxBarManager* manager, bool value);

// The item control selected in customizing mode (its bar window draws the frame).
TdxBarItemControl* CustomizingSelection();
void SetCustomizingSelection(TdxBarItemControl* control);
// A control is going: the selection forgets it.
void ForgetCustomizingControl(TdxBarItemControl* control);

// Adds one checked entry per bar that may be closed and is not hidden, fires
// OnShowToolbarsPopup, then adds "&Customize..." as a new group.
void BuildToolbarsList(TdxBarManager* manager, TdxBarItemLinks& links);
// "&Customize..." (Tag 1000), enabled only while no Customize dialog exists; only when the
// manager may be customized.
void AddCustomizeEntry(TdxBarManager* manager, TdxBarItemLinks& links, bool begin_group);
// The entries' click: Tag 1000 starts customizing, another Tag toggles that bar.
void ToolbarsListClick(TdxBarManager* manager, TdxBarButton* sender);

// Installs the customizing part into the bars (done once at start-up).
void dxBarInstallCustomizing();
