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
    const std::string text = "message " + std::to_string(i);
    writer.Write(dir.Path(), [text](TStream& file) { file.WriteString(text); }, text.size());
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
  writer.Write(
      dir.Path(),
      [&](TStream& file) {
        WriteBytes(dir / "m0.msg", "someone else's");
        WriteBytes(dir / "m1.msg", "and another");
        file.WriteString("mine");
      },
      4);
  std::string path;
  ASSERT_TRUE(writer.Next(path, true));
  EXPECT_EQ(path, dir / "m2.msg");
  EXPECT_EQ(ReadBytes(dir / "m0.msg"), "someone else's");
  EXPECT_EQ(ReadBytes(path), "mine");
  EXPECT_FALSE(writer.Next(path, true));
  EXPECT_EQ(dir.Files("*.tmp"), std::vector<std::string>{});
}

// The first file is written at once: a failure there raises at once and leaves nothing,
// and the next file is again the first. A later file that fails raises when it is taken
// back, in its turn, and leaves nothing either; the files around it are kept.
TEST(SpoolWriter, AFailedWriteRaisesInItsTurnAndLeavesNothing) {
  TScratch dir;
  SpoolFileCounter = 0;
  TSpoolWriter writer;
  auto failing = [](TStream& file) {
    file.WriteString("half a mess");
    throw EWriteError("Stream write error");
  };
  auto good = [](TStream& file) { file.WriteString("good"); };
  EXPECT_THROW(writer.Write(dir.Path(), failing, 11), EWriteError);
  EXPECT_THROW(writer.Write(dir / "missing\\", good, 4), Exception);
  EXPECT_EQ(writer.Pending(), 0u);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{});
  writer.Write(dir.Path(), good, 4);      // m2: the two failures had m0 and m1
  writer.Write(dir.Path(), failing, 11);  // m3
  writer.Write(dir.Path(), good, 4);      // m4
  std::string path;
  ASSERT_TRUE(writer.Next(path, true));
  EXPECT_EQ(path, dir / "m2.msg");
  EXPECT_THROW(writer.Next(path, true), EWriteError);
  ASSERT_TRUE(writer.Next(path, true));
  EXPECT_EQ(path, dir / "m4.msg");
  EXPECT_FALSE(writer.Next(path, true));
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"m2.msg", "m4.msg"}));
}

// A ".tmp" left in the spool is never overwritten: its number is passed over, and one
// that appears later makes that file fail in its turn (the mail is then not saved and
// stays on the server); the leftovers keep their bytes.
TEST(SpoolWriter, ALeftoverTmpIsNeverOverwritten) {
  TScratch dir;
  WriteBytes(dir / "m0.tmp", "kept batch");
  SpoolFileCounter = 0;
  TSpoolWriter writer;
  auto good = [](TStream& file) { file.WriteString("good"); };
  writer.Write(dir.Path(), good, 4);  // m1
  WriteBytes(dir / "m2.tmp", "kept meanwhile");
  writer.Write(dir.Path(), good, 4);  // m2: its ".tmp" is taken
  writer.Write(dir.Path(), good, 4);  // m3
  std::string path;
  ASSERT_TRUE(writer.Next(path, true));
  EXPECT_EQ(path, dir / "m1.msg");
  EXPECT_THROW(writer.Next(path, true), EFCreateError);
  ASSERT_TRUE(writer.Next(path, true));
  EXPECT_EQ(path, dir / "m3.msg");
  EXPECT_EQ(ReadBytes(dir / "m0.tmp"), "kept batch");
  EXPECT_EQ(ReadBytes(dir / "m2.tmp"), "kept meanwhile");
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"m0.tmp", "m1.msg", "m2.tmp", "m3.msg"}));
}

// Freed with files under way (a hard stop): they are still made durable under their names.
TEST(SpoolWriter, FilesUnderWayWhenFreedStillBecomeDurable) {
  TScratch dir;
  SpoolFileCounter = 0;
  {
    TSpoolWriter writer;
    writer.Write(
        dir.Path(),
        [&](TStream& file) {
          WriteBytes(dir / "m0.msg", "someone else's");
          file.WriteString("taken");
        },
        5);
    for (int i = 0; i < 10; ++i) writer.Write(dir.Path(), [](TStream& file) { file.WriteString("x"); }, 1);
  }
  std::vector<std::string> files = dir.Files();
  EXPECT_EQ(files.size(), 12u);
  EXPECT_EQ(dir.Files("*.tmp"), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(dir / "m0.msg"), "someone else's");
  EXPECT_EQ(ReadBytes(dir / "m11.msg"), "taken");
}

}  // namespace
