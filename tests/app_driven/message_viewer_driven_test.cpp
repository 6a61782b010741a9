#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "parlox_program.h"
#include "tests/engine_support/peers.h"
#include "tests/engine_support/scratch.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

const char kPlainMail[] =
    "From: eva@example.test\r\nTo: otto@example.test\r\nSubject: Klartext\r\n"
    "Date: Mon, 1 Jan 2024 10:00:00 +0100\r\nX-Mailer: Driven 1.0\r\n\r\n"
    "Schreib an <user@example.org>\r\na <b> c & d\r\nZeile drei\r\n";
const char kHtmlMail[] =
    "From: eva@example.test\r\nSubject: Beides\r\nDate: Tue, 2 Jan 2024 10:00:00 +0100\r\n"
    "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"XX\"\r\n\r\n"
    "--XX\r\nContent-Type: text/plain\r\n\r\nnur Text\r\n"
    "--XX\r\nContent-Type: text/html\r\n\r\n"
    "<html><body><h1>Gro&szlig;e &Uuml;berschrift</h1><p>Ein <a href=\"http://example.org/\">Verweis</a>.</p>"
    "<img src=\"cid:bild\" width=40 height=30></body></html>\r\n"
    "--XX--\r\n";

// Bytes of every value, with line ends and NULs inside: a file saved through a text path
// would differ.
std::string AttachmentBytes() {
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += static_cast<char>((i * 37 + i / 256) & 0xFF);
  return bytes + "\r\n\n\r\0end";
}

std::string Base64Lines(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    text += kDigits[group >> 18];
    text += kDigits[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    if ((i / 3 + 1) % 19 == 0) text += "\r\n";
  }
  return text + "\r\n";
}

std::string AttachmentMail() {
  return "From: eva@example.test\r\nSubject: Mit Anhang\r\nDate: Wed, 3 Jan 2024 10:00:00 +0100\r\n"
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"YY\"\r\n\r\n"
         "--YY\r\nContent-Type: multipart/alternative; boundary=\"ZZ\"\r\n\r\n"
         "--ZZ\r\nContent-Type: text/plain\r\n\r\nsiehe Anhang\r\n"
         "--ZZ\r\nContent-Type: text/html\r\n\r\n<p>siehe <b>Anhang</b></p>\r\n--ZZ--\r\n"
         "--YY\r\nContent-Type: application/octet-stream; name=\"daten.bin\"\r\n"
         "Content-Disposition: attachment; filename=\"daten.bin\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         Base64Lines(AttachmentBytes()) + "--YY--\r\n";
}

std::string Pop3With(const std::vector<std::string>& mails) {
  std::string list, steps = "{\"send\": " + JsonString("+OK POP3 scripted\r\n") + "}";
  auto step = [&](const std::string& command, const std::string& reply) {
    steps += ", {\"recv_until\": " + JsonString(command + "\r\n") + "}, {\"send\": " + JsonString(reply) + "}";
  };
  for (size_t i = 0; i < mails.size(); ++i) list += std::to_string(i + 1) + " " + std::to_string(mails[i].size()) + "\r\n";
  step("USER u", "+OK\r\n");
  step("PASS p", "+OK\r\n");
  step("STAT", "+OK " + std::to_string(mails.size()) + " 100\r\n");
  step("LIST", "+OK\r\n" + list + ".\r\n");
  step("CAPA", "-ERR\r\n");
  for (size_t i = 0; i < mails.size(); ++i) step("RETR " + std::to_string(i + 1), "+OK\r\n" + mails[i] + ".\r\n");
  for (size_t i = 0; i < mails.size(); ++i) step("DELE " + std::to_string(i + 1), "+OK\r\n");
  step("QUIT", "+OK\r\n");
  return "{\"timeout\": 60, \"steps\": [" + steps + ", {\"wait_eof\": true}]}";
}

class MessageViewer : public ParloxProgram {
 protected:
  // A run (F7) fetches the mails, and ends: errors of a viewer opened meanwhile would go
  // to the run's log instead of to the user.
  void FetchMails(const std::vector<std::string>& mails) {
    pop3 = std::make_unique<ScriptPeer>(Pop3With(mails));
    std::string box = scratch / "mail.cfg";
    WriteBytes(box, "### Parlox Configuration File ###\r\npop3server=" + pop3->Address() +
                        "\r\npop3user=u\r\npop3pass=p\r\npop3spool=" + scratch.Path() + "\r\npop3timeout=10\r\n");
    Start();
    LoadBox(box);
    Press(VK_F7);
    ASSERT_TRUE(WaitUntil([&] { return ListBoxTexts(mails_list()).size() == mails.size(); }, 30000));
    WaitForRunEnd();
  }
  HWND mails_list() const { return mails; }
  // Double-clicks the entry and waits for its viewer.
  HWND OpenEntry(int index) {
    RECT item = ListBoxItemRect(mails, index);
    POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    if (!BringToFront(main)) return nullptr;
    DoubleClickClient(mails, middle);
    HWND viewer = WaitForTopLevel(program->Id(), "ParloxForm", "Nachricht betrachten", 15000);
    if (viewer) program->WaitForIdle();
    return viewer;
  }
  static HWND PageWindow(HWND viewer) { return ViewerPageWindow(viewer); }
  static int TreeCount(HWND viewer) {
    HWND tree = Child(viewer, "SysTreeView32");
    return tree ? static_cast<int>(::SendMessageW(tree, TVM_GETCOUNT, 0, 0)) : -1;
  }
  // A picture of the whole screen in /tmp/parlox-viewer-shots/<name>.png, for looking at.
  static void Shot(const std::string& name) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return;
    std::string command = "/bin/sh -c \"mkdir -p /tmp/parlox-viewer-shots && import -display " + std::string(display) +
                          " -window root /tmp/parlox-viewer-shots/" + name + ".png\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::string picture = "Z:\\tmp\\parlox-viewer-shots\\" + name + ".png";
    ::DeleteFileW(ToWide(picture).c_str());
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The handle of a host program can end before it does: wait for its picture, whole.
    int64_t size = -1;
    WaitUntil(
        [&] {
          int64_t now = FileSizeOf(picture);
          bool done = now > 0 && now == size;
          size = now;
          return done;
        },
        15000);
  }
  // The tree item with the given text (depth first), nullptr when there is none.
  static HTREEITEM TreeItemNamed(HWND tree, const std::string& text) {
    std::vector<HTREEITEM> pending{reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0))};
    while (!pending.empty()) {
      HTREEITEM item = pending.back();
      pending.pop_back();
      for (; item != nullptr;
           item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        if (TreeItemText(tree, item) == text) return item;
        pending.push_back(
            reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))));
      }
    }
    return nullptr;
  }
  // Selects a part in the tree with a click, opens the tree's pop-up menu with a right
  // click (or Shift+F10) and picks its `entry`th command (from 1) with the keyboard.
  void ChooseForPart(HWND viewer, const std::string& part, int entry, bool by_keyboard = false) {
    HWND tree = Child(viewer, "SysTreeView32");
    ASSERT_NE(tree, nullptr);
    HTREEITEM item = TreeItemNamed(tree, part);
    ASSERT_NE(item, nullptr) << part;
    RECT rect = TreeItemRect(tree, item);
    POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ASSERT_TRUE(BringToFront(viewer));
    ClickClient(tree, middle);
    ASSERT_TRUE(WaitUntil([&] { return TreeSelection(tree) == item; })) << "not selected: " << part;
    if (by_keyboard) {
      PressKey(VK_F10, {VK_SHIFT});
    } else {
      ClickClient(tree, middle, MouseButton::Right);
    }
    ChooseInMenu(entry);
  }
  // Picks the `entry`th command (from 1) of the pop-up menu that opens with the keyboard.
  void ChooseInMenu(int entry) {
    HWND menu = WaitForTopLevel(program->Id(), "#32768");
    ASSERT_NE(menu, nullptr) << "no pop-up menu";
    // The menu may open under the mouse, and a move over its frame handled late takes
    // back the arrow keys' selection: the mouse rests beside the menu first.
    RECT menu_rect;
    ASSERT_TRUE(::GetWindowRect(menu, &menu_rect));
    const bool room_right = menu_rect.right + 40 < ::GetSystemMetrics(SM_CXSCREEN);
    const POINT beside{room_right ? menu_rect.right + 40 : menu_rect.left - 40, menu_rect.top + 5};
    // The open menu holds the pointer: the move goes through the display.
    ASSERT_TRUE(MovePointerOfDisplayTo(beside)) << "the mouse did not come beside the menu";
    program->WaitForIdle();
    for (int i = 0; i < entry; ++i) PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(menu); }));
  }
  // The save dialog that "&Speichern..." shows, and the name it proposes.
  HWND WaitForSaveDialog() { return WaitForTopLevel(program->Id(), "#32770"); }
  static std::string FileNameField(HWND dialog) {
    HWND field = ::GetDlgItem(dialog, 0x47C);
    return field ? EditText(field) : std::string("(no field)");
  }
  // Types a name into the dialog's file-name field over what it holds, and presses Return.
  void TypeFileName(HWND dialog, const std::string& name) {
    ASSERT_TRUE(BringToFront(dialog));
    PressKey(VK_END);
    PressKey(VK_HOME, {VK_SHIFT});
    TypeText(name);
    ASSERT_TRUE(WaitUntil([&] { return FileNameField(dialog) == name; })) << FileNameField(dialog);
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); })) << "save dialog still open";
  }
  // The folders of the temporary directory that a process of the program made for opened
  // parts.
  static std::vector<std::string> PartFolders(DWORD process) {
    const std::string temp = IncludeTrailingPathDelimiter(GetTempDir());
    std::vector<std::string> folders;
    for (const TSearchRec& f : FindFiles(temp + "Parlox-" + std::to_string(process) + "-*", faAnyFile)) {
      if (f.Attr & faDirectory) folders.push_back(temp + f.Name);
    }
    return folders;
  }
  // The path of the one part the process has opened, written whole; empty when none came.
  std::string WaitForOpenedPart(DWORD process) {
    std::string part;
    WaitUntil([&] {
      std::vector<std::string> folders = PartFolders(process);
      part = folders.size() == 1 ? folders[0] + "\\daten.bin" : std::string();
      return !part.empty() && FileSizeOf(part) == static_cast<int64_t>(AttachmentBytes().size());
    }, 10000);
    program->WaitForIdle();
    return part;
  }
  void CloseViewer(HWND viewer) {
    ::PostMessageW(viewer, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(viewer); }));
  }

  TScratch scratch;
  std::unique_ptr<ScriptPeer> pop3;
};

}  // namespace

// A received plain mail opens from the list by a double-click: header lines, no MIME tree,
// and a page that shows the text (with "<" and "&" as characters) in the panel. Its source
// shows from the header list's menu, and the tree's menu shows an empty source page.
TEST_F(MessageViewer, DoubleClickOpensPlainMail) {
  FetchMails({kPlainMail, kHtmlMail});
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  HWND header = Child(viewer, "ListBox");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(ListBoxTexts(header), (std::vector<std::string>{"Subject: Klartext", "Date: Mon, 1 Jan 2024 10:00:00 +0100",
                                                            "From: eva@example.test", "To: otto@example.test",
                                                            "X-Mailer: Driven 1.0"}));
  EXPECT_EQ(TreeCount(viewer), 0);
  HWND page = nullptr;
  WaitUntil([&] { return (page = PageWindow(viewer)) != nullptr; });
  ASSERT_NE(page, nullptr) << "no page";
  RECT client;
  ::GetClientRect(page, &client);
  ASSERT_TRUE(WaitUntil([&] { return ScreenImage(page, client).Ink(0, 0, client.right, 40); }, 10000)) << "no text";
  // Three short lines: the fourth line's place stays empty.
  EXPECT_FALSE(ScreenImage(page, client).Ink(0, 80, client.right, client.bottom));
  Shot("viewer-plain");

  // "&Source anzeigen" from the header list's menu: the raw mail in the source page. It
  // is chosen by its letter: the menu shows under the mouse, and the move that the system
  // makes of it when handled late takes back a selection made with the arrow keys.
  ASSERT_TRUE(BringToFront(viewer));
  ClickClient(header, {20, 8}, MouseButton::Right);
  ASSERT_NE(WaitForTopLevel(program->Id(), "#32768"), nullptr) << "no pop-up menu";
  program->WaitForIdle();
  PressKey('S');
  HWND memo = Child(viewer, "Edit");
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return EditText(memo).find("Schreib an <user@example.org>") != std::string::npos; },
                        10000))
      << EditText(memo);
  ASSERT_TRUE(::IsWindowVisible(memo));

  // Back on the page, the tree's "&Source zeigen" with no part in the tree to select: the
  // source page shows, empty.
  HWND tabs = Child(viewer, "SysTabControl32");
  ASSERT_NE(tabs, nullptr);
  RECT html_tab = TabItemRect(tabs, 0);
  ClickClient(tabs, {(html_tab.left + html_tab.right) / 2, (html_tab.top + html_tab.bottom) / 2});
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(memo) && ::IsWindowVisible(page); })) << "no page";
  HWND tree = Child(viewer, "SysTreeView32");
  ASSERT_NE(tree, nullptr);
  // The header list's menu may still be on its way out.
  ASSERT_TRUE(WaitUntil([&] { return TopLevelWindows(program->Id(), "#32768").empty(); })) << "a menu stays open";
  program->WaitForIdle();
  ASSERT_TRUE(BringToFront(viewer));
  ClickClient(tree, {20, 10}, MouseButton::Right);
  ChooseInMenu(3);
  bool shown = WaitUntil([&] { return ::IsWindowVisible(memo) && EditText(memo).empty(); });
  Shot("viewer-source-of-no-part");
  EXPECT_TRUE(shown) << "visible " << ::IsWindowVisible(memo) << ", text: " << EditText(memo);
  CloseViewer(viewer);
}

// An HTML mail (multipart/alternative) through the list's menu "&Lesen...": the tree
// shows its parts, the page its HTML part.
TEST_F(MessageViewer, MenuOpensHtmlMailWithItsParts) {
  FetchMails({kPlainMail, kHtmlMail});
  RECT item = ListBoxItemRect(mails, 1);
  ASSERT_TRUE(BringToFront(main));
  ClickClient(mails, {(item.left + item.right) / 2, (item.top + item.bottom) / 2}, MouseButton::Right);
  ASSERT_NE(WaitForTopLevel(program->Id(), "#32768"), nullptr) << "no pop-up menu";
  program->WaitForIdle();
  PressKeys({VK_DOWN, VK_RETURN});
  HWND viewer = WaitForTopLevel(program->Id(), "ParloxForm", "Nachricht betrachten");
  ASSERT_NE(viewer, nullptr);
  program->WaitForIdle();
  EXPECT_EQ(TreeCount(viewer), 3);
  EXPECT_EQ(ListBoxTexts(Child(viewer, "ListBox")).back(), "ContentType: multipart");
  HWND page = nullptr;
  WaitUntil([&] { return (page = PageWindow(viewer)) != nullptr; });
  ASSERT_NE(page, nullptr);
  RECT client;
  ::GetClientRect(page, &client);
  // The heading is large: ink well below the first text line's height. A busy machine
  // may show the page late, or another window over it for a moment.
  bool inked = WaitUntil(
      [&] {
        if (::GetForegroundWindow() != viewer) ::SetForegroundWindow(viewer);
        return ScreenImage(page, client).Ink(0, 0, client.right, 60);
      },
      30000);
  if (!inked) Shot("viewer-html-no-ink");
  ASSERT_TRUE(inked) << "no heading on the page";
  Shot("viewer-html");
  CloseViewer(viewer);
  EXPECT_TRUE(::IsWindow(main));
}

// "&Speichern..." on an attachment: the dialog proposes the part's name, and the file
// typed there gets exactly the decoded bytes. Cancel writes nothing; a name that cannot
// be written gives an error that names it and leaves the old file as it was; a part
// without a name proposes "*.*".
TEST_F(MessageViewer, SavePartWritesItsDecodedBytes) {
  FetchMails({AttachmentMail()});
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  ASSERT_EQ(TreeCount(viewer), 5);
  TScratch target;
  Shot("viewer-multipart");

  ChooseForPart(viewer, "daten.bin", 1);
  HWND dialog = WaitForSaveDialog();
  ASSERT_NE(dialog, nullptr) << "no save dialog";
  EXPECT_EQ(FileNameField(dialog), "daten.bin");
  Shot("viewer-save-dialog");
  TypeFileName(dialog, target / "kopie.bin");
  ASSERT_TRUE(WaitUntil([&] { return FileExists(target / "kopie.bin"); }));
  program->WaitForIdle();
  EXPECT_EQ(ReadBytes(target / "kopie.bin"), AttachmentBytes());
  EXPECT_EQ(target.Files(), std::vector<std::string>{"kopie.bin"});

  // Cancel: nothing new anywhere.
  ChooseForPart(viewer, "daten.bin", 1, true);
  dialog = WaitForSaveDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(BringToFront(dialog));
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  program->WaitForIdle();
  EXPECT_EQ(target.Files(), std::vector<std::string>{"kopie.bin"});

  // Names that exist and cannot be written: a write-protected file, and one another
  // program holds open. An error names the file; it keeps its bytes, and no temporary
  // file stays behind.
  for (bool protect : {true, false}) {
    SCOPED_TRACE(protect ? "write-protected" : "held open");
    std::string name = target / (protect ? "geschuetzt.bin" : "offen.bin");
    WriteBytes(name, "alt");
    std::unique_ptr<TFileStream> held;
    if (protect) {
      ASSERT_TRUE(::SetFileAttributesW(ToWide(name).c_str(), FILE_ATTRIBUTE_READONLY));
    } else {
      held = std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareExclusive);
    }
    ChooseForPart(viewer, "daten.bin", 1);
    dialog = WaitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    TypeFileName(dialog, name);
    MessageBox error = WaitForMessageBox();
    ASSERT_NE(error.window, nullptr) << "no error";
    EXPECT_NE(error.text.find("\"" + name + "\""), std::string::npos) << error.text;
    Confirm(error);
    held.reset();
    ::SetFileAttributesW(ToWide(name).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(name), "alt");
  }
  EXPECT_EQ(target.Files(), (std::vector<std::string>{"geschuetzt.bin", "kopie.bin", "offen.bin"}));

  // A text part has no name.
  ChooseForPart(viewer, "text/plain", 1);
  dialog = WaitForSaveDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FileNameField(dialog), "*.*");
  ASSERT_TRUE(BringToFront(dialog));
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  CloseViewer(viewer);
}

// The tree's other commands: "&Source zeigen" shows a part's body still encoded in the
// source page; "&Öffnen..." on a part without a name says so and writes nothing.
TEST_F(MessageViewer, TreeMenuShowsSourceAndRefusesUnnamedParts) {
  FetchMails({AttachmentMail()});
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  HWND memo = Child(viewer, "Edit");
  ASSERT_NE(memo, nullptr);

  ChooseForPart(viewer, "daten.bin", 3);
  std::string first_line = Base64Lines(AttachmentBytes()).substr(0, 76);
  ASSERT_TRUE(WaitUntil([&] { return EditText(memo).rfind(first_line + "\r\n", 0) == 0; })) << EditText(memo);
  EXPECT_TRUE(::IsWindowVisible(memo));

  std::vector<std::string> spool_before = scratch.Files();
  ChooseForPart(viewer, "text/html", 2);
  MessageBox box = WaitForMessageBox();
  ASSERT_NE(box.window, nullptr) << "no message";
  EXPECT_EQ(box.text, "Dieser MIME-Teil ist kein Dateianhang");
  Confirm(box);
  EXPECT_EQ(scratch.Files(), spool_before);
  CloseViewer(viewer);
}

namespace {

// The words of a text, one blank between them: a page's text as selecting copies it
// breaks lines as the page's layout does.
std::string Words(const std::string& text) {
  std::string words;
  for (char c : text) {
    bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    if (!blank) {
      words += c;
    } else if (!words.empty() && words.back() != ' ') {
      words += ' ';
    }
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

// One mail a body: the words of its page in the program's code page.
struct CharsetMail {
  const char* name;
  std::string mail;
  std::string page;
};

std::vector<CharsetMail> CharsetMails() {
  const std::string head = "Date: Thu, 4 Jan 2024 10:00:00 +0100\r\nMIME-Version: 1.0\r\n";
  return {
      {"utf-8",
       "From: =?utf-8?q?J=C3=BCrgen?= <j@example.test>\r\nSubject: =?utf-8?q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=\r\n" +
           head + "Content-Type: multipart/alternative; boundary=\"A\"\r\n\r\n"
           "--A\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
           "Stra\xC3\x9F" "e\r\n"
           "--A\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
           "<p>Gr=C3=BC=C3=9Fe aus M=C3=BCnchen</p><p>Stra=C3=9Fe, =C3=84pfel ... 10 =E2=82=AC</p>\r\n--A--\r\n",
       "Gr\xFC\xDF" "e aus M\xFCnchen Stra\xDF" "e, \xC4pfel ... 10 \x80"},
      {"utf-8 plain",
       "From: eva@example.test\r\nSubject: UTF-8\r\n" + head +
           "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
           "Stra\xC3\x9F" "e, \xC3\x84pfel ... 10 \xE2\x82\xAC\r\n\xE4\xB8\xAD\xE6\x96\x87 <b>\r\n",
       "Stra\xDF" "e, \xC4pfel ... 10 \x80 ?? <b>"},
      {"iso-8859-1",
       "From: eva@example.test\r\nSubject: Latin-1\r\n" + head +
           "Content-Type: text/plain; charset=ISO-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
           "Gr=FC=DFe aus M=FCnchen\r\n",
       "Gr\xFC\xDF" "e aus M\xFCnchen"},
      {"windows-1252",
       "From: eva@example.test\r\nSubject: Windows-1252\r\n" + head +
           "Content-Type: text/plain; charset=windows-1252\r\n\r\n\x84" "Anf\xFChrung\x93 kostet 10 \x80\r\n",
       "\x84" "Anf\xFChrung\x93 kostet 10 \x80"},
      {"meta only",
       "From: eva@example.test\r\nSubject: Meta\r\n" + head + "Content-Type: text/html\r\n\r\n"
           "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"
           "<body>M\xC3\xBCnchen \xD0\x9F\xD1\x80\xD0\xB8</body></html>\r\n",
       "M\xFCnchen ???"},
  };
}

}  // namespace

// Mails in other charsets than the program's code page: the list and the header list show
// subject and sender with their encoded words decoded, the page the text in its characters
// (read back through the page's selection), characters the code page lacks as "?".
TEST_F(MessageViewer, MailsShowInTheirOwnCharacters) {
  std::vector<CharsetMail> cases = CharsetMails();
  std::vector<std::string> mails;
  for (const CharsetMail& c : cases) mails.push_back(c.mail);
  FetchMails(mails);
  Shot("main-list-charsets");
  std::string entry = ListBoxTexts(mails_list()).at(0);
  EXPECT_EQ(entry.substr(entry.find('\x02') + 1, entry.find('\x04') - entry.find('\x02') - 1),
            "Gr\xFC\xDF" "e aus M\xFCnchen\x03J\xFCrgen <j@example.test>");
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    HWND viewer = OpenEntry(static_cast<int>(i));
    ASSERT_NE(viewer, nullptr) << "no viewer";
    if (i == 0) {
      std::vector<std::string> header = ListBoxTexts(Child(viewer, "ListBox"));
      ASSERT_GE(header.size(), 3u);
      EXPECT_EQ(header[0], "Subject: Gr\xFC\xDF" "e aus M\xFCnchen");
      EXPECT_EQ(header[2], "From: J\xFCrgen <j@example.test>");
    }
    HWND page = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (page = PageWindow(viewer)) != nullptr; }, 10000)) << "no page";
    RECT client;
    ::GetClientRect(page, &client);
    ASSERT_TRUE(WaitUntil([&] { return ScreenImage(page, client).Ink(0, 0, client.right, 40); }, 10000)) << "no text";
    if (i == 0) Shot("viewer-charsets");
    // The whole page selected with the mouse and copied with Ctrl+C.
    EmptyTheClipboard();
    ASSERT_TRUE(BringToFront(viewer));
    POINT from{1, 1}, to{client.right - 2, client.bottom - 2};
    ::ClientToScreen(page, &from);
    ::ClientToScreen(page, &to);
    DragMouse(from, to);
    ASSERT_TRUE(WaitUntil([&] {
      PressKey('C', {VK_CONTROL});
      return !ClipboardText().empty();
    }, 10000)) << "nothing copied";
    EXPECT_EQ(Words(ClipboardText()), cases[i].page);
    CloseViewer(viewer);
  }
}

// Subjects in encoded words, read back from the received-mail list: B and Q, underscores,
// adjacent words joined (a character split across two of them too), words between plain
// text, any charset Windows knows; a character Windows-1252 lacks shows as one "?"; broken
// words and unknown charsets stand as written.
TEST_F(MessageViewer, EncodedWordsInTheMailList) {
  const std::pair<const char*, const char*> cases[] = {
      {"=?iso-8859-1?B?R3L832U=?=", "Gr\xFC\xDF" "e"},
      {"=?UTF-8?Q?Stra=C3=9Fe_und_=C3=84pfel?=", "Stra\xDF" "e und \xC4pfel"},
      {"=?utf-8?q?Gr=C3=BC?= =?utf-8?q?=C3=9Fe?=", "Gr\xFC\xDF" "e"},
      {"=?utf-8?q?M=C3?= =?utf-8?q?=BCnchen?=", "M\xFCnchen"},
      {"Re: =?utf-8?q?J=C3=BCrgen?= und =?iso-8859-15?q?=A4?=", "Re: J\xFCrgen und \x80"},
      {"=?koi8-r?b?8NLJ18XU?=", "??????"},
      {"=?utf-8?b?8J+YgA==?= =?utf-8?q?=E4=B8=AD?=", "??"},
      {"=?utf-8?q?a=ZZ?= =?utf-8?b?Y!Jj?=", "=?utf-8?q?a=ZZ?= =?utf-8?b?Y!Jj?="},
      {"=?x-unbekannt?q?Gr=FC=DFe?=", "=?x-unbekannt?q?Gr=FC=DFe?="},
  };
  std::vector<std::string> mails;
  for (const auto& [subject, shown] : cases) {
    mails.push_back("From: eva@example.test\r\nSubject: " + std::string(subject) +
                    "\r\nDate: Fri, 5 Jan 2024 10:00:00 +0100\r\n\r\nText\r\n");
  }
  FetchMails(mails);
  std::vector<std::string> entries = ListBoxTexts(mails_list());
  ASSERT_EQ(entries.size(), std::size(cases));
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i];
    size_t subject = entry.find('\x02'), sender = entry.find('\x03');
    ASSERT_TRUE(subject != std::string::npos && sender != std::string::npos) << entry;
    EXPECT_EQ(entry.substr(subject + 1, sender - subject - 1), cases[i].second) << cases[i].first;
  }
}

// A form in a mail: its submit button asks for a page the viewer does not give out, so
// the user gets an error naming the address, and the mail stays shown.
TEST_F(MessageViewer, FormInAMailSubmitsNowhere) {
  FetchMails({"From: eva@example.test\r\nSubject: Formular\r\nMIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n"
              "<form action=\"http://example.org/senden\"><input name=\"wer\" value=\"ich\">"
              "<input type=\"submit\" value=\"Abschicken\"></form>\r\n"});
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  HWND button = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (HWND b : Children(viewer, "Button")) {
      if (WindowText(b) == "Abschicken" && ::IsWindowVisible(b)) button = b;
    }
    return button != nullptr;
  }, 10000)) << "no submit button";
  RECT r;
  ::GetClientRect(button, &r);
  ASSERT_TRUE(BringToFront(viewer));
  ClickClient(button, {r.right / 2, r.bottom / 2});
  MessageBox error = WaitForMessageBox(10000);
  ASSERT_NE(error.window, nullptr) << "no error";
  EXPECT_NE(error.text.find("http://example.org/senden?wer=ich"), std::string::npos) << error.text;
  Shot("viewer-form-error");
  Confirm(error);
  EXPECT_TRUE(::IsWindowVisible(button));
  CloseViewer(viewer);
}

// "&Öffnen..." writes the part into a folder of the program's own in the temporary
// directory; closing the viewer removes the folder. A part the opened program still holds
// keeps its folder past the viewer and the program's end; the next start removes it.
TEST_F(MessageViewer, OpenedPartsLeaveNoFolderBehind) {
  FetchMails({AttachmentMail()});
  const DWORD first_process = program->Id();
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  ChooseForPart(viewer, "daten.bin", 2);
  std::string part = WaitForOpenedPart(first_process);
  ASSERT_FALSE(part.empty()) << "no part written";
  EXPECT_EQ(ReadBytes(part), AttachmentBytes());
  Shot("viewer-opened-part");
  CloseViewer(viewer);
  program->WaitForIdle();
  EXPECT_TRUE(PartFolders(first_process).empty());

  // Held open, as the program it was opened with may hold it.
  viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  ChooseForPart(viewer, "daten.bin", 2);
  part = WaitForOpenedPart(first_process);
  ASSERT_FALSE(part.empty()) << "no part written";
  auto held = std::make_unique<TFileStream>(part, fmOpenRead | fmShareDenyWrite);
  CloseViewer(viewer);
  program->WaitForIdle();
  EXPECT_TRUE(FileExists(part));
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(program->WaitForExit(15000)) << "the program did not end";
  EXPECT_TRUE(FileExists(part));
  held.reset();
  Start();
  EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(ExtractFileDir(part)); })) << part;
}

namespace {

std::string HtmlMail(const std::string& subject, const std::string& page) {
  return "From: eva@example.test\r\nSubject: " + subject +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n" + page + "\r\n";
}

// While it lives, parlox.exe started meanwhile fills the memory it frees with a pattern
// (the heap's free check, a global flag of the program's image options): memory used after
// it was freed then makes the program fail at once instead of passing unseen.
class HeapFreeCheck {
 public:
  HeapFreeCheck() {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kOptions, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      ADD_FAILURE() << "the image options cannot be set";
      return;
    }
    const DWORD free_check = 0x20;  // FLG_HEAP_ENABLE_FREE_CHECK
    ::RegSetValueExW(key, L"GlobalFlag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&free_check), sizeof(free_check));
    ::RegCloseKey(key);
  }
  ~HeapFreeCheck() { ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kOptions, L"GlobalFlag"); }
  HeapFreeCheck(const HeapFreeCheck&) = delete;
  HeapFreeCheck& operator=(const HeapFreeCheck&) = delete;

 private:
  static constexpr const wchar_t* kOptions =
      L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\parlox.exe";
};

// The visible child windows of `parent`, from left to right.
std::vector<HWND> VisibleChildrenLeftToRight(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::IsWindowVisible(child)) children.push_back(child);
  }
  auto left = [](HWND window) {
    RECT r;
    ::GetWindowRect(window, &r);
    return r.left;
  };
  std::sort(children.begin(), children.end(), [&](HWND a, HWND b) { return left(a) < left(b); });
  return children;
}

}  // namespace

// The viewer of a mail with IFRAMEs is closed while its page loads: the close comes as
// soon as the page's window is there, while the frames of the IFRAMEs are being made (each
// made frame let pending messages through, and the viewer was freed under the load). The
// viewer goes once its page is whole, the program answers, and the mail opens again.
TEST_F(MessageViewer, ViewerClosedWhileItsFramesLoad) {
  HeapFreeCheck free_check;
  std::string page = "<p>Rahmen</p>";
  for (int i = 0; i < 70; ++i) page += "<iframe src=\"message\" width=30 height=20></iframe>";
  FetchMails({HtmlMail("Rahmen", page)});
  RECT item = ListBoxItemRect(mails, 0);
  POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(BringToFront(main));
    ClickClient(mails, middle);
    ClickClient(mails, middle);
    HWND viewer = nullptr;
    DWORD start = ::GetTickCount();
    while (viewer == nullptr && ::GetTickCount() - start < 10000) {
      std::vector<HWND> windows = TopLevelWindows(program->Id(), "ParloxForm", "Nachricht betrachten");
      if (!windows.empty()) viewer = windows.front();
    }
    ASSERT_NE(viewer, nullptr) << "no viewer";
    // The page's window comes before the IFRAMEs' frames: the close is queued at once.
    while (ViewerPageWindow(viewer) == nullptr && ::IsWindow(viewer) && ::GetTickCount() - start < 10000) ::Sleep(1);
    ASSERT_NE(ViewerPageWindow(viewer), nullptr) << "no page";
    ::PostMessageW(viewer, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(viewer); }, 15000)) << "the viewer stays";
    ASSERT_TRUE(program->Running()) << "the program ended";
    DWORD_PTR answer = 0;
    ASSERT_NE(::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0u)
        << "the main window does not answer";
  }
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  HWND shown = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (shown = PageWindow(viewer)) != nullptr; }, 10000));
  RECT client;
  ::GetClientRect(shown, &client);
  EXPECT_TRUE(WaitUntil([&] { return ScreenImage(shown, client).Ink(0, 0, client.right, 40); }, 10000)) << "no text";
  Shot("viewer-iframes");
  CloseViewer(viewer);
  EXPECT_TRUE(program->Running());
}

// A mail that starts with 200 hidden inputs shows the fields after them.
TEST_F(MessageViewer, HiddenInputsLeaveTheWindowsToTheVisibleFields) {
  std::string page = "<form action=\"http://example.org/x\">";
  for (int i = 0; i < 200; ++i) page += "<input type=hidden name=\"h" + std::to_string(i) + "\" value=\"v\">";
  page += "<p>Name: <input name=\"wer\" value=\"sichtbar\"> <input type=submit value=\"Abschicken\"></p></form>";
  FetchMails({HtmlMail("Versteckt", page)});
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  HWND field = nullptr, button = nullptr;
  bool shown = WaitUntil(
      [&] {
        for (HWND e : Children(viewer, "Edit")) {
          if (::IsWindowVisible(e) && EditText(e) == "sichtbar") field = e;
        }
        for (HWND b : Children(viewer, "Button")) {
          if (::IsWindowVisible(b) && WindowText(b) == "Abschicken") button = b;
        }
        return field != nullptr && button != nullptr;
      },
      10000);
  Shot("viewer-hidden-inputs");
  EXPECT_TRUE(shown) << "field " << (field != nullptr) << ", button " << (button != nullptr);
  CloseViewer(viewer);
}

// A form in a mail as its writer wrote it: the buttons and the field show the characters
// of their entities ("Zur&uuml;cksetzen" an umlaut, "&amp;" an "&" without access key), a
// list of SIZE=3 shows three whole rows; typed over, the field comes back with Reset.
TEST_F(MessageViewer, FormFieldsShowTheirTextsAndRows) {
  FetchMails({HtmlMail("Bestellung",
                       "<form action=\"http://example.org/x\"><p>Name: <input name=\"wer\" value=\"M&uuml;ller\"> "
                       "<select name=\"farbe\" multiple size=3><option>rot<option>gr&uuml;n<option>blau<option>gelb"
                       "<option>wei&szlig;</select></p><p><input type=submit value=\"Fragen &amp; Antworten\"> "
                       "<input type=reset value=\"Zur&uuml;cksetzen\"></p></form>")});
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  HWND field = nullptr, list = nullptr, submit = nullptr, reset = nullptr;
  bool shown = WaitUntil(
      [&] {
        for (HWND e : Children(viewer, "Edit")) {
          if (::IsWindowVisible(e) && EditText(e) == "M\xFCller") field = e;
        }
        for (HWND l : Children(viewer, "ListBox")) {
          if (::IsWindowVisible(l) && ListBoxCount(l) == 5) list = l;
        }
        for (HWND b : Children(viewer, "Button")) {
          if (!::IsWindowVisible(b)) continue;
          if (WindowText(b) == "Fragen && Antworten") submit = b;
          if (WindowText(b) == "Zur\xFC" "cksetzen") reset = b;
        }
        return field != nullptr && list != nullptr && submit != nullptr && reset != nullptr;
      },
      10000);
  program->WaitForIdle();
  Shot("viewer-form-texts");
  ASSERT_TRUE(shown) << "field " << (field != nullptr) << ", list " << (list != nullptr) << ", submit "
                     << (submit != nullptr) << ", reset " << (reset != nullptr);
  const int item = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  RECT client;
  ::GetClientRect(list, &client);
  EXPECT_EQ(client.bottom, 3 * item);

  ASSERT_TRUE(BringToFront(viewer));
  RECT r;
  ::GetClientRect(field, &r);
  ClickClient(field, {r.right / 2, r.bottom / 2});
  PressKey(VK_END);
  PressKey(VK_HOME, {VK_SHIFT});
  TypeText("Eva");
  ASSERT_TRUE(WaitUntil([&] { return EditText(field) == "Eva"; })) << EditText(field);
  ::GetClientRect(reset, &r);
  ClickClient(reset, {r.right / 2, r.bottom / 2});
  EXPECT_TRUE(WaitUntil([&] { return EditText(field) == "M\xFCller"; })) << EditText(field);
  CloseViewer(viewer);
}

// A FRAMESET mail: the frame with FRAMEBORDER 4 has a single border of 4 pixels in the
// window-frame colour on every side, the one with FRAMEBORDER 0 none.
TEST_F(MessageViewer, FramesetMailShowsItsFrameBorders) {
  FetchMails({HtmlMail("Rahmen", "<frameset cols=\"50%,50%\"><frame src=\"message\" frameborder=4>"
                                 "<frame src=\"message\" frameborder=0></frameset>")});
  HWND viewer = OpenEntry(0);
  ASSERT_NE(viewer, nullptr) << "no viewer";
  std::vector<HWND> frames;
  ASSERT_TRUE(WaitUntil(
      [&] {
        HWND frameset = PageWindow(viewer);
        if (frameset != nullptr) frames = VisibleChildrenLeftToRight(frameset);
        return frames.size() == 2;
      },
      10000))
      << frames.size() << " frames";
  ASSERT_TRUE(BringToFront(viewer));
  program->WaitForIdle();
  ::Sleep(300);  // only for the pixels: the display shows what was painted
  Shot("viewer-frameset");
  const COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME), face = ::GetSysColor(COLOR_BTNFACE);
  ASSERT_NE(frame, face);
  RECT left_client, right_client;
  ::GetClientRect(frames[0], &left_client);
  ::GetClientRect(frames[1], &right_client);
  ScreenImage left(frames[0], left_client), right(frames[1], right_client);
  const int w = left_client.right, h = left_client.bottom;
  ASSERT_GT(w, 20);
  ASSERT_GT(h, 20);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(left.Pixel(i, h / 2), frame) << "left side " << i;
    EXPECT_EQ(left.Pixel(w - 1 - i, h / 2), frame) << "right side " << i;
    EXPECT_EQ(left.Pixel(w / 2, i), frame) << "top side " << i;
    EXPECT_EQ(left.Pixel(w / 2, h - 1 - i), frame) << "bottom side " << i;
  }
  EXPECT_EQ(left.Pixel(4, h / 2), face);
  EXPECT_EQ(left.Pixel(w / 2, 4), face);
  EXPECT_EQ(right.Pixel(0, right_client.bottom / 2), face);
  EXPECT_EQ(right.Pixel(right_client.right / 2, 0), face);
  CloseViewer(viewer);
}

namespace {

// The bounds of the pixels of one colour (empty when there is none).
RECT ColourBounds(const ScreenImage& image, COLORREF colour) {
  RECT bounds{image.Width(), image.Height(), 0, 0};
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.Pixel(x, y) != colour) continue;
      bounds = {std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y), std::max<LONG>(bounds.right, x + 1),
                std::max<LONG>(bounds.bottom, y + 1)};
    }
  }
  return bounds.left < bounds.right ? bounds : RECT{};
}

// The bounds of the pixels that differ between two pictures of the same place.
RECT ChangedBounds(const ScreenImage& before, const ScreenImage& after) {
  RECT bounds{before.Width(), before.Height(), 0, 0};
  for (int y = 0; y < before.Height(); ++y) {
    for (int x = 0; x < before.Width(); ++x) {
      if (before.Pixel(x, y) == after.Pixel(x, y)) continue;
      bounds = {std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y), std::max<LONG>(bounds.right, x + 1),
                std::max<LONG>(bounds.bottom, y + 1)};
    }
  }
  return bounds.left < bounds.right ? bounds : RECT{};
}

// An empty `inner` lies in every rectangle.
bool Holds(const RECT& outer, const RECT& inner) {
  if (inner.left >= inner.right) return true;
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The rows of text lines: runs of rows that hold dark pixels, from the top.
std::vector<std::pair<int, int>> InkLines(const ScreenImage& image) {
  std::vector<std::pair<int, int>> lines;
  for (int y = 0; y < image.Height(); ++y) {
    if (!image.Ink(0, y, image.Width(), y + 1)) continue;
    if (!lines.empty() && lines.back().second == y) {
      lines.back().second = y + 1;
    } else {
      lines.push_back({y, y + 1});
    }
  }
  return lines;
}

// The leftmost and rightmost columns with dark pixels in rows [top, bottom).
std::pair<int, int> InkColumns(const ScreenImage& image, int top, int bottom) {
  int left = image.Width(), right = 0;
  for (int x = 0; x < image.Width(); ++x) {
    if (!image.Ink(x, top, x + 1, bottom)) continue;
    left = std::min(left, x);
    right = x + 1;
  }
  return {left, right};
}

}  // namespace

class MessageViewerSelection : public MessageViewer {
 protected:
  // Opens the mail at `index` and waits until its page shows text; the page's window.
  HWND OpenPage(int index, HWND& viewer) {
    viewer = OpenEntry(index);
    if (viewer == nullptr) return nullptr;
    HWND page = nullptr;
    if (!WaitUntil([&] { return (page = PageWindow(viewer)) != nullptr; }, 10000)) return nullptr;
    RECT client;
    ::GetClientRect(page, &client);
    if (!WaitUntil([&] { return ScreenImage(page, client).Ink(0, 0, client.right, client.bottom); }, 10000)) return nullptr;
    if (!BringToFront(viewer)) return nullptr;
    program->WaitForIdle();
    ::Sleep(300);  // only for the pixels: the display shows what was painted
    return page;
  }
  // Drags with the mouse from one point of the page to another; `during` receives the
  // page as it shows while the button is still down at the end.
  void DragOnPage(HWND page, POINT from, POINT to, std::unique_ptr<ScreenImage>* during = nullptr) {
    RECT client;
    ::GetClientRect(page, &client);
    ::ClientToScreen(page, &from);
    ::ClientToScreen(page, &to);
    DragMouse(from, to, 10, [&] {
      if (during == nullptr) return;
      program->WaitForIdle();
      ::Sleep(200);
      *during = std::make_unique<ScreenImage>(page, client);
    });
    program->WaitForIdle();
    ::Sleep(200);
  }
  std::string CopyWithCtrlC() {
    EmptyTheClipboard();
    WaitUntil([&] {
      PressKey('C', {VK_CONTROL});
      return !ClipboardText().empty();
    }, 5000);
    return ClipboardText();
  }
};

// A drag inside a table cell of a mail with a paragraph above the table (the table in the
// BODY, and in a quote) highlights that cell's words, while the button is down and after:
// every pixel that changes lies in that cell, and the cell's words change. Ctrl+C copies
// those words.
TEST_F(MessageViewerSelection, DragInsideATableCellHighlightsThatCell) {
  const std::string table =
      "<table border=1 cellpadding=8><tr><td bgcolor=#ffff80>Zelle eins<br>noch mehr Worte</td>"
      "<td bgcolor=#80ff80>Nachbarzelle daneben</td></tr></table>";
  const std::string above = "<p>Ein Absatz steht &uuml;ber der Tabelle.</p>", below = "<p>Text nach der Tabelle</p>";
  FetchMails({HtmlMail("Tabelle", above + table + below),
              HtmlMail("Zitat", above + "<blockquote>" + table + "</blockquote>" + below)});
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "in the BODY" : "in a quote");
    HWND viewer = nullptr;
    HWND page = OpenPage(i, viewer);
    ASSERT_NE(page, nullptr) << "no page";
    RECT client;
    ::GetClientRect(page, &client);
    ScreenImage before(page, client);
    const RECT cell = ColourBounds(before, RGB(255, 255, 128));
    ASSERT_GT(cell.right - cell.left, 20) << "no yellow cell";
    ASSERT_GT(cell.bottom - cell.top, 20) << "no yellow cell";
    std::unique_ptr<ScreenImage> during;
    DragOnPage(page, {cell.left + 3, cell.top + 3}, {cell.right - 4, cell.bottom - 4}, &during);
    Shot(i == 0 ? "viewer-cell-selected" : "viewer-cell-in-quote-selected");
    ScreenImage after(page, client);
    ASSERT_NE(during, nullptr);
    for (const ScreenImage* shown : {during.get(), &after}) {
      const RECT changed = ChangedBounds(before, *shown);
      EXPECT_TRUE(Holds(cell, changed)) << "changed " << RectText(changed) << ", cell " << RectText(cell);
      // Inverted cell colour round the words.
      EXPECT_NE(ColourBounds(*shown, RGB(0, 0, 127)).right, 0) << "nothing highlighted in the cell";
    }
    EXPECT_EQ(Words(CopyWithCtrlC()), "Zelle eins noch mehr Worte");
    CloseViewer(viewer);
  }
}

// A drag that starts in the page margin, left of a paragraph's first word, highlights the
// lines it passes (and those only), and Ctrl+C copies the same words.
TEST_F(MessageViewerSelection, DragFromTheMarginHighlightsTheLinesItPasses) {
  FetchMails({HtmlMail("Rand", "<p>erste Zeile des Absatzes<br>zweite Zeile hier<br>dritte Zeile dort</p>")});
  HWND viewer = nullptr;
  HWND page = OpenPage(0, viewer);
  ASSERT_NE(page, nullptr) << "no page";
  RECT client;
  ::GetClientRect(page, &client);
  ScreenImage before(page, client);
  const std::vector<std::pair<int, int>> lines = InkLines(before);
  ASSERT_EQ(lines.size(), 3u);
  const auto [first_left, first_right] = InkColumns(before, lines[0].first, lines[0].second);
  const int second_right = InkColumns(before, lines[1].first, lines[1].second).second;
  // The page's text starts after a margin of 10 pixels: the drag starts one pixel left of
  // the first word.
  constexpr int kMargin = 10;
  ASSERT_GE(first_left, kMargin);
  ASSERT_LE(first_left, kMargin + 1);
  std::unique_ptr<ScreenImage> during;
  DragOnPage(page, {kMargin - 1, (lines[0].first + lines[0].second) / 2},
             {second_right + 6, (lines[1].first + lines[1].second) / 2}, &during);
  Shot("viewer-margin-drag");
  ScreenImage after(page, client);
  ASSERT_NE(during, nullptr);
  for (const ScreenImage* shown : {during.get(), &after}) {
    const RECT changed = ChangedBounds(before, *shown);
    // The first two lines, from their first word to their ends; the third line stays.
    EXPECT_LE(changed.top, lines[0].first) << RectText(changed);
    EXPECT_GE(changed.bottom, lines[1].second) << RectText(changed);
    EXPECT_LT(changed.bottom, lines[2].first) << RectText(changed);
    EXPECT_LE(changed.left, first_left) << RectText(changed);
    EXPECT_GE(changed.right, std::max(first_right, second_right)) << RectText(changed);
  }
  EXPECT_EQ(Words(CopyWithCtrlC()), "erste Zeile des Absatzes zweite Zeile hier");
  CloseViewer(viewer);
}

// A drag over the whole page of a mail with tables whose cells span rows (the position
// column of an invoice), and Ctrl+C: every cell's words are copied, in the rows' order.
TEST_F(MessageViewerSelection, DragOverTablesWithRowSpansCopiesEveryCell) {
  FetchMails({HtmlMail("Rechnung",
                       "<table border=1><tr><td rowspan=2>AAAA<td>BBBB<tr><td>CCCC<td>DDDD</table>"
                       "<table border=1>"
                       "<tr><td rowspan=2>1</td><td>Schrauben</td><td>4,50</td></tr>"
                       "<tr><td>100 St&uuml;ck</td><td>je 0,045</td><td>netto</td></tr>"
                       "<tr><td rowspan=2>2</td><td>Muttern</td><td>3,20</td></tr>"
                       "<tr><td>50 St&uuml;ck</td><td>je 0,064</td><td>brutto</td></tr></table>")});
  HWND viewer = nullptr;
  HWND page = OpenPage(0, viewer);
  ASSERT_NE(page, nullptr) << "no page";
  RECT client;
  ::GetClientRect(page, &client);
  DragOnPage(page, {1, 1}, {client.right - 2, client.bottom - 2});
  Shot("viewer-row-spans-selected");
  EXPECT_EQ(Words(CopyWithCtrlC()),
            "AAAA BBBB CCCC DDDD 1 Schrauben 4,50 100 St\xFC" "ck je 0,045 netto 2 Muttern 3,20 50 St\xFC" "ck je 0,064 brutto");
  CloseViewer(viewer);
}

// A drag over a mail with a table inside a list item, a picture and a raised word in a line,
// and Ctrl+C: the table's cells come once, where the table stands, and the words of one
// line stay on one line.
TEST_F(MessageViewerSelection, CopyKeepsListTablesAndLinesInPlace) {
  FetchMails({HtmlMail("Liste", "<ul><li>Punkt eins<table border=1><tr><td>Zelle links<td>rechts</table>"
                                "nach der Tabelle<li>Punkt zwei</ul>"
                                "<p>vorne <img width=20 height=40> Bild und<sup>hoch</sup> fertig</p>")});
  HWND viewer = nullptr;
  HWND page = OpenPage(0, viewer);
  ASSERT_NE(page, nullptr) << "no page";
  RECT client;
  ::GetClientRect(page, &client);
  Shot("viewer-list-table");
  DragOnPage(page, {1, 1}, {client.right - 2, client.bottom - 2});
  Shot("viewer-list-table-selected");
  EXPECT_EQ(CopyWithCtrlC(),
            "Punkt eins\r\nZelle links\trechts\r\nnach der Tabelle\r\nPunkt zwei\r\nvorne  Bild undhoch fertig");
  CloseViewer(viewer);
}
