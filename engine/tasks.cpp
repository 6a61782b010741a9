/*
 * Turns the settings of each box into queued tasks and keeps the data those tasks point at.
 * AddTask reads a configuration by its index and appends the entries it asks for; for NNTP it also
 * loads the box's group list into the slot numbered Current and queues slices that carry this
 * number. Slices therefore depend on the loaded lists: SaveAndClear empties the slots, after which
 * a queued slice no longer has a list behind its index. The queue is walked with First and Next
 * over one shared cursor, which the removing methods reset.
 */
#include "engine/tasks.h"

#include <algorithm>

#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/program_dir.h"
#include "engine/run_state.h"
#include "framework/checked.h"
#include "framework/file_replace.h"
#include "framework/files.h"
#include "framework/strings.h"

// ---- TConfigList -------------------------------------------------------------------

TConfigList::TConfigList() = default;
TConfigList::~TConfigList() = default;

// The file is loaded before the configuration joins the list, so a Load that throws leaves the
// list and its indexes unchanged.
int32_t TConfigList::Add(const std::string& file_name) {
  auto config = std::make_unique<TParloxConfig>();
  config->Load(file_name, true);
  return Append(std::move(config));
}

int32_t TConfigList::Append(std::unique_ptr<TParloxConfig> config) {
  int32_t index = Count();
  items_.push_back(std::move(config));
  return index;
}

TParloxConfig& TConfigList::Items(int32_t index) const {
  if (index < 0 || index >= Count()) checked::RaiseRange();
  return *items_[static_cast<size_t>(index)];
}

int32_t TConfigList::Count() const { return checked::Cast<int32_t>(items_.size()); }

void TConfigList::Clear() { items_.clear(); }

// ---- TNNTPTasks --------------------------------------------------------------------

TNNTPTasks::TNNTPTasks() = default;
TNNTPTasks::~TNNTPTasks() = default;

// The file is read into a local list first, so a failed read leaves the slot's former content in
// place. Current is not advanced here: until the caller does so, the next Load reuses this slot
// and SaveAndClear passes over it.
void TNNTPTasks::Load(const std::string& file_name) {
  size_t index = checked::Cast<size_t>(Current);
  if (lists_.size() < index + 1) {
    lists_.resize(index + 1);
    file_names_.resize(index + 1);
  }
  auto list = std::make_unique<TStringList>();
  LoadStringList(*list, file_name);
  lists_[index] = std::move(list);
  file_names_[index] = file_name;
}

// Can be called again after a failure: written lists are already freed and get skipped, and
// Current drops to 0 only once every list is out. If the second of three fails, the next call
// starts at that second one.
void TNNTPTasks::SaveAndClear() {
  for (int32_t i = 0; i < Current; ++i) {
    auto& list = lists_[static_cast<size_t>(i)];
    if (!list) continue;  // written before a later list failed
    // Replaced whole: a failure never leaves a half-written list.
    ReplaceFileContents(file_names_[static_cast<size_t>(i)], list->Text());
    list.reset();
  }
  Current = 0;
  lists_.clear();
  file_names_.clear();
}

// A slot inside the range raises too when its list is empty, as after a save that stopped
// half-way.
TStringList& TNNTPTasks::Lists(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= lists_.size() || !lists_[static_cast<size_t>(index)]) {
    checked::RaiseRange();
  }
  return *lists_[static_cast<size_t>(index)];
}

const std::string& TNNTPTasks::FileNames(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= file_names_.size()) checked::RaiseRange();
  return file_names_[static_cast<size_t>(index)];
}

// ---- TToDoList ---------------------------------------------------------------------

TToDoList::TToDoList(TConfigList& configs, TNNTPTasks& group_lists)
    : configs_(configs), group_lists_(group_lists) {}

TToDoList::~TToDoList() = default;

TTask* TToDoList::First() {
  cursor_ = 0;
  return items_.empty() ? nullptr : items_.front().get();
}

// After DeleteCurrent the cursor is -1, so this step lands on 0. With A, B, C queued and B
// deleted, the next call returns A, not C; a caller that deletes while walking sees the earlier
// entries again.
TTask* TToDoList::Next() {
  cursor_ = checked::Add(cursor_, 1);
  return cursor_ >= 0 && cursor_ < Count() ? items_[static_cast<size_t>(cursor_)].get() : nullptr;
}

// Needs the cursor on an entry. A second call without First or Next in between raises, because the
// first one left the cursor at -1.
void TToDoList::DeleteCurrent() {
  if (cursor_ < 0 || cursor_ >= Count()) checked::RaiseRange();
  items_.erase(items_.begin() + cursor_);
  cursor_ = -1;
}

int32_t TToDoList::Count() const { return checked::Cast<int32_t>(items_.size()); }

TTask& TToDoList::Items(int32_t index) const {
  if (index < 0 || index >= Count()) checked::RaiseRange();
  return *items_[static_cast<size_t>(index)];
}

void TToDoList::Clear() {
  items_.clear();
  cursor_ = 0;
}

// Slices are recognised by exclusion: an NNTP command other than the three named here counts as
// one, so a new named command has to be added to this test. The remaining entries keep their
// order. Begin the next walk with First, since Next would start at the second entry.
int32_t TToDoList::DropGroupListSlices() {
  const auto is_slice = [](const std::unique_ptr<TTask>& task) {
    return task->Kind == tkNNTP && task->Command != "GetGroups" && task->Command != "SendNews" &&
           task->Command != "GetMsgIDs";
  };
  const auto first = std::remove_if(items_.begin(), items_.end(), is_slice);
  const int32_t dropped = checked::Cast<int32_t>(items_.end() - first);
  items_.erase(first, items_.end());
  cursor_ = 0;
  return dropped;
}

void TToDoList::KeepFirst(int32_t count) {
  if (count < 0 || count > Count()) checked::RaiseRange();
  items_.erase(items_.begin() + count, items_.end());
  cursor_ = 0;
}

// With sequences 1, 2, 3 queued and the first deleted, the count gives 3, which is taken, so the
// result is 4.
int32_t TToDoList::NextSequence() const {
  // The count + 1, moved past the numbers that entries a stopped run left queued still
  // carry: two sessions of one run never share a thread number.
  int32_t sequence = checked::Add(Count(), 1);
  const auto taken = [&](int32_t number) {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& task) { return task->Sequence == number; });
  };
  while (taken(sequence)) checked::Inc(sequence);
  return sequence;
}

void TToDoList::Append(TTaskKind kind, int32_t config_index, std::string command, int32_t group_list) {
  auto task = std::make_unique<TTask>();
  task->Kind = kind;
  task->ConfigIndex = config_index;
  task->Command = std::move(command);
  // Must be taken before push_back: the count does not yet include the new entry, so an empty
  // queue starts at 1.
  task->Sequence = NextSequence();
  task->GroupListIndex = group_list;
  items_.push_back(std::move(task));
}

std::vector<std::string> GroupListSlices(int32_t lines, int32_t max_threads) {
  std::vector<std::string> slices;
  if (lines <= 0) return slices;
  // The + 1 keeps the chunk above zero, without which the loop would not advance, and it limits
  // the result to three slices per thread. 100 lines and 4 threads give 100 / 4 / 3 + 1 = 9, hence
  // 12 slices from "0 8" to "99 99".
  const int32_t chunk = lines / std::max(max_threads, 1) / 3 + 1;
  for (int32_t first = 0; first < lines; first = checked::Add(first, chunk)) {
    int32_t last = std::min(checked::Sub(checked::Add(first, chunk), 1), lines - 1);
    slices.push_back(IntToStr(first) + " " + IntToStr(last));
  }
  return slices;
}

// SendOnly stops after the group and posting tasks. The ".rc" file is looked for beside the
// configuration file, then in the program's directory; without one the named commands stay queued
// and no slices follow.
void TToDoList::AddNntpTasks(TParloxConfig& config, int32_t config_index) {
  if (config.NntpServer.empty()) return;
  Append(tkNNTP, config_index, "GetGroups");
  if (config.NntpPosting) Append(tkNNTP, config_index, "SendNews");
  if (SendOnly) return;
  Append(tkNNTP, config_index, "GetMsgIDs");
  std::string rc = ChangeFileExt(config.FileName, ".rc");
  if (!FileExists(rc)) {
    rc = ProgramDir() + ExtractFileName(rc);
    if (!FileExists(rc)) return;
  }
  group_lists_.Load(rc);
  const int32_t group_list = group_lists_.Current;
  const int32_t lines = group_lists_.Lists(group_list).Count();
  const int32_t max_threads = GlobalSettings ? GlobalSettings->ThreadLimit() : 1;
  for (const std::string& slice : GroupListSlices(lines, max_threads)) {
    Append(tkNNTP, config_index, slice, group_list);
  }
  // Advanced last, so that the slices above carry the index of the list just loaded and a failure
  // before this point leaves the slot to be reused. An empty list takes a slot as well.
  group_lists_.Current = checked::Add(group_lists_.Current, 1);
}

void TToDoList::AddTask(TTaskKind kind, int32_t config_index) {
  TParloxConfig& config = configs_.Items(config_index);
  if (kind == tkNNTP) {
    AddNntpTasks(config, config_index);
    return;
  }
  // Collected even when the task itself turns out not to be wanted, but not for NNTP, which has
  // returned above. The largest size wins (500 then 200 stays 500), while for the type the last
  // configuration naming one of the two values wins.
  DupeSize = std::max(DupeSize, config.NntpDupeSize);
  if (config.NntpDupeType == "MD5") DupeType = "MD5";
  if (config.NntpDupeType == "MsgID") DupeType = "MsgID";
  bool wanted = false;
  switch (kind) {
    case tkDial: wanted = config.DialOnStart && !config.DialName.empty(); break;
    case tkHangup: wanted = config.HangupOnExit && !config.DialName.empty(); break;
    case tkPOP3: wanted = !config.Pop3Server.empty() && !SendOnly; break;
    case tkSMTP: wanted = !config.SmtpServer.empty(); break;
    default: break;
  }
  if (wanted) Append(kind, config_index);
}
