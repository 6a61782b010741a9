// The transfer engine's global state: the queue and the running sessions, the settings
// of the next run's duplicate database, the run's event log and the flags and counters
// the sessions share. Everything is used on the GUI thread only.
#pragma once

#include <cstdint>
#include <string>

class TParloxConfig;
class TToDoList;
class TConfigList;
class TTaskList;
class TNNTPTasks;
class TCustomDupecheck;
class TIpEventLog;

// The box shown and edited in the main window.
extern TParloxConfig* CurrentConfig;
extern TToDoList* ToDoList;
extern TConfigList* ConfigList;
extern TTaskList* TaskList;
extern TNNTPTasks* NNTPTasks;

// The duplicate database of the next run: "CRC", "MD5" or "MsgID", and its capacity.
extern std::string DupeType;
extern int32_t DupeSize;
// The duplicate database of the current run; nullptr outside a run.
extern TCustomDupecheck* DupeChecker;
// The run's event log "zizozodu.log"; nullptr outside a run.
extern TIpEventLog* RunEventLog;

// The run may dispatch tasks and the sessions may go on; cleared by a stop.
extern bool Running;
// This run dialled a connection.
extern bool Dialled;
// A POP3 session with SMTP-after-POP, or an SMTP session, is working.
extern bool POP3Busy;
extern bool SMTPBusy;
// Mails and articles handled in this run.
extern int32_t MailCount;
extern int32_t NewsCount;

// Creates the engine's globals (after GlobalSettingsStartup) and frees them again.
void EngineStartup();
void EngineShutdown();

// DupeType := "CRC", DupeSize := 0.
void ResetDupeSettings();
// One entry in the run's event log while a run's log exists; otherwise nothing. A log
// that cannot be written never stops the caller.
void WriteEventLog(const std::string& text);
