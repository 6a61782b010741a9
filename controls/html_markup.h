// The pieces of the tool-tip markup that are plain text work: colour values, entities,
// tag and attribute look-ups. Every position is 1-based, and every substring is clamped
// to the text (short colour codes, missing quotes and the like give empty parts).
#pragma once

#include <string>
#include <string_view>

#include "framework/graphics.h"

// A colour name ("clRed", "clBtnFace" ..., any letter case); 0 (black) when unknown.
TColor HTMLColorByName(std::string_view name);
// "#RRGGBB" as red + green * 256 + blue * 65536; a missing or bad pair counts 0.
TColor HTMLHexColor(std::string_view value);
// A colour attribute value: a name when it holds "CL" (any case), else the "#" form.
TColor HTMLColorValue(std::string_view value);

// Replaces the first occurrence of `entity` (compared without regard to case) by
// `replacement`; true when one was found.
bool ReplaceEntity(std::string& text, std::string_view entity, std::string_view replacement);
// Replaces every entity but "&nbsp;", one occurrence of each per round, until a whole
// round finds none; then turns "<#" into a plain "#" (dropping the first ">" after it).
void ReplaceEntities(std::string& text);

// Case-insensitive 1-based position of `sub` in `text`, 0 when absent.
int TagPos(std::string_view sub, std::string_view text);
// The text between the first pair of double quotes at or after 1-based position `from`;
// empty when either quote is missing.
std::string QuotedValue(std::string_view text, int from = 1);
// The value of attribute `name` (upper case) in a tag: looked up in the upper-cased tag,
// taken from the tag as written. `found` tells whether the name occurs at all.
std::string AttributeValue(std::string_view tag, std::string_view name, bool* found = nullptr);
