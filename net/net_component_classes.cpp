// The protocol clients and the dial-up components as form resources name them, each with
// the properties and events it publishes.
#include "framework/cursors.h"
#include "framework/form_reader_registry.h"
#include "net/message.h"
#include "net/net_class_properties.h"
#include "net/net_classes.h"
#include "net/nntp_client.h"
#include "net/pop3_client.h"
#include "net/ras_dialer.h"
#include "net/ras_entry_combo.h"
#include "net/smtp_client.h"
#include "net/time_client.h"

namespace {

using namespace ip_class_properties;

// A cursor by name ("crHandPoint") or number.
TCursor CursorValue(const TFormValue& value, TFormReadContext& context) {
  // Only a starting value: it is returned solely when IdentToCursor has accepted the name and
  // filled it in.
  TCursor cursor = crDefault;
  if (value.kind == TFormValue::kIdent && IdentToCursor(value.text, cursor)) return cursor;
  // Numbers arrive here, and so do identifiers that IdentToCursor does not know, which are then
  // left to the conversion to accept or report. The type is int rather than an unsigned one, so
  // negative cursor numbers can be expressed.
  return static_cast<TCursor>(form_values::Convert<int>(value, context));
}

// Writing a list property gives the message the lines of the list.
void SetLines(TStringList& list, const std::vector<std::string>& lines) {
  // Clearing first makes the form's lines replace the old ones instead of adding to them: a list
  // holding "a" that is given "b" and "c" ends up with "b" and "c". An empty value leaves an empty
  // list.
  list.Clear();
  for (const std::string& line : lines) list.Add(line);
}

// The header fields a mail message and a news article both publish, under the prefix of
// the client's message ("Message." or "Article.").
template <class T>
void MessageFields(TClassInfo& info, const std::string& prefix, TIpMessage& (*message)(T&)) {
  // Every handler captures the accessor pointer by value, because the handlers run long after this
  // function has returned. The message is looked up through it anew at each call, on the object
  // being read. The prefix only builds the names: "From" becomes "Message.From" for the mail
  // client and "Article.From" for the news client, while the assignment is the same for both. A
  // field added here therefore appears in both clients.
  info.Property(prefix + "ContentDescription", [message](T& c, std::string v) { message(c).ContentDescription = v; })
      .Property(prefix + "ContentTransferEncoding",
                [message](T& c, TIpMimeEncodingMethod v) { message(c).ContentTransferEncoding = v; })
      .Property(prefix + "ContentType", [message](T& c, std::string v) { message(c).ContentType = v; })
      .Property(prefix + "Date", [message](T& c, std::string v) { message(c).Date = v; })
      .Property(prefix + "From", [message](T& c, std::string v) { message(c).From = v; })
      .Property(prefix + "Keywords", [message](T& c, std::string v) { message(c).Keywords = v; })
      .Property(prefix + "References.Strings",
                [message](T& c, std::vector<std::string> v) { SetLines(message(c).References, v); })
      .Property(prefix + "ReplyTo", [message](T& c, std::string v) { message(c).ReplyTo = v; })
      .Property(prefix + "Sender", [message](T& c, std::string v) { message(c).Sender = v; })
      .Property(prefix + "Subject", [message](T& c, std::string v) { message(c).Subject = v; })
      .Property(prefix + "UserFields.Strings",
                [message](T& c, std::vector<std::string> v) { SetLines(message(c).UserFields, v); })
      .Event(prefix + "OnCodingProgress",
             [message](T& c, TIpCodingProgressEvent e) { message(c).OnCodingProgress = e; });
}

// The parent TIpBaseComponent, with its Version property, is already registered when this runs,
// since RegisterIpComponentClasses calls RegisterIpClientClass first. The two timing values go
// through setters, while the logon data and events are assigned directly.
void RegisterPop3Client(TClassRegistry& r) {
  TClassInfo& pop3 = r.Register<TIpPop3Client, TIpBaseComponent>("TIpPop3Client");
  pop3.Property("UserName", [](TIpPop3Client& c, std::string v) { c.UserName = v; })
      .Property("Password", [](TIpPop3Client& c, std::string v) { c.Password = v; })
      .Property("EncryptedLogon", [](TIpPop3Client& c, bool v) { c.EncryptedLogon = v; })
      .Property("IdleTimeout", [](TIpPop3Client& c, uint32_t v) { c.SetIdleTimeout(v); })
      .Property("TimerInterval", [](TIpPop3Client& c, uint32_t v) { c.SetTimerInterval(v); })
      .Event("OnStateChange", [](TIpPop3Client& c, TIpPop3StateChangeEvent e) { c.OnStateChange = e; })
      .Event("OnResponse", [](TIpPop3Client& c, TIpPop3ResponseEvent e) { c.OnResponse = e; })
      .Event("OnProgress", [](TIpPop3Client& c, TIpPop3ProgressEvent e) { c.OnProgress = e; })
      .Event("OnMultiLineResponse",
             [](TIpPop3Client& c, TIpPop3MultiLineResponseEvent e) { c.OnMultiLineResponse = e; })
      .Event("OnMessage", [](TIpPop3Client& c, TIpPop3MessageEvent e) { c.OnMessage = e; })
      .Event("OnTaskComplete", [](TIpPop3Client& c, TIpPop3TaskCompleteEvent e) { c.OnTaskComplete = e; })
      .Event("OnTop", [](TIpPop3Client& c, TIpPop3TopEvent e) { c.OnTop = e; });
  // These groups are templates, so the class must offer what their lambdas use: DebugLog() and
  // EventLog() accessors here, and the eight event members for SocketEvents. A missing one shows
  // up as a compile error at this call. The names resolve without a qualifier through the using
  // directive above.
  Logs<TIpPop3Client>(pop3);
  SocketEvents<TIpPop3Client>(pop3);
}

// The recipient lists are entered here because only a mail message has them; the fields it shares
// with a news article come from MessageFields. A coding progress event can be named in two places:
// "OnCodingProgress" goes through the client's setter, "Message.OnCodingProgress" directly to the
// message.
void RegisterSmtpClient(TClassRegistry& r) {
  TClassInfo& smtp = r.Register<TIpSmtpClient, TIpBaseComponent>("TIpSmtpClient");
  smtp.Property("Domain", [](TIpSmtpClient& c, std::string v) { c.Domain = v; })
      .Property("IncludeBCC", [](TIpSmtpClient& c, bool v) { c.IncludeBCC = v; })
      .Property("UserID", [](TIpSmtpClient& c, std::string v) { c.UserID = v; })
      .Property("XMailer", [](TIpSmtpClient& c, std::string v) { c.XMailer = v; })
      .Property("IdleTimeout", [](TIpSmtpClient& c, uint32_t v) { c.SetIdleTimeout(v); })
      .Property("TimerInterval", [](TIpSmtpClient& c, uint32_t v) { c.SetTimerInterval(v); })
      .Property("Message.BCC.Strings",
                [](TIpSmtpClient& c, std::vector<std::string> v) { SetLines(c.Message()->BCC, v); })
      .Property("Message.CC.Strings",
                [](TIpSmtpClient& c, std::vector<std::string> v) { SetLines(c.Message()->CC, v); })
      .Property("Message.MailTo.Strings",
                [](TIpSmtpClient& c, std::vector<std::string> v) { SetLines(c.Message()->MailTo, v); })
      .Event("OnCodingProgress", [](TIpSmtpClient& c, TIpCodingProgressEvent e) { c.SetOnCodingProgress(e); })
      .Event("OnConnectError", [](TIpSmtpClient& c, TIpSmtpConnectErrorEvent e) { c.OnConnectError = e; })
      .Event("OnNextMessage", [](TIpSmtpClient& c, TIpSmtpNextMessageEvent e) { c.OnNextMessage = e; })
      .Event("OnProgress", [](TIpSmtpClient& c, TIpSmtpProgressEvent e) { c.OnProgress = e; })
      .Event("OnResponse", [](TIpSmtpClient& c, TIpSmtpResponseEvent e) { c.OnResponse = e; })
      .Event("OnMultiLineResponse",
             [](TIpSmtpClient& c, TIpSmtpMultiLineResponseEvent e) { c.OnMultiLineResponse = e; })
      .Event("OnStateChange", [](TIpSmtpClient& c, TIpSmtpStateChangeEvent e) { c.OnStateChange = e; })
      .Event("OnTaskComplete", [](TIpSmtpClient& c, TIpSmtpTaskCompleteEvent e) { c.OnTaskComplete = e; });
  // The return type must be spelled out: without it the lambda would return a message by value and
  // would not convert to the function pointer that MessageFields takes. The template argument is
  // needed as well, because T cannot be deduced from a lambda. Capturing anything in this lambda
  // would also prevent the conversion.
  MessageFields<TIpSmtpClient>(smtp, "Message.", [](TIpSmtpClient& c) -> TIpMessage& { return *c.Message(); });
  Logs<TIpSmtpClient>(smtp);
  SocketEvents<TIpSmtpClient>(smtp);
}

// Follows the pattern of the mail client, with Newsgroups and Path as the lists only an article
// has. Both replace the whole list through SetLines.
void RegisterNntpClient(TClassRegistry& r) {
  TClassInfo& nntp = r.Register<TIpNntpClient, TIpBaseComponent>("TIpNntpClient");
  nntp.Property("Password", [](TIpNntpClient& c, std::string v) { c.Password = v; })
      .Property("UserID", [](TIpNntpClient& c, std::string v) { c.UserID = v; })
      .Property("IdleTimeout", [](TIpNntpClient& c, uint32_t v) { c.SetIdleTimeout(v); })
      .Property("TimerInterval", [](TIpNntpClient& c, uint32_t v) { c.SetTimerInterval(v); })
      .Property("Article.Newsgroups.Strings",
                [](TIpNntpClient& c, std::vector<std::string> v) { SetLines(c.Article()->Newsgroups, v); })
      .Property("Article.Path.Strings",
                [](TIpNntpClient& c, std::vector<std::string> v) { SetLines(c.Article()->Path, v); })
      .Event("OnCodingProgress", [](TIpNntpClient& c, TIpCodingProgressEvent e) { c.SetOnCodingProgress(e); })
      .Event("OnResponse", [](TIpNntpClient& c, TIpNntpResponseEvent e) { c.OnResponse = e; })
      .Event("OnMultiLineResponse",
             [](TIpNntpClient& c, TIpNntpMultiLineResponseEvent e) { c.OnMultiLineResponse = e; })
      .Event("OnStateChange", [](TIpNntpClient& c, TIpNntpStateChangeEvent e) { c.OnStateChange = e; })
      .Event("OnArticle", [](TIpNntpClient& c, TIpNntpArticleEvent e) { c.OnArticle = e; })
      .Event("OnTaskComplete", [](TIpNntpClient& c, TIpNntpTaskCompleteEvent e) { c.OnTaskComplete = e; })
      .Event("OnProgress", [](TIpNntpClient& c, TIpNntpProgressEvent e) { c.OnProgress = e; });
  // The same accessor as for mail, but reaching the client's article, so the common fields are
  // published as "Article.Subject" and so on.
  MessageFields<TIpNntpClient>(nntp, "Article.", [](TIpNntpClient& c) -> TIpMessage& { return *c.Article(); });
  Logs<TIpNntpClient>(nntp);
  SocketEvents<TIpNntpClient>(nntp);
}

void RegisterTimeClient(TClassRegistry& r) {
  // This enum is used by no other class here, so its names are registered next to their only user.
  // The names for SockProtocol come from RegisterIpClientClass.
  TEnumNames::Register<TIpTimeService>({"tsDaytime", "tsTime"});
  TClassInfo& time = r.Register<TIpTimeClient, TIpBaseComponent>("TIpTimeClient");
  time.Property("PollInterval", [](TIpTimeClient& c, uint32_t v) { c.SetPollInterval(v); })
      .Property("Server", [](TIpTimeClient& c, std::string v) { c.Server = v; })
      .Property("SockProtocol", [](TIpTimeClient& c, TIpSockProtocol v) { c.SetSockProtocol(v); })
      .Property("TimeService", [](TIpTimeClient& c, TIpTimeService v) { c.SetTimeService(v); })
      .Event("OnDaytime", [](TIpTimeClient& c, TIpClientDaytimeEvent e) { c.OnDaytime = e; })
      .Event("OnError", [](TIpTimeClient& c, TIpErrorEvent e) { c.OnError = e; })
      .Event("OnErrorReply", [](TIpTimeClient& c, TIpErrorReplyEvent e) { c.OnErrorReply = e; })
      .Event("OnTime", [](TIpTimeClient& c, TIpClientTimeEvent e) { c.OnTime = e; });
  // SocketEvents is not applied to this class: it would require all eight event members, and the
  // chain above publishes just OnError and OnErrorReply of them, beside the client's own two.
  Logs<TIpTimeClient>(time);
  // The SocksVersion entry in this group relies on the enum names that RegisterIpClientClass
  // registers.
  SocksServer<TIpTimeClient>(time);
}

// The entries sit on TIpCustomRasDialer, so they are written once for the class and its
// descendants. EntryNameCbx and StatusDisplay are references to other components of the form
// rather than values, and are handed to setters. The other side has a matching RasDialer
// reference, so a form may state the link from either end. The extended dial options arrive as
// bits and are cast directly, so the order of their names must match the flag values.
void RegisterDialer(TClassRegistry& r) {
  TEnumNames::Register<TIpRasDialMode>({"dmSync", "dmAsync"});
  r.Register<TIpCustomRasDialer, TIpBaseComponent>("TIpCustomRasDialer")
      .Property("CallBackNumber", [](TIpCustomRasDialer& d, std::string v) { d.CallBackNumber = v; })
      .Property("DialMode", [](TIpCustomRasDialer& d, TIpRasDialMode v) { d.DialMode = v; })
      .Set("ExtendedDialOptions",
           {"edoUsePrefixSuffix", "edoAllowPausedStates", "edoIgnoreModemSpeaker", "edoSetModemSpeaker",
            "edoIgnoreSWCompression", "edoSetSWCompression"},
           [](TIpCustomRasDialer& d, unsigned v) { d.ExtendedDialOptions = static_cast<TIpRasExtendedDialOptions>(v); })
      .Property("Domain", [](TIpCustomRasDialer& d, std::string v) { d.Domain = v; })
      .Property("EntryName", [](TIpCustomRasDialer& d, std::string v) { d.SetEntryName(v); })
      .Reference("EntryNameCbx", [](TIpCustomRasDialer& d, TIpRasEntryComboBox* c) { d.SetEntryNameCbx(c); })
      .Property("HangupOnDestroy", [](TIpCustomRasDialer& d, bool v) { d.HangupOnDestroy = v; })
      .Event("OnConnected", [](TIpCustomRasDialer& d, TNotifyEvent e) { d.OnConnected = e; })
      .Event("OnDialStatus", [](TIpCustomRasDialer& d, TIpRasStatusEvent e) { d.OnDialStatus = e; })
      .Event("OnDialError", [](TIpCustomRasDialer& d, TIpRasErrorEvent e) { d.OnDialError = e; })
      .Event("OnDisconnected", [](TIpCustomRasDialer& d, TNotifyEvent e) { d.OnDisconnected = e; })
      .Property("Password", [](TIpCustomRasDialer& d, std::string v) { d.Password = v; })
      .Property("Phonebook", [](TIpCustomRasDialer& d, std::string v) { d.Phonebook = v; })
      .Property("PhoneNumber", [](TIpCustomRasDialer& d, std::string v) { d.PhoneNumber = v; })
      .Reference("StatusDisplay",
                 [](TIpCustomRasDialer& d, TIpAbstractRasStatus* s) { d.SetStatusDisplay(s); })
      .Property("UserName", [](TIpCustomRasDialer& d, std::string v) { d.UserName = v; });
  // No entries of its own: what a form can set on a TIpRasDialer comes from the parent class
  // registered just above, which is why the parent goes first.
  r.Register<TIpRasDialer, TIpCustomRasDialer>("TIpRasDialer");
  // The base of a status display: a form names a concrete display registered under it.
  r.Register<TIpAbstractRasStatus, TIpBaseComponent>("TIpAbstractRasStatus")
      .Property("Ctl3D", [](TIpAbstractRasStatus& s, bool v) { s.SetCtl3D(v); })
      .Property("Position", [](TIpAbstractRasStatus& s, TPosition v) { s.SetPosition(v); })
      .Reference("RasDialer", [](TIpAbstractRasStatus& s, TIpCustomRasDialer* d) { s.SetRasDialer(d); });
}

// The phonebook entries' drop-down list: the usual combo-box properties, not its items,
// style, text or sorting (the list is the dialer's to fill).
void RegisterEntryComboBox(TClassRegistry& r) {
  // These names share the "dm" prefix with TIpRasDialMode, but each list is registered for its own
  // enum type, so "dmManual" belongs to DragMode and "dmSync" to DialMode.
  TEnumNames::Register<TDragMode>({"dmManual", "dmAutomatic"});
  // The parent is TWinControl and not TIpBaseWinControl, so the Version entry of that base does
  // not reach this class and is repeated here.
  r.Register<TIpRasEntryComboBox, TWinControl>("TIpRasEntryComboBox")
      .Property("Version", [](TIpRasEntryComboBox& c, std::string v) { c.SetVersion(v); })
      .Reference("RasDialer", [](TIpRasEntryComboBox& c, TIpCustomRasDialer* d) { c.SetRasDialer(d); })
      .Property("Ctl3D", [](TIpRasEntryComboBox& c, bool v) { c.SetCtl3D(v); })
      .Property("ParentCtl3D", [](TIpRasEntryComboBox& c, bool v) { c.ParentCtl3D = v; })
      .Raw("Cursor",
           [](TPersistent& object, const TFormValue& value, TFormReadContext& context) {
             // The entry is raw because a cursor may be written as a name or as a number, and
             // CursorValue decides between them by the kind of the value. The cast relies on this
             // handler being registered for this class only.
             static_cast<TIpRasEntryComboBox&>(object).Cursor = CursorValue(value, context);
           })
      .Raw("DragCursor",
           [](TPersistent& object, const TFormValue& value, TFormReadContext& context) {
             // The drag settings live in the control's DragDock member, although the form names
             // them as plain properties of the combo box. DragMode and the three drag events below
             // go the same way.
             static_cast<TIpRasEntryComboBox&>(object).DragDock.DragCursor = CursorValue(value, context);
           })
      .Property("DragMode", [](TIpRasEntryComboBox& c, TDragMode v) { c.DragDock.DragMode = v; })
      .Property("DropDownCount", [](TIpRasEntryComboBox& c, int v) { c.DropDownCount = v; })
      .Property("ItemHeight", [](TIpRasEntryComboBox& c, int v) { c.SetItemHeight(v); })
      .Event("OnChange", [](TIpRasEntryComboBox& c, TNotifyEvent e) { c.OnChange = e; })
      .Event("OnDropDown", [](TIpRasEntryComboBox& c, TNotifyEvent e) { c.OnDropDown = e; })
      .Event("OnDragDrop", [](TIpRasEntryComboBox& c, TDragDropEvent e) { c.DragDock.OnDragDrop = e; })
      .Event("OnDragOver", [](TIpRasEntryComboBox& c, TDragOverEvent e) { c.DragDock.OnDragOver = e; })
      .Event("OnEndDrag", [](TIpRasEntryComboBox& c, TEndDragEvent e) { c.DragDock.OnEndDrag = e; })
      .Unpublished("Text")
      .Unpublished("Caption");
}

}  // namespace

void RegisterIpComponentClasses(TClassRegistry& r) {
  // TIpPop3Client stands for the whole set, being the first class registered below. TIpClient
  // would be the wrong marker: a program may have called RegisterIpClientClass alone before, and
  // the classes here would then be skipped.
  if (r.FindClass("TIpPop3Client")) return;
  // Must come first: it registers the base classes and the enum names for write mode, SOCKS
  // version and socket protocol that the functions below use. If TIpClient is already there, it
  // returns at once.
  RegisterIpClientClass(r);
  // Registered here rather than in one client's function, since MessageFields uses the type for
  // both the mail and the news client. The order of the names must agree with the enum.
  TEnumNames::Register<TIpMimeEncodingMethod>(
      {"em7Bit", "em8Bit", "emBase64", "emBinary", "emBinHex", "emQuoted", "emUUEncode", "emUnknown"});
  RegisterPop3Client(r);
  RegisterSmtpClient(r);
  RegisterNntpClient(r);
  RegisterTimeClient(r);
  // The dialer and the combo box refer to each other's types, so no order would have both targets
  // registered beforehand; the Reference entries name the C++ types only.
  RegisterDialer(r);
  RegisterEntryComboBox(r);
}
