/*
 * Answers a control's Version with the text that IpUtils::GetVersionString formats.
 */
#include "net/ip_base_control.h"

#include "net/ip_utils.h"

std::string TIpBaseWinControl::Version() const { return IpUtils::GetVersionString(); }
