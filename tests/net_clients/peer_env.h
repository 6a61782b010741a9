// What the test wrapper (tests/peers/servers/with-servers.sh) tells the tests about the
// real servers it started on 127.0.0.1.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The value of a PARLOX_* variable; a missing one fails the calling test (a test whose
// peer is missing fails, it never skips).
std::string PeerEnv(const char* name);
// "127.0.0.1:<port>" of a PARLOX_*_PORT variable.
std::string PeerAddress(const char* port_variable);
// A Unix path of the peer tree as Wine sees it ("Z:\tmp\...").
std::string WinePath(const std::string& unix_path);
// Pumps messages until done() holds or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 10000);
// The whole content of a file, "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
