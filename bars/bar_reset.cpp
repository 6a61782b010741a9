// Resetting a bar to the design of its form: the form resource of the owner form's class
// is read into a temporary form that holds only the manager's part.
#include <set>

#include "bars/bar.h"
#include "bars/manager.h"
#include "bars/sub_items.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/cursors.h"
#include "framework/format.h"
#include "framework/resstrings.h"
#include "framework/strings.h"

namespace {

bool g_resetting = false;
bool g_reading_template = false;

// Sets a flag for the scope (restored also when an exception leaves it).
class FlagScope {
 public:
  // Keeps the value found, not false, so a scope nested in another leaves the flag set for the
  // outer one.
  explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// Leaves out each assignment whose name starts with "On", also inside the item lists of collection
// values. The handlers belong to the owner form's class, which the temporary form is not.
void DropEventLines(std::vector<TFormAssignment>& assignments) {
  std::vector<TFormAssignment> kept;
  for (TFormAssignment& assignment : assignments) {
    if (StartsText("On", assignment.name)) continue;
    for (auto& item : assignment.value.items) DropEventLines(item);
    kept.push_back(std::move(assignment));
  }
  assignments = std::move(kept);
}

void DropEvents(TFormObject& object) {
  DropEventLines(object.assignments);
  for (TFormObject& child : object.children) DropEvents(child);
}

// Names go in as lower case, so lookups in the set must lower their key too. The object itself
// counts, not just its children.
void CollectNames(const TFormObject& object, std::set<std::string>& names) {
  names.insert(LowerCase(object.name));
  for (const TFormObject& child : object.children) CollectNames(child, names);
}

// References to components outside the part (image lists, dock sites, popup menus of the
// form) are left out: the part is read on its own.
void DropOutsideReferences(std::vector<TFormAssignment>& assignments, const std::set<std::string>& outside) {
  std::vector<TFormAssignment> kept;
  for (TFormAssignment& assignment : assignments) {
    if (assignment.value.kind == TFormValue::kIdent && outside.count(LowerCase(assignment.value.text))) continue;
    for (auto& item : assignment.value.items) DropOutsideReferences(item, outside);
    kept.push_back(std::move(assignment));
  }
  assignments = std::move(kept);
}

void DropOutsideReferences(TFormObject& object, const std::set<std::string>& outside) {
  DropOutsideReferences(object.assignments, outside);
  for (TFormObject& child : object.children) DropOutsideReferences(child, outside);
}

// Depth first; both name and class must match, and the starting object itself is not tested. The
// result points into the tree passed in, so it is valid only as long as that tree is.
const TFormObject* FindObject(const TFormObject& object, const std::string& name) {
  for (const TFormObject& child : object.children) {
    if (SameText(child.name, name) && SameText(child.class_name, "TdxBarManager")) return &child;
    if (const TFormObject* found = FindObject(child, name)) return found;
  }
  return nullptr;
}

// The template form is as large as the designed one (its first two size values), so that
// bars that fill their rows lay out as designed.
void KeepFormSize(const TFormObject& designed, TFormObject& root) {
  for (const TFormAssignment& assignment : designed.assignments) {
    // The count is that of the root's whole list, so the root must come in without assignments.
    // With Width, Height and ClientWidth stored in that order, the first two are copied and the
    // third ends the loop.
    if (root.assignments.size() == 2) break;
    for (const char* name : {"Width", "Height", "ClientWidth", "ClientHeight"}) {
      if (assignment.name == name) root.assignments.push_back(assignment);
    }
  }
}

// The sub-items of the links get the links of their designed twins, down the sub-menus.
void ResetSubItems(TdxBarItemLinks& links, TComponent& designed_form, std::set<const TdxBarItem*>& done) {
  for (int i = 0; i < links.Count(); ++i) {
    auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(links.Items(i)->Item());
    // Each sub-item is handled once. This also ends the recursion when a sub-menu leads back to
    // itself.
    if (!sub_item || !done.insert(sub_item).second) continue;
    auto* twin = dynamic_cast<TCustomdxBarSubItem*>(designed_form.FindComponent(sub_item->Name()));
    // A sub-item with no namesake in the design keeps its links, and its sub-menus are not visited
    // from here.
    if (!twin) continue;
    sub_item->ItemLinks().Assign(twin->ItemLinks());
    sub_item->ItemLinks().CopyRecentFlags(twin->ItemLinks());
    // Goes down after the assignment, so the walk follows the links just taken over rather than
    // the old ones.
    ResetSubItems(sub_item->ItemLinks(), designed_form, done);
  }
}

}  // namespace

bool TdxBarManager::ResettingBars() { return g_resetting; }
bool TdxBarManager::ReadingResetTemplate() { return g_reading_template; }

std::unique_ptr<TCustomForm> TdxBarManager::ReadDesignedBarsFromFormResource() {
  if (!owner_form_) return nullptr;
  std::string class_name = owner_form_->ClassName();
  std::string text;
  try {
    text = LoadFormResourceText(class_name);
  } catch (const Exception&) {
    return nullptr;  // the class has no stored definition
  }
  TCursorScope hourglass(crHourGlass);
  TFormObject designed;
  try {
    designed = ParseFormText(text, class_name);
  } catch (const Exception&) {
    return nullptr;
  }
  const TFormObject* part = FindObject(designed, Name());
  if (!part) return nullptr;
  TFormObject root;
  root.name = "TempForm";
  root.class_name = "TdxBarTempForm";
  KeepFormSize(designed, root);
  // A copy goes into the root, so the filtering below leaves `designed` whole for collecting the
  // names.
  root.children.push_back(*part);
  DropEvents(root);
  std::set<std::string> all, inside, outside;
  CollectNames(designed, all);
  CollectNames(*part, inside);
  // Outside is all names minus those of the part. With Form1, ImageList1, BarManager1 and a
  // Button1 inside the manager, it holds form1 and imagelist1, so a property naming ImageList1 is
  // dropped and one naming Button1 stays.
  for (const std::string& name : all) {
    if (!inside.count(name)) outside.insert(name);
  }
  DropOutsideReferences(root, outside);
  auto form = std::make_unique<TdxBarTempForm>(nullptr);
  // Declared before the read so that ReadingResetTemplate() is true while the components are
  // created and loaded; it drops back on return or on an exception.
  FlagScope reading(g_reading_template);
  ReadFormDescription(*form, "TdxBarTempForm", root, nullptr);
  if (auto* manager = dynamic_cast<TdxBarManager*>(form->FindComponent(Name()))) {
    // The temporary manager must not store its bars over the user's saved ones.
    manager->StoreInRegistry = false;
    manager->StoreInIniFile = false;
  }
  return form;
}

// Returns false, with the bar untouched and no before or after call made, when the design cannot
// be read or has no bar at this index. `form` owns the designed bars, so it has to live until the
// last links are copied.
bool TdxBar::ResetFromDesign() {
  TdxBarManager* manager = BarManager();
  if (!manager) return false;
  std::unique_ptr<TCustomForm> form = manager->ReadDesignedBarsFromFormResource();
  if (!form) return false;
  auto* designed_manager = dynamic_cast<TdxBarManager*>(form->FindComponent(manager->Name()));
  // Bars are paired by position, not by name: with three designed bars, the bar at index 3 has no
  // counterpart and is not reset.
  if (!designed_manager || Index() >= designed_manager->Bars().Count()) return false;
  TdxBar* designed = designed_manager->Bars().Items(Index());
  manager->BarBeforeReset(this);
  std::set<const TdxBarItem*> done;
  if (manager->UseFullReset) {
    // The order of the locals matters, as they are undone in reverse: first the resetting flag,
    // then the visibility, and the manager's lock last, so the bar is shown again while the
    // manager is still locked.
    TdxBarManagerLockScope lock(manager);
    bool was_visible = visible_;
    struct RestoreVisible {
      TdxBar* bar;
      bool visible;
      // An exception leaving a destructor would end the program, so one from showing the bar is
      // swallowed here.
      ~RestoreVisible() {
        try {
          bar->SetVisible(visible);
        } catch (...) {
        }
      }
    } restore{this, was_visible};
    SetVisible(false);
    FlagScope resetting(g_resetting);
    Assign(*designed);
    item_links_->CopyRecentFlags(designed->ItemLinks());
    ResetSubItems(*item_links_, *form, done);
  } else {
    // The earlier lock state is put back rather than cleared, so a bar its caller had already
    // locked stays locked.
    bool locked = lock_update_;
    struct RestoreLock {
      TdxBar* bar;
      bool locked;
      ~RestoreLock() { bar->SetLockUpdate(locked); }
    } restore{this, locked};
    SetLockUpdate(true);
    FlagScope resetting(g_resetting);
    // This way only the links are taken over; the bar's other properties stay as they are, unlike
    // the full reset above.
    item_links_->Assign(designed->ItemLinks());
    item_links_->CopyRecentFlags(designed->ItemLinks());
    ResetSubItems(*item_links_, *form, done);
  }
  manager->BarAfterReset(this);
  return true;
}

void TdxBar::Reset() {
  TdxBarManager* manager = BarManager();
  std::string text = StringReplace(LoadResString(dxbar_strings::kResetToolbarConfirm), "%s", caption_, 0);
  std::string title = Application ? Application->Title : std::string();
  HWND parent = manager ? manager->DialogParentWindow() : nullptr;
  // Without a manager the box has no parent window. Any answer but OK, closing the box included,
  // leaves the bar alone.
  int answer = ::MessageBoxW(parent, ToWide(text).c_str(), ToWide(title).c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION);
  if (answer == IDOK) ResetFromDesign();
}
