// The key map and character-set tables for the core tests: from the program's resources
// under Wine, from the generated files in the native build.
#pragma once

#include <string>

#include "terminal/vt100_logic.h"

void LoadVT100Tables(TIpVT100Logic& logic);
// The screen row as text, one character per cell.
std::string RowText(TIpTerminalBuffer& buffer, int row);
// Feeds bytes to the logic.
void Feed(TIpVT100Logic& logic, const std::string& bytes);
