// The bars' own tool-tip window, shared by every manager of the process: a disabled,
// topmost pop-up in the info colours with a raised outer edge, sized to its text and
// placed below the cursor on the work area of the cursor's monitor. It is the same
// whatever hint window the application uses for its controls.
#pragma once

#include <windows.h>

#include <string>

#include "bars/bar_types.h"
#include "framework/wincontrol.h"

class TdxBarHintWindow : public TCustomControl {
 public:
  TdxBarHintWindow();

  // Shows the text at the hint point in the manager's hint font, kept on the work area.
  virtual void ActivateHint(POINT point, const std::string& text, TdxBarManager* manager);
  // The window's place for a text of this size at the point, inside the work area.
  static RECT PlaceOnWorkArea(POINT point, SIZE size, const RECT& work_area);
  // The window size for the text in the window's font, at most as wide as `max_width`.
  SIZE MeasureText(const std::string& text, int max_width);

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void Dispatch(TMessage& message) override;

 private:
  void TakeFont(TdxBarManager* manager);
};
