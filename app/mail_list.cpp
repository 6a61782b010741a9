// The received-mail list: two-line items, opening and deleting a spooled mail.
#include <cmath>

#include "app/main_form.h"
#include "app/view_message_form.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "net/charsets.h"

namespace {
// The text before the first `separator`, which is dropped with it. A missing separator
// counts as found at position 0: the field is empty and nothing is dropped.
std::string CutField(std::string& text, char separator) {
  // Cutting "a\x02b" at \x02 finds position 2, returns "a" and leaves "b". Without the separator
  // Pos gives 0, so Copy gets a length of -1 and Delete a count of 0.
  int position = Pos(std::string(1, separator), text);
  std::string field = Copy(text, 1, position - 1);
  Delete(text, 1, position);
  return field;
}
}  // namespace

// An entry is path, \x01, date, \x02, subject, \x03, sender, \x04, size. Subject and sender are
// decoded; the rest and the separators are kept, because LogListDrawItem and SelectedMailPath
// split the entry by them. Once one separator is missing, npos is passed down the chain and the
// entry comes back unchanged.
std::string MainFrm::ShownMailEntry(std::string_view entry) {
  size_t date = entry.find('\x01');
  size_t subject = date == std::string_view::npos ? date : entry.find('\x02', date + 1);
  size_t sender = subject == std::string_view::npos ? subject : entry.find('\x03', subject + 1);
  size_t size = sender == std::string_view::npos ? sender : entry.find('\x04', sender + 1);
  if (size == std::string_view::npos) return std::string(entry);
  return std::string(entry.substr(0, subject + 1)) +
         IpMsg::DecodeHeaderText(entry.substr(subject + 1, sender - subject - 1)) + '\x03' +
         IpMsg::DecodeHeaderText(entry.substr(sender + 1, size - sender - 1)) + std::string(entry.substr(size));
}

void TFormMain::LogListDrawItem(TObject*, int index, RECT rect, TOwnerDrawState state) {
  TCanvas& canvas = LogList->Canvas();
  canvas.Font.SetColor(clWindowText);
  canvas.Brush.SetColor((state & odSelected) ? clActiveBorder : static_cast<TColor>(0xFFFFFF));
  canvas.FillRect(rect);
  std::string text = LogList->Items()[index];
  // Drops the path, which is not shown. The cuts must follow the order of the fields, as each one
  // shortens the text for the next.
  CutField(text, '\x01');
  std::string date = CutField(text, '\x02');
  canvas.TextOut(rect.left + 2, rect.top + 2, date);
  std::string subject = CutField(text, '\x03');
  canvas.TextOut(rect.left + 2, rect.bottom - canvas.TextHeight(subject) - 4, subject);
  std::string sender = CutField(text, '\x04');
  // The sender column starts at the item's width divided by 2.7: at 100 for an item 270 wide.
  canvas.TextOut(static_cast<int>(std::nearbyint((rect.right - rect.left) / 2.7)), rect.top + 2, sender);
  // What is left after the four cuts is the size; "0" is not shown.
  if (text != "0") {
    std::string label = " (" + text + ")";
    canvas.TextOut(rect.right - canvas.TextWidth(label) - 2, rect.bottom - canvas.TextHeight(label) - 8, label);
  }
  canvas.MoveTo(rect.right, rect.bottom - 1);
  canvas.LineTo(rect.left, rect.bottom - 1);
}

// Needs a selected item: both callers test ItemIndex first.
std::string TFormMain::SelectedMailPath() const {
  int index = LogList->ItemIndex();
  std::string text = LogList->Items()[index];
  return Copy(text, 1, Pos("\x01", text) - 1);
}

void TFormMain::LogListDblClick(TObject*) {
  // Nothing selected: nothing to open.
  if (LogList->ItemIndex() < 0) return;
  // Modeless: the viewer frees itself when it is closed.
  auto* viewer = new TFormViewMessage(Application);
  viewer->LoadMessage(SelectedMailPath());
}

void TFormMain::MsgLoeschenClick(TObject*) {
  int index = LogList->ItemIndex();
  if (index < 0) return;
  DeleteFile(SelectedMailPath());  // a failure to delete is ignored
  // The row goes last, since SelectedMailPath reads the path from it.
  LogList->Items().Delete(index);
}

void TFormMain::MailPopupPopup(TObject*) {
  POINT cursor;
  ::GetCursorPos(&cursor);
  POINT p = LogList->ScreenToClient(cursor);
  int index = LogList->ItemAtPos(p, true);
  // Selects the item under the pointer, so that the menu acts on what was clicked. Past the last
  // item the index is -1, which clears the selection and disables both menu entries.
  LogList->SetItemIndex(index);
  bool selected = LogList->ItemIndex() >= 0;
  MsgLesen->SetEnabled(selected);
  MsgLoeschen->SetEnabled(selected);
}
