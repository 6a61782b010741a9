// Base of the auxiliary component library: its exception classes carrying the id of
// their message text, its component base, and the raising of a message by id.
#pragma once

#include <cstdint>
#include <string>

#include "framework/classes.h"
#include "framework/exceptions.h"

class EStException : public Exception {
 public:
  EStException(std::string message, uint32_t id) : Exception(std::move(message)), ErrorId(id) {}
  const char* ClassName() const override { return "EStException"; }
  uint32_t ErrorId;
};
class EStVersionInfoError : public EStException {
 public:
  using EStException::EStException;
  const char* ClassName() const override { return "EStVersionInfoError"; }
};
class EStTrayIconError : public EStException {
 public:
  using EStException::EStException;
  const char* ClassName() const override { return "EStTrayIconError"; }
};

// Message ids of the library's message table used by the program.
enum : uint32_t {
  stscOpenFileError = 73,
  stscNoVerInfo = 100,
  stscVerInfoFail = 101,
  stscAddIconFailed = 119,
  stscTrayIconError = 121,
  stscTrayIconClose = 127,
  stscTrayIconRestore = 128,
  stscTrayIconDuplicate = 133,
  stscBadVerInfoKey = 134,
  stscImageListInvalid = 135,
};

// The message text of an id (empty when the table has none).
std::string StMessage(uint32_t id);
// Raises E with the message text of id and ErrorId = id.
template <class E>
[[noreturn]] void RaiseStError(uint32_t id) {
  throw E(StMessage(id), id);
}

class TStComponent : public TComponent {
 public:
  explicit TStComponent(TComponent* owner) : TComponent(owner) {}
  std::string Version() const { return "3.02"; }
  void SetVersion(const std::string&) {}  // read-only: a form's value is ignored
};
