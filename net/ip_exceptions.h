// Exceptions of the Internet protocol library.
#pragma once

#include <string>

#include "framework/exceptions.h"

PARLOX_DECLARE_EXCEPTION(EIpBaseException, Exception);
PARLOX_DECLARE_EXCEPTION(EIpAccessException, EIpBaseException);
