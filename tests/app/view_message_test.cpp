#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/message_page.h"
#include "app/part_folders.h"
#include "app/view_message_form.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "html/html_document.h"
#include "html/html_frame.h"
#include "html/html_tree_dump.h"
#include "tests/engine_support/scratch.h"

namespace {

const char kPlainMail[] =
    "From: Eva <eva@example.org>\r\n"
    "To: a@example.org, \"Bert, B.\" <b@example.org>\r\n"
    "Subject: Klartext\r\n"
    "Date: Mon, 1 Jan 2024 10:00:00 +0100\r\n"
    "X-Mailer: Test 1.0\r\n"
    "\r\n"
    "Schreib an <user@example.org>\r\n"
    "a <b> c & d\r\n"
    "\r\n"
    "Ende\r\n";

const char kAlternativeMail[] =
    "From: eva@example.org\r\n"
    "Subject: Beides\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/alternative; boundary=\"XX\"\r\n"
    "\r\n"
    "--XX\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "nur Text\r\n"
    "--XX\r\n"
    "Content-Type: text/html\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "<html><body><b>fett=21</b></body></html>\r\n"
    "--XX--\r\n";

const char kAttachmentMail[] =
    "From: eva@example.org\r\n"
    "Subject: Anhang\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"YY\"\r\n"
    "\r\n"
    "--YY\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "siehe Anhang\r\n"
    "--YY\r\n"
    "Content-Type: application/octet-stream; name=\"..\\\\..\\\\CON.txt\"\r\n"
    "Content-Disposition: attachment; filename=\"CON.txt\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "SGFsbG8=\r\n"
    "--YY\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "ohne Namen\r\n"
    "--YY--\r\n";

class ViewMessage : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAppClasses(); }
  void TearDown() override {
    if (form != nullptr) delete form;
  }
  void Open(const std::string& mail) {
    std::string path = scratch / "m1.msg";
    WriteBytes(path, mail);
    form = new TFormViewMessage(nullptr);
    form->LoadMessage(path);
    Application->ProcessMessages();
  }
  std::vector<std::string> Headers() {
    std::vector<std::string> lines;
    for (int i = 0; i < form->lbxHeader->Items().Count(); ++i) lines.push_back(form->lbxHeader->Items()[i]);
    return lines;
  }
  std::string Tree() {
    std::string shape;
    for (TTreeNode* node = form->tvMimeParts->Items().GetFirstNode(); node; node = node->GetNext()) {
      shape += std::string(static_cast<size_t>(node->Level()) * 2, ' ') + node->Text() + "\n";
    }
    return shape;
  }
  std::string Page() {
    TIpHtmlFrame* frame = form->IpHtmlPanel->TopFrame();
    return frame != nullptr ? DumpHtmlTree(frame->Html()) : std::string("(no frame)");
  }
  TTreeNode* Node(const std::string& text) {
    for (TTreeNode* node = form->tvMimeParts->Items().GetFirstNode(); node; node = node->GetNext()) {
      if (node->Text() == text) return node;
    }
    return nullptr;
  }

  TScratch scratch;
  TFormViewMessage* form = nullptr;
};

}  // namespace

// A plain mail: its header lines in order, no parts, and a page whose text shows "<" and
// "&" as they are instead of taking them for markup.
TEST_F(ViewMessage, PlainMailShowsHeadersAndEscapedText) {
  Open(kPlainMail);
  EXPECT_EQ(form->Caption(), "Nachricht betrachten");
  EXPECT_EQ(Headers(), (std::vector<std::string>{"Subject: Klartext", "Date: Mon, 1 Jan 2024 10:00:00 +0100",
                                                 "From: Eva <eva@example.org>",
                                                 "To: a@example.org,\"\"\"Bert, B.\"\" <b@example.org>\"",
                                                 "X-Mailer: Test 1.0"}))
      << Headers().size();
  EXPECT_EQ(Tree(), "");
  std::string page = Page();
  EXPECT_NE(page.find("&lt;user@example.org&gt;"), std::string::npos) << page;
  EXPECT_NE(page.find("a &lt;b&gt; c &amp; d"), std::string::npos) << page;
  EXPECT_EQ(page.find(" B\n"), std::string::npos) << page;  // no bold element
  EXPECT_EQ(form->PageControl->ActivePage(), form->TabSheet1);

  form->DisplayRawMessage1Click(form);
  EXPECT_EQ(form->PageControl->ActivePage(), form->TabSheet2);
  std::vector<std::string> raw = form->RawMemo->Lines();
  ASSERT_GE(raw.size(), 10u);
  EXPECT_EQ(raw.at(0), "From: Eva <eva@example.org>");
  EXPECT_EQ(raw.at(7), "a <b> c & d");
}

// multipart/alternative: the HTML part is the page, transfer encoding undone.
TEST_F(ViewMessage, AlternativeMailShowsItsHtmlPart) {
  Open(kAlternativeMail);
  EXPECT_EQ(Headers().back(), "ContentType: multipart");
  EXPECT_EQ(Tree(), "multipart/alternative\n  text/plain\n  text/html\n");
  std::string page = Page();
  EXPECT_NE(page.find("\"fett!\""), std::string::npos) << page;
  EXPECT_EQ(page.find("nur Text"), std::string::npos) << page;

  // The source of one part, still encoded.
  form->tvMimeParts->SetSelected(Node("text/html"));
  form->View1Click(form);
  EXPECT_EQ(form->RawMemo->Lines().at(0), "<html><body><b>fett=21</b></body></html>");
}

// "&Source zeigen" without a selected part: the source page shows, empty.
TEST_F(ViewMessage, SourceOfNoPartShowsAnEmptySourcePage) {
  Open(kPlainMail);
  ASSERT_EQ(Tree(), "");
  form->DisplayRawMessage1Click(form);
  ASSERT_FALSE(form->RawMemo->Lines().empty());
  form->PageControl->SetActivePage(form->TabSheet1);
  form->View1Click(form);
  EXPECT_EQ(form->PageControl->ActivePage(), form->TabSheet2);
  EXPECT_TRUE(form->RawMemo->Lines().empty());
}

// A mailing list's footer after the closing delimiter belongs to its multipart: it shows on
// the page of a mail without a text part and in the source of the multipart's node.
TEST_F(ViewMessage, AListFooterShowsWithItsMultipart) {
  Open("From: liste@example.org\r\n"
       "Subject: Nur Anh\xe4nge\r\n"
       "MIME-Version: 1.0\r\n"
       "Content-Type: multipart/mixed; boundary=\"AA\"\r\n"
       "\r\n"
       "Mehrteilige Nachricht.\r\n"
       "--AA\r\n"
       "Content-Type: multipart/mixed; boundary=\"BB\"\r\n"
       "\r\n"
       "--BB\r\n"
       "Content-Type: application/octet-stream\r\n"
       "Content-Transfer-Encoding: base64\r\n"
       "\r\n"
       "SGFsbG8=\r\n"
       "--BB--\r\n"
       "Innere Fusszeile\r\n"
       "--AA--\r\n"
       "_______________\r\n"
       "Liste mailing list\r\n");
  EXPECT_EQ(Tree(), "multipart/mixed\n  multipart/mixed\n    application/octet-stream\n");
  const std::string page = Page();
  EXPECT_NE(page.find("Mehrteilige Nachricht."), std::string::npos) << page;
  EXPECT_NE(page.find("Liste mailing list"), std::string::npos) << page;

  form->tvMimeParts->SetSelected(form->tvMimeParts->Items().GetFirstNode());
  form->View1Click(form);
  EXPECT_EQ(form->RawMemo->Lines(),
            (std::vector<std::string>{"Mehrteilige Nachricht.", "_______________", "Liste mailing list"}));
  form->tvMimeParts->SetSelected(form->tvMimeParts->Items().GetFirstNode()->GetNext());
  form->View1Click(form);
  EXPECT_EQ(form->RawMemo->Lines(), std::vector<std::string>{"Innere Fusszeile"});
}

// Opening a part writes it under a safe name into a fresh private folder, never where the
// mail's name points; the folders go with the viewer.
TEST_F(ViewMessage, OpenedPartGoesIntoPrivateFolderUnderSafeName) {
  Open(kAttachmentMail);
  EXPECT_EQ(Tree(), "multipart/mixed\n  text/plain\n  CON.txt\n  text/plain\n");
  std::vector<std::string> opened;
  form->OpenPartFile = [&](const std::string& path) { opened.push_back(path); };
  form->tvMimeParts->SetSelected(Node("CON.txt"));
  form->Open1Click(form);
  form->Open1Click(form);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(ExtractFileName(opened[0]), "_CON.txt");
  EXPECT_NE(ExtractFilePath(opened[0]), ExtractFilePath(opened[1]));
  EXPECT_EQ(ExtractFilePath(opened[0]).rfind(IncludeTrailingPathDelimiter(GetTempDir()), 0), 0u) << opened[0];
  EXPECT_EQ(ReadBytes(opened[0]), "Hallo");

  // Closing the viewer removes its folders; one whose file is still held open stays and
  // goes when the program ends.
  auto held = std::make_unique<TFileStream>(opened[1], fmOpenRead | fmShareDenyWrite);
  delete form;
  form = nullptr;
  EXPECT_FALSE(DirectoryExists(ExtractFileDir(opened[0])));
  EXPECT_TRUE(FileExists(opened[1]));
  held.reset();
  RemovePartFolders();
  EXPECT_FALSE(DirectoryExists(ExtractFileDir(opened[1])));
}

// Header lines, recipients and part names show their encoded words decoded; the source
// stays as received.
TEST_F(ViewMessage, HeaderListShowsEncodedWordsDecoded) {
  Open("From: =?utf-8?q?J=C3=BCrgen?= <j@example.test>\r\n"
       "To: =?utf-8?q?M=C3=BCller=2C_Eva?= <e@example.test>, =?iso-8859-1?q?Otto?= <o@example.test>\r\n"
       "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe_aus?=\r\n =?utf-8?q?_M=C3=BCnchen?=\r\n"
       "Date: Mon, 1 Jan 2024 10:00:00 +0100\r\n"
       "X-Note: =?utf-8?b?w4RwZmVs?=\r\n"
       "MIME-Version: 1.0\r\n"
       "Content-Type: multipart/mixed; boundary=\"B\"\r\n"
       "\r\n"
       "--B\r\nContent-Type: text/plain\r\n\r\nText\r\n"
       "--B\r\nContent-Type: application/octet-stream\r\n"
       "Content-Disposition: attachment; filename=\"=?utf-8?q?B=C3=BCro.txt?=\"\r\n\r\nx\r\n"
       "--B--\r\n");
  EXPECT_EQ(Headers(), (std::vector<std::string>{"Subject: Gr\xFC\xDF" "e aus M\xFCnchen",
                                                 "Date: Mon, 1 Jan 2024 10:00:00 +0100",
                                                 "From: J\xFCrgen <j@example.test>",
                                                 "To: \"M\xFCller, Eva <e@example.test>\",\"Otto <o@example.test>\"",
                                                 "ContentType: multipart", "X-Note: \xC4pfel"}));
  EXPECT_EQ(Tree(), "multipart/mixed\n  text/plain\n  B\xFCro.txt\n");
  form->DisplayRawMessage1Click(form);
  EXPECT_EQ(form->RawMemo->Lines().at(0), "From: =?utf-8?q?J=C3=BCrgen?= <j@example.test>");
}

namespace {

std::unique_ptr<TIpMailMessage> MailOf(const std::string& text) {
  auto message = std::make_unique<TIpMailMessage>();
  message->NewMessageStream();
  message->Write(text);
  message->DecodeMessage();
  return message;
}

}  // namespace

// The page shows a text part in its declared charset (for HTML without one, its <meta>
// charset); none means the program's code page, and a charset nobody knows leaves the
// bytes as they are. Characters the code page lacks show as the engine shows their
// character references: "?", nothing for zero-width ones.
TEST(MessagePage, TextPartsShowInTheirCharset) {
  struct Case {
    const char* name;
    std::string headers;
    std::string body;
    std::string shown;
  };
  const std::string plain = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=";
  const std::string html = "MIME-Version: 1.0\r\nContent-Type: text/html";
  const Case cases[] = {
      {"utf-8", plain + "utf-8\r\nContent-Transfer-Encoding: 8bit\r\n",
       "Stra\xC3\x9F" "e, \xC3\x84pfel ... 10 \xE2\x82\xAC <b>\r\n",
       "<BODY>\r\nStra\xDF" "e, \xC4pfel ... 10 \x80 &lt;b&gt;<BR>\r\n</BODY>"},
      {"utf-8 html quoted-printable", html + "; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n",
       "<p>Gr=C3=BC=C3=9Fe aus M=C3=BCnchen</p>\r\n", "<p>Gr\xFC\xDF" "e aus M\xFCnchen</p>"},
      {"iso-8859-1", plain + "iso-8859-1\r\n", "Gr\xFC\xDF" "e\r\n", "<BODY>\r\nGr\xFC\xDF" "e<BR>"},
      {"windows-1252", plain + "windows-1252\r\n", "10 \x80 \x84Hallo\x93\r\n", "<BODY>\r\n10 \x80 \x84Hallo\x93<BR>"},
      {"meta only", html + "\r\n",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"
       "<body>M\xC3\xBCnchen</body></html>\r\n",
       "<body>M\xFCnchen</body>"},
      {"header over meta", html + "; charset=iso-8859-1\r\n", "<meta charset=utf-8>M\xC3\xBC\r\n",
       "<meta charset=utf-8>M\xC3\xBC"},
      {"no charset", "Subject: x\r\n", "M\xC3\xBCnchen\r\n", "<BODY>\r\nM\xC3\xBCnchen<BR>"},
      {"unknown charset", plain + "x-unknown\r\n", "M\xC3\xBCnchen\r\n", "<BODY>\r\nM\xC3\xBCnchen<BR>"},
      {"beyond the code page", plain + "utf-8\r\n",
       "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87 a\xE2\x80\x8B" "b \xF0\x9F\x98\x80 \xFF\r\n",
       "<BODY>\r\n?? ab ? ?<BR>"},
      {"utf-16, markup in it escaped", plain + "utf-16le\r\nContent-Transfer-Encoding: base64\r\n",
       "YQA8AGIAPgA=\r\n", "<BODY>\r\na&lt;b&gt;<BR>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TIpMailMessage> message = MailOf("From: a@example.test\r\n" + c.headers + "\r\n" + c.body);
    std::string page = MessagePageOf(*message);
    EXPECT_NE(page.find(c.shown), std::string::npos) << page;
  }
}

TEST(SafePartFileName, KeepsOnlyAHarmlessFilePart) {
  const std::pair<const char*, const char*> cases[] = {
      {"bild.png", "bild.png"},
      {"..\\..\\windows\\win.ini", "win.ini"},
      {"C:evil.exe", "evil.exe"},
      {"/etc/passwd", "passwd"},
      {"con", "_con"},
      {"NUL.txt", "_NUL.txt"},
      {"lpt1.log", "_lpt1.log"},
      {"COM9", "_COM9"},
      {"com10.txt", "com10.txt"},
      {"a<b>|c?.txt", "abc.txt"},
      {"rechnung.pdf. . ", "rechnung.pdf"},
      {"..", ""},
      {"\x01\x02", ""},
  };
  for (const auto& [proposed, expected] : cases) EXPECT_EQ(SafePartFileName(proposed), expected) << proposed;
}

// The save dialog proposes the part's content-type name, else its disposition's file
// name, made safe; "*.*" when the part has neither or nothing usable is left.
TEST(SaveProposal, IsThePartsOwnNameMadeSafe) {
  struct Case {
    const char* content_name;
    const char* file_name;
    const char* expected;
  };
  const Case cases[] = {
      {"bild.png", "anders.png", "bild.png"}, {"", "brief.pdf", "brief.pdf"},
      {"..\\..\\NUL", "", "_NUL"},          {"C:\\temp\\a?b*.txt", "", "ab.txt"},
      {"", "", "*.*"},                         {"..", "", "*.*"},
  };
  for (const Case& c : cases) {
    TIpMimeEntity part(nullptr);
    part.ContentName = c.content_name;
    part.FileName = c.file_name;
    EXPECT_EQ(SaveProposal(part), c.expected) << c.content_name << " / " << c.file_name;
  }
}

// The provider answers only for the page itself; a mail whose frames and IFRAMEs name the
// page again is shown once and stops.
TEST_F(ViewMessage, SelfIncludingFramesStop) {
  Open(
      "Subject: Rahmen\r\nMIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n"
      "<iframe src=\"message\"></iframe><iframe src=\"other\"></iframe>"
      "<frameset cols=\"50%,50%\"><frame src=\"message\"><frame src=\"message\"></frameset>\r\n");
  ASSERT_NE(form->IpHtmlPanel->TopFrame(), nullptr);
  EXPECT_LE(form->IpHtmlPanel->LiveFrameCount(), TIpHtmlFrame::kMaxFrames);
  bool available = true;
  std::string type = "x";
  form->IpHtmlDataProvider1CheckURL(form, "file:///c:/boot.ini", available, type);
  EXPECT_FALSE(available);
  EXPECT_EQ(type, "");
}

// A spool file that cannot be read: the window stays with empty lists.
TEST_F(ViewMessage, MissingFileRaisesAndLeavesTheWindowEmpty) {
  form = new TFormViewMessage(nullptr);
  EXPECT_ANY_THROW(form->LoadMessage(scratch / "fehlt.msg"));
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(Headers().size(), 0u);
  EXPECT_EQ(Tree(), "");
}

// Every mail of the corpus opens: a page, the subject first in the header list, and for
// MIME mails a tree whose root is the message's type.
TEST_F(ViewMessage, CorpusMailsOpen) {
  const std::pair<const char*, int> mails[] = {
      {"alternative.eml", 3}, {"barelf.eml", 3},   {"eightbit.eml", 0},   {"forward.eml", -1}, {"longlines.eml", 3},
      {"mixed_nested.eml", -1}, {"news.eml", 0}, {"oddfolding.eml", -1}, {"plain.eml", -1}};
  for (const auto& [name, nodes] : mails) {
    SCOPED_TRACE(name);
    std::string path = std::string("Z:") + PARLOX_MAIL_CORPUS + "/" + name;
    form = new TFormViewMessage(nullptr);
    form->LoadMessage(path);
    Application->ProcessMessages();
    ASSERT_NE(form->IpHtmlPanel->TopFrame(), nullptr);
    EXPECT_NE(Page().find("BODY"), std::string::npos) << Page();
    EXPECT_EQ(Headers().at(0).rfind("Subject: ", 0), 0u);
    int count = 0;
    for (TTreeNode* node = form->tvMimeParts->Items().GetFirstNode(); node; node = node->GetNext()) ++count;
    if (nodes >= 0) {
      EXPECT_EQ(count, nodes) << Tree();
    }
    delete form;
    form = nullptr;
  }
}
