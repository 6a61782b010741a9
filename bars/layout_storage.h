// The user's bar layout (bars, their places, their links with the user's overrides and
// usage counts, and the personal options) kept in the registry or in an ini file.
#pragma once

#include <cstdint>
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
