// File systems and the resource writer: backup and resource file names, the disk file
// system's checks, and resources written into a copy of this test program and read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "controls/dc_consts.h"
#include "controls/dc_file_system.h"
#include "controls/dc_resource_writer.h"
#include "dc_test_support.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/strings.h"

namespace {

// The backup extension is a tilde followed by the first two characters of the old one: ".txt"
// becomes ".~tx" and ".c" becomes ".~c". A name without an extension gets ".~", and the folder
// part is left alone.
TEST(FileSystem, BackupNames) {
  struct Case {
    const char* name;
    const char* backup;
  } cases[] = {{"report.txt", "report.~tx"}, {"a.c", "a.~c"},   {"unit.pas", "unit.~pa"},
               {"readme", "readme.~"},       {"C:\\x\\report.txt", "C:\\x\\report.~tx"},
               {"C:\\report.txt", "C:\\report.~tx"}};
  TWin32FileSystem disk(nullptr);
  for (const Case& c : cases) EXPECT_EQ(disk.GetBackupFileName(c.name), c.backup) << c.name;
}

// The part before the first backslash is the type, the rest without its extension is the resource
// name, so "a\b\c.d" gives type "a" and name "b\c". Known type words match in any letter case and
// set the id; other words, "RT_RCDATA" among them, stay as a type name with id 0. A name with no
// backslash gives neither type nor resource.
TEST(FileSystem, ResourceFileNames) {
  struct Case {
    const char* name;
    int id;
    const char* type_name;
    const char* resource;
  } cases[] = {{"RCDATA\\ABOUT", 10, "", "ABOUT"},         {"rcdata\\ABOUT.TXT", 10, "", "ABOUT"},
               {"RT_RCDATA\\ABOUT", 0, "RT_RCDATA", "ABOUT"}, {"CUSTOM\\X", 0, "CUSTOM", "X"},
               {"X.bin", 0, "", ""},                        {"bitmap\\LOGO", 2, "", "LOGO"},
               {"Group_Icon\\MAIN", 14, "", "MAIN"},        {"a\\b\\c.d", 0, "a", "b\\c"}};
  for (const Case& c : cases) {
    TResourceType type;
    std::string resource;
    ParseResourceFileName(c.name, type, resource);
    EXPECT_EQ(type.id, c.id) << c.name;
    EXPECT_EQ(type.name, c.type_name) << c.name;
    EXPECT_EQ(resource, c.resource) << c.name;
  }
  EXPECT_EQ(ResourceTypeName(10), "RT_RCDATA");
  // Numbers without a standard type behind them give an empty name, whether they lie in a gap
  // between known types or beyond them.
  EXPECT_EQ(ResourceTypeName(13), "");
  EXPECT_EQ(ResourceTypeName(99), "");
}

// The checking calls turn a failure into an exception whose text names the files concerned. Each
// FAIL() after such a call catches the case where nothing is thrown.
TEST(FileSystem, DiskChecksCarryTheLibrarysTexts) {
  TempFolder temp;
  TWin32FileSystem disk(nullptr);
  std::string file = temp.File("brief.txt", "x");
  EXPECT_TRUE(disk.FileExists(file));
  EXPECT_FALSE(disk.IsReadOnly(file));
  EXPECT_GT(disk.FileAge(file), 0);
  // A file that does not exist has the age -1, which is why a real file's age is compared with 0.
  EXPECT_EQ(disk.FileAge(temp.Path() + "\\none"), -1);

  std::string missing = temp.Path() + "\\none.txt";
  try {
    disk.RenameFileCheck(missing, file + ".neu");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can't rename file " + missing + " to file " + file + ".neu");
  }
  // From here on the file exists under its new name alone.
  disk.RenameFileCheck(file, file + ".neu");
  EXPECT_TRUE(disk.FileExists(file + ".neu"));

  std::string locked = temp.File("locked.txt", "x");
  ::SetFileAttributesW(ToWide(locked).c_str(), FILE_ATTRIBUTE_READONLY);
  // Windows refuses to delete a read-only file, which makes the next call fail reliably.
  // TempFolder resets the attribute when it cleans up.
  EXPECT_TRUE(disk.IsReadOnly(locked));
  try {
    disk.DeleteFileCheck(locked);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can't delete file " + locked);
  }
  disk.DeleteFileCheck(missing);  // nothing to delete: no error

  // The argument serves as a pattern: its folder is where the file goes, and the first three
  // letters of its name start the new name. The file is created at once, not merely named, as the
  // FileExists check below shows.
  std::string made = disk.GetTempFileName(temp.Path() + "\\dcx.tmp");
  EXPECT_EQ(ExtractFilePath(made), IncludeTrailingPathDelimiter(temp.Path()));
  EXPECT_EQ(ExtractFileName(made).substr(0, 3), "dcx");
  EXPECT_TRUE(disk.FileExists(made));
  try {
    // The folder is missing, so no file can be made in it.
    disk.GetTempFileName(temp.Path() + "\\no\\such\\dir\\x.tmp");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can't create temporary filename");
  }
  std::unique_ptr<TStream> stream = disk.OpenFile(made, fmOpenReadWrite);
  stream->WriteString("abc");
  // The new file was empty and WriteString adds just the characters, with no length in front.
  EXPECT_EQ(stream->Size(), 3);
}

// Each test works on its own copy of the running program, since Windows does not let the resources
// of an executable in use be rewritten. A failed copy in SetUp is fatal, so the test body is then
// skipped.
class ResourceCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    copy = temp.Path() + "\\copy.exe";
    ASSERT_TRUE(::CopyFileW(ToWide(ParamStr0()).c_str(), ToWide(copy).c_str(), FALSE));
  }
  // The bytes of a resource of the copy ("" when it has none).
  std::string Read(const TResourceType& type, const std::string& name) {
    // The module is loaded anew for each call, so the result shows what is in the file now. It is
    // held just for this call, because a copy that stays loaded could block the next update.
    ModuleHandle module = LoadModuleAsData(copy);
    HRSRC resource = FindModuleResource(module.get(), type, name);
    // A missing resource gives this marker, which keeps it apart from a resource that exists but
    // is empty.
    if (!resource) return "<none>";
    auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(module.get(), resource)));
    // The pointer leads into the loaded module, so the bytes are copied into a string before the
    // module goes out of scope.
    return std::string(bytes, ::SizeofResource(module.get(), resource));
  }
  TempFolder temp;
  std::string copy;
  const TResourceType rcdata{10, ""};
};

TEST_F(ResourceCopy, UpdateResourceFileWritesAndReplacesKeepingTheOthers) {
  std::string first = "first contents";
  ASSERT_TRUE(UpdateResourceFile(copy, rcdata, "DCTEST", static_cast<uint32_t>(first.size()), first.data(), 0))
      << ::GetLastError();
  EXPECT_EQ(Read(rcdata, "DCTEST"), first);
  // Far longer than the first contents, so the replacement has to change the stored size as well
  // as the bytes.
  std::string second(5000, 'z');
  ASSERT_TRUE(UpdateResourceFile(copy, rcdata, "DCTEST", static_cast<uint32_t>(second.size()), second.data(), 0));
  EXPECT_EQ(Read(rcdata, "DCTEST"), second);
  EXPECT_NE(Read(TResourceType{2, ""}, "DCDIRECTORYEDIT"), "<none>");  // the program's own resources stay
  EXPECT_EQ(Read(TResourceType{0, "CUSTOM"}, "X"), "<none>");
  ASSERT_TRUE(UpdateResourceFile(copy, TResourceType{0, "CUSTOM"}, "X", 3, "abc", 0));
  EXPECT_EQ(Read(TResourceType{0, "CUSTOM"}, "X"), "abc");
}

TEST_F(ResourceCopy, AReadOnlyCopyOrANonProgramReportsItsError) {
  ::SetFileAttributesW(ToWide(copy).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(UpdateResourceFile(copy, rcdata, "DCTEST", 3, "abc", 0));
  // Reads the error left by the failed update, so no other system call should be put between the
  // two.
  EXPECT_NE(::GetLastError(), 0u);
  {
    TResWriteStream stream(copy, fmOpenReadWrite, rcdata, "DCTEST");
    stream.WriteString("abc");
    try {
      stream.Commit();
      FAIL();
    } catch (const EDCResourceError& e) {
      EXPECT_EQ(e.Message(), "Error updating resource");
    }
    // The destructor tries again and hands the failure to the application's handler.
    std::vector<std::string> reported;
    // The handler captures the local vector by reference and must be taken off again before that
    // vector goes.
    Application->OnException =
        TExceptionEvent::FromCallable([&](TObject*, const Exception& e) { reported.push_back(e.Message()); });
    { TResWriteStream again(copy, fmOpenReadWrite, rcdata, "DCTEST"); again.WriteString("x"); }
    Application->OnException = nullptr;
    // The outer stream is still alive at this point, so the single report comes from the inner
    // one, whose braces ended it while the handler was set.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Error updating resource");
  }
  EXPECT_EQ(Read(rcdata, "DCTEST"), "<none>");  // the file is as it was
  ::SetFileAttributesW(ToWide(copy).c_str(), FILE_ATTRIBUTE_NORMAL);
  // A copy another program holds open without sharing it for writing.
  HANDLE held = ::CreateFileW(ToWide(copy).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(UpdateResourceFile(copy, rcdata, "DCTEST", 3, "abc", 0));
  ::CloseHandle(held);
  EXPECT_EQ(Read(rcdata, "DCTEST"), "<none>");
  std::string text = temp.File("plain.txt", "not a program");
  EXPECT_FALSE(UpdateResourceFile(text, rcdata, "DCTEST", 3, "abc", 0));
  // "not a program" has 13 characters; the same size afterwards shows that the failed update added
  // or cut nothing.
  EXPECT_EQ(FileSizeOf(text), 13);
}

TEST_F(ResourceCopy, ResourceFileSystemReadsAndWritesResourcesAsFiles) {
  TResFileSystem files(nullptr);
  files.SetFileName(copy);
  EXPECT_TRUE(files.IsResourceStore());
  EXPECT_TRUE(files.FileExists("BITMAP\\DCDIRECTORYEDIT"));
  EXPECT_FALSE(files.FileExists("RCDATA\\DCTEST"));
  {
    // The extension is dropped from the resource name, so this creates DCTEST, the same resource
    // that is looked up in lower case below.
    std::unique_ptr<TStream> stream = files.OpenFile("RCDATA\\DCTEST.TXT", fmCreate);
    stream->WriteString("written as a file");
  }  // written back when the stream goes
  EXPECT_TRUE(files.FileExists("rcdata\\dctest"));
  {
    std::unique_ptr<TStream> stream = files.OpenFile("RCDATA\\DCTEST", fmOpenReadWrite);
    ASSERT_EQ(stream->Size(), 17);
    std::string bytes(17, '\0');
    stream->ReadBuffer(bytes.data(), 17);
    EXPECT_EQ(bytes, "written as a file");
    // Appending needs the position at the end; writing at the start would overwrite the 17 bytes
    // already there.
    stream->Seek(0, TSeekOrigin::soEnd);
    stream->WriteString(", then more");
  }
  EXPECT_EQ(Read(rcdata, "DCTEST"), "written as a file, then more");
  // Unchanged contents are not written again.
  { std::unique_ptr<TStream> stream = files.OpenFile("RCDATA\\DCTEST", fmOpenRead); }
  EXPECT_EQ(Read(rcdata, "DCTEST"), "written as a file, then more");
}

TEST(ResourceFileSystem, AMissingModuleIsReported) {
  TResFileSystem files(nullptr);
  files.SetFileName("C:\\no\\such\\module.exe");
  // The two calls differ on a missing module: asking whether a resource exists answers false,
  // while opening one throws.
  EXPECT_FALSE(files.FileExists("RCDATA\\X"));
  EXPECT_THROW(files.OpenFile("RCDATA\\X", fmOpenRead), EOSError);
}

}  // namespace
