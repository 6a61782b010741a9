// Answering a window's text messages from a text the control keeps itself.
#pragma once

#include <string>

#include "framework/classes.h"

// Answers WM_GETTEXT (the text, cut to the buffer) or WM_GETTEXTLENGTH.
void AnswerTextMessage(TMessage& message, const std::string& text);
