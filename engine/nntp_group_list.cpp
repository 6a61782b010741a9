// "GetGroups": the server's groups into the box's ".bl" file. Without a ".bl" the whole
// list is fetched (LIST); otherwise the groups new since the date in its first line
// (NEWGROUPS), which are also mailed to the spool. The file is replaced whole, and only
// from a positive reply.
//
// ".bl": line 1 "!new_groups:yymmdd hhmmss" (local time of the fetch), then one group per
// line, the name followed by one blank, sorted without regard to case.
#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/nntp_session.h"
#include "engine/spool_files.h"
#include "engine/words.h"
#include "framework/datetime.h"
#include "framework/file_replace.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/strings.h"
#include "net/message.h"

namespace {

constexpr std::string_view kNewGroupsHeader = "!new_groups:";

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

void TXPNNTPClient::ReduceGroupList(TStringList& lines) {
  TStringList reduced;
  reduced.SetCapacity(lines.Count());
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    size_t start = 0;
    while (start <= line.size()) {
      size_t end = line.find('\n', start);
      if (end == std::string::npos) end = line.size();
      const std::string group = ExtractWord(1, std::string_view(line).substr(start, end - start), " \t*\r");
      if (!group.empty()) reduced.Add(group + " ");
      start = end + 1;
    }
  }
  lines.Assign(reduced);
}

void TXPNNTPClient::StartGetGroups() {
  mode_ = TMode::kGetGroups;
  SetUpSession();
  Connect([&] { client_->ConnectAndAuthenticate(server_); });
}

// Logged on: the whole list, or the new groups since the last fetch.
void TXPNNTPClient::RequestGroupList() {
  listing_ = true;
  if (!FileExists(BlFile)) {
    Log("Empfange Newsgroup-Liste von " + server_, true);
    client_->GetGroupList();
    return;
  }
  Log("Empfange Liste neuer Newsgroups von " + server_, true);
  TStringList old;
  LoadStringList(old, BlFile);
  const std::string first = old.Count() > 0 ? old[0] : std::string();
  const std::string date = Copy(first, 13, 6);
  const std::string time = Copy(first, 20, 6);
  if (first.compare(0, kNewGroupsHeader.size(), kNewGroupsHeader) != 0 || !AllDigits(date) || date.size() != 6 ||
      !AllDigits(time) || time.size() != 6) {
    Log("Error: " + BlFile + " beginnt nicht mit \"!new_groups:<Datum> <Zeit>\" und bleibt, wie sie ist", true);
    Finish();
    return;
  }
  client_->GetNewGroups(date, time, 0);
}

void TXPNNTPClient::TakeGroupList(TStringList& lines) {
  Log("Newsgroup-Liste wurde empfangen", true);
  lines.Delete(0);  // the status line
  ReduceGroupList(lines);
  SaveGroupList(lines);
  Finish();
}

void TXPNNTPClient::TakeNewGroups(TStringList& lines) {
  Log("Newsgroup-Liste wurde empfangen", true);
  if (lines.Count() <= 1) {
    Finish();  // no new group: ".bl" stays as it is
    return;
  }
  lines.Delete(0);
  lines.Sort();
  NewGroupsMail(lines);
  TStringList groups;
  LoadStringList(groups, BlFile);
  if (groups.Count() > 0) groups.Delete(0);
  ReduceGroupList(lines);
  groups.AddStrings(lines);
  SaveGroupList(groups);
  Finish();
}

// Sorted without regard to case, each group once, under the header line of now.
void TXPNNTPClient::SaveGroupList(TStringList& groups) {
  groups.Sort();
  std::string text;
  const TDateTime now = Now();
  text += std::string(kNewGroupsHeader) + TIpCustomNntpClient::FormatNntpDate(now) + " " +
          TIpCustomNntpClient::FormatNntpTime(now) + "\r\n";
  for (int i = 0; i < groups.Count(); ++i) {
    if (i > 0 && CompareText(groups[i], groups[i - 1]) == 0) continue;
    text += groups[i];
    text += "\r\n";
  }
  ReplaceFileContents(BlFile, text);
}

void TXPNNTPClient::NewGroupsMail(const TStringList& lines) {
  TIpMailMessage mail;
  mail.From = "Parlox Client";
  mail.MailTo.Add(kNewGroupsRecipient);
  mail.Date = FormatDateTime("ddd, dd mmm yy hh:nn", Now());
  mail.Subject = Format("Liste neuer Newsgroups auf %s", server_.c_str());
  mail.EncodeBodyStrings(lines, "");
  SaveSpoolFile(SpoolDir, [&](TStream& file) { WriteEnvelope(mail, file, "", ""); });
}
