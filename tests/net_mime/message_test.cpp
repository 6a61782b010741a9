/*
 * Decodes messages written out as literals, checks the fields, lists, body and parts, and writes
 * the messages back. Two output forms are compared: Encoded keeps the text as it was read wherever
 * nothing forces a change, while Canonical builds a fixed set of header fields in a fixed order.
 * The message also acts as a stream over its own text, and decoding fills the fields from that
 * text. Further tests cover loading from files, copying, clearing and faults raised while
 * decoding.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/strings.h"
#include "mime_test_util.h"
#include "test_support.h"

namespace {

using test::Lines;

using test::BodyText;
using test::Canonical;
using test::Decode;
using test::Decoded;
using test::Encoded;

TEST(Message, FieldsAreReadByNameAtTheLineStart) {
  TIpMailMessage msg;
  Decode(msg,
         "Reply-To: r@x\r\n"
         "To: a@x,\r\n"
         "\t \"M\xFCller, Hans\" <h@x> ,\r\n"
         "  c@z\r\n"
         "cc: d@x\r\n"
         "Subject: two\r\n"
         "  lines\r\n"
         "Received: from a\r\n"
         "\tby b\r\n"
         "X-Mailer: M 1.0\r\n"
         "References: <1@x>\r\n"
         " <2@x>\r\n"
         "NNTP-Posting-Host: host.example\r\n"
         "\r\n"
         "body\r\n");
  EXPECT_EQ(msg.ReplyTo, "r@x");
  // Commas outside quotes separate the entries, the one inside the quoted name does not, and the
  // blanks and tabs left by folding are trimmed from both ends.
  EXPECT_EQ(Lines(msg.MailTo), (std::vector<std::string>{"a@x", "\"M\xFCller, Hans\" <h@x>", "c@z"}));
  EXPECT_EQ(Lines(msg.CC), (std::vector<std::string>{"d@x"}));
  // Unfolding removes the line break alone, so both blanks that began the second line stay in the
  // value.
  EXPECT_EQ(msg.Subject, "two  lines");
  EXPECT_EQ(Lines(msg.Received), (std::vector<std::string>{"from a\tby b"}));
  // The posting host is missing from this list because it is read through its own accessor.
  EXPECT_EQ(Lines(msg.UserFields), (std::vector<std::string>{"X-Mailer: M 1.0"}));
  // References are not unfolded into one entry: each line read becomes an entry, its leading blank
  // included.
  EXPECT_EQ(Lines(msg.References), (std::vector<std::string>{"<1@x>", " <2@x>"}));
  EXPECT_EQ(msg.NNTPPostingHost(), "host.example");
  EXPECT_EQ(BodyText(msg), "body\r\n");
}

TEST(Message, AnEmptyFirstLineIsTheFirstHeaderLine) {
  TIpMailMessage msg;
  // Of the two empty lines only the second ends the header; the one at the very start counts as a
  // header line.
  Decode(msg, "\r\nSubject: after the blank\r\n\r\nbody\r\n");
  EXPECT_EQ(msg.Subject, "after the blank");
  EXPECT_EQ(BodyText(msg), "body\r\n");
  EXPECT_EQ(Encoded(msg), "\r\nSubject: after the blank\r\n\r\nbody\r\n");
  // Written anew, the header keeps the blank line first: anywhere else it would end it.
  msg.Subject = "changed";
  msg.UserFields.Add("X-Added: 1");
  EXPECT_EQ(Encoded(msg), "\r\nSubject: changed\r\nX-Added: 1\r\n\r\nbody\r\n");
}

TEST(Message, WithoutContentTypeTheEncodingStaysUnknown) {
  TIpMailMessage msg;
  Decode(msg, "Content-Transfer-Encoding: base64\r\nMIME-Version: 1.0\r\n\r\nYWJj\r\n");
  EXPECT_FALSE(msg.IsMime);
  EXPECT_EQ(msg.ContentTransferEncoding, emUnknown);
  EXPECT_EQ(msg.MimeVersion, "");
  // The body stays as the four base64 characters and is not turned into "abc", since without a
  // content type the transfer encoding is ignored.
  EXPECT_EQ(Decoded(msg), "YWJj\r\n");
}

TEST(Message, BodyWithoutHeaderFieldsEncodesToNothing) {
  TIpMailMessage msg;
  msg.Body().WriteLine("only a body");
  // With no header field set both writers give nothing at all, and the body is silently left out.
  // A message built by hand needs at least one field.
  EXPECT_EQ(Encoded(msg), "");
  EXPECT_EQ(Canonical(msg), "");
}

TEST(Message, UnchangedMessageEncodesToItsOwnBytes) {
  // Holds the details a rewrite from fields would lose: a folded X- line, a second subject in
  // lower case without a blank after the colon, odd spacing in References, and empty lines at both
  // ends of the body.
  const char text[] =
      "Path: news.example.net!feeder!not-for-mail\r\n"
      "From: Hans <h@example.de>\r\n"
      "Newsgroups: de.test,de.comp.misc\r\n"
      "Followup-To: de.test\r\n"
      "Subject: Re: Test\r\n"
      "Date: Tue, 01 Jan 2002 10:00:00 +0100\r\n"
      "Lines: 3\r\n"
      "Message-ID: <abc@example.de>\r\n"
      "References: <1@x> <2@x>\r\n"
      "   <3@x>\r\n"
      "User-Agent: Some Reader/1.2\r\n"
      "List-Id: <list.example.de>\r\n"
      "Supersedes: <old@example.de>\r\n"
      "Xref: news.example.net de.test:123 de.comp.misc:456\r\n"
      "X-Trace: trace\r\n"
      "\tcontinued\r\n"
      "subject:no blank after the colon\r\n"
      "\r\n"
      "\r\n"
      "two blank lines above, one trailing blank here \r\n"
      "\r\n";
  TIpNewsArticle article;
  Decode(article, text);
  EXPECT_EQ(Encoded(article), text);
  EXPECT_EQ(Encoded(article), text);  // again: encoding changes nothing
}

// A message with a content type is written as MIME version 1.0, whatever version it had.
TEST(Message, AContentTypeIsWrittenAsMimeVersionOne) {
  // The first case is already in the written form. The next three have no version, a comment
  // behind it, or 2.0, and come out with 1.0 ahead of the content type. The last has no content
  // type, so its 2.0 stays.
  struct Case {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx\r\n",
       "Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx\r\n"},
      {"Subject: s\r\nContent-Type: text/plain\r\n\r\nx\r\n",
       "Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx\r\n"},
      {"Subject: s\r\nMIME-Version: 1.0 (produced by X)\r\nContent-Type: text/plain\r\n\r\nx\r\n",
       "Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx\r\n"},
      {"Subject: s\r\nMIME-Version: 2.0\r\nContent-Type: text/plain\r\n\r\nx\r\n",
       "Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx\r\n"},
      {"Subject: no type\r\nMIME-Version: 2.0\r\n\r\nx\r\n", "Subject: no type\r\nMIME-Version: 2.0\r\n\r\nx\r\n"},
  };
  for (const Case& c : cases) {
    TIpMailMessage msg;
    Decode(msg, c.text);
    EXPECT_EQ(Encoded(msg), c.encoded) << c.text;
    EXPECT_EQ(msg.IsMime, !msg.ContentType.empty()) << c.text;
  }
  // Set on a message built here: the version and IsMime follow.
  TIpMailMessage built;
  built.Subject = "built";
  built.MimeVersion = "0.9";
  built.ContentType = "text";
  built.ContentSubtype = "plain";
  // An unknown encoding writes no Content-Transfer-Encoding line.
  built.ContentTransferEncoding = emUnknown;
  built.Body().WriteLine("x");
  EXPECT_EQ(Encoded(built), "Subject: built\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx\r\n");
  EXPECT_TRUE(built.IsMime);
  // Checked after encoding: 1.0 has replaced the 0.9 in the object too, not just in the output.
  EXPECT_EQ(built.MimeVersion, "1.0");
}

// The posting host a server noted is read but never written, also when nothing else
// changed: an article posted again must not carry it.
TEST(Message, PostingHostsAreNeverWritten) {
  const char text[] =
      "From: a@x\r\n"
      "NNTP-Posting-Host: host.example\r\n"
      "Subject: s\r\n"
      "nntp-posting-host: second.example\r\n"
      "\tfolded\r\n"
      "Posting-Host: other.example\r\n"
      "NNTP-Posting-Date: kept\r\n"
      "\r\n"
      "body\r\n";
  // A dropped field takes its continuation line with it, so "folded" is gone as well.
  // NNTP-Posting-Date stays because whole field names are compared, not their beginnings.
  const char written[] = "From: a@x\r\nSubject: s\r\nNNTP-Posting-Date: kept\r\n\r\nbody\r\n";
  TIpNewsArticle article;
  Decode(article, text);
  // Of two fields with the same name the accessor gives the first.
  EXPECT_EQ(article.NNTPPostingHost(), "host.example");
  EXPECT_EQ(article.PostingHost(), "other.example");
  EXPECT_EQ(Encoded(article), written);
  article.Subject = "changed";
  EXPECT_EQ(Encoded(article), "From: a@x\r\nSubject: changed\r\nNNTP-Posting-Date: kept\r\n\r\nbody\r\n");
}

TEST(Message, AllHeadersUnknownIsStillWrittenWhole) {
  const char text[] = "Followup-To: poster\r\nLines: 1\r\n\r\nthe body\r\n";
  TIpNewsArticle article;
  Decode(article, text);
  // None of these lines has to fill a known field for the body to be written; compare the message
  // with no header lines at all, which encodes to nothing.
  EXPECT_EQ(Encoded(article), text);
}

TEST(Message, ChangedFieldsComeFirstThenEveryOtherLineInItsOrder) {
  TIpNewsArticle article;
  Decode(article,
         "User-Agent: R/1\r\n"
         "Subject: old\r\n"
         "Xref: host g:1\r\n"
         "From: a@x\r\n"
         "Lines: 2\r\n"
         "X-Face: abc\r\n"
         "\tdef\r\n"
         "Subject: a second subject line\r\n"
         "\r\n"
         "body\r\n");
  article.Subject = "new";
  // From and Subject come from the fields, then X-Face with its fold intact, then User-Agent, Xref
  // and Lines in the order they were read. The second subject line disappears: once the field has
  // changed, the new value stands for both.
  EXPECT_EQ(Encoded(article),
            "From: a@x\r\n"
            "Subject: new\r\n"
            "X-Face: abc\r\n"
            "\tdef\r\n"
            "User-Agent: R/1\r\n"
            "Xref: host g:1\r\n"
            "Lines: 2\r\n"
            "\r\n"
            "body\r\n");
}

TEST(Message, AddedReceivedKeepsTheOldOnesAsTheyStood) {
  TIpMailMessage msg;
  Decode(msg, "Received: from a\r\n    by b; Tue, 1 Jan 2002\r\nSubject: s\r\n\r\nx\r\n");
  // The new entry goes on top, where a relay adds its trace line. The older one keeps its line
  // break and four blanks in the output, so it must be written from the text as read and not from
  // an unfolded value.
  msg.Received.Insert(0, "from new by here");
  EXPECT_EQ(Encoded(msg),
            "Received: from new by here\r\n"
            "Received: from a\r\n    by b; Tue, 1 Jan 2002\r\n"
            "Subject: s\r\n\r\nx\r\n");
}

TEST(Message, CanonicalFormHasTheFixedHeaderSet) {
  TIpNewsArticle article;
  Decode(article,
         "Path: a!b\r\n"
         "Newsgroups: de.test\r\n"
         "X-Newsreader: R\r\n"
         "\tcontinued\r\n"
         "Xref: host de.test:1\r\n"
         "Lines: 1\r\n"
         "From: f@x\r\n"
         "Subject: s\r\n"
         "Message-ID: <m@x>\r\n"
         "NNTP-Posting-Host: h\r\n"
         "References: <1@x>\r\n"
         "  <2@x>\r\n"
         "\r\n"
         "\r\n"
         "text\n");
  // Xref, Lines, the posting host and the continuation of X-Newsreader are left out. The
  // references are joined with one blank, which with the two that began the second line makes
  // three. The empty line at the top of the body goes, and the bare LF after "text" becomes CRLF.
  EXPECT_EQ(Canonical(article),
            "Path: a!b\r\n"
            "Newsgroups: de.test\r\n"
            "Message-ID: <m@x>\r\n"
            "From: f@x\r\n"
            "Subject: s\r\n"
            "References: <1@x>   <2@x>\r\n"
            "X-Newsreader: R\r\n"
            "\r\n"
            "text\r\n");
  // The message itself is not changed by it.
  EXPECT_NE(Encoded(article).find("Xref: host de.test:1"), std::string::npos);
}

TEST(Message, CanonicalFormOfAMultipartMessage) {
  TIpMailMessage msg;
  Decode(msg,
         "From: a@x\r\n"
         "MIME-Version: 1.0 (generated)\r\n"
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
         "\r\n"
         "preamble\r\n"
         "--b\r\n"
         "Content-Type: text/plain; charset=us-ascii\r\n"
         "X-Part: dropped in the fixed form\r\n"
         "\r\n"
         "hello\r\n"
         "--b--\r\n"
         "epilogue\r\n");
  // The epilogue moves up behind the preamble, before the first delimiter, and the part loses its
  // X-Part line. This form is therefore not a copy of the message text.
  EXPECT_EQ(Canonical(msg),
            "From: a@x\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
            "\r\n"
            "preamble\r\n"
            "epilogue\r\n"
            "--b\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\n"
            "\r\n"
            "hello\r\n"
            "--b--\r\n");
  // The plain 1.0 went into the output only; the field keeps its comment.
  EXPECT_EQ(msg.MimeVersion, "1.0 (generated)");
}

TEST(Message, BuiltMessageEncodesAsItsCanonicalForm) {
  test::ScratchDir dir;
  WriteBytes(dir.Win("notes.txt"), "line one\r\nline two\r\n");
  // The same size and seed give the same bytes again, which the comparison at the end of the test
  // relies on.
  WriteBytes(dir.Win("bild.jpg"), test::RandomBytes(5000, 9));
  TIpMailMessage msg;
  msg.From = "Parlox <p@example.de>";
  msg.MailTo.Add("a@x");
  msg.MailTo.Add("\"B, C\" <b@y>");
  msg.Subject = "Anh\xE4nge";
  msg.UserFields.Add("X-Mailer: Parlox");
  msg.ContentType = "multipart";
  msg.ContentSubtype = "mixed";
  TIpMimeEntity* text = msg.NewPart();
  text->ContentType = "text";
  text->ContentSubtype = "plain";
  text->ContentTransferEncoding = emQuoted;
  TStringList lines;
  // The literal is split because a hex escape takes in every hex digit that follows, so the "e"
  // would become part of it.
  lines.Add("Gr\xFC\xDF" "e");
  text->EncodeBodyStrings(lines, "");
  msg.AttachFile(dir.Win("notes.txt"));
  msg.AttachFile(dir.Win("bild.jpg"));
  std::string out = Encoded(msg);
  // There is no text as read to preserve here, so both writers have to agree byte for byte.
  EXPECT_EQ(out, Canonical(msg));
  // Each further address starts on a new line with a tab, and the comma inside the quoted name
  // must not cause a break.
  const std::string head =
      "From: Parlox <p@example.de>\r\nTo: a@x, \r\n\t\"B, C\" <b@y>\r\nSubject: Anh\xE4nge\r\nX-Mailer: Parlox\r\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_NE(out.find("MIME-Version: 1.0\r\n"), std::string::npos);

  TIpMailMessage back;
  Decode(back, out);
  ASSERT_EQ(back.Parts().Count(), 3);
  EXPECT_EQ(Decoded(*back.Parts()[0]), "Gr\xFC\xDF" "e\r\n");
  EXPECT_EQ(back.Parts()[1]->FileName, "notes.txt");
  EXPECT_EQ(Decoded(*back.Parts()[1]), "line one\r\nline two\r\n");
  // The subtype has to come from the file extension, since random bytes do not look like a
  // picture.
  EXPECT_EQ(back.Parts()[2]->ContentSubtype, "jpeg");
  EXPECT_EQ(Decoded(*back.Parts()[2]), test::RandomBytes(5000, 9));
  EXPECT_EQ(Lines(back.MailTo), Lines(msg.MailTo));
  // Encoding what was read back must reuse the boundary and the encoded bodies found in the text;
  // a newly made boundary would already break this.
  EXPECT_EQ(Encoded(back), out);
}

TEST(Message, DecodingFaultIsRaisedAfterEverythingIsTakenIn) {
  const char text[] =
      "Subject: broken\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=b\r\n"
      "\r\n"
      "--b\r\n"
      "Content-Type: multipart/alternative\r\n"
      "\r\n"
      "inner text\r\n"
      "--b\r\n"
      "Content-Type: text/plain\r\n"
      "\r\n"
      "second\r\n"
      "--b--\r\n";
  // Declared outside the try block so that what was decoded before the exception can still be
  // examined.
  TIpMailMessage msg;
  try {
    Decode(msg, text);
    // FAIL returns from the test, so the checks below run only when the exception came.
    FAIL() << "no exception";
  } catch (const EIpBaseException& e) {
    EXPECT_EQ(e.Message(), "No Mime boundary");
  }
  // The fault lies in the first part, a multipart without a boundary. The part after it is there
  // too, which shows that decoding went on to the end before raising.
  EXPECT_EQ(msg.Parts().Count(), 2);
  EXPECT_EQ(BodyText(*msg.Parts()[1]), "second\r\n");
  EXPECT_EQ(Encoded(msg), text);
}

TEST(Message, LoadFromFileWithoutBoundaryKeepsFieldsAndText) {
  test::ScratchDir dir;
  const char text[] =
      "Subject: no boundary\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed\r\n\r\n--x\r\nsomething\r\n";
  WriteBytes(dir.Win("m.txt"), text);
  TIpMailMessage msg;
  // The same kind of fault that Decode raises must not get out of LoadFromFile; an exception here
  // would fail the test. The body is kept as plain text, and its "--x" line does not start a part.
  msg.LoadFromFile(dir.Win("m.txt"));
  EXPECT_EQ(msg.Subject, "no boundary");
  EXPECT_EQ(msg.Parts().Count(), 0);
  EXPECT_EQ(Encoded(msg), text);
}

TEST(Message, LoadFromFileOpensReadOnlyAndLetsOthersRead) {
  test::ScratchDir dir;
  WriteBytes(dir.Win("ro.out"), "Subject: read only\r\n\r\nx\r\n");
  std::wstring name = ToWide(dir.Win("ro.out"));
  ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY);
  // Another reader that allows only reading beside it.
  HANDLE other = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  TIpMailMessage msg;
  // Asking for write access would fail twice over, on the read-only attribute and on the other
  // handle's share mode. The open must also allow shared reading, because that handle already has
  // the file open for it.
  msg.LoadFromFile(dir.Win("ro.out"));
  EXPECT_EQ(msg.Subject, "read only");
  ::CloseHandle(other);
  ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);

  TIpMailMessage missing;
  missing.Subject = "stays?";
  EXPECT_THROW(missing.LoadFromFile(dir.Win("missing.out")), EFOpenError);
  // A failed open still empties the message, so a caller cannot count on the old contents
  // afterwards.
  EXPECT_EQ(missing.Subject, "");
}

TEST(Message, StreamAccessAssignAndClear) {
  TIpMailMessage msg;
  msg.WriteLine("Subject: lines");
  msg.WriteLine("");
  msg.WriteLine("b");
  // 14 + 2 for the subject line, 2 for the empty line and 1 + 2 for the last one.
  EXPECT_EQ(msg.GetSize(), 21);
  // Writing leaves the position at the end, so reading has to go back first.
  msg.SetPosition(0);
  EXPECT_EQ(msg.ReadLine(), "Subject: lines");
  EXPECT_EQ(msg.ReadLineCRLF(), "\r\n");
  EXPECT_EQ(msg.ReadLine(), "b");
  EXPECT_TRUE(msg.AtEnd());
  // Reading past the end gives an empty string, just as a blank line does; AtEnd tells the two
  // apart.
  EXPECT_EQ(msg.ReadLine(), "");
  msg.SetPosition(3);
  TIpMailMessage copy;
  copy.Assign(msg);
  // The source was only written to, never decoded, and stands at position 3, yet the copy has the
  // full subject: Assign takes the whole text and decodes it.
  EXPECT_EQ(copy.Subject, "lines");
  EXPECT_EQ(msg.GetPosition(), 3);
  TStringList other;
  EXPECT_THROW(copy.Assign(other), EConvertError);
  copy.Clear();
  // After Clear there is no stream: the message reports its end, drops what is written and has
  // size 0 until NewMessageStream is called.
  EXPECT_TRUE(copy.AtEnd());
  copy.WriteLine("ignored without a stream");
  EXPECT_EQ(copy.GetSize(), 0);
  copy.NewMessageStream();
  copy.WriteLine("x");
  EXPECT_EQ(copy.GetSize(), 3);
}

TEST(Message, DecodeAddsToListsWithoutClearing) {
  TIpMailMessage msg;
  msg.MailTo.Add("kept@x");
  msg.MessageStream().WriteString("To: new@x\r\nSubject: s\r\n\r\n");
  // Nothing rewinds the stream after the write, so DecodeMessage has to start at the beginning by
  // itself. It adds to the lists, and decoding twice without clearing would enter the addresses
  // twice.
  msg.DecodeMessage();
  EXPECT_EQ(Lines(msg.MailTo), (std::vector<std::string>{"kept@x", "new@x"}));
}

}  // namespace

namespace {

// A message filled again after ClearMessage reuses its text's buffer: the new message
// is whole, and a copy of the old one taken before keeps its own text.
TEST(Message, ClearMessageRefillsWithoutDisturbingCopies) {
  TIpMailMessage msg;
  Decode(msg, "Subject: first\r\n\r\n" + std::string(5000, 'a') + "\r\n");
  TIpMailMessage copy;
  copy.Assign(msg);
  Decode(msg, "Subject: second\r\n\r\nshort\r\n");
  EXPECT_EQ(msg.Subject, "second");
  // The second text is far shorter than the first, so leftovers of the 5000 characters in a reused
  // buffer would show here.
  EXPECT_EQ(test::StreamText(msg), "Subject: second\r\n\r\nshort\r\n");
  EXPECT_EQ(copy.Subject, "first");
  // If the copy shared the buffer that is filled again, it would now show the second message.
  EXPECT_EQ(test::StreamText(copy), "Subject: first\r\n\r\n" + std::string(5000, 'a') + "\r\n");
}

}  // namespace
