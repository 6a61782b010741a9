#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/spool_files.h"
#include "engine/spool_writer.h"
#include "framework/streams.h"
#include "tests/engine_support/scratch.h"

namespace {

std::string Name(int n) { return "m" + std::to_string(n) + ".msg"; }

// More files than may be under way at once: each comes back in the order written, under
// its name, whole, and no ".tmp" is left.
TEST(SpoolWriter, FilesComeBackInTheOrderWrittenOnceDurable) {
  TScratch dir;
  SpoolFileCounter = 0;
  const int count = static_cast<int>(TSpoolWriter::kMaxUnderWay) * 2 + 5;
  TSpoolWriter writer;
  std::vector<std::string> back;
  std::string path;
  for (int i = 0; i < count; ++i) {
    writer.Write(dir.Path(), [&](TStream& file) { file.WriteString("message " + std::to_string(i)); });
    if (i % 2 == 0) {
      while (writer.Next(path, false)) back.push_back(path);
    }
  }
  while (writer.Next(path, true)) back.push_back(path);
  EXPECT_EQ(writer.Pending(), 0u);
  ASSERT_EQ(back.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(back[i], dir / Name(i));
    EXPECT_EQ(ReadBytes(back[i]), "message " + std::to_string(i));
  }
  EXPECT_EQ(dir.Files("*.tmp"), std::vector<std::string>{});
}

// The final name appeared while the file was written: it goes to the next free name.
TEST(SpoolWriter, ANameTakenMeanwhileGoesToTheNextFreeName) {
  TScratch dir;
  SpoolFileCounter = 0;
  TSpoolWriter writer;
  writer.Write(dir.Path(), [&](TStream& file) {
    WriteBytes(dir / "m0.msg", "someone else's");
    WriteBytes(dir / "m1.msg", "and another");
    file.WriteString("mine");
  });
  std::string path;
  ASSERT_TRUE(writer.Next(path, true));
  EXPECT_EQ(path, dir / "m2.msg");
  EXPECT_EQ(ReadBytes(dir / "m0.msg"), "someone else's");
  EXPECT_EQ(ReadBytes(path), "mine");
  EXPECT_FALSE(writer.Next(path, true));
  EXPECT_EQ(dir.Files("*.tmp"), std::vector<std::string>{});
}

// A write that fails raises at once and leaves nothing; the files before it are kept.
TEST(SpoolWriter, AFailedWriteRaisesAtOnceAndLeavesNothing) {
  TScratch dir;
  SpoolFileCounter = 0;
  TSpoolWriter writer;
  writer.Write(dir.Path(), [](TStream& file) { file.WriteString("first"); });
  EXPECT_THROW(writer.Write(dir.Path(),
                            [](TStream& file) {
                              file.WriteString("half a mess");
                              throw EWriteError("Stream write error");
                            }),
               EWriteError);
  EXPECT_THROW(writer.Write(dir / "missing\\", [](TStream&) {}), Exception);
  EXPECT_EQ(writer.Pending(), 1u);
  std::string path;
  ASSERT_TRUE(writer.Next(path, true));
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"m0.msg"});
}

// Freed with files under way (a hard stop): they are still made durable under their names.
TEST(SpoolWriter, FilesUnderWayWhenFreedStillBecomeDurable) {
  TScratch dir;
  SpoolFileCounter = 0;
  {
    TSpoolWriter writer;
    writer.Write(dir.Path(), [&](TStream& file) {
      WriteBytes(dir / "m0.msg", "someone else's");
      file.WriteString("taken");
    });
    for (int i = 0; i < 10; ++i) writer.Write(dir.Path(), [](TStream& file) { file.WriteString("x"); });
  }
  std::vector<std::string> files = dir.Files();
  EXPECT_EQ(files.size(), 12u);
  EXPECT_EQ(dir.Files("*.tmp"), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(dir / "m0.msg"), "someone else's");
  EXPECT_EQ(ReadBytes(dir / "m11.msg"), "taken");
}

}  // namespace
