/*
 * Exercises TIpMimeEntity and the classes around it: reading and writing content headers, body
 * encodings, part trees, progress events and form data. Many tests put a raw message through
 * Decode, inspect the resulting parts, then compare Encoded with the input byte for byte. Others
 * build an entity by hand and check the header lines or files it produces. The kNested message is
 * shared as read-only input, and each test decodes it into its own message object. File tests work
 * in a ScratchDir of their own, so they do not depend on each other's files.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/strings.h"
#include "mime_test_util.h"
#include "net/encoding.h"
#include "test_support.h"

namespace {

using test::Lines;

using test::BodyText;
using test::Decode;
using test::Decoded;
using test::Encoded;

// Header names are matched together with the colon and the blank, so "Content-Type:text/plain"
// does not count as a content header and leaves IsMime false. Case does not matter for the header
// or parameter name: "content-type" and "CHARSET" are both found.
TEST(MimeEntity, ContentHeadersNeedTheBlankAfterTheColon) {
  TIpMimeEntity e(nullptr);
  e.DecodeMimeHeaders(test::StringListOf{"Content-Type:text/plain"});
  EXPECT_FALSE(e.IsMime);
  e.DecodeMimeHeaders(test::StringListOf{"content-type: text/html; CHARSET=\"iso-8859-1\""});
  EXPECT_TRUE(e.IsMime);
  EXPECT_EQ(e.ContentType, "text");
  EXPECT_EQ(e.ContentSubtype, "html");
  EXPECT_EQ(e.CharSet, "iso-8859-1");
}

TEST(MimeEntity, AllContentHeadersAreRead) {
  TIpMimeEntity e(nullptr);
  // Content-Type continues on a line starting with a tab, Content-Disposition on one starting with
  // a blank, so both folding forms must be joined before the parameters are split. The commas and
  // colons in the quoted date must survive that split.
  e.DecodeMimeHeaders(test::StringListOf{
      "MIME-Version: 1.0",
      "Content-Type: multipart/related; boundary=\"b1\";",
      "\ttype=\"text/html\"; start=\"<s@x>\"; start-info=\"-o ps\"",
      "Content-Transfer-Encoding: 7bit",
      "Content-Description: the page",
      "Content-ID: <id@x>",
      "Content-Disposition: inline; filename=\"page.htm\"; size=1234;",
      " creation-date=\"Wed, 12 Feb 1997 16:29:51 -0500\"; read-date=r; modification-date=m",
  });
  EXPECT_TRUE(e.IsMultipart);
  EXPECT_EQ(e.Boundary, "b1");
  // The type parameter "text/html" is cut at the slash into RelatedType and RelatedSubtype, just
  // as the main content type is.
  EXPECT_EQ(e.RelatedType, "text");
  EXPECT_EQ(e.RelatedSubtype, "html");
  EXPECT_EQ(e.RelatedStart, "<s@x>");
  EXPECT_EQ(e.RelatedStartInfo, "-o ps");
  EXPECT_EQ(e.MimeVersion, "1.0");
  EXPECT_EQ(e.ContentTransferEncoding, em7Bit);
  EXPECT_EQ(e.ContentDescription, "the page");
  EXPECT_EQ(e.ContentID, "<id@x>");
  EXPECT_EQ(e.ContentDisposition, "inline");
  EXPECT_EQ(e.FileName, "page.htm");
  EXPECT_EQ(e.Size, 1234);
  EXPECT_EQ(e.CreationDate, "Wed, 12 Feb 1997 16:29:51 -0500");
  EXPECT_EQ(e.ReadDate, "r");
  EXPECT_EQ(e.ModificationDate, "m");
}

// Without a boundary the parts could not be told apart, so decoding raises at the header stage. A
// try block is used instead of EXPECT_THROW because the message text is checked too; FAIL leaves
// the test if no exception comes.
TEST(MimeEntity, MultipartWithoutBoundaryRaises) {
  TIpMimeEntity e(nullptr);
  try {
    e.DecodeMimeHeaders(test::StringListOf{"Content-Type: multipart/mixed"});
    FAIL() << "no exception";
  } catch (const EIpBaseException& ex) {
    EXPECT_EQ(ex.Message(), "No Mime boundary");
  }
}

TEST(MimeEntity, ContentHeadersOut) {
  TIpMimeEntity e(nullptr);
  TStringList lines;
  e.EncodeMimeHeaders(lines);
  EXPECT_EQ(lines.Count(), 0);  // nothing without a content type
  e.ContentType = "text";
  e.ContentSubtype = "plain";
  e.CharSet = "us-ascii";
  // The blanks in the name force quotes around the value, and the inner quotes must come out
  // backslash-escaped. The charset below needs neither and is written bare.
  e.ContentName = "notes \"1\".txt";
  e.ContentTransferEncoding = emQuoted;
  e.ContentDisposition = "attachment";
  e.FileName = "notes \"1\".txt";
  e.Size = 42;
  e.EncodeMimeHeaders(lines);
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{
                              "Content-Type: text/plain; name=\"notes \\\"1\\\".txt\"; charset=us-ascii",
                              "Content-Transfer-Encoding: quoted-printable",
                              "Content-Disposition: attachment; filename=\"notes \\\"1\\\".txt\"; size=42",
                          }));
  // A generated boundary makes the Content-Type longer than 77: folded with a TAB.
  TIpMimeEntity m(nullptr);
  // NewPart is what turns the entity into a multipart and gives it a generated Boundary; the test
  // only sets the subtype.
  m.NewPart();
  m.ContentSubtype = "mixed";
  lines.Clear();
  m.EncodeMimeHeaders(lines);
  // The count is asserted, not merely expected, because the next two checks index into the list.
  // "Content-Type: multipart/mixed; " has 31 characters and the quoted boundary parameter 52,
  // together 83, so the second item moves to a line of its own.
  ASSERT_GE(lines.Count(), 2);
  EXPECT_EQ(lines[0], "Content-Type: multipart/mixed; ");
  EXPECT_EQ(lines[1], "\tboundary=\"" + m.Boundary + "\"");
}

TEST(MimeEntity, TypeByExtensionIsCaseSensitive) {
  test::ScratchDir dir;
  // One row per extension: the file name and the type, subtype and transfer encoding
  // EncodeBodyFile must choose for it. "a.TXT" and "noext" both end at the fallback,
  // application/octet-stream in base64, because ".TXT" does not match the ".txt" entry.
  struct Case {
    const char* name;
    const char* type;
    const char* subtype;
    TIpMimeEncodingMethod encoding;
  } cases[] = {
      {"a.txt", "text", "plain", em8Bit},
      {"a.TXT", "application", "octet-stream", emBase64},
      {"a.wav", "video", "wave", emBase64},
      {"a.zip", "application", "x-zip-compressed", emBase64},
      {"a.rtf", "application", "msword", em8Bit},
      {"noext", "application", "octet-stream", emBase64},
  };
  for (const Case& c : cases) {
    // The content is six bytes, four letters plus CR and LF, which is the Size expected below
    // whatever encoding is chosen.
    WriteBytes(dir.Win(c.name), "data\r\n");
    TIpMimeEntity e(nullptr);
    e.EncodeBodyFile(dir.Win(c.name));
    EXPECT_EQ(e.ContentType, c.type) << c.name;
    EXPECT_EQ(e.ContentSubtype, c.subtype) << c.name;
    EXPECT_EQ(e.ContentTransferEncoding, c.encoding) << c.name;
    // Only the bare name is stored in FileName, although the full path was passed in.
    EXPECT_EQ(e.FileName, c.name);
    EXPECT_EQ(e.Size, 6);
    // Decoding must give back the file's bytes, for the 8-bit rows as well as the base64 ones.
    EXPECT_EQ(Decoded(e), "data\r\n");
  }
  // A set type stays; the table's encoding is taken only for emUnknown.
  TIpMimeEntity e(nullptr);
  e.ContentType = "image";
  e.ContentSubtype = "x-own";
  e.ContentTransferEncoding = emUnknown;
  e.EncodeBodyFile(dir.Win("a.txt"));
  EXPECT_EQ(e.ContentSubtype, "x-own");
  EXPECT_EQ(e.ContentTransferEncoding, em8Bit);
}

TEST(MimeEntity, ProgressOncePerTenPercent) {
  TIpMimeEntity top(nullptr);
  TIpMimeEntity* child = top.NewPart();
  std::vector<int> heard;
  top.OnCodingProgress = TIpCodingProgressEvent::FromCallable(
      [&heard](TObject*, uint8_t percent, bool&) { heard.push_back(percent); });
  bool abort = false;
  // 5 has not reached ten percent, 15 is reported, 17 is only two further on, and 31 is reported
  // once although 20 and 30 were both passed. So the listener hears 15 and 31.
  for (int p : {5, 15, 17, 31}) child->DoProgress(p, 100, abort);  // children forward to the top
  EXPECT_EQ(heard, (std::vector<int>{15, 31}));
  EXPECT_EQ(top.ProgressPercent, 31);
}

// A part taken out of its parent's list stands alone: it reports its own progress and
// may outlive the entity it belonged to.
TEST(MimeEntity, RemovedPartStandsAlone) {
  // Declared outside the inner block so that the part and both result vectors are still alive
  // after top is destroyed; the callbacks hold references to the vectors.
  std::unique_ptr<TIpMimeEntity> part;
  std::vector<int> own, former;
  {
    TIpMimeEntity top(nullptr);
    top.OnCodingProgress = TIpCodingProgressEvent::FromCallable(
        [&former](TObject*, uint8_t percent, bool&) { former.push_back(percent); });
    // For a moment both the unique_ptr and the parent's list refer to the part. The Remove that
    // follows is needed so that only the unique_ptr is left to free it when top goes out of scope.
    part.reset(top.NewPart());
    top.Parts().Remove(part.get());
    EXPECT_EQ(top.Parts().Count(), 0);
    EXPECT_EQ(part->ParentEntity(), nullptr);
    part->OnCodingProgress = TIpCodingProgressEvent::FromCallable(
        [&own](TObject*, uint8_t percent, bool&) { own.push_back(percent); });
    bool abort = false;
    // With no parent to forward to, the part calls its own handler with 50, and the former
    // parent's handler stays silent.
    part->DoProgress(50, 100, abort);
  }
  EXPECT_EQ(own, std::vector<int>{50});
  EXPECT_TRUE(former.empty());
  part.reset();  // after its former parent: nothing of that is touched
}

TEST(MimeEntity, PartsFindAndOwnership) {
  TIpMessage msg;
  // Adding a first part makes the message a multipart with a boundary, and the new part learns
  // that boundary as its ParentBoundary.
  TIpMimeEntity* alt = msg.NewPart();
  EXPECT_TRUE(msg.IsMultipart);
  EXPECT_EQ(msg.ContentType, "multipart");
  EXPECT_EQ(alt->ParentBoundary, msg.Boundary);
  alt->ContentType = "multipart";
  alt->ContentSubtype = "alternative";
  // The true argument lets the call create the missing part. It is placed inside the
  // multipart/alternative part, not directly under the message; with false the call only looks and
  // returns null if there is no such part, as for HTML below.
  TIpMimeEntity* plain = msg.GetBodyPlain(true);
  EXPECT_EQ(plain->ParentEntity(), alt);
  EXPECT_EQ(msg.GetBodyPlain(false), plain);
  EXPECT_EQ(msg.GetBodyHtml(false), nullptr);
  // There is no such image yet, so this call creates one, directly under the message and with the
  // given content ID. That is why the message then has two parts, alt and img.
  TIpMimeEntity* img = msg.FindPart("image", "gif", true, "<logo@x>");
  EXPECT_EQ(img->ContentID, "<logo@x>");
  // Empty type and subtype match any part here, so the content ID alone decides. The next line
  // searches by type alone and has to descend into alt to reach plain.
  EXPECT_EQ(msg.FindPartRecursive("", "", "<logo@x>"), img);
  EXPECT_EQ(msg.FindPartRecursive("text", "plain"), plain);
  EXPECT_EQ(msg.Parts().Count(), 2);
  // Index 1 is the image part, so img must not be used from here on.
  msg.Parts().Delete(1);
  EXPECT_EQ(msg.Parts().Count(), 1);
  // An index past the end is tolerated: Items gives null and Delete changes nothing.
  EXPECT_EQ(msg.Parts().Items(5), nullptr);
  msg.Parts().Delete(5);
  delete plain;  // a freed part leaves its parent's list
  EXPECT_EQ(alt->Parts().Count(), 0);
}

// Two levels of multipart, each with an epilogue, but only the outer one with a preamble. The
// outer boundary is quoted and the inner one is not, whereas the encoder writes its own boundaries
// quoted; an identical round trip therefore shows that unchanged headers are written as they were
// read.
const char kNested[] =
    "From: a@x\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
    "\r\n"
    "preamble\r\n"
    "--outer\r\n"
    "Content-Type: multipart/alternative; boundary=inner\r\n"
    "\r\n"
    "--inner\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "plain text\r\n"
    "--inner\r\n"
    "Content-Type: text/html\r\n"
    "\r\n"
    "<p>html</p>\r\n"
    "--inner--\r\n"
    "inner epilogue\r\n"
    "--outer\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Disposition: attachment; filename=\"x.bin\"\r\n"
    "\r\n"
    "AAECAw==\r\n"
    "--outer--\r\n"
    "epilogue\r\n";

TEST(MimeEntity, NestedMultipartIsATree) {
  TIpMailMessage msg;
  Decode(msg, kNested);
  ASSERT_EQ(msg.Parts().Count(), 2);
  TIpMimeEntity* alt = msg.Parts()[0];
  EXPECT_EQ(alt->ContentSubtype, "alternative");
  ASSERT_EQ(alt->Parts().Count(), 2);
  EXPECT_EQ(BodyText(*alt->Parts()[0]), "plain text\r\n");
  EXPECT_EQ(BodyText(*alt->Parts()[1]), "<p>html</p>\r\n");
  EXPECT_EQ(alt->Epilogue(), "inner epilogue\r\n");
  EXPECT_EQ(BodyText(msg), "preamble\r\nepilogue\r\n");
  EXPECT_EQ(msg.Epilogue(), "epilogue\r\n");
  TIpMimeEntity* bin = msg.Parts()[1];
  EXPECT_EQ(bin->FileName, "x.bin");
  // The explicit length 4 is needed because the data starts with a zero byte, at which a plain C
  // string would end.
  EXPECT_EQ(Decoded(*bin), std::string("\0\1\2\3", 4));
  EXPECT_EQ(Encoded(msg), kNested);
}

// A multipart's body is its preamble followed by its epilogue (a mailing list's footer
// after the closing delimiter); written back, the epilogue stands once, where it was.
TEST(MimeEntity, TheEpilogueIsInTheMultipartsBody) {
  TIpMailMessage msg;
  Decode(msg, kNested);
  // The inner multipart has no preamble, so its body consists of the epilogue alone.
  EXPECT_EQ(BodyText(*msg.Parts()[0]), "inner epilogue\r\n");
  TStringList lines;
  msg.DecodeBodyStrings(lines);
  EXPECT_EQ(test::Lines(lines), (std::vector<std::string>{"preamble", "epilogue"}));
  EXPECT_EQ(Encoded(msg), kNested);
  EXPECT_EQ(Encoded(msg), kNested);  // and again
  // In the canonical form the epilogue stands with the preamble ahead of the first delimiter, and
  // is not repeated after the closing one.
  const std::string canonical = test::Canonical(msg);
  EXPECT_NE(canonical.find("preamble\r\nepilogue\r\n--outer\r\n"), std::string::npos) << canonical;
  EXPECT_EQ(canonical.find("epilogue", canonical.find("--outer--")), std::string::npos) << canonical;

  // A body written anew goes before the parts, the epilogue read with it.
  TStringList notice;
  notice.Add("new preamble");
  msg.ContentTransferEncoding = em7Bit;
  msg.EncodeBodyStrings(notice, "");
  const std::string out = Encoded(msg);
  EXPECT_NE(out.find("\r\n\r\nnew preamble\r\n--outer\r\n"), std::string::npos) << out;
  // The search includes the line break because "inner epilogue" in the nested part is still there
  // and contains the same word. Only a line that begins with "epilogue" would show that the outer
  // one survived.
  EXPECT_EQ(out.find("\r\nepilogue"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 11), "--outer--\r\n") << out;
}

// In a message that is not a multipart, lines starting with dashes are not delimiters, and a line
// that looks like a content header after the blank line is body text. The text ends without a line
// break: BodyText keeps it so, while the encoded message gets a final CRLF.
TEST(MimeEntity, TopLevelBodyKeepsDashLinesContentLinesAndItsLastLine) {
  const char text[] =
      "Subject: signature\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: text/plain\r\n"
      "\r\n"
      "Content-Length: this is text\r\n"
      "--\r\n"
      "-- \r\n"
      "--not a boundary\r\n"
      "last line";
  TIpMailMessage msg;
  Decode(msg, text);
  EXPECT_EQ(BodyText(msg),
            "Content-Length: this is text\r\n--\r\n-- \r\n--not a boundary\r\nlast line");
  EXPECT_EQ(Encoded(msg), std::string(text) + "\r\n");
}

// Delimiters may be followed by blanks or tabs, and the closing one too. Encoding must return that
// padding unchanged.
TEST(MimeEntity, PartsGatherContentLinesAndDelimitersWithPadding) {
  const char text[] =
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=b\r\n"
      "\r\n"
      "--b   \r\n"
      "\r\n"
      "no headers: text/plain by default\r\n"
      "--b\t\r\n"
      "Content-Type: text/plain\r\n"
      "X-Part-Id: 7\r\n"
      "\r\n"
      "\r\n"
      "body after a blank line\r\n"
      "--b--  \r\n";
  TIpMailMessage msg;
  Decode(msg, text);
  ASSERT_EQ(msg.Parts().Count(), 2);
  // The blank line directly after the delimiter means the part has no headers, so IsMime stays
  // false while its text is still read as the body.
  EXPECT_FALSE(msg.Parts()[0]->IsMime);
  EXPECT_EQ(BodyText(*msg.Parts()[0]), "no headers: text/plain by default\r\n");
  EXPECT_EQ(msg.Parts()[1]->ContentType, "text");
  // The extra blank line after the headers is not part of BodyText, yet the encoded message below
  // still has it.
  EXPECT_EQ(BodyText(*msg.Parts()[1]), "body after a blank line\r\n");
  EXPECT_EQ(Encoded(msg), text);
}

TEST(MimeEntity, AMessageThatIsAnAttachmentGetsOnePart) {
  const char text[] =
      "Subject: file\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: application/zip; name=\"a.zip\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=\"a.zip\"\r\n"
      "\r\n"
      "UEsDBA==\r\n";
  TIpMailMessage msg;
  Decode(msg, text);
  // The message's own headers describe a file, so the content is offered as a single part and the
  // message's body is empty. Encoding writes the original flat form again, without a multipart
  // wrapped around it.
  ASSERT_EQ(msg.Parts().Count(), 1);
  TIpMimeEntity* part = msg.Parts()[0];
  EXPECT_EQ(part->FileName, "a.zip");
  EXPECT_EQ(part->ContentTransferEncoding, emBase64);
  EXPECT_TRUE(part->ContentID.empty());
  EXPECT_EQ(Decoded(*part), "PK\3\4");
  EXPECT_EQ(BodyText(msg), "");
  EXPECT_EQ(Encoded(msg), text);
}

TEST(MimeEntity, ChangedPartHeadersAreRewrittenTheRestStays) {
  TIpMailMessage msg;
  Decode(msg, kNested);
  TIpMimeEntity* bin = msg.Parts()[1];
  bin->FileName = "renamed file.bin";
  TStringList notice;
  notice.Add("Die Datei wurde extrahiert.");
  bin->ContentTransferEncoding = em8Bit;
  // The new body replaces the base64 data and the file name along with it: the expected
  // disposition has no filename, although one was set above. Size becomes 29, the 27 characters of
  // the notice plus CR and LF.
  bin->EncodeBodyStrings(notice, "");
  std::string out = Encoded(msg);
  EXPECT_NE(out.find("--outer\r\n"
                     "Content-Type: application/octet-stream\r\n"
                     "Content-Transfer-Encoding: 8bit\r\n"
                     "Content-Disposition: attachment; size=29\r\n"
                     "\r\n"
                     "Die Datei wurde extrahiert.\r\n"
                     "--outer--\r\n"
                     "epilogue\r\n"),
            std::string::npos)
      << out;
  // Everything before the changed part is as it was.
  std::string before(kNested, std::string(kNested).find("--outer\r\nContent-Type: application"));
  // The prefix is cut at the delimiter of the second part. The search text includes the start of
  // its Content-Type because "--outer" alone would already match at the first part.
  EXPECT_EQ(out.substr(0, before.size()), before);
}

TEST(MimeEntity, ANewBoundaryIsUsedByEveryDelimiter) {
  TIpMailMessage msg;
  Decode(msg, kNested);
  // Changing the property alone must reach the header parameter, the delimiters between parts and
  // the closing one; otherwise the second decode could not find the same tree. The inner boundary
  // is independent of it.
  msg.Boundary = "renewed";
  std::string out = Encoded(msg);
  EXPECT_EQ(out.find("--outer"), std::string::npos) << out;
  EXPECT_NE(out.find("boundary=\"renewed\""), std::string::npos);
  TIpMailMessage back;
  Decode(back, out);
  ASSERT_EQ(back.Parts().Count(), 2);
  EXPECT_EQ(back.Parts()[0]->Parts().Count(), 2);
  EXPECT_EQ(Decoded(*back.Parts()[1]), std::string("\0\1\2\3", 4));
  EXPECT_EQ(back.Epilogue(), "epilogue\r\n");
}

TEST(MimeEntity, DecodeBodyFileReplacesOnlyOnSuccess) {
  test::ScratchDir dir;
  WriteBytes(dir.Win("out.bin"), "old content");
  TIpMimeEntity e(nullptr);
  e.ContentTransferEncoding = emBinHex;
  // The body does not fit the declared BinHex encoding, so decoding fails midway. The existing
  // file must keep its content, which means the target may be replaced only after decoding has
  // succeeded.
  e.Body().WriteLine("not binhex at all");
  EXPECT_THROW(e.DecodeBodyFile(dir.Win("out.bin")), EIpBaseException);
  EXPECT_EQ(ReadBytes(dir.Win("out.bin")), "old content");
  EXPECT_EQ(test::ListFiles(dir.Unix(""), "*").size(), 1u);  // no temporary left behind
  // The rejected text has to be cleared first, or the base64 line would be appended to it.
  e.ClearBodyStream();
  e.ContentTransferEncoding = emBase64;
  e.Body().WriteLine("bmV3");
  e.DecodeBodyFile(dir.Win("out.bin"));
  EXPECT_EQ(ReadBytes(dir.Win("out.bin")), "new");

  // A write-protected file and a folder of the name are left alone.
  WriteBytes(dir.Win("protected.bin"), "kept");
  // Both obstacles are set up with ASSERT, since the loop below would prove little if the
  // attribute or the folder were missing.
  ASSERT_TRUE(::SetFileAttributesW(ToWide(dir.Win("protected.bin")).c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::CreateDirectoryW(ToWide(dir.Win("folder")).c_str(), nullptr));
  for (const char* name : {"protected.bin", "folder"}) {
    EXPECT_THROW(e.DecodeBodyFile(dir.Win(name)), EFCreateError) << name;
  }
  ::SetFileAttributesW(ToWide(dir.Win("protected.bin")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(dir.Win("protected.bin")), "kept");
  // RemoveDirectoryW succeeds only on an empty folder, so this also shows that no file was left
  // inside. What remains is out.bin and protected.bin, hence two files.
  EXPECT_TRUE(::RemoveDirectoryW(ToWide(dir.Win("folder")).c_str()));  // still empty
  EXPECT_EQ(test::ListFiles(dir.Unix(""), "*").size(), 2u);
}

TEST(MimeEntity, FormData) {
  test::ScratchDir dir;
  WriteBytes(dir.Win("f.txt"), "file text\r\n");
  TIpFormDataEntity form(nullptr);
  EXPECT_EQ(form.ContentSubtype, "form-data");
  form.AddFormData("field", "value");
  form.AddFile(dir.Win("f.txt"), "text", em7Bit, "plain");
  form.AddFile(dir.Win("f.txt"), "text", emBase64, "plain");
  // The field is one part and the two files share the other: they are gathered in a nested
  // multipart/mixed that FilesPart points to.
  ASSERT_EQ(form.Parts().Count(), 2);
  EXPECT_EQ(form.Parts()[0]->ContentName, "field");
  EXPECT_EQ(BodyText(*form.Parts()[0]), "value\r\n");
  ASSERT_NE(form.FilesPart, nullptr);
  EXPECT_EQ(form.FilesPart->ContentSubtype, "mixed");
  ASSERT_EQ(form.FilesPart->Parts().Count(), 2);
  EXPECT_EQ(form.FilesPart->Parts()[1]->ContentDisposition, "attachment");
  EXPECT_EQ(Decoded(*form.FilesPart->Parts()[1]), "file text\r\n");
}

// FilesPart is one of Parts: when that part goes (cleared, deleted, taken out), the next
// file makes a new "files" part instead of writing into a freed one.
TEST(MimeEntity, FormDataForgetsItsFilesPartWithThePart) {
  test::ScratchDir dir;
  WriteBytes(dir.Win("f.txt"), "file text\r\n");
  // Four ways for the files part to disappear. In the second, the last index is the files part
  // because the file was added after the field.
  const std::function<void(TIpFormDataEntity&)> removals[] = {
      [](TIpFormDataEntity& form) { form.Clear(); },
      [](TIpFormDataEntity& form) { form.Parts().Delete(form.Parts().Count() - 1); },
      [](TIpFormDataEntity& form) { form.Parts().Clear(); },
      [](TIpFormDataEntity& form) {
        // The pointer is kept in a local because FilesPart is expected to be null once the part is
        // gone. Remove hands the part back to the caller, who then has to delete it.
        TIpMimeEntity* files = form.FilesPart;
        form.Parts().Remove(files);
        delete files;
      },
  };
  for (const auto& remove : removals) {
    TIpFormDataEntity form(nullptr);
    form.AddFormData("field", "value");
    form.AddFile(dir.Win("f.txt"), "text", em7Bit, "plain");
    remove(form);
    EXPECT_EQ(form.FilesPart, nullptr);
    form.AddFile(dir.Win("f.txt"), "text", em7Bit, "plain");
    ASSERT_NE(form.FilesPart, nullptr);
    // The position is taken from Count because it differs by case: clearing the whole form or all
    // its parts also drops the field, while the other two removals leave it at index 0.
    EXPECT_EQ(form.Parts()[form.Parts().Count() - 1], form.FilesPart);
    ASSERT_EQ(form.FilesPart->Parts().Count(), 1);
    EXPECT_EQ(Decoded(*form.FilesPart->Parts()[0]), "file text\r\n");
  }
}

}  // namespace
