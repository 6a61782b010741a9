/*
 * Holds the engine's shared globals and builds and frees them in dependency order. Startup creates
 * the configuration and news lists before the queue that refers to them, and shutdown frees the
 * queue before those lists. The duplicate database and the event log are not created here, but
 * shutdown frees them if they are still set.
 */
#include "engine/run_state.h"

#include "engine/config.h"
#include "engine/dupecheck.h"
#include "engine/global_config.h"
#include "engine/task_list.h"
#include "engine/tasks.h"
#include "net/event_log.h"

TParloxConfig* CurrentConfig = nullptr;
TToDoList* ToDoList = nullptr;
TConfigList* ConfigList = nullptr;
TTaskList* TaskList = nullptr;
TNNTPTasks* NNTPTasks = nullptr;

std::string DupeType = "CRC";
int32_t DupeSize = 0;
TCustomDupecheck* DupeChecker = nullptr;
TIpEventLog* RunEventLog = nullptr;

bool Running = false;
bool Dialled = false;
bool POP3Busy = false;
bool SMTPBusy = false;
int32_t MailCount = 0;
int32_t NewsCount = 0;

void EngineStartup() {
  // The null tests make a second call harmless: objects that already exist are kept.
  if (!CurrentConfig) CurrentConfig = new TParloxConfig();
  if (!ConfigList) ConfigList = new TConfigList();
  if (!NNTPTasks) NNTPTasks = new TNNTPTasks();
  if (!ToDoList) ToDoList = new TToDoList(*ConfigList, *NNTPTasks);
  if (!TaskList) TaskList = new TTaskList();
}

void EngineShutdown() {
  // Sessions first: they reach into the configurations while they are freed.
  FreeAndNil(TaskList);
  FreeAndNil(ToDoList);
  FreeAndNil(NNTPTasks);
  FreeAndNil(ConfigList);
  FreeAndNil(CurrentConfig);
  FreeAndNil(DupeChecker);
  // Freed last, so entries written while the other objects go still find the log.
  FreeAndNil(RunEventLog);
}

void ResetDupeSettings() {
  DupeType = "CRC";
  DupeSize = 0;
}

void WriteEventLog(const std::string& text) {
  if (!RunEventLog) return;
  try {
    RunEventLog->WriteEntry(text);
  } catch (...) {
    // The log file cannot be written (disk full, locked): the run goes on without it.
  }
}
