// The application's cursor table: cursors by number, as components name them
// (crDefault 0 and the system's negative numbers, the program's own positive ones).
#pragma once

#include <windows.h>

using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crIBeam = -4, crHourGlass = -11;

// The cursor of that number: a program cursor put into the table, a system cursor for
// the negative numbers, the arrow for an unknown number.
HCURSOR ScreenCursor(TCursor cursor);
// Puts a cursor into the table (the table destroys it when replaced or at the end);
// nullptr removes the entry.
void SetScreenCursor(TCursor cursor, HCURSOR handle);
// Whether the table holds a program cursor of that number.
bool HasScreenCursor(TCursor cursor);
