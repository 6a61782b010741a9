/*
 * Reads and checks numbers typed into dialog fields. ReadNumber separates three cases: no number,
 * a number in range, and a number out of range. CheckNumberField turns the last into a message and
 * puts the user back in the field.
 */
#include "app/dialog_numbers.h"

#include <limits>

#include "framework/dialogs.h"
#include "framework/stdctrls.h"
#include "framework/strings.h"

namespace {

// Sign and digits only: what a user means as a number.
bool LooksLikeNumber(std::string_view text) {
  // One leading sign is allowed, but a sign alone is no number.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

TNumberInput ReadNumber(std::string_view text, int64_t fallback, int64_t min, int64_t max) {
  const std::string trimmed = Trim(text);
  // The fallback is not tested against the range: "" or "12a" counts as in range.
  if (!LooksLikeNumber(trimmed)) return {true, fallback};
  int64_t value = 0;
  try {
    value = StrToInt64(trimmed);
  } catch (const EConvertError&) {
    return {false, fallback};  // more digits than any field holds
  }
  return {value >= min && value <= max, value};
}

std::string NumberRangeMessage(const std::string& field, int64_t min, int64_t max) {
  // The largest 64-bit value as maximum means no upper limit, so the message names only the
  // minimum.
  if (max == std::numeric_limits<int64_t>::max()) {
    return "\"" + field + "\": bitte eine Zahl ab " + IntToStr(min) + " eingeben.";
  }
  return "\"" + field + "\": bitte eine Zahl von " + IntToStr(min) + " bis " + IntToStr(max) + " eingeben.";
}

bool CheckNumberField(TWinControl& field, const std::string& caption, int64_t fallback, int64_t min, int64_t max) {
  if (ReadNumber(field.Text(), fallback, min, max).in_range) return true;
  MessageDlg(NumberRangeMessage(caption, min, max), TMsgDlgType::mtError, mbOK);
  if (field.CanFocus()) field.SetFocus();
  if (auto* edit = dynamic_cast<TCustomEdit*>(&field)) edit->SelectAll();
  return false;
}
