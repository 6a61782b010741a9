// "GetMsgIDs": the articles ordered by Message-ID, from the box's "<box>.mid" and from
// CrossPoint's "request.id", fetched one after the other into one rnews batch.
#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/msgid_requests.h"
#include "engine/news_batch.h"
#include "engine/nntp_session.h"
#include "engine/run_state.h"
#include "framework/checked.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/strings.h"

// Gathers the wanted IDs, then connects; the end of the log-on task triggers the first NextMsgID.
// After that, each article received, or a 423 or 430 reply, calls it again, so just one request is
// outstanding at a time.
void TXPNNTPClient::StartGetMsgIDs() {
  mode_ = TMode::kGetMsgIDs;
  TParloxConfig& config = Config();
  MsgIdList.Clear();
  // Must be negative until the first request: OnClientTaskComplete starts fetching only then.
  MsgIdIndex = -1;
  const std::string own_list = ChangeFileExt(config.FileName, ".mid");
  if (FileExists(own_list)) LoadStringList(MsgIdList, own_list);
  ReadMsgIDRequests(config.FileName, MsgIdList);
  // Blank lines ask for nothing.
  for (int i = MsgIdList.Count() - 1; i >= 0; --i) {
    const std::string id = Trim(MsgIdList[i]);
    if (id.empty()) {
      // Walking backwards keeps the indexes still to be visited valid after a deletion.
      MsgIdList.Delete(i);
    } else {
      MsgIdList.Put(i, id);
    }
  }
  if (MsgIdList.Count() == 0) {
    Finish();
    return;
  }
  for (const auto& [old_path, new_path] : AdoptLeftoverBatches(SpoolDir)) {
    Log("Liegengebliebene News " + old_path + " wurden als " + new_path + " gespeichert", true);
  }
  Log(Format("Bearbeite %d MessageID Anforderungen", MsgIdList.Count()), true);
  SetUpSession();
  Connect([&] { client_->ConnectAndAuthenticate(server_); });
}

void TXPNNTPClient::NextMsgID() {
  MsgIdIndex = checked::Add(MsgIdIndex, int32_t{1});
  // With three IDs, the fourth call reaches index 3 and ends the session; a stopped run ends here
  // too, keeping what was already stored.
  if (MsgIdIndex >= MsgIdList.Count() || !Running) {
    WriteBatchAndAdvance();
    Finish();
    return;
  }
  if (ConnectionOpen()) client_->GetArticleById(MsgIdList[MsgIdIndex]);
}
