// Mouse cursors as the controls name them: crDefault (0: the control's own) and the
// system cursors (negative numbers).
#pragma once

#include <windows.h>

#include <string>

using TCursor = int;
enum : TCursor {
  crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22, crSizeNESW = -6,
  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12,
  crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18,
  crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22,
};

// The system cursor of a cursor number (nullptr for crDefault and crNone).
HCURSOR CursorHandle(TCursor cursor);
// "crHandPoint" <-> number; false when the name is not one of them.
bool IdentToCursor(const std::string& ident, TCursor& cursor);
