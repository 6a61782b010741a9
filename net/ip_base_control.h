// The windowed-control base of the protocol library's controls (the terminal): a
// control with the library's read-only Version.
#pragma once

#include <string>

#include "framework/wincontrol.h"

class TIpBaseWinControl : public TWinControl {
 public:
  explicit TIpBaseWinControl(TComponent* owner) : TWinControl(owner) {}
  // The library version text ("v1.10"); setting it does nothing.
  std::string Version() const;
  void SetVersion(const std::string&) {}
};
