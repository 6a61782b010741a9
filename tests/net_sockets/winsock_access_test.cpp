// Loading WinSock at run time: which library, which version, and what happens without.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "framework/files.h"
#include "net/winsock_access.h"

namespace {

// A substitute library: the files that "exist", and a WSAStartup that records the
// version it was asked for.
struct FakeWinSock {
  // Static because WinSock's entry points take no context argument. The values outlive a test, so
  // tests set requested and cleanups to 0 before they check them.
  static inline WORD requested = 0;
  static inline int startup_result = 0;
  static inline int cleanups = 0;
  static int WSAAPI Startup(WORD version, LPWSADATA data) {
    requested = version;
    data->wVersion = version;
    return startup_result;
  }
  static int WSAAPI Cleanup() {
    ++cleanups;
    return 0;
  }
};

// Touches no real module and resolves only WSAStartup and WSACleanup, so a test chooses which
// libraries are present and can count on other functions being missing.
class FakeLoader : public TIpLibraryLoader {
 public:
  // The unloaded set stays the caller's and may be null; otherwise it must outlive the loader,
  // because Unload inserts into it.
  FakeLoader(std::set<std::string> present, std::set<std::string>* unloaded)
      : present_(std::move(present)), unloaded_(unloaded) {}
  bool Exists(const std::string& file_name) override { return present_.count(file_name) != 0; }
  HMODULE Load(const std::string& file_name) override {
    // Unload is given just a handle, so the name to report is remembered here.
    loaded_name_ = file_name;
    // Any non-null value will do as the handle, since Resolve and Unload ignore it.
    return reinterpret_cast<HMODULE>(0x1000);
  }
  FARPROC Resolve(HMODULE, const char* name) override {
    if (std::string(name) == "WSAStartup") return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeWinSock::Startup));
    if (std::string(name) == "WSACleanup") return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeWinSock::Cleanup));
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void Unload(HMODULE) override {
    if (unloaded_) unloaded_->insert(loaded_name_);
  }

 private:
  std::set<std::string> present_;
  std::set<std::string>* unloaded_;
  std::string loaded_name_;
};

std::unique_ptr<TIpWinSockAccess> Load(std::set<std::string> present, std::set<std::string>* unloaded = nullptr) {
  return std::make_unique<TIpWinSockAccess>(std::make_unique<FakeLoader>(std::move(present), unloaded));
}

}  // namespace

// Both libraries are present, so index 2 shows a preference. A version word holds the major number
// in its low byte and the minor in its high byte.
TEST(WinSockAccess, PrefersWs2_32WithVersion2_2) {
  FakeWinSock::requested = 0;
  auto access = Load({"ws2_32.dll", "wsock32.dll"});
  EXPECT_EQ(access->LibraryIndex(), 2);
  EXPECT_EQ(FakeWinSock::requested, 0x0202);
  EXPECT_EQ(access->ListenBacklog(), 0x7FFFFFFFu);
}

// The backlog follows the library: 5 is SOMAXCONN of WinSock 1.1, 0x7FFFFFFF that of WinSock 2.
TEST(WinSockAccess, FallsBackToWsock32WithVersion1_1) {
  FakeWinSock::requested = 0;
  auto access = Load({"wsock32.dll"});
  EXPECT_EQ(access->LibraryIndex(), 1);
  EXPECT_EQ(FakeWinSock::requested, 0x0101);
  EXPECT_EQ(access->ListenBacklog(), 5u);
}

// Construction has to succeed without a library; the error is due only when a function is called.
TEST(WinSockAccess, WithoutLibraryEveryFunctionRaisesOnFirstUse) {
  FakeWinSock::requested = 0;
  auto access = Load({});
  EXPECT_EQ(access->LibraryIndex(), 0);
  EXPECT_EQ(access->Module(), nullptr);
  EXPECT_EQ(FakeWinSock::requested, 0) << "no WSAStartup without a library";
  try {
    access->socket(AF_INET, SOCK_STREAM, 0);
    FAIL() << "socket() without a library";
  } catch (const EIpAccessException& e) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest is the system's own text, of which only the presence is checked.
    EXPECT_EQ(e.Message().rfind("Win32 error loading 'socket' pointer: ", 0), 0u) << e.Message();
    EXPECT_GT(e.Message().size(), std::string("Win32 error loading 'socket' pointer: ").size());
  }
  EXPECT_THROW(access->WSAGetLastError(), EIpAccessException);
}

// Load is outside the try block, so the library has to load and start normally and the error has
// to come from the call itself.
TEST(WinSockAccess, MissingFunctionRaisesWithItsName) {
  auto access = Load({"ws2_32.dll"});
  try {
    access->gethostbyname("localhost");
    FAIL();
  } catch (const EIpAccessException& e) {
    EXPECT_EQ(e.Message().rfind("Win32 error loading 'gethostbyname' pointer: ", 0), 0u) << e.Message();
  }
}

// The exception leaves no access object behind to release the library later, so the unload must
// have happened by the time it is caught.
TEST(WinSockAccess, FailingStartupRaisesAndUnloads) {
  FakeWinSock::startup_result = 10091;
  std::set<std::string> unloaded;
  try {
    Load({"ws2_32.dll"}, &unloaded);
    FAIL();
  } catch (const EIpWinSockError& e) {
    EXPECT_EQ(e.ErrorCode(), 10091);
    EXPECT_EQ(e.Message(), "WinSock Error (10091): Network subsystem is unavailable, on API 'WSAStartup'");
  }
  // The value is shared by the whole process: left at 10091, it would make the next test's startup
  // fail too.
  FakeWinSock::startup_result = 0;
  EXPECT_EQ(unloaded.count("ws2_32.dll"), 1u);
}

TEST(WinSockAccess, DestructionCleansUpAndUnloads) {
  std::set<std::string> unloaded;
  FakeWinSock::cleanups = 0;
  Load({"ws2_32.dll"}, &unloaded).reset();
  EXPECT_EQ(FakeWinSock::cleanups, 1);
  EXPECT_EQ(unloaded.count("ws2_32.dll"), 1u);
}

// No FakeLoader here: this needs the system's real ws2_32.dll. On a little-endian machine htons
// swaps the two bytes, 0x1234 becoming 0x3412.
TEST(WinSockAccess, TheProcessWideObjectLoadsWs2_32) {
  TIpWinSockAccess& access = IpWinSockAccess();
  EXPECT_EQ(access.LibraryIndex(), 2);
  EXPECT_EQ(access.WsaData().wVersion, 0x0202);
  EXPECT_EQ(access.htons(0x1234), 0x3412);
}

TEST(WinSockErrors, TextsOfTheTableAndOfTheSystem) {
  const std::map<int, std::string> texts = {
      {10004, "Interrupted function call"},
      {10035, "Resource temporarily unavailable"},
      {10061, "Connection refused"},
      {10071, "Too many levels of remote in path"},
      {10112, "Refused"},
      {11001, "Host not found"},
      {11011, "Rejected for administrative reasons - bad credentials"},
      {11015, "General error"},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(IpWinSockErrorText(code), text) << code;
  // Outside the table: the system's own text (Wine has none for 10000).
  EXPECT_EQ(IpWinSockErrorText(10000), SysErrorMessage(10000));
  EXPECT_EQ(IpWinSockErrorText(2), SysErrorMessage(2));
}

TEST(WinSockErrors, ErrorMessageNamesCodeTextAndApi) {
  const EIpWinSockError e(10061, "Connect");
  EXPECT_EQ(e.ErrorCode(), 10061);
  EXPECT_EQ(e.Message(), "WinSock Error (10061): Connection refused, on API 'Connect'");
  EXPECT_STREQ(e.ClassName(), "EIpWinSockError");
  // Built from a text alone, the exception carries error code 0.
  const EIpWinSockError plain("Socket is already connected");
  EXPECT_EQ(plain.ErrorCode(), 0);
  EXPECT_EQ(IpWinSockErrorMessage(10000, "Recv"), "WinSock Error (10000): " + SysErrorMessage(10000) + ", on API 'Recv'");
}

// Event names belong to single bits: 3 is Fd_Read and Fd_Write combined and has no name, nor has
// the lone bit 64.
TEST(WinSockErrors, EventAndLookupNames) {
  const std::map<int, std::string> events = {{1, "Fd_Read"}, {2, "Fd_Write"},  {3, ""},         {4, "Fd_Oob"},
                                             {8, "Fd_Accept"}, {16, "Fd_Connect"}, {32, "Fd_Close"}, {64, ""}};
  for (const auto& [event, name] : events) EXPECT_EQ(IpSockEventName(event), name) << event;
  EXPECT_EQ(IpLookupKindName(0), "WsaAsyncGetHostByName");
  EXPECT_EQ(IpLookupKindName(3), "WsaAsyncGetServByPort");
  EXPECT_EQ(IpLookupKindName(4), "");
}
