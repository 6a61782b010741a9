/*
 * Looks up message texts, giving an empty one without a table.
 */
#include "st_base.h"

#include "controls/st_string_resource.h"

std::string StMessage(uint32_t id) {
  TStStringResource* table = StMessageTable();
  return table ? table->GetAsciiString(id) : std::string();
}
