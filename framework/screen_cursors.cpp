// The program's own cursors by number, and the look-up that falls back to the system's.
#include "framework/cursors.h"

#include <map>

namespace {

// Owns the cursors handed to SetScreenCursor and destroys them at program exit.
struct OwnedCursors {
  std::map<TCursor, HCURSOR> cursors;
  ~OwnedCursors() {
    for (auto& [id, cursor] : cursors) ::DestroyCursor(cursor);
  }
};

OwnedCursors& Table() {
  static OwnedCursors table;
  return table;
}

}  // namespace

HCURSOR ScreenCursor(TCursor cursor) {
  auto& cursors = Table().cursors;
  auto it = cursors.find(cursor);
  if (it != cursors.end()) return it->second;
  // A number registered here wins over the system's; an unknown one ends as the arrow.
  if (HCURSOR system = CursorHandle(cursor)) return system;
  return ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
}

// Takes over the handle. The cursor it replaces is destroyed, and a null handle just removes the
// entry.
void SetScreenCursor(TCursor cursor, HCURSOR handle) {
  auto& cursors = Table().cursors;
  auto it = cursors.find(cursor);
  if (it != cursors.end()) {
    ::DestroyCursor(it->second);
    cursors.erase(it);
  }
  if (handle) cursors[cursor] = handle;
}

bool HasScreenCursor(TCursor cursor) { return Table().cursors.count(cursor) != 0; }
