/*
 * Two linear searches over one constant table link cursor numbers, their names and the system
 * cursor ids: CursorHandle goes from number to handle, IdentToCursor from name to number.
 */
#include "framework/cursors.h"

#include "framework/strings.h"

namespace {
struct CursorName {
  TCursor cursor;
  const char* name;
  WORD system;  // the system cursor's id; 0 for none
};
// crSizeAll and crSize share the number -22, so a search by number stops at the crSizeAll row;
// both rows need the same system id.
constexpr CursorName kCursors[] = {
    {crDefault, "crDefault", 0},     {crNone, "crNone", 0},
    {crArrow, "crArrow", 32512},       {crCross, "crCross", 32515},
    {crIBeam, "crIBeam", 32513},       {crSizeNESW, "crSizeNESW", 32643},
    {crSizeNS, "crSizeNS", 32645},    {crSizeNWSE, "crSizeNWSE", 32642},
    {crSizeWE, "crSizeWE", 32644},    {crUpArrow, "crUpArrow", 32516},
    {crHourGlass, "crHourGlass", 32514}, {crDrag, "crDrag", 32512},
    {crNoDrop, "crNoDrop", 32648},        {crHSplit, "crHSplit", 32644},
    {crVSplit, "crVSplit", 32645},    {crMultiDrag, "crMultiDrag", 32512},
    {crSQLWait, "crSQLWait", 32514},    {crNo, "crNo", 32648},
    {crAppStart, "crAppStart", 32650}, {crHelp, "crHelp", 32651},
    {crHandPoint, "crHandPoint", 32649}, {crSizeAll, "crSizeAll", 32646},
    {crSize, "crSize", 32646},
};
}  // namespace

HCURSOR CursorHandle(TCursor cursor) {
  for (const CursorName& c : kCursors) {
    // With a null instance LoadCursorW gives a shared system cursor, which its users must not
    // destroy.
    if (c.cursor == cursor) return c.system ? ::LoadCursorW(nullptr, MAKEINTRESOURCEW(c.system)) : nullptr;
  }
  return nullptr;
}

bool IdentToCursor(const std::string& ident, TCursor& cursor) {
  for (const CursorName& c : kCursors) {
    if (SameText(ident, c.name)) {
      cursor = c.cursor;
      return true;
    }
  }
  return false;
}
