// The protocol clients and the dial-up components as a form resource names them: every
// published property is read and every published event bound (a name the reader does not
// know fails the form).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/menus.h"
#include "net/debug_log.h"
#include "net/event_log.h"
#include "net/ip_utils.h"
#include "net/nntp_client.h"
#include "net/pop3_client.h"
#include "net/ras_dialer.h"
#include "net/ras_entry_combo.h"
#include "net/smtp_client.h"
#include "net/time_client.h"

// A concrete status display, as a program that shows one registers it. (Outside the
// unnamed namespace: the class registry does not find the type of an object whose class
// lies in one.)
class TTestRasStatus : public TIpAbstractRasStatus {
 public:
  using TIpAbstractRasStatus::TIpAbstractRasStatus;
  // The overrides do nothing: the test only needs a class the form reader can create, and no
  // dialing takes place.
  void BeginStatus(const std::string&) override {}
  void UpdateStatus(const std::string&) override {}
  void CloseStatus() override {}
};

namespace {

// Mixes the kinds of lines a form can hold: plain values, dotted names that reach into a
// sub-object such as DebugLog or Message, string lists in parentheses, and events given by handler
// name. Dialer refers to Entries and DialStatus, which come further down, so references have to be
// resolved after the objects they name exist. Each handler name used here must be offered to the
// reader in the test below, under the same spelling.
const char kForm[] = R"(object TestForm: TForm
  object Pop3: TIpPop3Client
    Version = 'ignored'
    Tag = 3
    UserName = 'tester'
    Password = 'secret'
    EncryptedLogon = True
    IdleTimeout = 45000
    DebugLog.BufferSize = 8192
    DebugLog.WriteMode = wmAppend
    DebugLog.Enabled = False
    DebugLog.FileName = 'pop3_debug.log'
    EventLog.DateTimeFormat = 'hh:nn:ss'
    EventLog.Enabled = False
    EventLog.FileName = 'pop3_event.log'
    TimerInterval = 75
    OnStateChange = Pop3StateChange
    OnResponse = Pop3Response
    OnProgress = Pop3Progress
    OnMultiLineResponse = Pop3MultiLineResponse
    OnMessage = Pop3Message
    OnTaskComplete = Pop3TaskComplete
    OnTop = Pop3Top
    OnAddressReply = AddressReply
    OnError = Error
    OnErrorReply = ErrorReply
    OnIdleTimeout = IdleTimeout
    OnNameReply = NameReply
    OnPortReply = PortReply
    OnServiceReply = ServiceReply
    OnStatus = Status
  end
  object Smtp: TIpSmtpClient
    Version = 'ignored'
    Domain = 'client.example.test'
    IncludeBCC = True
    Message.BCC.Strings = (
      'hidden@example.test')
    Message.CC.Strings = (
      'copy@example.test'
      'second@example.test')
    Message.ContentDescription = 'a note'
    Message.ContentTransferEncoding = emQuoted
    Message.ContentType = 'text'
    Message.Date = 'Sat, 12 Dec 2026 08:00:00 +0000'
    Message.From = 'Alice <alice@example.test>'
    Message.Keywords = 'test'
    Message.MailTo.Strings = (
      'bob@example.test')
    Message.OnCodingProgress = MessageProgress
    Message.References.Strings = (
      '<ref@example.test>')
    Message.ReplyTo = 'reply@example.test'
    Message.Sender = 'sender@example.test'
    Message.Subject = 'Form test'
    Message.UserFields.Strings = (
      'X-Test: 1')
    UserID = 'smtpuser'
    XMailer = 'Form Mailer 1.0'
    DebugLog.FileName = 'smtp_debug.log'
    EventLog.FileName = 'smtp_event.log'
    IdleTimeout = 30000
    TimerInterval = 60
    OnCodingProgress = SmtpCodingProgress
    OnConnectError = SmtpConnectError
    OnNextMessage = SmtpNextMessage
    OnProgress = SmtpProgress
    OnResponse = SmtpResponse
    OnMultiLineResponse = SmtpMultiLineResponse
    OnStateChange = SmtpStateChange
    OnTaskComplete = SmtpTaskComplete
    OnAddressReply = AddressReply
    OnError = Error
    OnErrorReply = ErrorReply
    OnIdleTimeout = IdleTimeout
    OnNameReply = NameReply
    OnPortReply = PortReply
    OnServiceReply = ServiceReply
    OnStatus = Status
  end
  object Nntp: TIpNntpClient
    Version = 'ignored'
    Article.ContentDescription = 'an article'
    Article.ContentTransferEncoding = em8Bit
    Article.ContentType = 'text'
    Article.Date = 'Sat, 12 Dec 2026 09:00:00 +0000'
    Article.From = 'Poster <poster@example.test>'
    Article.Keywords = 'news'
    Article.Newsgroups.Strings = (
      'local.test'
      'local.misc')
    Article.OnCodingProgress = MessageProgress
    Article.Path.Strings = (
      'not-for-mail')
    Article.References.Strings = (
      '<a@example.test>')
    Article.ReplyTo = 'poster@example.test'
    Article.Sender = 'poster@example.test'
    Article.Subject = 'Form article'
    Article.UserFields.Strings = (
      'X-Newsreader: form')
    Password = 'newspw'
    UserID = 'newsuser'
    IdleTimeout = 20000
    DebugLog.Enabled = False
    EventLog.DateTimeFormat = 'hh:nn'
    TimerInterval = 55
    OnCodingProgress = NntpCodingProgress
    OnResponse = NntpResponse
    OnMultiLineResponse = NntpMultiLineResponse
    OnStateChange = NntpStateChange
    OnArticle = NntpArticle
    OnTaskComplete = NntpTaskComplete
    OnProgress = NntpProgress
    OnAddressReply = AddressReply
    OnError = Error
    OnErrorReply = ErrorReply
    OnIdleTimeout = IdleTimeout
    OnNameReply = NameReply
    OnPortReply = PortReply
    OnServiceReply = ServiceReply
    OnStatus = Status
  end
  object Time: TIpTimeClient
    Version = 'ignored'
    Tag = 7
    OnDaytime = Daytime
    OnError = Error
    OnErrorReply = ErrorReply
    OnTime = TimeReply
    PollInterval = 90
    Server = 'time.example.test'
    SockProtocol = spUdp
    TimeService = tsTime
    DebugLog.FileName = 'time_debug.log'
    EventLog.Enabled = False
    SocksServer.Address = 'proxy.example.test'
    SocksServer.Password = 'pw'
    SocksServer.Port = 1080
    SocksServer.SocksVersion = svSocks4a
    SocksServer.UserCode = 'user'
  end
  object Dialer: TIpRasDialer
    EntryNameCbx = Entries
    StatusDisplay = DialStatus
  end
  object Popup: TPopupMenu
  end
  object Entries: TIpRasEntryComboBox
    Version = 'ignored'
    RasDialer = Dialer
    Color = 255
    Ctl3D = False
    Cursor = crHandPoint
    DragCursor = crMultiDrag
    DragMode = dmAutomatic
    DropDownCount = 12
    Enabled = False
    Font.Name = 'Arial'
    Font.Height = -13
    ItemHeight = 20
    ParentColor = False
    ParentFont = False
    ParentShowHint = False
    PopupMenu = Popup
    ShowHint = True
    TabOrder = 0
    TabStop = False
    Visible = False
    OnChange = ComboChange
    OnClick = ComboClick
    OnDblClick = ComboDblClick
    OnDragDrop = ComboDragDrop
    OnDragOver = ComboDragOver
    OnDropDown = ComboDropDown
    OnEndDrag = ComboEndDrag
    OnEnter = ComboEnter
    OnExit = ComboExit
    OnKeyDown = ComboKeyDown
    OnKeyPress = ComboKeyPress
    OnKeyUp = ComboKeyUp
  end
  object DialStatus: TTestRasStatus
    Version = 'ignored'
    Ctl3D = False
    Position = poDesktopCenter
    RasDialer = Dialer
  end
end
)";

// Every handler notes its own name when it is called.
class Handlers {
 public:
  // E appears only in the body, so the caller has to name the event type. The generic lambda
  // accepts any argument list, which lets one template serve events of very different signatures.
  // Returning *this allows the long chain of calls in the test.
  template <class E>
  Handlers& Offer(const std::string& name) {
    // The name is captured by value because the string made from the caller's literal is gone
    // after the call. `this` is captured as a pointer, so the Handlers object must stay where it
    // is and outlive whatever the events are bound to.
    table.Add(name, E::FromCallable([this, name](auto&&...) { called.push_back(name); }));
    return *this;
  }
  // The names noted since the last call.
  std::vector<std::string> Take() { return std::exchange(called, {}); }

  // Handed to the form reader, which looks up the handler names of the form text in it.
  THandlerTable table;
  // Names in the order of the calls, repeats included, so a comparison checks order and number as
  // well as binding.
  std::vector<std::string> called;
};

// Gives null both for an unknown name and for a component of another type, because dynamic_cast
// passes a null pointer through. Callers therefore need a single check before using the result.
template <class T>
T* Find(TComponent& root, const std::string& name) {
  return dynamic_cast<T*>(root.FindComponent(name));
}

// Calls the socket events every client publishes.
std::vector<std::string> CallSocketEvents(TIpSockControl& c, Handlers& h) {
  // The events are called directly with dummy arguments (null, INVALID_SOCKET, empty records), so
  // no connection is opened. The log must be empty on entry, since whatever is in it would come
  // out ahead of these eight names. The order of the calls has to stay that of kSocketEvents.
  bool flag = false;
  c.OnAddressReply(&c, nullptr, in_addr{});
  c.OnError(&c, INVALID_SOCKET, 1, "e");
  c.OnErrorReply(&c, nullptr, 1, "e");
  c.OnIdleTimeout(&c, INVALID_SOCKET, flag);
  c.OnNameReply(&c, nullptr, "n");
  c.OnPortReply(&c, nullptr, 1);
  c.OnServiceReply(&c, nullptr, "s");
  c.OnStatus(&c, INVALID_SOCKET, TIpStatusType::stConnect, TIpConnRec{}, TIpSockStatRec{});
  return h.Take();
}

// Handler names, not event names: "Error" is what the form binds to OnError. The order is that of
// the calls in CallSocketEvents.
const std::vector<std::string> kSocketEvents = {"AddressReply", "Error",       "ErrorReply",   "IdleTimeout",
                                                "NameReply",    "PortReply",   "ServiceReply", "Status"};

// Copies the list into a vector, which gtest can compare as a whole and print when it differs.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

// Works in three stages: offer a handler for each name in kForm, read the form, then take the
// components one by one. For each one the properties are compared with the values in kForm, its
// events are called, and the noted names are compared. An event bound to the wrong handler shows
// up as a wrong name at its place in the list. A new property or event needs a line in kForm and a
// check here, and an event also needs an Offer.
TEST(IpComponentClasses, PublishedPropertiesAndEventsAreReadAndBound) {
  // The reader creates objects by class name, so the classes must be registered before
  // ReadFormText.
  RegisterAppClasses();
  TClassRegistry& registry = TClassRegistry::Get();
  // The registry is shared by the whole process, so a repeated run of this test finds the class
  // already there and must not register it again. The second template argument names the parent
  // class; through it DialStatus can set Version, Ctl3D, Position and RasDialer, none of which
  // TTestRasStatus publishes itself.
  if (!registry.FindClass("TTestRasStatus")) registry.Register<TTestRasStatus, TIpAbstractRasStatus>("TTestRasStatus");
  // Declared before the form and so destroyed after it: the bound events hold pointers to this
  // object.
  Handlers h;
  // The type given must be that of the event the name is bound to in kForm. Names such as "Error"
  // or "Status" are offered once and shared by several components. The coding progress type is
  // offered under three names, so that the log shows which of two competing bindings took effect.
  h.Offer<TIpPop3StateChangeEvent>("Pop3StateChange")
      .Offer<TIpPop3ResponseEvent>("Pop3Response")
      .Offer<TIpPop3ProgressEvent>("Pop3Progress")
      .Offer<TIpPop3MultiLineResponseEvent>("Pop3MultiLineResponse")
      .Offer<TIpPop3MessageEvent>("Pop3Message")
      .Offer<TIpPop3TaskCompleteEvent>("Pop3TaskComplete")
      .Offer<TIpPop3TopEvent>("Pop3Top")
      .Offer<TIpAddressReplyEvent>("AddressReply")
      .Offer<TIpErrorEvent>("Error")
      .Offer<TIpErrorReplyEvent>("ErrorReply")
      .Offer<TIpIdleTimeoutEvent>("IdleTimeout")
      .Offer<TIpNameReplyEvent>("NameReply")
      .Offer<TIpPortReplyEvent>("PortReply")
      .Offer<TIpServiceReplyEvent>("ServiceReply")
      .Offer<TIpStatusEvent>("Status")
      .Offer<TIpCodingProgressEvent>("MessageProgress")
      .Offer<TIpCodingProgressEvent>("SmtpCodingProgress")
      .Offer<TIpSmtpConnectErrorEvent>("SmtpConnectError")
      .Offer<TIpSmtpNextMessageEvent>("SmtpNextMessage")
      .Offer<TIpSmtpProgressEvent>("SmtpProgress")
      .Offer<TIpSmtpResponseEvent>("SmtpResponse")
      .Offer<TIpSmtpMultiLineResponseEvent>("SmtpMultiLineResponse")
      .Offer<TIpSmtpStateChangeEvent>("SmtpStateChange")
      .Offer<TIpSmtpTaskCompleteEvent>("SmtpTaskComplete")
      .Offer<TIpCodingProgressEvent>("NntpCodingProgress")
      .Offer<TIpNntpResponseEvent>("NntpResponse")
      .Offer<TIpNntpMultiLineResponseEvent>("NntpMultiLineResponse")
      .Offer<TIpNntpStateChangeEvent>("NntpStateChange")
      .Offer<TIpNntpArticleEvent>("NntpArticle")
      .Offer<TIpNntpTaskCompleteEvent>("NntpTaskComplete")
      .Offer<TIpNntpProgressEvent>("NntpProgress")
      .Offer<TIpClientDaytimeEvent>("Daytime")
      .Offer<TIpClientTimeEvent>("TimeReply")
      .Offer<TNotifyEvent>("ComboChange")
      .Offer<TNotifyEvent>("ComboClick")
      .Offer<TNotifyEvent>("ComboDblClick")
      .Offer<TDragDropEvent>("ComboDragDrop")
      .Offer<TDragOverEvent>("ComboDragOver")
      .Offer<TNotifyEvent>("ComboDropDown")
      .Offer<TEndDragEvent>("ComboEndDrag")
      .Offer<TNotifyEvent>("ComboEnter")
      .Offer<TNotifyEvent>("ComboExit")
      .Offer<TKeyEvent>("ComboKeyDown")
      .Offer<TKeyPressEvent>("ComboKeyPress")
      .Offer<TKeyEvent>("ComboKeyUp");
  auto form = std::make_unique<TForm>(nullptr);
  // Objects, properties and events are all set up in this one call; what follows only looks at the
  // result.
  ReadFormText(*form, "TForm", kForm, &h.table, nullptr);
  bool flag = false;
  TStringList list;
  TIpMailMessage mail;
  TIpNewsArticle article;

  auto* pop3 = Find<TIpPop3Client>(*form, "Pop3");
  // An assertion rather than an expectation, because the lines after it dereference the pointer.
  ASSERT_NE(pop3, nullptr);
  // kForm says 'ignored': the line is accepted, but the version reported remains that of the
  // library.
  EXPECT_EQ(pop3->Version(), IpUtils::GetVersionString());
  EXPECT_EQ(pop3->Tag, 3);
  EXPECT_EQ(pop3->UserName, "tester");
  EXPECT_EQ(pop3->Password, "secret");
  EXPECT_TRUE(pop3->EncryptedLogon);
  EXPECT_EQ(pop3->IdleTimeout(), 45000u);
  // Set by the dotted line DebugLog.BufferSize, which must reach the log object owned by the
  // client.
  EXPECT_EQ(pop3->DebugLog()->BufferSize(), 8192u);
  EXPECT_EQ(pop3->DebugLog()->WriteMode(), TIpWriteMode::wmAppend);
  EXPECT_FALSE(pop3->DebugLog()->Enabled());
  EXPECT_EQ(pop3->DebugLog()->FileName(), "pop3_debug.log");
  EXPECT_EQ(pop3->EventLog()->DateTimeFormat(), "hh:nn:ss");
  EXPECT_FALSE(pop3->EventLog()->Enabled());
  EXPECT_EQ(pop3->EventLog()->FileName(), "pop3_event.log");
  EXPECT_EQ(pop3->TimerInterval(), 75u);
  // The events only this client has. The state and count arguments are arbitrary, and the order is
  // the one expected below.
  pop3->OnStateChange(pop3, psNoOp);
  pop3->OnResponse(pop3, psNoOp, "+OK", "");
  pop3->OnProgress(pop3, 1);
  pop3->OnMultiLineResponse(pop3, psList, &list);
  pop3->OnMessage(pop3, &mail);
  pop3->OnTaskComplete(pop3, ptList, &list);
  pop3->OnTop(pop3, &mail);
  // Take also empties the log. Without that, these seven names would stand in front of the eight
  // that the next check expects.
  EXPECT_EQ(h.Take(), (std::vector<std::string>{"Pop3StateChange", "Pop3Response", "Pop3Progress",
                                                "Pop3MultiLineResponse", "Pop3Message", "Pop3TaskComplete",
                                                "Pop3Top"}));
  EXPECT_EQ(CallSocketEvents(*pop3, h), kSocketEvents);

  auto* smtp = Find<TIpSmtpClient>(*form, "Smtp");
  ASSERT_NE(smtp, nullptr);
  EXPECT_EQ(smtp->Domain, "client.example.test");
  EXPECT_TRUE(smtp->IncludeBCC);
  EXPECT_EQ(smtp->UserID, "smtpuser");
  EXPECT_EQ(smtp->XMailer, "Form Mailer 1.0");
  EXPECT_EQ(smtp->DebugLog()->FileName(), "smtp_debug.log");
  EXPECT_EQ(smtp->EventLog()->FileName(), "smtp_event.log");
  EXPECT_EQ(smtp->IdleTimeout(), 30000u);
  EXPECT_EQ(smtp->TimerInterval(), 60u);
  // The client's own message object, filled by the Message.* lines of the form.
  const TIpMailMessage& m = *smtp->Message();
  EXPECT_EQ(Lines(m.BCC), std::vector<std::string>{"hidden@example.test"});
  // The extra parentheses are needed because the preprocessor would otherwise split the macro
  // argument at the comma inside the braces. Lists with a single element do without them. The
  // comparison also shows that the two lines keep their order.
  EXPECT_EQ(Lines(m.CC), (std::vector<std::string>{"copy@example.test", "second@example.test"}));
  EXPECT_EQ(m.ContentDescription, "a note");
  // Written in the form as the bare identifier emQuoted, which the reader has to turn into the
  // enum value.
  EXPECT_EQ(m.ContentTransferEncoding, emQuoted);
  EXPECT_EQ(m.ContentType, "text");
  EXPECT_EQ(m.Date, "Sat, 12 Dec 2026 08:00:00 +0000");
  EXPECT_EQ(m.From, "Alice <alice@example.test>");
  EXPECT_EQ(m.Keywords, "test");
  EXPECT_EQ(Lines(m.MailTo), std::vector<std::string>{"bob@example.test"});
  EXPECT_EQ(Lines(m.References), std::vector<std::string>{"<ref@example.test>"});
  EXPECT_EQ(m.ReplyTo, "reply@example.test");
  EXPECT_EQ(m.Sender, "sender@example.test");
  EXPECT_EQ(m.Subject, "Form test");
  EXPECT_EQ(Lines(m.UserFields), std::vector<std::string>{"X-Test: 1"});
  // OnCodingProgress of the client is that of its message: the later line wins.
  smtp->OnCodingProgress()(smtp, 50, flag);
  smtp->OnConnectError(smtp, 1, "e");
  smtp->OnNextMessage(smtp, flag);
  smtp->OnProgress(smtp, 1);
  smtp->OnResponse(smtp, ssEhlo, 250, "");
  smtp->OnMultiLineResponse(smtp, ssEhlo, &list);
  smtp->OnStateChange(smtp, ssNoOp);
  smtp->OnTaskComplete(smtp, stSendMail);
  // "MessageProgress" must not appear: the form binds it through Message.OnCodingProgress, and the
  // client's own line further down replaces it.
  EXPECT_EQ(h.Take(), (std::vector<std::string>{"SmtpCodingProgress", "SmtpConnectError", "SmtpNextMessage",
                                                "SmtpProgress", "SmtpResponse", "SmtpMultiLineResponse",
                                                "SmtpStateChange", "SmtpTaskComplete"}));
  EXPECT_EQ(CallSocketEvents(*smtp, h), kSocketEvents);

  auto* nntp = Find<TIpNntpClient>(*form, "Nntp");
  ASSERT_NE(nntp, nullptr);
  // The news counterpart of the message above, with Newsgroups and Path in place of the mail
  // recipients.
  const TIpNewsArticle& a = *nntp->Article();
  EXPECT_EQ(a.ContentDescription, "an article");
  EXPECT_EQ(a.ContentTransferEncoding, em8Bit);
  EXPECT_EQ(a.ContentType, "text");
  EXPECT_EQ(a.Date, "Sat, 12 Dec 2026 09:00:00 +0000");
  EXPECT_EQ(a.From, "Poster <poster@example.test>");
  EXPECT_EQ(a.Keywords, "news");
  // Both names must arrive, in the order of the form text.
  EXPECT_EQ(Lines(a.Newsgroups), (std::vector<std::string>{"local.test", "local.misc"}));
  EXPECT_EQ(Lines(a.Path), std::vector<std::string>{"not-for-mail"});
  EXPECT_EQ(Lines(a.References), std::vector<std::string>{"<a@example.test>"});
  EXPECT_EQ(a.ReplyTo, "poster@example.test");
  EXPECT_EQ(a.Sender, "poster@example.test");
  EXPECT_EQ(a.Subject, "Form article");
  EXPECT_EQ(Lines(a.UserFields), std::vector<std::string>{"X-Newsreader: form"});
  EXPECT_EQ(nntp->Password, "newspw");
  EXPECT_EQ(nntp->UserID, "newsuser");
  EXPECT_EQ(nntp->IdleTimeout(), 20000u);
  EXPECT_FALSE(nntp->DebugLog()->Enabled());
  EXPECT_EQ(nntp->EventLog()->DateTimeFormat(), "hh:nn");
  EXPECT_EQ(nntp->TimerInterval(), 55u);
  // The same double binding as for mail: Article.OnCodingProgress names MessageProgress first,
  // then the client's own line names NntpCodingProgress, and only the latter is called.
  nntp->OnCodingProgress()(nntp, 50, flag);
  nntp->OnResponse(nntp, nsGroup, 211, "");
  nntp->OnMultiLineResponse(nntp, nsList, &list);
  nntp->OnStateChange(nntp, nsNoOp);
  nntp->OnArticle(nntp, &article);
  nntp->OnTaskComplete(nntp, ntSelectGroup, &list);
  nntp->OnProgress(nntp, 1);
  EXPECT_EQ(h.Take(), (std::vector<std::string>{"NntpCodingProgress", "NntpResponse", "NntpMultiLineResponse",
                                                "NntpStateChange", "NntpArticle", "NntpTaskComplete",
                                                "NntpProgress"}));
  EXPECT_EQ(CallSocketEvents(*nntp, h), kSocketEvents);

  // Differs from the other three clients in that kForm binds only two of the common socket events
  // for it, so CallSocketEvents is not used here.
  auto* time = Find<TIpTimeClient>(*form, "Time");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->Tag, 7);
  EXPECT_EQ(time->PollInterval(), 90u);
  EXPECT_EQ(time->Server, "time.example.test");
  EXPECT_EQ(time->SockProtocol(), TIpSockProtocol::spUdp);
  EXPECT_EQ(time->TimeService(), tsTime);
  // kForm sets no port. 37 is the well-known port of the Time protocol and so fits the tsTime
  // service chosen there.
  EXPECT_EQ(time->DefaultPort, 37);
  EXPECT_EQ(time->DebugLog()->FileName(), "time_debug.log");
  EXPECT_FALSE(time->EventLog()->Enabled());
  // Reached through dotted names like the logs; the form mixes strings, a number and an enum value
  // in this one sub-object.
  const TIpSocksServerInfo& socks = *time->SocksServer();
  EXPECT_EQ(socks.Address, "proxy.example.test");
  EXPECT_EQ(socks.Password, "pw");
  EXPECT_EQ(socks.Port, 1080);
  EXPECT_EQ(socks.SocksVersion, TIpSocksVersion::svSocks4a);
  EXPECT_EQ(socks.UserCode, "user");
  // Just the four events kForm binds for this client. OnTime is bound to a handler called
  // "TimeReply", so that is the name expected.
  time->OnDaytime(time, "12 DEC 2026");
  time->OnError(time, INVALID_SOCKET, 1, "e");
  time->OnErrorReply(time, nullptr, 1, "e");
  time->OnTime(time, 0);
  EXPECT_EQ(h.Take(), (std::vector<std::string>{"Daytime", "Error", "ErrorReply", "TimeReply"}));

  // These three refer to one another, so they are looked up together before any of the links is
  // checked.
  auto* dialer = Find<TIpRasDialer>(*form, "Dialer");
  auto* entries = Find<TIpRasEntryComboBox>(*form, "Entries");
  auto* status = Find<TTestRasStatus>(*form, "DialStatus");
  ASSERT_TRUE(dialer && entries && status);
  // Dialer comes before Entries and DialStatus in the text, so both of its references name objects
  // that do not exist yet when their lines are read. Entries refers back to Dialer. Comparing
  // pointers shows that each link ends at the very object found by name, not at another of the
  // same class.
  EXPECT_EQ(dialer->EntryNameCbx(), entries);
  EXPECT_EQ(dialer->StatusDisplay(), status);
  EXPECT_EQ(entries->RasDialer(), dialer);
  EXPECT_EQ(entries->Version(), IpUtils::GetVersionString());
  // As a Windows color value 255 is 0x0000FF with red in the lowest byte, so pure red.
  EXPECT_EQ(entries->Color(), 255);
  EXPECT_FALSE(entries->Ctl3D());
  // kForm has no ParentCtl3D line: giving the control a Ctl3D value of its own also stops it from
  // following its parent. ParentColor, ParentFont and ParentShowHint, by contrast, are set to
  // False in the form text.
  EXPECT_FALSE(entries->ParentCtl3D);
  EXPECT_EQ(entries->Cursor, crHandPoint);
  // The form text names the drag properties directly on the control, while in C++ they are members
  // of DragDock. The three drag events called further down are reached the same way.
  EXPECT_EQ(entries->DragDock.DragCursor, crMultiDrag);
  EXPECT_EQ(entries->DragDock.DragMode, TDragMode::dmAutomatic);
  EXPECT_EQ(entries->DropDownCount, 12);
  EXPECT_FALSE(entries->Enabled());
  EXPECT_EQ(entries->Font().Name(), "Arial");
  // In Windows fonts a negative height means the height of the characters without the internal
  // leading, so the sign has to survive the reading.
  EXPECT_EQ(entries->Font().Height(), -13);
  EXPECT_EQ(entries->ItemHeight(), 20);
  EXPECT_FALSE(entries->ParentColor());
  EXPECT_FALSE(entries->ParentFont());
  EXPECT_FALSE(entries->ParentShowHint);
  // Compared with the menu found by name, which shows that the reference leads to the form's own
  // object.
  EXPECT_EQ(entries->PopupMenu(), Find<TPopupMenu>(*form, "Popup"));
  EXPECT_TRUE(entries->ShowHint());
  EXPECT_EQ(entries->TabOrder(), 0);
  EXPECT_FALSE(entries->TabStop());
  EXPECT_FALSE(entries->Visible());
  // Not set in kForm, and the test below shows that a form cannot set it: the component itself
  // chooses a list without free text entry.
  EXPECT_EQ(entries->Style(), TComboBoxStyle::csDropDownList);
  // Variables for the key arguments of the three key events; the code serves both OnKeyDown and
  // OnKeyUp.
  char key = 'a';
  WORD code = VK_RETURN;
  entries->OnChange(entries);
  entries->OnClick(entries);
  entries->OnDblClick(entries);
  entries->DragDock.OnDragDrop(entries, nullptr, 1, 2);
  entries->DragDock.OnDragOver(entries, nullptr, 1, 2, TDragState::dsDragMove, flag);
  entries->OnDropDown(entries);
  entries->DragDock.OnEndDrag(entries, nullptr, 1, 2);
  entries->OnEnter(entries);
  entries->OnExit(entries);
  entries->OnKeyDown(entries, code, 0);
  entries->OnKeyPress(entries, key);
  entries->OnKeyUp(entries, code, 0);
  // One name for each of the twelve event lines of Entries in kForm, in the order of the calls
  // above.
  EXPECT_EQ(h.Take(), (std::vector<std::string>{"ComboChange", "ComboClick", "ComboDblClick", "ComboDragDrop",
                                                "ComboDragOver", "ComboDropDown", "ComboEndDrag", "ComboEnter",
                                                "ComboExit", "ComboKeyDown", "ComboKeyPress", "ComboKeyUp"}));

  // The checks on DialStatus cover properties it has only through TIpAbstractRasStatus, and so
  // show that a class registered by a program inherits what its parent publishes.
  EXPECT_EQ(status->Version(), IpUtils::GetVersionString());
  EXPECT_FALSE(status->Ctl3D());
  EXPECT_EQ(status->Position(), TPosition::poDesktopCenter);
  // The other direction of the link checked above as the dialer's StatusDisplay; kForm sets both
  // ends.
  EXPECT_EQ(status->RasDialer(), dialer);
}

// The entry list is the dialer's to fill: a form cannot set its text, style, items or sorting.
TEST(IpComponentClasses, TheEntryListPublishesNoTextStyleItemsOrSorting) {
  RegisterAppClasses();
  // Each property gets a form text of its own, because the first unknown name ends the reading
  // with an exception and would hide the others.
  for (const char* property : {"Text", "Caption", "Style", "Items", "Sorted"}) {
    // The property lands on the third line, after "object F" and "object Entries", which is the
    // line number the message must give. The value 'x' suits neither Style nor Sorted, but this
    // does not matter, as the name is refused before the value counts.
    std::string text = std::string("object F: TForm\n  object Entries: TIpRasEntryComboBox\n    ") + property +
                       " = 'x'\n  end\nend\n";
    // A new form for each round, so that nothing left by the broken-off reading reaches the next
    // one.
    TForm form(nullptr);
    try {
      ReadFormText(form, "TForm", text.c_str(), nullptr, nullptr);
      // Reached only when no exception came. It records the failure without leaving the loop, so
      // the remaining properties are still tried.
      ADD_FAILURE() << property << " was read";
    } catch (const EFormResourceError& e) {
      EXPECT_EQ(e.Message(), std::string("Form resource TForm, line 3: unknown property '") + property +
                                 "' of TIpRasEntryComboBox");
    }
  }
}

}  // namespace
