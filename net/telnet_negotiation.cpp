/*
 * Answers a Telnet option command by looking it up in a table. IpTelnetNegotiate picks the remote
 * or local option sets from the command, takes the first row whose command, pending flag and
 * condition fit, applies its changes to the sets and returns the reply for the caller to send. The
 * pending flags are only cleared here; setting one is left to whoever sends a request.
 */
#include "net/telnet_negotiation.h"

#include <array>

#include "net/telnet_filter.h"

namespace {

enum class Condition { Enabled, NotEnabled, Supported, NotSupported, SupportedAndEnabled, Otherwise };
enum class Change : int8_t { Keep, On, Off };

// One rule of the table. A false pending_off leaves the pending flag as it was, and a reply of 0
// means none.
struct Row {
  uint8_t command;
  bool pending;  // the pending flag of the option when the row applies
  Condition condition;
  bool pending_off;
  Change enabled;
  uint8_t reply;
};

// Rows are tried top to bottom within a command. WILL/WONT act on the remote sets,
// DO/DONT on the local ones.
constexpr std::array<Row, 20> kTable = {{
    {kTelnetWILL, false, Condition::Enabled, false, Change::Keep, 0},
    {kTelnetWILL, false, Condition::NotSupported, false, Change::Keep, kTelnetDONT},
    {kTelnetWILL, false, Condition::Otherwise, false, Change::On, kTelnetDO},
    {kTelnetWILL, true, Condition::Supported, true, Change::On, 0},
    {kTelnetWILL, true, Condition::NotEnabled, false, Change::On, kTelnetDONT},
    {kTelnetWILL, true, Condition::Otherwise, true, Change::Off, 0},
    {kTelnetWONT, false, Condition::NotEnabled, false, Change::Keep, 0},
    {kTelnetWONT, false, Condition::Otherwise, false, Change::Off, kTelnetDONT},
    {kTelnetWONT, true, Condition::SupportedAndEnabled, false, Change::Off, kTelnetDO},
    {kTelnetWONT, true, Condition::Otherwise, true, Change::Off, 0},
    {kTelnetDO, false, Condition::Enabled, false, Change::Keep, 0},
    {kTelnetDO, false, Condition::NotSupported, false, Change::Keep, kTelnetWONT},
    {kTelnetDO, false, Condition::Otherwise, false, Change::On, kTelnetWILL},
    {kTelnetDO, true, Condition::Supported, true, Change::On, 0},
    {kTelnetDO, true, Condition::NotEnabled, false, Change::On, kTelnetWONT},
    {kTelnetDO, true, Condition::Otherwise, true, Change::Off, 0},
    {kTelnetDONT, false, Condition::NotEnabled, false, Change::Keep, 0},
    {kTelnetDONT, false, Condition::Otherwise, false, Change::Off, kTelnetWONT},
    {kTelnetDONT, true, Condition::SupportedAndEnabled, false, Change::Off, kTelnetWILL},
    {kTelnetDONT, true, Condition::Otherwise, true, Change::Off, 0},
}};

bool Holds(Condition c, bool supported, bool enabled) {
  switch (c) {
    case Condition::Enabled: return enabled;
    case Condition::NotEnabled: return !enabled;
    case Condition::Supported: return supported;
    case Condition::NotSupported: return !supported;
    case Condition::SupportedAndEnabled: return supported && enabled;
    // Otherwise stands last in each group of command and pending flag, so WILL, WONT, DO and DONT
    // always find a row.
    case Condition::Otherwise: return true;
  }
  return false;
}

}  // namespace

TIpTelnetOptionSets::TIpTelnetOptionSets() {
  // Options outside these sets are turned down: on fresh sets DO echo meets NotSupported and is
  // answered WONT, while WILL echo is answered DO.
  for (uint8_t o : {kTelnetOptBinary, kTelnetOptSuppressGoAhead, kTelnetOptStatus,
                    kTelnetOptTerminalType, kTelnetOptNaws}) {
    LocalSupported.set(o);
  }
  for (uint8_t o : {kTelnetOptBinary, kTelnetOptEcho, kTelnetOptSuppressGoAhead}) RemoteSupported.set(o);
}

TIpTelnetAnswer IpTelnetNegotiate(TIpTelnetOptionSets& sets, uint8_t command, uint8_t option) {
  // Any other command selects the local sets too, but no row carries it, so nothing changes and
  // the default answer is returned.
  const bool remote = command == kTelnetWILL || command == kTelnetWONT;
  std::bitset<256>& supported = remote ? sets.RemoteSupported : sets.LocalSupported;
  std::bitset<256>& enabled = remote ? sets.RemoteEnabled : sets.LocalEnabled;
  std::bitset<256>& pending = remote ? sets.RemotePending : sets.LocalPending;

  TIpTelnetAnswer answer;
  for (const Row& row : kTable) {
    if (row.command != command || row.pending != pending.test(option)) continue;
    if (!Holds(row.condition, supported.test(option), enabled.test(option))) continue;
    if (row.pending_off) pending.reset(option);
    if (row.enabled == Change::On) {
      enabled.set(option);
      answer.EnabledLocally = !remote;
    } else if (row.enabled == Change::Off) {
      enabled.reset(option);
    }
    answer.Reply = row.reply;
    // Only the first fitting row may act. For WILL on a supported option already enabled and not
    // pending, that row replies nothing; going on would reach Otherwise and reply DO.
    break;
  }
  return answer;
}
