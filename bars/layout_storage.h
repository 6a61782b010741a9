// The user's bar layout (bars, their places, their links with the user's overrides and
// usage counts, and the personal options) kept in the registry or in an ini file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TdxBarManager;
class TBitmap;

// "\Software\X\" -> "\Software\X"; "Software\X" -> "\Software\X".
std::string dxBarNormalizeRegistryPath(const std::string& path);

// The ini sections of a manager begin with the owner form's name, ".", the manager's
// name and ".".
std::string dxBarIniSectionPrefix(const TdxBarManager& manager);

// A stored glyph is taken only as an uncompressed bitmap of a glyph's size whose parts all
// lie inside the bytes; false (and the bitmap unchanged) for anything else.
bool dxBarLoadStoredGlyph(const std::vector<uint8_t>& bytes, TBitmap& glyph);

// Writes the layout when the manager keeps it (StoreInRegistry, StoreInIniFile); a
// failure goes to the application's exception handler.
void dxBarStoreLayout(TdxBarManager& manager);

// "DockControlHeights": the thickness of the form's four implicit dock sites, in the order
// left width, right width, top height, bottom height.
using TdxBarDockHeights = std::array<int, 4>;
TdxBarDockHeights dxBarDockControlHeights(TdxBarManager& manager);
// Gives the sites those sizes, which they keep until their rows are next laid out (when
// the manager's update lock goes, for sites on screen).
void dxBarSetDockControlHeights(TdxBarManager& manager, const TdxBarDockHeights& heights);
// The stored text form "l,r,t,b" and back; nothing for text that is not four sizes.
std::string dxBarDockHeightsText(const TdxBarDockHeights& heights);
std::optional<TdxBarDockHeights> dxBarParseDockHeights(const std::string& text);
// A list read from a form resource: four sizes, else nothing.
std::optional<TdxBarDockHeights> dxBarDockHeightsOf(const std::vector<int64_t>& values);
