// The terminal library's exception: size setters and cell access that cannot be served.
#pragma once

#include "framework/exceptions.h"

PARLOX_DECLARE_EXCEPTION(EIpTerminalError, Exception);
