/*
 * Gives components the shared library version and a fixed fallback text for debug entries.
 */
#include "net/ip_base.h"

#include "net/ip_utils.h"

std::string TIpBaseComponent::Version() const { return IpUtils::GetVersionString(); }

std::string TIpBaseComponent::DebugEntryText(intptr_t, uint32_t, const void*, uint32_t) const {
  return "!!!! Unhandled log entry\n\r";
}
