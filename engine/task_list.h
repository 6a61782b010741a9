// The running sessions of a run, one display row each (thread number, last status text,
// byte count), in the order they were started. The main window draws its session list
// from the rows; the run reaps the sessions that report themselves finished.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/session.h"
#include "engine/tasks.h"

class TTaskList {
 public:
  // Creates the session of a task kind (not yet started).
  using TSessionFactory = std::function<std::unique_ptr<TXPCustomClient>(const TTask& task)>;

  TTaskList();
  ~TTaskList();

  // The main window's procedures, given to every session StartTask creates (OnMailSaved
  // to POP3 sessions only).
  TSessionStatusEvent OnStatus;
  TSessionProgressEvent OnProgress;
  TSessionMailSavedEvent OnMailSaved;

  // Replaces the session factory of a kind (the NNTP session registers here; tests
  // install sessions of their own). Returns the factory it replaces.
  TSessionFactory SetFactory(TTaskKind kind, TSessionFactory factory);

  // Creates the session of a POP3, SMTP or NNTP task, adds it with its row and starts it
  // with the task's Sequence as thread number; any other kind does nothing.
  void StartTask(const TTask& task);

  int32_t Count() const;
  TXPCustomClient& Items(int32_t row) const;
  const std::string& ThreadNumbers(int32_t row) const;
  const std::string& StatusTexts(int32_t row) const;
  const std::string& ByteTexts(int32_t row) const;
  void SetStatusText(int32_t row, const std::string& text);
  void SetByteText(int32_t row, const std::string& text);
  // The row whose thread-number text is the decimal text of thread; -1 when none.
  int32_t FindThread(int32_t thread) const;
  // Removes row i and hands its session to the caller (who frees it).
  std::unique_ptr<TXPCustomClient> Remove(int32_t row);

  // Adds an already created session with its row (without starting it).
  void Add(std::unique_ptr<TXPCustomClient> session, int32_t thread);

 private:
  struct Row {
    std::unique_ptr<TXPCustomClient> session;
    std::string thread_number;
    std::string status;
    std::string bytes;
  };
  const Row& At(int32_t row) const;
  Row& At(int32_t row);

  std::vector<Row> rows_;
  TSessionFactory factories_[6];
};

// Frees a session; session destructors catch their own failures (a QUIT that cannot go
// out, a log that cannot be written), so nothing escapes.
void FreeSession(std::unique_ptr<TXPCustomClient> session) noexcept;
