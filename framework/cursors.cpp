#include "framework/cursors.h"

#include <map>

namespace {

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

const wchar_t* SystemCursorName(TCursor cursor) {
  switch (cursor) {
    case crIBeam:
      return MAKEINTRESOURCEW(32513);  // IDC_IBEAM
    case crHourGlass:
      return MAKEINTRESOURCEW(32514);  // IDC_WAIT
    default:
      return MAKEINTRESOURCEW(32512);  // IDC_ARROW
  }
}

}  // namespace

HCURSOR ScreenCursor(TCursor cursor) {
  auto& cursors = Table().cursors;
  auto it = cursors.find(cursor);
  if (it != cursors.end()) return it->second;
  return ::LoadCursorW(nullptr, SystemCursorName(cursor));
}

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
