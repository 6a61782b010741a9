// Numbers typed into the program's dialogs: text that is no number falls back to a
// default, a number must lie in the field's range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TCustomEdit;
class TWinControl;

struct TNumberInput {
  bool in_range = true;
  int64_t value = 0;  // the fallback for text that is no number
};

// Reads a decimal number (blanks around it allowed). Text that is no number gives
// `fallback`; a number outside [min, max], or too long for 64 bits, is out of range.
TNumberInput ReadNumber(std::string_view text, int64_t fallback, int64_t min, int64_t max);

// "<field>": the number must lie in the range; the text of the refusal.
std::string NumberRangeMessage(const std::string& field, int64_t min, int64_t max);

// Checks a number field of a dialog: in range gives true; otherwise the user is told
// (NumberRangeMessage), the field gets the focus with its text selected, and the
// result is false.
bool CheckNumberField(TWinControl& field, const std::string& caption, int64_t fallback, int64_t min, int64_t max);
