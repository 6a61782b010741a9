/*
 * Loads the edit-control library's message texts from the string table.
 */
#include "controls/dc_consts.h"

#include "framework/resstrings.h"

std::string DCResString(unsigned id) { return LoadResString(id); }
