/*
 * Answers the two text messages from a string, counting in wide characters after the conversion,
 * not in bytes.
 */
#include "controls/dc_window_text.h"

#include <windows.h>

#include <algorithm>

#include "framework/strings.h"

void AnswerTextMessage(TMessage& message, const std::string& text) {
  std::wstring wide = ToWide(text);
  if (message.Msg == WM_GETTEXTLENGTH) {
    message.Result = static_cast<intptr_t>(wide.size());
    return;
  }
  auto* buffer = reinterpret_cast<wchar_t*>(message.LParam);
  size_t room = static_cast<size_t>(message.WParam);
  if (!buffer || room == 0) {
    message.Result = 0;
    return;
  }
  // The closing zero needs one place: with room 5, "clBlack" is cut to "clBl" and 4 is returned.
  size_t count = std::min(wide.size(), room - 1);
  std::copy_n(wide.data(), count, buffer);
  buffer[count] = L'\0';
  message.Result = static_cast<intptr_t>(count);
}
