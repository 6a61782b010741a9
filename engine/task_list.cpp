/*
 * Turns tasks into sessions and keeps them in rows, each owning its session beside the thread
 * number, status and byte count as texts. A factory chosen by task kind builds the session;
 * StartTask then wires its handlers, adds its row and starts it. Remove hands ownership back to
 * the caller, and FreeSession destroys what it is given.
 */
#include "engine/task_list.h"

#include "engine/session_factories.h"
#include "framework/checked.h"
#include "framework/strings.h"

TTaskList::TTaskList() {
  factories_[tkPOP3] = DefaultSessionFactory(tkPOP3);
  factories_[tkSMTP] = DefaultSessionFactory(tkSMTP);
  factories_[tkNNTP] = DefaultSessionFactory(tkNNTP);
}

// Goes from the last row down, so no row shifts; each row is gone from the list before its session
// is destroyed.
TTaskList::~TTaskList() {
  while (!rows_.empty()) FreeSession(Remove(Count() - 1));
}

// Returns the previous factory so that a caller can put it back. An empty one makes StartTask
// ignore that kind.
TTaskList::TSessionFactory TTaskList::SetFactory(TTaskKind kind, TSessionFactory factory) {
  if (kind != tkPOP3 && kind != tkSMTP && kind != tkNNTP) checked::RaiseRange();
  TSessionFactory old = std::move(factories_[kind]);
  factories_[kind] = std::move(factory);
  return old;
}

void TTaskList::StartTask(const TTask& task) {
  if (task.Kind != tkPOP3 && task.Kind != tkSMTP && task.Kind != tkNNTP) return;
  if (!factories_[task.Kind]) return;
  std::unique_ptr<TXPCustomClient> session = factories_[task.Kind](task);
  if (!session) return;
  session->OnStatus = OnStatus;
  session->OnProgress = OnProgress;
  if (task.Kind == tkPOP3) session->OnMailSaved = OnMailSaved;
  session->ConfigIndex = task.ConfigIndex;
  if (task.Kind == tkNNTP) {
    session->Command = task.Command;
    session->GroupListIndex = task.GroupListIndex;
  }
  // Taken before the move below empties the pointer. The row is added before the start, so
  // handlers called during it can already find the thread.
  TXPCustomClient& started = *session;
  Add(std::move(session), task.Sequence);
  started.StartGuarded(task.Sequence);
}

void TTaskList::Add(std::unique_ptr<TXPCustomClient> session, int32_t thread) {
  rows_.push_back(Row{std::move(session), IntToStr(thread), {}, {}});
}

int32_t TTaskList::Count() const { return checked::Cast<int32_t>(rows_.size()); }

const TTaskList::Row& TTaskList::At(int32_t row) const {
  if (row < 0 || row >= Count()) checked::RaiseRange();
  return rows_[static_cast<size_t>(row)];
}

TTaskList::Row& TTaskList::At(int32_t row) {
  if (row < 0 || row >= Count()) checked::RaiseRange();
  return rows_[static_cast<size_t>(row)];
}

TXPCustomClient& TTaskList::Items(int32_t row) const { return *At(row).session; }
const std::string& TTaskList::ThreadNumbers(int32_t row) const { return At(row).thread_number; }
const std::string& TTaskList::StatusTexts(int32_t row) const { return At(row).status; }
const std::string& TTaskList::ByteTexts(int32_t row) const { return At(row).bytes; }
void TTaskList::SetStatusText(int32_t row, const std::string& text) { At(row).status = text; }
void TTaskList::SetByteText(int32_t row, const std::string& text) { At(row).bytes = text; }

// Compares decimal texts; with duplicate numbers the lowest row wins, and -1 means none.
int32_t TTaskList::FindThread(int32_t thread) const {
  const std::string text = IntToStr(thread);
  for (int32_t i = 0; i < Count(); ++i) {
    if (rows_[static_cast<size_t>(i)].thread_number == text) return i;
  }
  return -1;
}

// Later rows move down by one, so row numbers held elsewhere go stale: after Remove(1), old row 2
// is row 1.
std::unique_ptr<TXPCustomClient> TTaskList::Remove(int32_t row) {
  At(row);  // range check
  std::unique_ptr<TXPCustomClient> session = std::move(rows_[static_cast<size_t>(row)].session);
  rows_.erase(rows_.begin() + row);
  return session;
}

void FreeSession(std::unique_ptr<TXPCustomClient> session) noexcept { session.reset(); }
