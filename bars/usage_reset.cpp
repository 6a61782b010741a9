// Resetting the usage data: every link takes the most-recently-used flag its design gives
// it (the links themselves stay as the user made them).
#include "bars/bar.h"
#include "bars/manager.h"
#include "bars/sub_items.h"
#include "framework/application.h"
#include "framework/resstrings.h"
#include "framework/strings.h"

namespace {

// Pairs links by position up to the shorter list: with five links against three designed ones, the
// first three take the design's flags and the last two keep theirs.
void CopyFlags(TdxBarItemLinks& links, TdxBarItemLinks& designed) {
  for (int j = 0; j < links.Count() && j < designed.Count(); ++j) {
    links.Items(j)->SetMostRecentlyUsed(designed.Items(j)->MostRecentlyUsed());
  }
}

}  // namespace

// Reads the design into a temporary form, whose manager is found by this manager's name, and
// copies flags from it. Without the form or that manager, nothing changes.
void TdxBarManager::ResetUsageDataFromDesign() {
  bool locked = lock_update_;
  SetLockUpdate(true);
  // Puts the former lock state back on every return. The exception is swallowed because one
  // leaving a destructor would end the program. Being declared before `form`, it runs after the
  // form is destroyed.
  struct Restore {
    TdxBarManager* manager;
    bool locked;
    ~Restore() {
      try {
        manager->SetLockUpdate(locked);
      } catch (...) {
      }
    }
  } restore{this, locked};
  std::unique_ptr<TCustomForm> form = ReadDesignedBarsFromFormResource();
  if (!form) return;
  auto* designed = dynamic_cast<TdxBarManager*>(form->FindComponent(Name()));
  if (!designed) return;
  for (int i = 0; i < ItemCount(); ++i) {
    auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(Items(i));
    if (!sub_item || sub_item->Name().empty()) continue;
    // Sub-items are matched by name, so unnamed ones are skipped above; bars are matched by index
    // below.
    auto* twin = dynamic_cast<TCustomdxBarSubItem*>(form->FindComponent(sub_item->Name()));
    if (twin) CopyFlags(sub_item->ItemLinks(), twin->ItemLinks());
  }
  for (int i = 0; i < bars_->Count() && i < designed->Bars().Count(); ++i) {
    CopyFlags(bars_->Items(i)->ItemLinks(), designed->Bars().Items(i)->ItemLinks());
  }
}

void TdxBarManager::ResetUsageData() {
  std::string title = Application ? Application->Title : std::string();
  // The second button, No, is the default, so pressing Enter at once resets nothing.
  int answer = ::MessageBoxW(DialogParentWindow(), ToWide(LoadResString(dxbar_strings::kResetUsageDataConfirm)).c_str(),
                             ToWide(title).c_str(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
  if (answer == IDYES) ResetUsageDataFromDesign();
}
