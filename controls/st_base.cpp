#include "st_base.h"

#include "framework/resstrings.h"

// The message table lies in the program's string table at this offset.
constexpr unsigned kMessageTableBase = 32000;

std::string StMessage(uint32_t id) { return LoadResStringDef(kMessageTableBase + id); }
