// Turning a WM_DROPFILES message into text.
#pragma once

#include <string>

#include "framework/classes.h"

// Reads the names of a WM_DROPFILES message (WParam: the drop handle). With
// directories_only a dropped file gives its directory (with a trailing backslash); with
// multiple every name is taken, joined by the separator, else only the first. Sets the
// message result to 0 and always finishes the drop (the handle is freed).
void GetDroppedFiles(bool directories_only, bool multiple, const std::string& separator, std::string& text,
                     TMessage& message);
