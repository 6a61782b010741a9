#include "net/telnet_filter.h"

#include <cstring>

namespace {

// Where the IAC SE that closes the sub-negotiation starting at `sb` (its IAC) lies;
// `payload` gets the bytes in between. npos when it has not arrived.
size_t FindSubNegotiationEnd(const std::vector<uint8_t>& bytes, size_t sb, std::string& payload) {
  payload.clear();
  size_t j = sb + 2;
  while (j < bytes.size()) {
    if (bytes[j] != kTelnetIAC) {
      payload.push_back(static_cast<char>(bytes[j]));
      ++j;
      continue;
    }
    if (j + 1 >= bytes.size()) return std::string::npos;
    if (bytes[j + 1] == kTelnetSE) return j;
    if (bytes[j + 1] == kTelnetIAC) payload.push_back(static_cast<char>(kTelnetIAC));
    j += 2;
  }
  return std::string::npos;
}

}  // namespace

size_t TIpTelnetFilter::Filter(uint8_t* data, size_t count, IIpTelnetHandler& handler) {
  if (pending_.empty() && std::memchr(data, kTelnetIAC, count) == nullptr) return count;

  pending_.insert(pending_.end(), data, data + count);
  size_t out = 0;
  size_t i = 0;
  // Whatever happens in a handler, the consumed bytes leave the pending store.
  struct Consume {
    std::vector<uint8_t>& bytes;
    size_t& done;
    ~Consume() { bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(done)); }
  } consume{pending_, i};

  std::string payload;
  while (i < pending_.size()) {
    const uint8_t b = pending_[i];
    if (b != kTelnetIAC) {
      if (b == '\r' && i + 1 < pending_.size() && pending_[i + 1] == 0 && handler.TelnetRemoteBinary()) {
        data[out++] = '\r';
        i += 2;
      } else {
        data[out++] = b;
        i += 1;
      }
      continue;
    }
    if (i + 1 >= pending_.size()) break;
    const uint8_t command = pending_[i + 1];
    if (command == kTelnetIAC) {
      data[out++] = kTelnetIAC;
      i += 2;
      continue;
    }
    if (command == kTelnetSB) {
      const size_t end = FindSubNegotiationEnd(pending_, i, payload);
      if (end == std::string::npos) {
        if (pending_.size() - i > kMaxSubNegotiation) {
          i = pending_.size();  // never closed: dropped, later bytes are data again
          continue;
        }
        break;
      }
      i = end + 2;
      handler.HandleTelnetSubOption(payload);
      continue;
    }
    if (i + 2 >= pending_.size()) break;
    const uint8_t option = pending_[i + 2];
    i += 3;  // counted as taken before the handler runs, so a failing handler never repeats
    if (!handler.HandleTelnetCommand(command, option)) i -= 1;
  }
  return out;
}

std::string TIpTelnetFilter::Escape(const void* data, size_t count) {
  const auto* bytes = static_cast<const char*>(data);
  std::string text;
  text.reserve(count + 8);
  for (size_t k = 0; k < count; ++k) {
    text.push_back(bytes[k]);
    if (static_cast<uint8_t>(bytes[k]) == kTelnetIAC) text.push_back(bytes[k]);
  }
  return text;
}
