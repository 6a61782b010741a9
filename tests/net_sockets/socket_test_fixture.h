// The fixture of the socket tests: exceptions that reach the application are recorded,
// freed socket objects are poisoned, and a client is at hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client_events.h"
#include "framework/application.h"
#include "net/socket_base.h"
#include "tests/engine_support/pump.h"
#include "tests/engine_support/script_peer.h"

class SocketTest : public testing::Test {
 protected:
  void SetUp() override {
    Application->OnException = TExceptionEvent(this, &SocketTest::Caught);
    TIpBaseSocket::SetPoisonFreed(true);
  }
  void TearDown() override {
    Application->OnException = nullptr;
    EXPECT_TRUE(app_exceptions.empty()) << app_exceptions.front();
  }
  void Caught(TObject*, const Exception& e) { app_exceptions.push_back(e.Message()); }

  // A script of steps for one connection.
  static std::string Script(const std::string& steps, int connections = 1, int timeout = 20) {
    return "{\"connections\": " + std::to_string(connections) + ", \"timeout\": " + std::to_string(timeout) +
           ", \"steps\": [" + steps + "]}";
  }

  std::vector<std::string> app_exceptions;
};
