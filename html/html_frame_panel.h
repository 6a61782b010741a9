// The panel a frame of a frameset or an IFRAME shows in: no bevel, and, when its
// FRAMEBORDER asks for one, a single border of the given width in the window-frame colour
// around the frame's window.
#pragma once

#include <cstdint>

#include "framework/stdctrls.h"

class TIpHtmlFramePanel : public TPanel {
 public:
  TIpHtmlFramePanel(TComponent* owner, int32_t border_width);
  int32_t FrameBorderWidth() const { return border_; }

 protected:
  // Never more border than the panel has room for: the frame's window keeps a place.
  void AdjustClientRect(RECT& rect) const override;
  void Paint() override;

 private:
  int32_t border_;
};
