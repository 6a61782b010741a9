// Strings from the program's string-table resources (UTF-16 in the resource, cp1252 here).
#pragma once

#include <string>

// Raises EResNotFound "Resource string <id> not found" when the table has no such string.
std::string LoadResString(unsigned id);
// The same, "" when missing.
std::string LoadResStringDef(unsigned id);
