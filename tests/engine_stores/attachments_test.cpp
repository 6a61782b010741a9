/*
 * Checks that attachments are taken out of a decoded mail, written to a directory and replaced in
 * the message by a short notice. AttachmentPart and Mail build the raw text, Parse decodes it,
 * ExtractAttachments changes the message in place, and Encoded or a part's decoded body shows the
 * result. Further tests cover name clashes, damaged parts, the fallback directory and the cleaning
 * of file names. The message must be decoded before extraction, since the parts come from
 * DecodeMessage.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/attachments.h"
#include "engine/config.h"
#include "engine/program_dir.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "net/message.h"
#include "tests/engine_support/scratch.h"

namespace {

// "GIF89a\x01\x00\x01\x00\x00\xff\x00" in base64, and a second picture of the same name.
constexpr const char* kPicture = "R0lGODlhAQABAAD/AA==";
// The length 13 is needed because the data holds zero bytes; without it the string would end after
// 7 bytes.
const std::string kPictureBytes("GIF89a\x01\x00\x01\x00\x00\xff\x00", 13);
constexpr const char* kOtherPicture = "R0lGODlhAgACAAD/AA==";

// Opens with the delimiter but doesn't close the multipart, so parts can be joined and Mail adds
// the end. The name goes in unescaped, and a quote in it would end the parameter early.
std::string AttachmentPart(const std::string& file_name, const std::string& base64 = kPicture) {
  return "--XYZ\r\n"
         "Content-Type: image/gif; name=\"" + file_name + "\"\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename=\"" + file_name + "\"\r\n"
         "\r\n" + base64 + "\r\n";
}

// The greeting is part 0, so the first attachment added is part 1.
std::string Mail(const std::string& parts) {
  return "From: a@example.org\r\n"
         "To: b@example.org\r\n"
         "Subject: Bild\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n"
         "\r\n"
         "--XYZ\r\n"
         "Content-Type: text/plain; charset=iso-8859-1\r\n"
         "\r\n"
         "Hallo\r\n" + parts + "--XYZ--\r\n";
}

std::unique_ptr<TIpMailMessage> Parse(const std::string& text) {
  auto message = std::make_unique<TIpMailMessage>();
  message->NewMessageStream();
  message->MessageStream().WriteString(text);
  message->DecodeMessage();
  return message;
}

// The size is read after encoding, and the position set back to 0, so that the whole new text is
// read.
std::string Encoded(TIpMessage& message) {
  message.EncodeMessage();
  const int64_t size = message.GetSize();
  message.SetPosition(0);
  std::string text(static_cast<size_t>(size), '\0');
  message.MessageStream().ReadBuffer(text.data(), size);
  return text;
}

// Sorted, so that comparisons don't depend on directory order. Subdirectories are listed too,
// which HostileNamesEndInsideTheExtractionDirectory relies on.
std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const TSearchRec& entry : FindFiles(IncludeTrailingPathDelimiter(dir) + "*", faAnyFile)) names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  return names;
}

TParloxConfig Extracting(const std::string& path) {
  TParloxConfig config;
  config.ExtractAttach = true;
  config.ExtractPath = path;
  return config;
}

std::string Notice(const std::string& shown, const std::string& dir) {
  return "Die Datei " + shown + " (MIME-Typ: image/gif) wurde von Parlox in das\r\nVerzeichnis " + dir + " extrahiert.\r\n";
}

TIpMimeEntity& Part(TIpMessage& message, int index) { return *message.Parts().Items(index); }

TEST(Attachments, FileIsWrittenAndReplacedByTheNotice) {
  TScratch dir;
  const std::string path = ExcludeTrailingPathDelimiter(dir.Path());
  TParloxConfig config = Extracting(path);
  auto mail = Parse(Mail(AttachmentPart("bild.gif")));
  ExtractAttachments(*mail, config);
  EXPECT_EQ(ReadBytes(dir / "bild.gif"), kPictureBytes);
  TIpMimeEntity& part = Part(*mail, 1);
  // Both names are cleared, since the part now holds the notice text and no longer a file.
  EXPECT_EQ(part.FileName, "");
  EXPECT_EQ(part.ContentName, "");
  TMemoryStream body;
  part.DecodeBodyStream(body);
  EXPECT_EQ(body.DataString(), Notice("bild.gif", path));
  // What the session spools: the message encoded again, the notice in place of the file.
  const std::string text = Encoded(*mail);
  EXPECT_EQ(text.find(kPicture), std::string::npos);
  auto spooled = Parse(text);
  ASSERT_EQ(spooled->Parts().Count(), 2);
  TMemoryStream greeting, notice;
  Part(*spooled, 0).DecodeBodyStream(greeting);
  Part(*spooled, 1).DecodeBodyStream(notice);
  EXPECT_EQ(greeting.DataString(), "Hallo\r\n");
  EXPECT_EQ(notice.DataString(), Notice("bild.gif", path));
  EXPECT_EQ(Part(*spooled, 1).FileName, "");
}

TEST(Attachments, SameContentReusesTheFileAndOtherContentIsNumbered) {
  TScratch dir;
  const std::string path = ExcludeTrailingPathDelimiter(dir.Path());
  WriteBytes(dir / "bild.gif", kPictureBytes);
  TParloxConfig config = Extracting(path);

  auto same = Parse(Mail(AttachmentPart("bild.gif")));
  ExtractAttachments(*same, config);
  EXPECT_EQ(Files(path), std::vector<std::string>{"bild.gif"});
  TMemoryStream body;
  Part(*same, 1).DecodeBodyStream(body);
  EXPECT_EQ(body.DataString(), Notice("bild.gif", path));

  auto other = Parse(Mail(AttachmentPart("bild.gif", kOtherPicture)));
  ExtractAttachments(*other, config);
  // This content differs from bild.gif and from bild.gif.1, so the next free number is taken. The
  // number goes after the whole name, and the notice shows the stored name bild.gif.2.
  auto third = Parse(Mail(AttachmentPart("bild.gif", "UGFybG94")));
  ExtractAttachments(*third, config);
  EXPECT_EQ(Files(path), (std::vector<std::string>{"bild.gif", "bild.gif.1", "bild.gif.2"}));
  EXPECT_EQ(ReadBytes(dir / "bild.gif.2"), "Parlox");
  TMemoryStream numbered;
  Part(*third, 1).DecodeBodyStream(numbered);
  EXPECT_EQ(numbered.DataString(), Notice("bild.gif.2", path));
}

TEST(Attachments, NestedMultipartPartsAreExtracted) {
  TScratch dir;
  TParloxConfig config = Extracting(dir.Path());
  const std::string inner =
      "--XYZ\r\n"
      "Content-Type: multipart/mixed; boundary=\"INNER\"\r\n"
      "\r\n"
      "--INNER\r\n"
      "Content-Type: image/gif; name=\"tief.gif\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=\"tief.gif\"\r\n"
      "\r\n" + std::string(kPicture) + "\r\n"
      "--INNER--\r\n";
  auto mail = Parse(Mail(inner + AttachmentPart("oben.gif")));
  ExtractAttachments(*mail, config);
  EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"oben.gif", "tief.gif"}));
  EXPECT_EQ(ReadBytes(dir / "tief.gif"), kPictureBytes);
}

TEST(Attachments, DamagedAttachmentStaysInTheMessage) {
  TScratch dir;
  TParloxConfig config = Extracting(dir.Path());
  // The text can't be decoded as BinHex. That part must keep its name and body and leave no file
  // behind, while the picture after it is still extracted.
  const std::string damaged =
      "--XYZ\r\n"
      "Content-Type: application/octet-stream; name=\"alt.hqx\"\r\n"
      "Content-Transfer-Encoding: binhex\r\n"
      "Content-Disposition: attachment; filename=\"alt.hqx\"\r\n"
      "\r\n"
      "this is no BinHex\r\n";
  auto mail = Parse(Mail(damaged + AttachmentPart("bild.gif")));
  ExtractAttachments(*mail, config);
  EXPECT_EQ(Files(dir.Path()), std::vector<std::string>{"bild.gif"});
  EXPECT_EQ(Part(*mail, 1).FileName, "alt.hqx");
  EXPECT_NE(Encoded(*mail).find("this is no BinHex"), std::string::npos);
}

TEST(Attachments, SwitchedOffOrNonMimeLeavesTheMessageAlone) {
  TScratch dir;
  TParloxConfig off = Extracting(dir.Path());
  off.ExtractAttach = false;
  const std::string text = Mail(AttachmentPart("bild.gif"));
  auto mail = Parse(text);
  ExtractAttachments(*mail, off);
  EXPECT_EQ(Part(*mail, 1).FileName, "bild.gif");

  TParloxConfig on = Extracting(dir.Path());
  // The same part text under a header without MIME-Version and Content-Type is just body text, so
  // nothing may be extracted.
  auto plain = Parse("From: a@example.org\r\nSubject: x\r\n\r\n" + AttachmentPart("bild.gif") + "--XYZ--\r\n");
  ExtractAttachments(*plain, on);
  EXPECT_TRUE(Files(dir.Path()).empty());
}

TEST(Attachments, MissingExtractPathMeansTheProgramDirectory) {
  const std::string name = "stores_extract_" + IntToStr(GetCurrentProcessId()) + ".gif";
  // Removes the file from the program directory even when a check ends the test early.
  struct Cleanup {
    std::string file;
    ~Cleanup() { RemoveFile(file); }
  } cleanup{ProgramDir() + name};
  // An empty path and one that doesn't exist lead to the same directory. The second pass finds the
  // file of the first with equal content and reuses it, so the notice keeps the unnumbered name.
  for (const char* path : {"", "Z:\\no\\such\\directory"}) {
    TParloxConfig config = Extracting(path);
    auto mail = Parse(Mail(AttachmentPart(name)));
    ExtractAttachments(*mail, config);
    EXPECT_EQ(config.ExtractPath, ProgramDir());
    EXPECT_EQ(ReadBytes(ProgramDir() + name), kPictureBytes);
    TMemoryStream body;
    Part(*mail, 1).DecodeBodyStream(body);
    EXPECT_EQ(body.DataString(), Notice(name, ProgramDir()));
  }
}

// The path and a drive prefix are dropped first, so a:b gives b, while a later colon becomes an
// underscore. Trailing dots and blanks go as well, and a name with nothing left becomes Anhang.
// Device names are recognised in any case and with an extension, so con.txt gets an underscore in
// front, but COM10 is no device name and stays.
TEST(Attachments, NamesFromTheMailAreMadeSafe) {
  const struct {
    const char* given;
    const char* stored;
  } cases[] = {
      {"../../x", "x"},
      {"..\\..\\x", "x"},
      {"C:\\Windows\\x", "x"},
      {"a:b", "b"},
      {"report.txt:stream", "report.txt_stream"},
      {"x<y>\"|?*.txt", "x_y_____.txt"},
      {"tab\tname\x7f", "tab_name_"},
      {"CON", "_CON"},
      {"con.txt", "_con.txt"},
      {"Nul .tar.gz", "_Nul .tar.gz"},
      {"aux ", "_aux"},
      {"COM1.log", "_COM1.log"},
      {"LPT9", "_LPT9"},
      {"COM10", "COM10"},
      {"console", "console"},
      {"", "Anhang"},
      {".", "Anhang"},
      {"..", "Anhang"},
      {"dir/..", "Anhang"},
      {"name. . .", "name"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeAttachmentName(c.given), c.stored) << c.given;

  const std::string long_name = std::string(300, 'n') + ".pdf";
  const std::string safe = SafeAttachmentName(long_name);
  EXPECT_LE(safe.size(), 120u);
  EXPECT_EQ(safe.substr(safe.size() - 4), ".pdf");
}

// The target lies one level below the scratch directory, so ..\y would show up beside it if the
// path were followed. Seven parts must give seven files; the six names below and the shortened
// long one make up the count.
TEST(Attachments, HostileNamesEndInsideTheExtractionDirectory) {
  TScratch scratch;
  const std::string extract = scratch / "extract";
  ASSERT_TRUE(ForceDirectories(extract));
  TParloxConfig config = Extracting(extract);
  std::string parts;
  const std::vector<std::string> names = {"../../x", "..\\y", "C:\\Windows\\z", "a:b", "CON",
                                         std::string(300, 'n') + ".pdf", ".."};
  for (const std::string& name : names) {
    parts += AttachmentPart(name);
  }
  auto mail = Parse(Mail(parts));
  ExtractAttachments(*mail, config);
  EXPECT_EQ(Files(scratch.Path()), std::vector<std::string>{"extract"});
  const std::vector<std::string> stored = Files(extract);
  EXPECT_EQ(stored.size(), 7u);
  for (const char* name : {"x", "y", "z", "b", "_CON", "Anhang"}) {
    EXPECT_NE(std::find(stored.begin(), stored.end(), name), stored.end()) << name;
  }
}

}  // namespace
