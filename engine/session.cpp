/*
 * Carries what sessions share from start to end: state changes, reports through the callbacks,
 * byte counts and error endings. The client's events enter through the Client handlers, whose work
 * runs guarded, so an exception turns into a log line and a finished session. Errors, time-outs
 * and a closed connection each end the session first and log afterwards. Byte counts arrive with a
 * status event or are fetched through connection_statistics_.
 */
#include "engine/session.h"

#include <algorithm>

#include "engine/config.h"
#include "engine/program_dir.h"
#include "engine/run_state.h"
#include "engine/tasks.h"
#include "framework/checked.h"
#include "framework/files.h"
#include "framework/strings.h"

TXPCustomClient::TXPCustomClient() = default;

TXPCustomClient::~TXPCustomClient() = default;

void TXPCustomClient::Start(int32_t thread_no) {
  State = ssRunning;
  ThreadNo = thread_no;
}

void TXPCustomClient::StartGuarded(int32_t thread_no) noexcept {
  // Set before Start as well, so that an override failing before it reaches the base Start is
  // still reported under the right number.
  ThreadNo = thread_no;
  Guarded([&] { Start(thread_no); });
}

TParloxConfig& TXPCustomClient::Config() const {
  if (!ConfigList) throw Exception("Keine Konfigurationsliste");
  return ConfigList->Items(ConfigIndex);
}

void TXPCustomClient::Log(const std::string& text, bool log_flag) {
  if (OnStatus) OnStatus(this, ThreadNo, text, log_flag);
}

bool TXPCustomClient::SetSpoolDir(const std::string& dir) {
  if (dir.empty()) {
    SpoolDir = ProgramDir();
  } else if (DirectoryExists(dir)) {
    SpoolDir = IncludeTrailingPathDelimiter(dir);
  } else {
    SpoolDir.clear();
    Log("Error: Spool-Verzeichnis " + dir + " existiert nicht!", true);
    return false;
  }
  return true;
}

void TXPCustomClient::SocketError(const std::string& error_text) {
  EndSession();
  Log("Error: " + error_text, true);
}

void TXPCustomClient::IdleTimeout(bool& reset) {
  reset = false;
  EndSession();
  Log("Error: Socket Timeout", true);
}

void TXPCustomClient::ReportException(const std::string& message) {
  // Finished first: the report itself may fail, the session must end all the same.
  EndSession();
  // OnStatus may throw, and this runs inside noexcept callers, where an escaping exception would
  // terminate the program.
  try {
    Log("Exception Thread " + IntToStr(ThreadNo) + ": " + message, true);
  } catch (...) {
  }
}

void TXPCustomClient::ReportCurrentException() noexcept { ReportException(CurrentExceptionMessage()); }

void TXPCustomClient::ClientError(TObject*, SOCKET, int, const std::string& text) {
  Guarded([&] { SocketError(text); });
}

void TXPCustomClient::ClientErrorReply(TObject*, HANDLE, int, const std::string& text) {
  Guarded([&] { SocketError(text); });
}

void TXPCustomClient::ClientIdleTimeout(TObject*, SOCKET, bool& reset) {
  Guarded([&] { IdleTimeout(reset); });
}

void TXPCustomClient::TakeConnectionBytes(const TIpSockStatRec& stats) {
  // With 1200 bytes received and 300 sent the total is 1500; a later reading of 0 leaves
  // ConnectionBytes at 1500.
  const int64_t total = checked::Cast<int64_t>(checked::Add(stats.TotalBytesRcvd, stats.TotalBytesSent));
  // A connection closed meanwhile has no counters left: the count keeps its last value.
  ConnectionBytes = std::max(ConnectionBytes, total);
}

// Failures are swallowed rather than guarded: a count that cannot be read must not end a working
// session.
void TXPCustomClient::CountConnectionBytes() noexcept {
  try {
    if (connection_statistics_) TakeConnectionBytes(connection_statistics_());
  } catch (...) {
  }
}

void TXPCustomClient::ReportProgress(uint64_t chars) noexcept {
  Guarded([&] {
    Bytes = checked::Cast<int64_t>(chars);
    CountConnectionBytes();
    if (OnProgress) OnProgress(this, ThreadNo);
  });
}

void TXPCustomClient::ClientStatus(TObject*, SOCKET, TIpStatusType event, const TIpConnRec&,
                                   const TIpSockStatRec& stats) {
  if (event == TIpStatusType::stConnect) return;
  Guarded([&] { TakeConnectionBytes(stats); });
  // Tested after the counters are taken, so the last bytes of a closing connection count even for
  // a finished session. Past this line, any event other than connect or progress ends the session.
  if (event == TIpStatusType::stProgress || State == ssFinished) return;
  Guarded([&] { SocketError("Verbindung zu " + ServerName() + " vom Server beendet"); });
}
