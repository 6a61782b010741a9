/*
 * Covers file names as text, operations on real files, the splitting of a command line and the
 * texts of system errors. The file tests work below a TScratch directory and build their paths
 * with its / operator. The current directory belongs to the whole process, so the test that
 * changes it puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "tests/engine_support/scratch.h"

namespace {

TEST(FileNames, PartsOfAPath) {
  struct Case {
    const char* name;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
  };
  // The path keeps its last separator and the directory drops it, except at a root, where "C:"
  // without it would mean the current directory of the drive. A dot counts as the start of an
  // extension only in the last part, so "dir.d\noext" has none.
  const Case cases[] = {
      {"C:\\XP\\PARLOX\\box.cfg", "C:\\XP\\PARLOX\\", "C:\\XP\\PARLOX", "box.cfg", ".cfg"},
      {"C:\\box.cfg", "C:\\", "C:\\", "box.cfg", ".cfg"},
      {"C:box", "C:", "C:", "box", ""},
      {"spool/M1.OUT", "spool/", "spool", "M1.OUT", ".OUT"},
      {"dir.d\\noext", "dir.d\\", "dir.d", "noext", ""},
      {"archive.tar.gz", "", "", "archive.tar.gz", ".gz"},
      {"\\file", "\\", "\\", "file", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
  }
  // The dot in the directory name must survive; only the file's own extension is replaced.
  EXPECT_EQ(ChangeFileExt("C:\\a.b\\m1.tmp", ".msg"), "C:\\a.b\\m1.msg");
  EXPECT_EQ(ChangeFileExt("C:\\a.b\\box", ".rc"), "C:\\a.b\\box.rc");
  EXPECT_EQ(ChangeFileExt("box.cfg", ""), "box");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\XP"), "C:\\XP\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\XP\\"), "C:\\XP\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\XP\\"), "C:\\XP");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\XP"), "C:\\XP");
}

TEST(FileSystem, CreateFindRenameDelete) {
  TScratch dir;
  EXPECT_TRUE(DirectoryExists(ExcludeTrailingPathDelimiter(dir.Path())));
  EXPECT_FALSE(FileExists(ExcludeTrailingPathDelimiter(dir.Path())));
  const std::string deep = dir / "a\\b\\c";
  // One call makes all three missing levels.
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  for (const char* name : {"M1.OUT", "m2.out", "N1.OUT", "M3.TXT"}) {
    TFileStream f(dir / name, fmCreate);
    // Each file holds its own name, so the expected size is the length of the name. The stream
    // closes at the end of each round, before the search below.
    f.WriteString(name);
  }
  std::vector<std::string> names;
  for (const TSearchRec& rec : FindFiles(dir / "M*.OUT")) {
    names.push_back(rec.Name);
    EXPECT_EQ(rec.Size, static_cast<int64_t>(rec.Name.size()));
    EXPECT_NEAR(rec.Time, Now(), 60.0 / 86400);
  }
  // The file system does not promise an order. The sort goes by character code, which puts
  // "M1.OUT" before "m2.out".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"M1.OUT", "m2.out"}));  // wild cards ignore case

  // Directories only when asked for; "." and ".." never.
  EXPECT_EQ(FindFiles(dir / "*").size(), 4u);
  // The fifth entry is the directory a, next to the four files.
  auto all = FindFiles(dir / "*", faAnyFile);
  EXPECT_EQ(all.size(), 5u);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const TSearchRec& r) { return r.Name == "a" && (r.Attr & faDirectory); }));
  EXPECT_TRUE(FindFiles(dir / "nothing*").empty());
  EXPECT_TRUE(FindFiles(dir / "nodir\\*").empty());

  EXPECT_TRUE(RenameFile(dir / "M3.TXT", dir / "m3.tmp"));
  EXPECT_FALSE(FileExists(dir / "M3.TXT"));
  // The renamed file still holds the six characters of "M3.TXT".
  EXPECT_EQ(FileSizeOf(dir / "m3.tmp"), 6);
  // A missing file gives -1, which an empty file cannot.
  EXPECT_EQ(FileSizeOf(dir / "gone"), -1);
  EXPECT_FALSE(RenameFile(dir / "m3.tmp", dir / "N1.OUT"));  // no overwriting
  EXPECT_TRUE(DeleteFile(dir / "m3.tmp"));
  EXPECT_FALSE(DeleteFile(dir / "m3.tmp"));
}

TEST(FileSystem, CurrentDirectoryAndExpansion) {
  TScratch dir;
  const std::string old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(ExcludeTrailingPathDelimiter(dir.Path())));
  EXPECT_EQ(ExpandFileName("x.cfg"), dir / "x.cfg");
  // Nothing here creates sub, so the name is resolved as text alone.
  EXPECT_EQ(ExpandFileName("sub\\..\\y"), dir / "y");
  // Besides affecting later tests, Windows does not let a directory be removed while it is the
  // current one of a process.
  EXPECT_TRUE(SetCurrentDir(old));
  EXPECT_FALSE(SetCurrentDir(dir / "missing"));
  EXPECT_EQ(GetCurrentDir(), old);
  EXPECT_EQ(ExtractFileName(ParamStr0()), "framework_tests.exe");
}

TEST(SysErrorMessage, TrimmedTextOrAnUnknownErrorFallback) {
  const std::string text = SysErrorMessage(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '.');
  EXPECT_EQ(SysErrorMessage(10000), "Unknown error 10000");  // Wine has no text for it
  // The code is printed as an unsigned number; as a signed one it would come out negative.
  EXPECT_EQ(SysErrorMessage(0xDEADBEEF), "Unknown error 3735928559");
}

TEST(CommandLine, SplitLikeTheRuntime) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  // A quote may open in the middle of an argument and keeps the spaces up to the next quote, so
  // -dial:"My ISP" is one argument. A pair of quotes with nothing inside still makes an empty
  // argument, and a quote never closed runs to the end of the line.
  const Case cases[] = {
      {"parlox.exe box1 box2", {"parlox.exe", "box1", "box2"}},
      {"  \"C:\\Program Files\\parlox.exe\"   -dial:\"My ISP\" /sendonly ", {"C:\\Program Files\\parlox.exe", "-dial:My ISP", "/sendonly"}},
      {"p a\\\"b\\ c", {"p", "a\\b\\ c"}},  // backslashes are ordinary characters
      {"p \"\" x", {"p", "", "x"}},
      {"p \"open quote", {"p", "open quote"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace

namespace {

TEST(OSError, NamesTheCallAndTheSystemsReason) {
  ::SetLastError(ERROR_ACCESS_DENIED);
  // The error code is kept per thread and other calls may overwrite it, so it is set directly
  // before the call that reads it.
  try {
    RaiseLastOSError("CreateFileW");
    FAIL();
  } catch (const EOSError& e) {
    // The expected reason is asked from the system, so the test does not depend on the language of
    // its messages.
    EXPECT_EQ(e.Message(), "CreateFileW failed: " + SysErrorMessage(ERROR_ACCESS_DENIED));
    EXPECT_STREQ(e.ClassName(), "EOSError");
  }
  EXPECT_THROW(RaiseOSError("RegOpenKeyExW", ERROR_FILE_NOT_FOUND), Exception);
}

}  // namespace
