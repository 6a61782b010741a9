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

// The application's cursor table, as Screen.Cursors: the program's own cursors by their
// positive numbers. The cursor of a number is the program cursor put into the table, the
// system cursor for the negative numbers, else the arrow.
HCURSOR ScreenCursor(TCursor cursor);
// Puts a cursor into the table (the table destroys it when replaced or at the end);
// nullptr removes the entry.
void SetScreenCursor(TCursor cursor, HCURSOR handle);
// Whether the table holds a program cursor of that number.
bool HasScreenCursor(TCursor cursor);

// Shows a cursor (the hourglass) for work that takes no messages meanwhile, and gives the
// cursor that showed before back at the end of the scope.
class TCursorScope {
 public:
  explicit TCursorScope(TCursor cursor) : old_(::SetCursor(ScreenCursor(cursor))) {}
  ~TCursorScope() { ::SetCursor(old_); }
  TCursorScope(const TCursorScope&) = delete;
  TCursorScope& operator=(const TCursorScope&) = delete;

 private:
  HCURSOR old_;
};
