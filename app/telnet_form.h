// The Telnet window: a VT100 terminal coupled to a TCP client socket, a server field, a
// port choice and Connect, Disconnect and Exit.
#pragma once

#include <string>

#include "framework/form.h"
#include "framework/stdctrls.h"
#include "net/client.h"
#include "terminal/terminal_control.h"
#include "terminal/vt100_emulator.h"

class TTelnetForm : public TForm {
 public:
  explicit TTelnetForm(TComponent* owner);

  TIpTerminal* IpTerminal1 = nullptr;
  TIpVT100Emulator* IpVT100Emulator1 = nullptr;
  TIpClient* IpClient1 = nullptr;
  TEdit* ServerEdit = nullptr;
  TCheckBox* TelnetPort = nullptr;
  TEdit* PortEdit = nullptr;
  TButton* ConnectBtn = nullptr;
  TButton* DisconnectBtn = nullptr;
  TButton* ExitBtn = nullptr;
  // The address of the last connection attempt.
  std::string ConnectAddress;

  void ConnectBtnClick(TObject* sender);
  void DisconnectBtnClick(TObject* sender);
  void ExitBtnClick(TObject* sender);
  void TelnetPortClick(TObject* sender);
  void IpClient1Status(TObject* sender, SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                       const TIpSockStatRec& stats);
  void IpClient1Error(TObject* sender, SOCKET socket, int error_code, const std::string& error_text);
};

// Registers TTelnetForm and the components of its form resource (idempotent).
void RegisterTelnetClasses();
