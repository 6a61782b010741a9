// The Telnet and SOCKS layers as seen from the data socket: negotiation answers,
// sub-negotiation replies, the window size, and the SOCKS handshake's bytes and outcome.
#include "net/debug_log.h"
#include "net/sock_control.h"
#include "net/socket_data.h"

namespace {

// Builds IAC SB option, the body, IAC SE. A 255 in the body is doubled so that it can't be taken
// for a command: a window size of 00 FF 00 18 travels as 00 FF FF 00 18. The callers queue the
// result as raw, as a second escaping would break the frame.
std::string Frame(uint8_t option, const std::string& body, bool is_reply) {
  std::string frame{static_cast<char>(kTelnetIAC), static_cast<char>(kTelnetSB), static_cast<char>(option)};
  if (is_reply) frame.push_back('\0');  // IS
  frame += TIpTelnetFilter::Escape(body);
  frame.push_back(static_cast<char>(kTelnetIAC));
  frame.push_back(static_cast<char>(kTelnetSE));
  return frame;
}

}  // namespace

bool TIpDataSocket::TelnetRemoteBinary() const { return telnet_options_.RemoteEnabled.test(kTelnetOptBinary); }

bool TIpDataSocket::HandleTelnetCommand(uint8_t command, uint8_t option) {
  TIpSocketUse use(this);
  // Only WILL, WONT, DO and DONT (251 to 254) are negotiated here; false tells the caller that the
  // command was something else.
  if (command < kTelnetWILL || command > kTelnetDONT) return false;
  if (LogOptions.Contains(TIpLogOptions::loTelnet) && !Gone() && Owner()->DebugLog()) {
    // Command and option share one value: DO (253) for option 31 is logged as 253 * 256 + 31 =
    // 64799. The 1 before it marks a received command, the 2 in SendTelnetCommand a sent one.
    Owner()->DebugLog()->AddValues(0, IpDebugSocketId(handle_), kIpDebugTelnet, 1, command * 256u + option);
  }
  const TIpTelnetAnswer answer = IpTelnetNegotiate(telnet_options_, command, option);
  if (answer.EnabledLocally && option == kTelnetOptNaws) SendWindowSize();
  if (answer.Reply != 0) SendTelnetCommand(answer.Reply, option);
  return true;
}

void TIpDataSocket::SendTelnetCommand(uint8_t command, uint8_t option) {
  TIpSocketUse use(this);
  if (!telnet_) return;
  const char bytes[3] = {static_cast<char>(kTelnetIAC), static_cast<char>(command), static_cast<char>(option)};
  // Raw, because a doubled IAC would reach the peer as data; internal, so that it isn't counted as
  // user data.
  QueueBlock(bytes, 3, nullptr, false, true, true);
  if (LogOptions.Contains(TIpLogOptions::loTelnet) && !Gone() && Owner()->DebugLog()) {
    Owner()->DebugLog()->AddValues(0, IpDebugSocketId(handle_), kIpDebugTelnet, 2, command * 256u + option);
  }
}

void TIpDataSocket::HandleTelnetSubOption(const std::string& payload) {
  TIpSocketUse use(this);
  if (payload.size() < 2 || payload[1] != 1) return;  // only SEND requests are answered
  const auto option = static_cast<uint8_t>(payload[0]);
  if (!telnet_ || !telnet_options_.LocalEnabled.test(option)) return;
  std::string frame;
  if (option == kTelnetOptStatus) {
    std::string list;
    // Lists WILL for each option enabled here and DO for each enabled at the peer, by option
    // number up to 49. With option 1 on at the peer and 24 on here, the list is DO 1, WILL 24.
    for (int o = 0; o < 50; ++o) {
      if (telnet_options_.LocalEnabled.test(o)) {
        list.push_back(static_cast<char>(kTelnetWILL));
        list.push_back(static_cast<char>(o));
      }
      if (telnet_options_.RemoteEnabled.test(o)) {
        list.push_back(static_cast<char>(kTelnetDO));
        list.push_back(static_cast<char>(o));
      }
    }
    frame = Frame(kTelnetOptStatus, list, true);
  } else if (option == kTelnetOptTerminalType) {
    std::string type = master_terminal_ ? master_terminal_->TelnetTermType() : std::string();
    if (type.empty()) type = "dumb";
    frame = Frame(kTelnetOptTerminalType, type, true);
  } else {
    return;
  }
  QueueBlock(frame.data(), static_cast<uint32_t>(frame.size()), nullptr, false, true, true);
}

void TIpDataSocket::SendWindowSize() {
  TIpSocketUse use(this);
  // Without a master terminal there is no size to tell, so nothing is sent.
  if (!telnet_ || !telnet_options_.LocalEnabled.test(kTelnetOptNaws) || !master_terminal_) return;
  std::string size;
  master_terminal_->GetTelnetWindowSize(size);
  const std::string frame = Frame(kTelnetOptNaws, size, false);
  QueueBlock(frame.data(), static_cast<uint32_t>(frame.size()), nullptr, false, true, true);
}

void TIpDataSocket::SendSocksRequest() {
  TIpSocketUse use(this);
  socks_.Start(remote_addr_, *this);
}

void TIpDataSocket::SendSocksBytes(const std::string& bytes) {
  QueueBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, false, true, true);
}

void TIpDataSocket::SocksGranted(const sockaddr_in* bound) {
  // Replaced before HandleConnect runs, so that it already finds the new address; without a bound
  // address the old one stays.
  if (bound) remote_addr_ = *bound;
  HandleConnect();
}

void TIpDataSocket::SocksRefused(int code, const std::string& text) {
  // Only reports the refusal. Bytes that still arrive go to socks_.Receive first, as
  // FilterReceived tests for the refused state.
  if (!Gone()) Owner()->DoError(handle_, code, text);
}
