#include "tests/net_clients/peer_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::string PeerEnv(const char* name) {
  char buffer[4096];
  DWORD n = ::GetEnvironmentVariableA(name, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) {
    ADD_FAILURE() << name << " is not set: run the tests through run_with_peers.sh";
    return std::string();
  }
  return std::string(buffer, n);
}

std::string PeerAddress(const char* port_variable) { return "127.0.0.1:" + PeerEnv(port_variable); }

std::string WinePath(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeout_ms) return false;
    MSG msg;
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  return true;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
