/*
 * Exercises TRegistry against the real registry. The fixture gives the tests a scratch key that is
 * cleared before each test and removed after it; inside it they write typed values, read them
 * back, provoke failures and walk a small key tree. One TRegistry keeps a current key between
 * calls, so what a value name or relative path refers to depends on the last successful open or
 * close.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/registry.h"

namespace {

// A key of its own under HKEY_CURRENT_USER, removed afterwards.
class Registry : public testing::Test {
 protected:
  // Clears what an interrupted run with the same process id may have left; the first test relies
  // on the key being absent.
  void SetUp() override {
    TRegistry cleanup;
    cleanup.DeleteKey(key_);
  }
  // Deletes the parent key, so its whole tree goes and not just this process's part.
  void TearDown() override {
    TRegistry cleanup;
    cleanup.DeleteKey("\\Software\\ParloxFrameworkTest");
  }

  // Returns the message of the raised ERegistryException. If nothing is raised, the fixed text
  // matches none of the expected messages, so the comparison fails and shows why.
  std::string ExpectRaise(const std::function<void()>& read) {
    try {
      read();
    } catch (const ERegistryException& e) {
      return e.Message();
    }
    return "no exception";
  }

  // The process id keeps processes running at the same time from sharing a key.
  const std::string key_ = "Software\\ParloxFrameworkTest\\" + std::to_string(::GetCurrentProcessId());
};

TEST_F(Registry, ValuesRoundTripWithTheirTypes) {
  TRegistry reg;
  // The second argument says whether to create a missing key, so this open fails and the next one
  // succeeds.
  EXPECT_FALSE(reg.OpenKey(key_, false));
  ASSERT_TRUE(reg.OpenKey(key_, true));
  EXPECT_EQ(reg.CurrentPath(), key_);
  reg.WriteString("Realname", "J\xFCrgen M\xFCller");  // cp1252 ü
  reg.WriteInteger("MaxThreads", -8);
  reg.WriteBool("EventLog", true);
  const unsigned char bytes[] = {0, 1, 255};
  reg.WriteBinaryData("Blob", bytes, sizeof bytes);
  EXPECT_EQ(reg.ReadString("realname"), "J\xFCrgen M\xFCller");  // names without regard to case
  EXPECT_EQ(reg.ReadInteger("MaxThreads"), -8);
  EXPECT_TRUE(reg.ReadBool("EventLog"));
  EXPECT_EQ(reg.ReadBinaryData("Blob"), (std::vector<uint8_t>{0, 1, 255}));
  EXPECT_TRUE(reg.ValueExists("Blob"));
  EXPECT_EQ(reg.GetValueNames().size(), 4u);
  EXPECT_TRUE(reg.DeleteValue("Blob"));
  EXPECT_FALSE(reg.DeleteValue("Blob"));
  EXPECT_FALSE(reg.ValueExists("Blob"));
}

TEST_F(Registry, ReadingAMissingValueOrAnotherTypeRaises) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key_, true));
  reg.WriteString("EventLog", "1");
  reg.WriteInteger("TimeServer", 0);
  EXPECT_EQ(ExpectRaise([&] { reg.ReadBool("DebugLog"); }), "Failed to get data for 'DebugLog'");
  EXPECT_EQ(ExpectRaise([&] { reg.ReadString("CrosspointDir"); }), "Failed to get data for 'CrosspointDir'");
  EXPECT_EQ(ExpectRaise([&] { reg.ReadBool("EventLog"); }), "Invalid data type for 'EventLog'");
  EXPECT_EQ(ExpectRaise([&] { reg.ReadString("TimeServer"); }), "Invalid data type for 'TimeServer'");
  EXPECT_EQ(ExpectRaise([&] { reg.ReadBinaryData("TimeServer"); }), "Invalid data type for 'TimeServer'");
  // Without an open key, reading and writing fail with the same messages as for a value that
  // cannot be reached.
  reg.CloseKey();
  EXPECT_EQ(ExpectRaise([&] { reg.ReadInteger("TimeServer"); }), "Failed to get data for 'TimeServer'");
  EXPECT_EQ(ExpectRaise([&] { reg.WriteInteger("MaxThreads", 1); }), "Failed to set data for 'MaxThreads'");
  ASSERT_TRUE(reg.OpenKeyReadOnly(key_));
  EXPECT_EQ(reg.ReadInteger("TimeServer"), 0);
  // The key is open again, but read-only: the read above works and the write is refused.
  EXPECT_EQ(ExpectRaise([&] { reg.WriteInteger("MaxThreads", 1); }), "Failed to set data for 'MaxThreads'");
}

TEST_F(Registry, RelativeAndAbsoluteKeysAndDeletingATree) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\" + key_, true));
  ASSERT_TRUE(reg.OpenKey("Boxes\\Box1", true));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), key_ + "\\Boxes\\Box1");
  reg.WriteString("Server", "pop.example");
  // The leading backslash makes the path start at the root key. Without it the name would be
  // looked up below Boxes\Box1, which is still open.
  ASSERT_TRUE(reg.OpenKey("\\" + key_, false));
  EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Boxes"});
  EXPECT_TRUE(reg.KeyExists("Boxes\\Box1"));
  EXPECT_FALSE(reg.KeyExists("Boxes\\Box2"));
  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey(key_));  // with everything under it
  EXPECT_FALSE(reg.KeyExists(key_));
  EXPECT_FALSE(reg.DeleteKey(key_));
}

TEST(RegistryPrefix, TheTestPrefixHasNoTimeServer) {
  TRegistry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\Tormhollow\\Parlox"));
  EXPECT_EQ(reg.ReadString("TimeServer"), "");
}

}  // namespace
