// Tool-tip hints of the bar windows: one hint window of the bars' own (whatever hint window
// the application has), shared by all managers, shown 1000 ms after the mouse rests on a
// tool-bar control, hidden after 10000 ms; while the user sweeps across neighbouring
// buttons (400 ms grace) each next hint appears at once.
#pragma once

#include <string>

#include "bars/bar_types.h"

// Asks for the hint of the manager's selected control (or `text` when not empty) to show,
// or for the hint to hide.
void RequestHint(TdxBarManager* manager, bool show, const std::string& text);
// Shows the hint now (the show timer, or at once during the grace period).
void ShowHintNow(TdxBarManager* manager);
void CancelHint(TdxBarManager* manager);
// A newly selected control: the hint timing starts again.
void RestartHint(TdxBarManager* manager);
// The text a control's hint shows (its short hint, with the shortcut on request); empty
// when the control shows none.
std::string dxBarHintTextOf(TdxBarManager* manager, TdxBarItemControl* control);
// Whether the shared hint window is showing, and its text.
bool dxBarHintShowing();
std::string dxBarHintText();
// The shared hint window's handle (nullptr before it was first shown).
HWND dxBarHintWindowHandle();
// Whether the grace period after a hint runs.
bool dxBarHintGracePending();
// The manager goes: its pending or shown hint and its grace period go too.
void dxBarHintManagerGone(TdxBarManager* manager);
// The first manager makes the shared hint window, the last frees it.
void dxBarCreateHintWindow();
void dxBarFreeHintWindow();
