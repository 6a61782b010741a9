#include "bars/hints.h"

void RequestHint(TdxBarManager*, bool, const std::string&) {}
void ShowHintNow(TdxBarManager*) {}
void CancelHint(TdxBarManager*) {}
void RestartHint(TdxBarManager*) {}
std::string dxBarHintTextOf(TdxBarManager*, TdxBarItemControl*) { return ""; }
bool dxBarHintShowing() { return false; }
std::string dxBarHintText() { return ""; }
void dxBarHintManagerGone(TdxBarManager*) {}
void dxBarCreateHintWindow() {}
void dxBarFreeHintWindow() {}
