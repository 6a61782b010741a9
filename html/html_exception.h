// The HTML engine's exception ("Parent is not a container", "Character stack overflow", ...).
// Parse errors reported under FlagErrors and the element pool's "Out of memory" raise the
// framework's general Exception instead.
#pragma once

#include "net/ip_exception.h"

PARLOX_DECLARE_EXCEPTION(EIpHtmlException, EIpBaseException);
