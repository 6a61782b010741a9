// The sessions the task list creates for each task kind.
#pragma once

#include "engine/task_list.h"

TTaskList::TSessionFactory DefaultSessionFactory(TTaskKind kind);

// A session for a task kind this program cannot run: it reports that and finishes at once.
class TXPUnavailableSession : public TXPCustomClient {
 public:
  explicit TXPUnavailableSession(const char* kind) : kind_(kind) {}
  const char* KindName() const override { return kind_; }
  void Start(int32_t thread_no) override;

 private:
  const char* kind_;
};
