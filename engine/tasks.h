// The queue of a run: its entries (TTask), the ToDo list with the queuing rules of each
// task kind, the configurations of the queued boxes and their loaded group lists.
//
// Queuing a box appends, in this order, the tasks it asks for: dial, POP3, SMTP, the NNTP
// tasks ("GetGroups", "SendNews", "GetMsgIDs" and one task per slice of the box's group
// list "<box>.rc") and hang-up. A task's Sequence becomes the thread number of the
// session that works on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/lists.h"

class TParloxConfig;

enum TTaskKind : uint8_t { tkDial = 1, tkHangup = 2, tkPOP3 = 3, tkSMTP = 4, tkNNTP = 5 };

struct TTask {
  TTaskKind Kind = tkDial;
  int32_t ConfigIndex = -1;
  // NNTP: "GetGroups", "SendNews", "GetMsgIDs", or a slice of the group list: two 0-based
  // inclusive line numbers separated by one blank. Empty for the other kinds.
  std::string Command;
  int32_t Sequence = 0;        // the session's thread number
  int32_t GroupListIndex = 0;  // slices: the index of the loaded group list in NNTPTasks
};

// The configurations queued for runs. Indexes stay valid for the program's life: the list
// only grows.
class TConfigList {
 public:
  TConfigList();
  ~TConfigList();

  // Creates a configuration, loads it with its box file and appends it; returns its index.
  int32_t Add(const std::string& file_name);
  // Appends a configuration set up in memory (tests, the multi-box start).
  int32_t Append(std::unique_ptr<TParloxConfig> config);
  // Raises ERangeError for an index outside the list.
  TParloxConfig& Items(int32_t index) const;
  int32_t Count() const;
  void Clear();

 private:
  std::vector<std::unique_ptr<TParloxConfig>> items_;
};

// The loaded group lists of the queued boxes, written back at the end of the run.
class TNNTPTasks {
 public:
  TNNTPTasks();
  ~TNNTPTasks();

  // Loads the file into the list at index Current (growing the arrays); Current stays.
  void Load(const std::string& file_name);
  // Writes every loaded list back to its file and frees it; Current := 0. Raises when a
  // list cannot be written: the lists after it then stay loaded.
  void SaveAndClear();
  // The list at index i (updated in place by the NNTP sessions).
  TStringList& Lists(int32_t index) const;
  const std::string& FileNames(int32_t index) const;
  int32_t Current = 0;  // the number of lists loaded so far

 private:
  std::vector<std::unique_ptr<TStringList>> lists_;
  std::vector<std::string> file_names_;
};

// The queued tasks, walked from the head with a cursor.
class TToDoList {
 public:
  TToDoList(TConfigList& configs, TNNTPTasks& group_lists);
  ~TToDoList();

  TTask* First();
  TTask* Next();
  // Frees the entry at the cursor; the following Next returns the head of the list.
  void DeleteCurrent();
  // Appends the tasks of one kind that the configuration at config_index asks for, and
  // collects its duplicate settings (DupeType, DupeSize).
  void AddTask(TTaskKind kind, int32_t config_index);
  int32_t Count() const;
  TTask& Items(int32_t index) const;
  void Clear();
  // Removes the queued slices of the group lists (a stopped run's leftovers): their lists
  // are written back and let go at the end of the run, and the next queuing of the box
  // slices its list anew. Returns how many were removed.
  int32_t DropGroupListSlices();
  // Keeps the first `count` entries and removes those queued after them (a box whose
  // queuing failed half-way).
  void KeepFirst(int32_t count);

 private:
  void Append(TTaskKind kind, int32_t config_index, std::string command = {}, int32_t group_list = 0);
  // The Sequence of the next entry.
  int32_t NextSequence() const;
  void AddNntpTasks(TParloxConfig& config, int32_t config_index);

  TConfigList& configs_;
  TNNTPTasks& group_lists_;
  std::vector<std::unique_ptr<TTask>> items_;
  int32_t cursor_ = 0;
};

// The NNTP slices of a group list of `lines` lines for a session limit of max_threads
// (at least 1): chunk = lines div max_threads div 3 + 1; "0 4", "5 9", ...
std::vector<std::string> GroupListSlices(int32_t lines, int32_t max_threads);
