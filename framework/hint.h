// The application's hint system: when the mouse rests on a control with ShowHint and a
// Hint, a hint window shows the text after Application->HintPause milliseconds and hides
// after HintHidePause. The window class can be replaced (THTMLHint draws simple markup).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "wincontrol.h"

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* owner);
  // The size needed for the text, at most max_width wide.
  virtual RECT CalcHintRect(int max_width, const std::string& hint);
  // Shows the window with the text at the screen rectangle.
  virtual void ActivateHint(RECT rect, const std::string& hint);
  void ReleaseHint();

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
};

using THintWindowFactory = std::function<std::unique_ptr<THintWindow>()>;
void SetHintWindowClass(THintWindowFactory factory);

// The text of a hint after its "|" (the long hint, for status lines); without "|" the
// whole text.
std::string GetLongHint(const std::string& hint);

// What a hint shows and where. The control under the mouse gets it first (CM_HINTSHOW),
// then Application->OnShowHint; either may change it.
struct THintInfo {
  TControl* HintControl = nullptr;
  POINT HintPos{0, 0};      // screen position of the hint window
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  RECT CursorRect{0, 0, 0, 0};  // client coordinates: moving out of it shows the hint anew
  POINT CursorPos{0, 0};        // client coordinates
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  std::string HintStr;
  void* HintData = nullptr;
};
// Sent to the control whose hint is about to show, LParam pointing to its THintInfo; a
// Result other than 0 refuses the hint.
constexpr UINT CM_HINTSHOW = WM_APP + 0x3F40;
// The text of a hint before its "|" (the short hint).
std::string GetShortHint(const std::string& hint);

// Global switches of the hint system.
struct THintSettings {
  bool ShowHint = true;
  int HintHidePause = 2500;
  TColor HintColor = clInfoBk;
};
THintSettings& HintSettings();
// Switching hints off hides the hint and drops the hint window; the next one is made anew.
void SetApplicationShowHint(bool show);

// Called by the controls' mouse handling.
void ApplicationHintMouseMove(TControl* control);
void CancelApplicationHint();
void CancelHintFor(TControl* control);
// The control whose hint is showing or pending (nullptr when none); for tests.
TControl* CurrentHintControl();
bool HintShowing();
