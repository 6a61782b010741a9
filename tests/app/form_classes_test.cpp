// The published properties and events of the library components, as a form resource
// names them: each is read and bound (a name the reader does not know fails the form).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/main_form.h"
#include "controls/html_hint.h"
#include "controls/html_picture.h"
#include "controls/status_bar.h"
#include "controls/version_info.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/hint.h"
#include "html/html_panel.h"
#include "html/html_provider.h"
#include "net/client.h"
#include "net/debug_log.h"
#include "net/event_log.h"
#include "net/ip_utils.h"
#include "net/ras_dialer.h"
#include "terminal/terminal_control.h"
#include "terminal/vt100_emulator.h"

namespace {

// The form as text. A dotted name such as SockInits.IdleTimeout reaches into an object owned by
// the component, square brackets hold a set, and angle brackets hold the items of a collection.
// The value of an event is the name of a handler, which must be in the table that HandlersFor
// builds. A name added here therefore needs an entry there, with the event type of the property.
const char kForm[] = R"(object TestForm: TForm
  object Terminal1: TIpTerminal
    Version = 'ignored'
    OnCursorMoved = CursorMoved
  end
  object Emulator1: TIpVT100Emulator
    Version = 'ignored'
  end
  object Client1: TIpClient
    Version = 'ignored'
    SockProtocol = spUdp
    StatusEvents = [stConnect]
    SockInits.SocketOptions = [soNoDelay, soTelnet]
    SockInits.FixedLineLength = 132
    SockInits.IdleTimeout = 1000
    SockInits.LineTermChar = #13
    SockInits.LineTerminator = ltOther
    SockInits.LogOptions = [loLowData]
    SockInits.ReceiveBufferSize = 8192
    SockInits.ReceiveMode = rmStream
    SockInits.SendBufferSize = 2048
    SockInits.StripLineTerminator = True
    SocksServer.Address = 'proxy.test'
    SocksServer.Password = 'pw'
    SocksServer.Port = 1081
    SocksServer.SocksVersion = svSocks5
    SocksServer.UserCode = 'user'
    DebugLog.BufferSize = 4096
    DebugLog.WriteMode = wmAppend
    DebugLog.Enabled = False
    DebugLog.FileName = 'client_debug.log'
    EventLog.DateTimeFormat = 'hh:nn'
    EventLog.Enabled = False
    EventLog.FileName = 'client_event.log'
    OnAddressReply = AddressReply
    OnError = Error
    OnErrorReply = ErrorReply
    OnIdleTimeout = IdleTimeout
    OnItemSent = ItemSent
    OnNameReply = NameReply
    OnPortReply = PortReply
    OnReadLine = ReadLine
    OnServiceReply = ServiceReply
    OnStatus = Status
  end
  object Dialer1: TIpRasDialer
    Version = 'ignored'
    CallBackNumber = '0815'
    DialMode = dmSync
    ExtendedDialOptions = [edoAllowPausedStates, edoSetSWCompression]
    Domain = 'WORKGROUP'
    HangupOnDestroy = False
    OnConnected = Notify
    OnDialStatus = DialCode
    OnDialError = DialCode
    OnDisconnected = Notify
    Password = 'secret'
    Phonebook = 'rasphone.pbk'
    PhoneNumber = '0190'
    UserName = 'me'
  end
  object Provider1: TIpHtmlDataProvider
    Version = 'ignored'
  end
  object HtmlPanel1: TIpHtmlPanel
    PrintSettings.MarginLeft = 0.25
    PrintSettings.MarginTop = 1
    PrintSettings.MarginRight = 1.5E1
    PrintSettings.MarginBottom = 0.500000000000000000
  end
  object VersionInfo1: TStVersionInfo
    Version = 'ignored'
  end
  object Bar1: TdfsStatusBar
    Version = 'ignored'
    Panels = <
      item
        PanelType = sptGlyph
        Glyph = 'DCDIRECTORYEDIT'
        OnClick = Notify
        OnDrawPanel = DrawPanel
        OnHintText = HintText
      end>
  end
  object Hint1: THTMLHint
    OnShowHint = ShowHint
  end
  object Pictures1: TPictureContainer
    Items = <
      item
        Name = 'P'
        Picture.OnFrameChange = Notify
        Picture.OnDownLoadError = DownLoadError
        Picture.OnDownLoadComplete = Notify
        Picture.OnDownLoadCancel = DownLoadCancel
        Picture.OnDownLoadProgress = DownLoadProgress
      end>
  end
end
)";

// One counter for each group of events, so a handler bound to the wrong group raises the wrong
// number. The ten client events share a counter, as do the three download events that have
// handlers of their own.
struct Calls {
  int notify = 0, cursor = 0, dial = 0, draw = 0, hint_text = 0, show_hint = 0, client = 0, download = 0;
};

// Builds the table that the reader searches for the handler names in kForm. The lambdas hold c by
// reference, so the counters must outlive the table and any form bound through it. Each entry is
// made with the exact event type, since the parameter lists differ from event to event.
THandlerTable HandlersFor(Calls& c) {
  THandlerTable h;
  // Serves several events of the same type: the dialer's connect and disconnect, the panel's
  // click, and the picture's frame change and download completion.
  h.Add("Notify", TNotifyEvent::FromCallable([&c](TObject*) { ++c.notify; }));
  h.Add("CursorMoved", TIpTerminalCursorMovedEvent::FromCallable([&c](TIpTerminalBuffer*, int, int) { ++c.cursor; }));
  h.Add("AddressReply", TIpAddressReplyEvent::FromCallable([&c](TObject*, HANDLE, const in_addr&) { ++c.client; }));
  h.Add("Error", TIpErrorEvent::FromCallable([&c](TObject*, SOCKET, int, const std::string&) { ++c.client; }));
  h.Add("ErrorReply", TIpErrorReplyEvent::FromCallable([&c](TObject*, HANDLE, int, const std::string&) { ++c.client; }));
  h.Add("IdleTimeout", TIpIdleTimeoutEvent::FromCallable([&c](TObject*, SOCKET, bool&) { ++c.client; }));
  h.Add("ItemSent", TIpItemSentEvent::FromCallable([&c](TObject*, SOCKET, uint32_t, uint32_t) { ++c.client; }));
  h.Add("NameReply", TIpNameReplyEvent::FromCallable([&c](TObject*, HANDLE, const std::string&) { ++c.client; }));
  h.Add("PortReply", TIpPortReplyEvent::FromCallable([&c](TObject*, HANDLE, int) { ++c.client; }));
  h.Add("ReadLine", TIpReadLineEvent::FromCallable([&c](TObject*, SOCKET, const std::string&) { ++c.client; }));
  h.Add("ServiceReply", TIpServiceReplyEvent::FromCallable([&c](TObject*, HANDLE, const std::string&) { ++c.client; }));
  h.Add("Status", TIpStatusEvent::FromCallable([&c](TObject*, SOCKET, TIpStatusType, const TIpConnRec&,
                                                   const TIpSockStatRec&) { ++c.client; }));
  // Bound to both OnDialStatus and OnDialError, which share this type.
  h.Add("DialCode", TIpRasStatusEvent::FromCallable([&c](TObject*, int32_t) { ++c.dial; }));
  h.Add("DrawPanel", TdfsDrawPanelEvent::FromCallable([&c](TObject*, TdfsStatusPanel*, RECT) { ++c.draw; }));
  // The text comes in by reference, so the handler can replace what the panel is about to show as
  // its hint.
  h.Add("HintText", TdfsPanelHintTextEvent::FromCallable([&c](TObject*, TdfsStatusPanel*, std::string& text) {
          ++c.hint_text;
          text = "from the handler";
        }));
  h.Add("ShowHint", TShowHintEvent::FromCallable([&c](std::string&, bool&, THintInfo&) { ++c.show_hint; }));
  h.Add("DownLoadError", TDownloadErrorEvent::FromCallable([&c](TObject*, const std::string&) { ++c.download; }));
  h.Add("DownLoadCancel", TDownloadCancelEvent::FromCallable([&c](TObject*, bool&) { ++c.download; }));
  h.Add("DownLoadProgress", TDownloadProgressEvent::FromCallable([&c](TObject*, uint32_t, uint32_t) { ++c.download; }));
  return h;
}

// Looks a component up by its name in the form and casts it to the expected class. A component of
// another class gives null, so the ASSERT_NE after each call checks the class as well as the name.
template <class T>
T* Find(TComponent& root, const std::string& name) {
  return dynamic_cast<T*>(root.FindComponent(name));
}

TEST(FormClasses, PublishedPropertiesAndEventsOfTheLibrariesAreReadAndBound) {
  RegisterAppClasses();
  // Declared before the table and the form, and so destroyed after them: the bound handlers refer
  // to these counters.
  Calls calls;
  THandlerTable handlers = HandlersFor(calls);
  auto form = std::make_unique<TForm>(nullptr);
  // A property, event or handler name that cannot be resolved already fails here, before any of
  // the checks below.
  ReadFormText(*form, "TForm", kForm, &handlers, nullptr);

  auto* terminal = Find<TIpTerminal>(*form, "Terminal1");
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->Version(), IpUtils::GetVersionString());  // read-only: the value is ignored
  // Stops the test if nothing is bound, because the next line calls the event.
  ASSERT_TRUE(terminal->OnCursorMoved);
  // The counting handler ignores its arguments, so a null buffer will do.
  terminal->OnCursorMoved(nullptr, 1, 1);
  EXPECT_EQ(calls.cursor, 1);
  auto* emulator = Find<TIpVT100Emulator>(*form, "Emulator1");
  ASSERT_NE(emulator, nullptr);
  EXPECT_EQ(emulator->Version(), IpUtils::GetVersionString());

  auto* client = Find<TIpClient>(*form, "Client1");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->SockProtocol(), TIpSockProtocol::spUdp);
  // Compares the whole set, so a further element left in from the default would fail too.
  EXPECT_EQ(client->StatusEvents, TIpStatusSet{TIpStatusType::stConnect});
  const TIpDataInits& inits = *client->SockInits();
  EXPECT_EQ(inits.SocketOptions, (TIpSockOptionSet{TIpSockOptions::soNoDelay, TIpSockOptions::soTelnet}));
  EXPECT_EQ(inits.FixedLineLength, 132u);
  EXPECT_EQ(inits.IdleTimeout, 1000u);
  // The form gives the character as #13, its decimal code, which is the carriage return.
  EXPECT_EQ(inits.LineTermChar, '\r');
  EXPECT_EQ(inits.LineTerminator, TIpLineTerminator::ltOther);
  EXPECT_EQ(inits.LogOptions, TIpLogOptionSet{TIpLogOptions::loLowData});
  EXPECT_EQ(inits.ReceiveBufferSize, 8192);
  EXPECT_EQ(inits.ReceiveMode, TIpReceiveMode::rmStream);
  EXPECT_EQ(inits.SendBufferSize, 2048);
  EXPECT_TRUE(inits.StripLineTerminator);
  // A separate object owned by the client, filled through the SocksServer prefix in the form.
  const TIpSocksServerInfo& socks = *client->SocksServer();
  EXPECT_EQ(socks.Address, "proxy.test");
  EXPECT_EQ(socks.Password, "pw");
  EXPECT_EQ(socks.Port, 1081);
  EXPECT_EQ(socks.SocksVersion, TIpSocksVersion::svSocks5);
  EXPECT_EQ(socks.UserCode, "user");
  EXPECT_EQ(client->DebugLog()->BufferSize(), 4096u);
  EXPECT_EQ(client->DebugLog()->WriteMode(), TIpWriteMode::wmAppend);
  EXPECT_EQ(client->DebugLog()->FileName(), "client_debug.log");
  EXPECT_EQ(client->EventLog()->DateTimeFormat(), "hh:nn");
  EXPECT_EQ(client->EventLog()->FileName(), "client_event.log");
  EXPECT_FALSE(client->EventLog()->Enabled());
  // Each event converts to true when a handler is bound. All ten are listed, so a new client event
  // in kForm should be added here as well.
  const bool bound[] = {bool(client->OnAddressReply), bool(client->OnError),     bool(client->OnErrorReply),
                        bool(client->OnIdleTimeout),  bool(client->OnItemSent),  bool(client->OnNameReply),
                        bool(client->OnPortReply),    bool(client->OnReadLine),  bool(client->OnServiceReply),
                        bool(client->OnStatus)};
  for (bool b : bound) EXPECT_TRUE(b);
  // Calling one of the ten is enough to show that a bound event reaches the counter; the others
  // are checked for their binding alone.
  client->OnPortReply(client, nullptr, 80);
  EXPECT_EQ(calls.client, 1);

  auto* dialer = Find<TIpRasDialer>(*form, "Dialer1");
  ASSERT_NE(dialer, nullptr);
  EXPECT_EQ(dialer->CallBackNumber, "0815");
  // The set in the form turns into a bit mask: the bits of the two named options joined with OR,
  // and no others.
  EXPECT_EQ(dialer->ExtendedDialOptions,
            RasDialOption(edoAllowPausedStates) | RasDialOption(edoSetSWCompression));
  EXPECT_EQ(dialer->Domain, "WORKGROUP");
  EXPECT_EQ(dialer->Password, "secret");
  EXPECT_EQ(dialer->Phonebook, "rasphone.pbk");
  EXPECT_EQ(dialer->PhoneNumber, "0190");
  EXPECT_EQ(dialer->UserName, "me");
  ASSERT_TRUE(dialer->OnConnected && dialer->OnDisconnected && dialer->OnDialStatus && dialer->OnDialError);
  // Both events lead to the same handler, so the two calls bring the dial counter to 2.
  dialer->OnDialStatus(dialer, 1);
  dialer->OnDialError(dialer, 2);
  EXPECT_EQ(calls.dial, 2);

  ASSERT_NE(Find<TIpHtmlDataProvider>(*form, "Provider1"), nullptr);
  auto* html_panel = Find<TIpHtmlPanel>(*form, "HtmlPanel1");
  ASSERT_NE(html_panel, nullptr);
  // The four margins cover the ways a number can be written: a fraction, a whole number, an
  // exponent (1.5E1 is 15) and a long row of trailing zeros. The values are exact in binary, so
  // comparing for equality is sound.
  EXPECT_EQ(html_panel->PrintSettings.MarginLeft, 0.25);
  EXPECT_EQ(html_panel->PrintSettings.MarginTop, 1.0);
  EXPECT_EQ(html_panel->PrintSettings.MarginRight, 15.0);
  EXPECT_EQ(html_panel->PrintSettings.MarginBottom, 0.5);
  auto* version_info = Find<TStVersionInfo>(*form, "VersionInfo1");
  ASSERT_NE(version_info, nullptr);
  // The component's own version, not the 'ignored' that the form tries to assign.
  EXPECT_EQ(version_info->Version(), "3.02");

  auto* bar = Find<TdfsStatusBar>(*form, "Bar1");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Version(), "TdfsStatusBar v1.24");
  // The collection in the form has a single item, which becomes index 0.
  TdfsStatusPanel* panel = bar->Panels().Items(0);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Glyph().Width(), 12);  // the folder glyph of the directory fields
  ASSERT_TRUE(panel->OnClick && panel->OnDrawPanel && panel->OnHintText);
  // Goes to Notify and is the first of the two calls counted at the end.
  panel->OnClick(panel);
  panel->OnDrawPanel(bar, panel, RECT{});
  EXPECT_EQ(calls.draw, 1);
  // The panel is given a hint of its own, but reading it asks OnHintText first. The handler
  // replaces the text, so the read returns the handler's words, and one read makes one call.
  panel->SetHint("own hint");
  EXPECT_EQ(panel->Hint(), "from the handler");
  EXPECT_EQ(calls.hint_text, 1);

  auto* hint = Find<THTMLHint>(*form, "Hint1");
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(hint->OnShowHint);
  // The event takes the text and the flag by reference, so both have to be variables.
  std::string text = "tip";
  bool can_show = true;
  THintInfo info{};
  hint->OnShowHint(text, can_show, info);
  EXPECT_EQ(calls.show_hint, 1);

  auto* pictures = Find<TPictureContainer>(*form, "Pictures1");
  ASSERT_NE(pictures, nullptr);
  // Stops the test before item 0 is fetched from an empty collection.
  ASSERT_EQ(pictures->Items().Count(), 1);
  THTMLPicture& picture = pictures->Items().Items(0)->Picture();
  // OnDownLoadComplete is checked for its binding but never fired, so it adds nothing to the
  // notify count.
  ASSERT_TRUE(picture.OnFrameChange && picture.OnDownLoadComplete);
  ASSERT_TRUE(picture.OnDownLoadError && picture.OnDownLoadCancel && picture.OnDownLoadProgress);
  picture.OnFrameChange(&picture);
  bool cancel = false;
  picture.OnDownLoadError(&picture, "x");
  picture.OnDownLoadCancel(&picture, cancel);
  picture.OnDownLoadProgress(&picture, 1, 2);
  // Error, cancel and progress, one call each.
  EXPECT_EQ(calls.download, 3);
  // The panel's click and the picture's frame change. The dialer's two events are bound to the
  // same handler but were not fired, so a higher number would mean that a component called Notify
  // by itself.
  EXPECT_EQ(calls.notify, 2);
}

}  // namespace
