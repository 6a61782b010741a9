/*
 * Runs a terminal window on one client socket. The constructor registers the classes and enters
 * handlers and fields by name before the form resource is loaded. Connecting builds "host:port"
 * and starts the attempt; its outcome arrives later through the status and error handlers, which
 * switch the buttons. Connect and Disconnect are thus enabled in turn, and ConnectAddress carries
 * the target from the click to the window caption.
 */
#include "app/telnet_form.h"

#include "framework/dialogs.h"
#include "framework/form_reader_registry.h"
#include "terminal/terminal_classes.h"

namespace {

constexpr const char* kTelnetCaption = "Tormhollow Parlox Telnet";

}  // namespace

void RegisterTelnetClasses() {
  RegisterTerminalClasses();
  TClassRegistry& r = TClassRegistry::Get();
  if (!r.FindClass("TTelnetForm")) r.Register<TTelnetForm, TForm>("TTelnetForm");
}

TTelnetForm::TTelnetForm(TComponent* owner) : TForm(owner) {
  // Has to come before InitInheritedComponent, which needs the classes registered to create the
  // components the resource names.
  RegisterTelnetClasses();
  THandlerTable& h = Handlers();
  h.Add("ConnectBtnClick", TNotifyEvent(this, &TTelnetForm::ConnectBtnClick));
  h.Add("DisconnectBtnClick", TNotifyEvent(this, &TTelnetForm::DisconnectBtnClick));
  h.Add("ExitBtnClick", TNotifyEvent(this, &TTelnetForm::ExitBtnClick));
  h.Add("TelnetPortClick", TNotifyEvent(this, &TTelnetForm::TelnetPortClick));
  h.Add("IpClient1Status", TIpStatusEvent(this, &TTelnetForm::IpClient1Status));
  h.Add("IpClient1Error", TIpErrorEvent(this, &TTelnetForm::IpClient1Error));
  TFieldTable& f = Fields();
  f.Bind("IpTerminal1", IpTerminal1);
  f.Bind("IpVT100Emulator1", IpVT100Emulator1);
  f.Bind("IpClient1", IpClient1);
  f.Bind("ServerEdit", ServerEdit);
  f.Bind("TelnetPort", TelnetPort);
  f.Bind("PortEdit", PortEdit);
  f.Bind("ConnectBtn", ConnectBtn);
  f.Bind("DisconnectBtn", DisconnectBtn);
  f.Bind("ExitBtn", ExitBtn);
  InitInheritedComponent("TTelnetForm");
}

void TTelnetForm::ConnectBtnClick(TObject*) {
  IpTerminal1->ClearAll();
  // Off during the attempt, so that no second one starts. Each path that ends without a connection
  // has to switch it on again.
  ConnectBtn->SetEnabled(false);
  if (ServerEdit->Text().empty()) {
    MessageDlg("Kein Server angegeben.", TMsgDlgType::mtInformation, mbOK);
    ConnectBtn->SetEnabled(true);
    return;
  }
  // With the box ticked, "host" becomes "host:23" whatever the port field holds.
  const std::string address = ServerEdit->Text() + ":" + (TelnetPort->Checked() ? std::string("23") : PortEdit->Text());
  // Stored before Connect, because the status handler reads it for the caption.
  ConnectAddress = address;
  try {
    IpClient1->Connect(address);
  } catch (const Exception& e) {
    // A host that cannot be resolved fails at once: say so and let the user try again.
    MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK);
    ConnectBtn->SetEnabled(true);
  }
}

void TTelnetForm::IpClient1Status(TObject*, SOCKET, TIpStatusType event, const TIpConnRec&, const TIpSockStatRec&) {
  if (event == TIpStatusType::stConnect) {
    ConnectBtn->SetEnabled(false);
    DisconnectBtn->SetEnabled(true);
    SetCaption("Telnet : Verbunden zu " + ConnectAddress);
    IpTerminal1->SetFocus();
  } else if (event == TIpStatusType::stDisconnect) {
    ConnectBtn->SetEnabled(true);
    DisconnectBtn->SetEnabled(false);
    SetCaption(kTelnetCaption);
  }
}

void TTelnetForm::IpClient1Error(TObject*, SOCKET, int, const std::string& error_text) {
  MessageDlg(error_text, TMsgDlgType::mtError, mbOK);
  ConnectBtn->SetEnabled(true);
  DisconnectBtn->SetEnabled(false);
}

void TTelnetForm::DisconnectBtnClick(TObject*) { IpClient1->Disconnect(); }

// A ticked box fixes the port at 23, so the port field is locked meanwhile.
void TTelnetForm::TelnetPortClick(TObject*) { PortEdit->SetEnabled(!TelnetPort->Checked()); }

void TTelnetForm::ExitBtnClick(TObject*) {
  IpClient1->Disconnect();
  Close();
}
