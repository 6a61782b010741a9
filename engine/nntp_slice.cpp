// A slice of the box's group list: the new articles of each group, fetched through a
// window of pipelined ARTICLE (or HEAD) requests, one rnews batch per group, and the
// group's line rewritten once its batch is written.
#include <algorithm>

#include "engine/config.h"
#include "engine/news_batch.h"
#include "engine/nntp_session.h"
#include "engine/run_state.h"
#include "engine/tasks.h"
#include "engine/words.h"
#include "framework/checked.h"
#include "framework/datetime.h"
#include "framework/format.h"
#include "framework/strings.h"

namespace {

constexpr std::string_view kWordDelimiters = " \t";

}  // namespace

bool TXPNNTPClient::ParseGroupLine(const std::string& line, TGroupLine& parsed) {
  const std::string text = Trim(line);
  if (text.empty() || text[0] == '!' || text[0] == '#' || text[0] == '$') return false;
  parsed.group = ExtractWord(1, text, kWordDelimiters);
  int32_t number = 0;
  parsed.last = TryStrToInt(ExtractWord(2, text, kWordDelimiters), number) ? number : 0;
  parsed.hdr_only = LowerCase(ExtractWord(3, text, kWordDelimiters)) == "hdronly";
  return true;
}

TStringList* TXPNNTPClient::GroupList() const {
  if (!NNTPTasks || GroupListIndex < 0 || GroupListIndex >= NNTPTasks->Current) return nullptr;
  return &NNTPTasks->Lists(GroupListIndex);
}

void TXPNNTPClient::StartSlice() {
  mode_ = TMode::kSlice;
  CurLine = StrToInt(ExtractWord(1, Command, " "));
  LastLine = StrToInt(ExtractWord(2, Command, " "));
  // Batches an earlier session wrote whole but could not name.
  for (const auto& [old_path, new_path] : AdoptLeftoverBatches(SpoolDir)) {
    Log("Liegengebliebene News " + old_path + " wurden als " + new_path + " gespeichert", true);
  }
  SetUpSession();
  if (!NextGroup()) Finish();
}

bool TXPNNTPClient::NextGroup() {
  if (group_started_) CurLine = checked::Add(CurLine, int32_t{1});
  group_started_ = true;
  group_ready_ = false;
  group_gone_ = false;
  articles_dropped_ = false;
  requested_.clear();
  TStringList* list = GroupList();
  if (!list) return false;
  TGroupLine parsed;
  for (;; CurLine = checked::Add(CurLine, int32_t{1})) {
    if (CurLine > LastLine || CurLine < 0 || CurLine >= list->Count()) return false;
    if (ParseGroupLine((*list)[CurLine], parsed)) break;
  }
  LastArt = parsed.last;
  HdrOnly = parsed.hdr_only;
  GroupName = parsed.group;
  Log("W\xe4hle Gruppe " + GroupName + " auf " + server_, true);
  FlushArticles();
  if (client_->GetConnected()) {
    client_->SelectGroup(GroupName);
  } else {
    Connect([&] { client_->ConnectAndSelectGroup(server_, GroupName); });
  }
  return true;
}

// The group is selected: the range of articles to fetch.
void TXPNNTPClient::GroupSelected() {
  if (group_gone_) {
    // Its notice is written; the slice goes on with its next group.
    group_gone_ = false;
    if (!Running || !NextGroup()) Finish();
    return;
  }
  TParloxConfig& config = Config();
  const int64_t first = client_->FirstArticle();
  const int64_t last = client_->LastArticle();
  if (client_->ArticleCount() < 0 || first < 0 || last < 0) {
    // A reply whose numbers cannot be read says nothing about the group: it is reported
    // and skipped, and its line stays for the next run.
    Log(Format("NNTP Error %d auf %s: %s", StrToIntDef(client_->StatusCode(), 0), server_.c_str(),
               ("Unlesbare Antwort auf GROUP " + GroupName + ": " + client_->StatusText()).c_str()),
        true);
    if (!Running || !NextGroup()) Finish();
    return;
  }
  int64_t from = LastArt;
  if (from < 0) from = last + from;  // "-N": the last N articles
  // Never past the group's first article: it is fetched too.
  from = std::max({from, first - 1, int64_t{0}});
  const std::string kind = HdrOnly ? "Artikelheader" : "Artikel";
  const int64_t new_max = config.NntpNewMax;
  if (new_max != 0 && last - from > new_max) {
    from = last - new_max;
    Log(Format("Hole nur die letzen %d " + kind + " in der Newsgroup %s", new_max, GroupName.c_str()), true);
  } else if (last - from > 0) {
    Log(Format("Hole %d " + kind + " in der Newsgroup %s", last - from, GroupName.c_str()), true);
  } else {
    Log(Format("Keine neuen Artikel in der Newsgroup %s", GroupName.c_str()), true);
  }
  LastArt = checked::Cast<int32_t>(from);
  group_last_ = checked::Cast<int32_t>(std::max(last, int64_t{0}));
  group_ready_ = true;
  requested_.clear();
  NextArticle();
}

// After the group's selection and after each reply handled: the next requests, or the end
// of the group once every reply asked for is in.
void TXPNNTPClient::NextArticle() {
  if (State == ssRestart || State == ssFinished) return;
  if (LastArt >= group_last_ || !Running) {
    if (requested_.empty()) EndOfGroup();
    return;
  }
  Log(Format("Empfange Artikel %d (bis %d) in %s", LastArt, group_last_, GroupName.c_str()), false);
  if (!ConnectionOpen()) return;
  int32_t last_requested = requested_.empty() ? LastArt : requested_.back();
  while (Running && requested_.size() < kArticleWindow && last_requested < group_last_) {
    last_requested = checked::Add(last_requested, int32_t{1});
    requested_.push_back(last_requested);
    if (HdrOnly) {
      client_->GetHeadByNumber(last_requested);
    } else {
      client_->GetArticleByNumber(last_requested);
    }
  }
}

// The reply of the oldest request was handled (stored, found a duplicate or refused).
void TXPNNTPClient::ArticleHandled(int32_t number) {
  if (!requested_.empty() && requested_.front() == number) requested_.pop_front();
  LastArt = number;
}

void TXPNNTPClient::EndOfGroup() {
  WriteBatchAndAdvance();
  if (Running && NextGroup()) return;
  Finish();
}

void TXPNNTPClient::UpdateGroupLine() {
  if (mode_ != TMode::kSlice || !group_ready_ || articles_dropped_) return;
  TStringList* list = GroupList();
  if (!list || CurLine < 0 || CurLine >= list->Count()) return;
  std::string line = GroupName + " " + IntToStr(LastArt);
  if (HdrOnly) line += " HdrOnly";
  list->Put(CurLine, line);
}

void TXPNNTPClient::GroupGoneArticle(const std::string& reply_text) {
  TIpNewsArticle notice;
  notice.From = "Parlox Client";
  notice.Newsgroups.Add(GroupName);
  notice.Subject = "Diese Newsgroup existiert nicht mehr";
  notice.Date = FormatDateTime("ddd, dd mmm yy hh:nn", Now());
  TStringList body;
  body.Add(Format("Die Newsgroup %s ist auf dem Server %s nicht verf\xfcgbar", GroupName.c_str(), server_.c_str()));
  body.Add(Format("Fehlermeldung: %s", reply_text.c_str()));
  notice.EncodeBodyStrings(body, "");
  notice.EncodeMessage();
  Container.Add(notice);
  FlushArticles();
}
