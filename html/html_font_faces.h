// The typeface GDI shows for a face name a page asks for. Installed families are
// themselves; any other name is resolved once through GDI (it falls back to a substitute)
// and remembered for the process. A page that names thousands of made-up faces would
// otherwise make and measure a font for each: past a bound, names never seen before take
// the face GDI gives a name it does not know.
#pragma once

#include <windows.h>

#include <string>

namespace html_font_faces {

// The face to create fonts with for `name`; `dc` is used to ask GDI and keeps its font.
std::string Resolved(HDC dc, const std::string& name);

// Distinct names outside the installed families resolved through GDI per process.
constexpr int kResolvedNames = 1024;

}  // namespace html_font_faces
