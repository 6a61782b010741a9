// The session base: what the POP3, SMTP and NNTP sessions of a run have in common. A
// session drives one protocol client, all on the GUI thread inside the client's events;
// it reports through three plain procedure callbacks and marks itself finished, and the
// run frees it at top level afterwards.
//
// Every entry from outside (Start, the client's events, timers) goes through Guarded: an
// exception inside a handler ends the session with "Exception Thread <n>: <message>", so
// a session always reaches ssFinished and the run always ends.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "framework/classes.h"
#include "framework/events.h"
#include "net/socket_types.h"

class TParloxConfig;

enum TSessionState : uint8_t { ssIdle = 0, ssRunning = 1, ssRestart = 2, ssFinished = 3 };

// (session, thread number, text, log flag): the flag asks for the text in the run's log.
using TSessionStatusEvent = TEvent<TObject*, int, const std::string&, bool>;
// (session, thread number)
using TSessionProgressEvent = TEvent<TObject*, int>;
// (session, received-mail list text)
using TSessionMailSavedEvent = TEvent<TObject*, const std::string&>;

class TXPCustomClient : public TObject {
 public:
  TXPCustomClient();
  ~TXPCustomClient() override;

  int32_t ThreadNo = 0;
  TSessionStatusEvent OnStatus;
  TSessionProgressEvent OnProgress;
  TSessionMailSavedEvent OnMailSaved;
  TSessionState State = ssIdle;
  int32_t ConfigIndex = -1;
  std::string SpoolDir;       // ends in "\"; empty: relative to the current directory
  std::string Command;        // the NNTP task's command
  int32_t GroupListIndex = 0; // the NNTP slice's group list
  // The count the protocol client's progress event reported last (POP3: the current
  // message so far; SMTP: the current mail's text so far; NNTP: the connection's data
  // both ways), shown in the session's row.
  int64_t Bytes = 0;
  // Every byte the session's connection carried so far, both ways: the run's totals
  // and its cps count these.
  int64_t ConnectionBytes = 0;

  // The session's kind as the session list shows it: "POP3", "SMTP" or "NNTP".
  virtual const char* KindName() const = 0;

  // State := ssRunning; sessions call it first and store the thread number.
  virtual void Start(int32_t thread_no);
  // Start, guarded: an exception ends the session instead of leaving it running.
  void StartGuarded(int32_t thread_no) noexcept;

  // The configuration at ConfigIndex.
  TParloxConfig& Config() const;
  // OnStatus (self, ThreadNo, text, log flag) when set.
  void Log(const std::string& text, bool log_flag);
  // An existing directory: SpoolDir := it with a trailing "\". Empty: the program
  // directory. A directory that is missing (or is a file) is reported, SpoolDir is left
  // empty and the result is false: the session must end without touching anything, for
  // mail saved elsewhere would be lost to the reader.
  bool SetSpoolDir(const std::string& dir);

  // The shared error handlers: "Error: " + text (or "Error: Socket Timeout"), logged, and
  // the session is finished.
  void SocketError(const std::string& error_text);
  void IdleTimeout(bool& reset);
  // "Exception Thread <n>: <message>", logged; the session is finished.
  void ReportException(const std::string& message);
  // Reports the exception being handled (call inside a catch block).
  void ReportCurrentException() noexcept;

  // ConnectionBytes := the connection's count now (also between the client's progress
  // reports, which come with its timer); the run calls it before it takes the count.
  void CountConnectionBytes() noexcept;

  bool Finished() const { return State == ssFinished; }
  // State := ssFinished. A session with work still under way (files being made durable)
  // completes it first, so that what it reports comes before the end. Never raises.
  virtual void EndSession() noexcept { State = ssFinished; }

 protected:
  // The protocol client's error events, wired by each session to the handlers above.
  void ClientError(TObject* sender, SOCKET socket, int code, const std::string& text);
  void ClientErrorReply(TObject* sender, HANDLE request, int code, const std::string& text);
  void ClientIdleTimeout(TObject* sender, SOCKET socket, bool& reset);
  // A connection the server closed while the session still works ends the session.
  void ClientStatus(TObject* sender, SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                    const TIpSockStatRec& stats);
  template <class Client>
  void WireErrorHandlers(Client& client) {
    client.OnError = {this, &TXPCustomClient::ClientError};
    client.OnErrorReply = {this, &TXPCustomClient::ClientErrorReply};
    client.OnIdleTimeout = {this, &TXPCustomClient::ClientIdleTimeout};
    client.OnStatus = {this, &TXPCustomClient::ClientStatus};
    connection_statistics_ = [&client] { return client.SocketStatistics(); };
  }
  // Before the client is freed: none of its events may reach the session any more.
  template <class Client>
  void UnwireErrorHandlers(Client& client) {
    client.OnError = nullptr;
    client.OnErrorReply = nullptr;
    client.OnIdleTimeout = nullptr;
    client.OnStatus = nullptr;
    connection_statistics_ = nullptr;
  }
  // The server of the session, for texts.
  virtual std::string ServerName() const { return {}; }
  // The protocol client's progress event: Bytes := its count, then OnProgress.
  void ReportProgress(uint64_t chars) noexcept;

  // Runs a handler; any exception is reported with ReportException.
  template <class F>
  void Guarded(F&& handler) noexcept {
    try {
      handler();
    } catch (...) {
      ReportCurrentException();
    }
  }

 private:
  void TakeConnectionBytes(const TIpSockStatRec& stats);
  std::function<TIpSockStatRec()> connection_statistics_;
};
