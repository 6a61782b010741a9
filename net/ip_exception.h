// Root of the Internet protocol library's exceptions, kept free of window headers so that
// the window-free parsers (the HTML engine's) can derive from it in a native build too.
#pragma once

#include "framework/exceptions.h"

// Stream, MIME and coder errors raise it directly.
PARLOX_DECLARE_EXCEPTION(EIpBaseException, Exception);
