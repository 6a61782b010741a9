/*
 * Ties a drop-down list to a dialer: dropping down refills the items from the dialer's phonebook,
 * and a choice is written back as its entry name. The tie is a plain pointer on each side with no
 * ownership, so Notification and the destructor clear them when one component goes away.
 */
#include "net/ras_entry_combo.h"

#include "net/ip_utils.h"
#include "net/ras_dialer.h"

TIpRasEntryComboBox::TIpRasEntryComboBox(TComponent* owner) : TComboBox(owner) {
  SetStyle(TComboBoxStyle::csDropDownList);
  // The owner's other components hear of it now that it is one (see Notification).
  AnnounceToOwner();
}

TIpRasEntryComboBox::~TIpRasEntryComboBox() {
  // A dialer that has meanwhile been given another list keeps that one.
  if (ras_dialer_ && ras_dialer_->EntryNameCbx() == this) ras_dialer_->SetEntryNameCbx(nullptr);
}

std::string TIpRasEntryComboBox::Version() const { return IpUtils::GetVersionString(); }

void TIpRasEntryComboBox::FillList() {
  if (!ras_dialer_ || (ComponentState() & csDesigning) != 0) return;
  // The list redraws again also when RAS fails (a missing library raises).
  TControlItemsUpdate update(Items());
  Items().Clear();
  TStringList names;
  ras_dialer_->ListPhonebookEntries(&names);
  Items().AddStrings(names);
}

void TIpRasEntryComboBox::DropDown() {
  FillList();
  if (OnDropDown) OnDropDown(this);
}

void TIpRasEntryComboBox::Change() {
  if (ras_dialer_ && (ComponentState() & csDesigning) == 0) ras_dialer_->SetEntryName(Text());
  if (OnChange) OnChange(this);
}

void TIpRasEntryComboBox::CNCommand(WORD code) {
  if (code == CBN_DROPDOWN) {
    DropDown();
    return;
  }
  if (code == CBN_SELCHANGE) {
    const int index = ItemIndex();
    if (index >= 0) SetItemIndex(index);
    // OnSelect comes before Change, so its handler still finds the dialer's previous EntryName.
    if (OnSelect) OnSelect(this);
    Change();
    return;
  }
  TComboBox::CNCommand(code);
}

void TIpRasEntryComboBox::SetCtl3D(bool value) {
  ctl3d_ = value;
  ParentCtl3D = false;
}

void TIpRasEntryComboBox::SetItemHeight(int height) {
  if (height > 0) item_height_ = height;
}

void TIpRasEntryComboBox::Dispatch(TMessage& message) {
  // The low word of LParam is the hit-test code: outside the client area, or with crDefault, the
  // inherited handling chooses the cursor.
  if (message.Msg == WM_SETCURSOR && Cursor != crDefault && LOWORD(message.LParam) == HTCLIENT) {
    ::SetCursor(ScreenCursor(Cursor));
    message.Result = TRUE;
    return;
  }
  TComboBox::Dispatch(message);
}

void TIpRasEntryComboBox::Notification(TComponent* component, TOperation operation) {
  TComboBox::Notification(component, operation);
  if (operation == TOperation::opInsert) {
    auto* dialer = dynamic_cast<TIpRasDialer*>(component);
    // Paired only while both ends are free, so a second dialer or list joining the owner does not
    // replace an existing pairing.
    if (dialer && !ras_dialer_ && !dialer->EntryNameCbx()) {
      ras_dialer_ = dialer;
      dialer->SetEntryNameCbx(this);
    }
  } else if (component && component == ras_dialer_) {
    ras_dialer_ = nullptr;
  }
}
