/*
 * Holds the process-wide lists from which edit controls are put together: registered editors,
 * drop-downs, value holders and component classes, plus the listeners of broadcast messages. Each
 * list is a function-local static, built on first use, so registration does not depend on the
 * order in which source files are initialised. The Register functions append an item through its
 * collection's factory and then fill in its fields; the IsRegistered functions scan the same
 * collections by class name. Nothing here takes a lock, so callers have to keep registration,
 * lookup and broadcasting from overlapping between threads.
 */
#include "controls/dc_class_registry.h"

#include <algorithm>
#include <memory>

#include "framework/application.h"
#include "framework/strings.h"

namespace {

// A null name yields the handle of the process's executable, even when the calling code sits in a
// DLL.
HINSTANCE ThisModule() { return ::GetModuleHandleW(nullptr); }

// The first collection's constructor creates this list before that constructor finishes. Static
// objects are destroyed in reverse order, so the list outlives the static registries and their
// destructors can still reach it.
std::vector<TPackagedCollection*>& CollectionList() {
  static std::vector<TPackagedCollection*> list;
  return list;
}

template <class Item>
TCollection::Factory ItemFactory() {
  return [](TCollection* collection) -> TCollectionItem* { return new Item(collection); };
}

// The unchecked cast holds only if the collection was created with ItemFactory of the same Item.
template <class Item>
Item& Append(TPackagedCollection& collection) {
  return *static_cast<Item*>(collection.Add());
}

template <class Item>
Item& AppendForType(TPackagedCollection& collection, const std::string& type_name, uint16_t flags,
                    const std::string& qualifier) {
  Item& item = Append<Item>(collection);
  item.TypeName = type_name;
  item.Qualifier = qualifier;
  item.Flags = flags;
  return item;
}

template <class Item, class Pred>
bool AnyItem(TPackagedCollection& collection, Pred pred) {
  for (int i = 0; i < collection.Count(); ++i) {
    if (pred(*static_cast<Item*>(collection.Items(i)))) return true;
  }
  return false;
}

// A null class matches no name; popup registrations may carry one to say that the type has no
// drop-down.
bool SameClass(const TClassInfo* info, const std::string& name) { return info && SameText(info->name, name); }

TList& Listeners() {
  static TList list;
  return list;
}

}  // namespace

TPackagedCollectionItem::TPackagedCollectionItem(TCollection* collection)
    : TCollectionItem(collection), Instance(ThisModule()), ResourceInstance(ThisModule()) {}

TPackagedCollection::TPackagedCollection(Factory factory) : TCollection(std::move(factory)) {
  auto& list = CollectionList();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

TPackagedCollection::~TPackagedCollection() {
  auto& list = CollectionList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<TPackagedCollection*>& PackagedCollections() { return CollectionList(); }

TPackagedCollection& ClassItems() {
  static TPackagedCollection registry(ItemFactory<TClassItem>());
  return registry;
}
TPackagedCollection& PopupClasses() {
  static TPackagedCollection registry(ItemFactory<TPopupClassInfo>());
  return registry;
}
TPackagedCollection& EditClasses() {
  static TPackagedCollection registry(ItemFactory<TEditClassInfo>());
  return registry;
}
TPackagedCollection& EditSourceClasses() {
  static TPackagedCollection registry(ItemFactory<TEditSourceClassInfo>());
  return registry;
}

TPopupClassInfo& RegisterPopupClass(const std::string& type_name, uint16_t flags, const std::string& qualifier,
                                    const TClassInfo* popup_class) {
  auto& item = AppendForType<TPopupClassInfo>(PopupClasses(), type_name, flags, qualifier);
  item.PopupClass = popup_class;
  return item;
}

TEditClassInfo& RegisterEditClass(const std::string& type_name, uint16_t flags, const std::string& qualifier,
                                  const TClassInfo& edit_class) {
  auto& item = AppendForType<TEditClassInfo>(EditClasses(), type_name, flags, qualifier);
  item.EditClass = &edit_class;
  return item;
}

// Marks only the new item and leaves earlier defaults of the same type name as they are.
TEditClassInfo& RegisterDefaultEditClass(const std::string& type_name, uint16_t flags, const std::string& qualifier,
                                         const TClassInfo& edit_class) {
  TEditClassInfo& item = RegisterEditClass(type_name, flags, qualifier, edit_class);
  item.Default = true;
  return item;
}

TEditSourceClassInfo& RegisterEditSourceClass(const TClassInfo& source_class) {
  auto& item = Append<TEditSourceClassInfo>(EditSourceClasses());
  item.EditSourceClass = &source_class;
  return item;
}

bool IsRegisteredPopupClass(const std::string& class_name) {
  return AnyItem<TPopupClassInfo>(PopupClasses(), [&](auto& i) { return SameClass(i.PopupClass, class_name); });
}
bool IsRegisteredEditClass(const std::string& class_name) {
  return AnyItem<TEditClassInfo>(EditClasses(), [&](auto& i) { return SameClass(i.EditClass, class_name); });
}
bool IsRegisteredEditSourceClass(const std::string& class_name) {
  return AnyItem<TEditSourceClassInfo>(EditSourceClasses(),
                                       [&](auto& i) { return SameClass(i.EditSourceClass, class_name); });
}

// Keeps one item per class, compared by address. Flags add up and the first non-empty page stays:
// a class registered on "A" with flags 1 and later on "B" with flags 2 ends with flags 3 on page
// "A".
void RegisterLibraryClasses(const std::string& page, const std::vector<const TClassInfo*>& classes, uint8_t flags) {
  TPackagedCollection& items = ClassItems();
  for (const TClassInfo* info : classes) {
    TClassItem* found = nullptr;
    for (int i = 0; i < items.Count() && !found; ++i) {
      auto* item = static_cast<TClassItem*>(items.Items(i));
      if (item->ClassRef == info) found = item;
    }
    if (!found) found = &Append<TClassItem>(items);
    found->Flags |= flags;
    found->ClassRef = info;
    if (found->Page.empty()) found->Page = page;
  }
  // Sent once after the whole batch, even for an empty one; with stop false no listener can end
  // the walk.
  Broadcast(kClassesRegisteredMessage, 0, 0, false);
}

void RemoveModuleItems(TPackagedCollection& collection, HINSTANCE module) {
  // Walks backwards so that a deletion shifts only items already visited.
  for (int i = collection.Count() - 1; i >= 0; --i) {
    if (static_cast<TPackagedCollectionItem*>(collection.Items(i))->Instance == module) collection.Delete(i);
  }
}

void AddListener(TObject* listener) {
  // Removing first prevents a double entry. The listener moves to the end and is therefore the
  // first one Broadcast reaches.
  Listeners().Remove(listener);
  Listeners().Add(listener);
}

void RemoveListener(TObject* listener) { Listeners().Remove(listener); }
int ListenerCount() { return Listeners().Count(); }

bool Broadcast(UINT message, WPARAM wparam, LPARAM lparam, bool stop) {
  TMessage record{message, wparam, static_cast<intptr_t>(lparam), 0};
  TList& list = Listeners();
  for (int i = list.Count() - 1; i >= 0; --i) {
    // A listener may remove several entries while it handles the message. If five shrink to one
    // during the call at index 4, index 3 is out of range; i becomes 1, the loop lowers it to 0,
    // and the remaining listener is still called.
    if (i >= list.Count()) {
      i = list.Count();
      continue;
    }
    static_cast<TObject*>(list.Items(i))->Dispatch(record);
    if (stop && record.Result != 0) return false;
  }
  return true;
}

namespace {
// Measured once and then kept. A bitmap of 52 by 39 pixels gives a cell of 13 by 13, which is also
// the fallback when the bitmap cannot be loaded or queried.
SIZE CheckBoxCell() {
  static SIZE cell = [] {
    SIZE size{13, 13};
    HBITMAP bitmap = ::LoadBitmapW(nullptr, MAKEINTRESOURCEW(32759));  // OBM_CHECKBOXES
    if (!bitmap) return size;
    BITMAP info{};
    if (::GetObjectW(bitmap, sizeof(info), &info)) size = SIZE{info.bmWidth / 4, info.bmHeight / 3};
    ::DeleteObject(bitmap);
    return size;
  }();
  return cell;
}
}  // namespace

int CheckBoxSize() { return CheckBoxCell().cy; }
int CheckBoxWidth() { return CheckBoxCell().cx; }

TStringList& NamedObjects() {
  static TStringList list;
  list.OwnsObjects = true;
  return list;
}
