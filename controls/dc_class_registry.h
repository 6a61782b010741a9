// Registries of the edit-control library: which editor and drop-down classes edit which
// property type, which value holders exist, and the library's component classes; a
// listener list with message broadcast; the value holder of an edit control; and the
// size of the system's check box.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/form_reader_registry.h"
#include "framework/lists.h"

// A collection whose items remember the module that added them. Each one is listed in
// PackagedCollections() while it exists.
class TPackagedCollectionItem : public TCollectionItem {
 public:
  explicit TPackagedCollectionItem(TCollection* collection);
  HINSTANCE Instance = nullptr;          // the module whose code added the item
  HINSTANCE ResourceInstance = nullptr;  // the module holding its resources
};

class TPackagedCollection : public TCollection {
 public:
  explicit TPackagedCollection(Factory factory);
  ~TPackagedCollection() override;
};
const std::vector<TPackagedCollection*>& PackagedCollections();

class TClassItem : public TPackagedCollectionItem {
 public:
  using TPackagedCollectionItem::TPackagedCollectionItem;
  const TClassInfo* ClassRef = nullptr;
  uint8_t Flags = 0;
  std::string Page;
};

// A class that edits a property type: the type's name ("String", "TColor", ...) and a
// qualifier text tell registrations of one type apart.
class TTypeClassInfo : public TPackagedCollectionItem {
 public:
  using TPackagedCollectionItem::TPackagedCollectionItem;
  std::string TypeName;
  std::string Qualifier;
  uint16_t Flags = 0;
};

class TPopupClassInfo : public TTypeClassInfo {
 public:
  using TTypeClassInfo::TTypeClassInfo;
  const TClassInfo* PopupClass = nullptr;
};

class TEditClassInfo : public TTypeClassInfo {
 public:
  using TTypeClassInfo::TTypeClassInfo;
  const TClassInfo* EditClass = nullptr;
  bool Default = false;
};

class TEditSourceClassInfo : public TPackagedCollectionItem {
 public:
  using TPackagedCollectionItem::TPackagedCollectionItem;
  const TClassInfo* EditSourceClass = nullptr;
};

// The four registries, created on first use.
TPackagedCollection& ClassItems();
TPackagedCollection& PopupClasses();
TPackagedCollection& EditClasses();
TPackagedCollection& EditSourceClasses();

// Append a registration. The class must be known to the form reader's registry (the
// streaming system); the templates register it there first when it is not yet.
// A popup registration without a class (nullptr) says the type has no drop-down.
TPopupClassInfo& RegisterPopupClass(const std::string& type_name, uint16_t flags, const std::string& qualifier,
                                    const TClassInfo* popup_class);
TEditClassInfo& RegisterEditClass(const std::string& type_name, uint16_t flags, const std::string& qualifier,
                                  const TClassInfo& edit_class);
TEditClassInfo& RegisterDefaultEditClass(const std::string& type_name, uint16_t flags, const std::string& qualifier,
                                         const TClassInfo& edit_class);
TEditSourceClassInfo& RegisterEditSourceClass(const TClassInfo& source_class);

// The registered or newly registered form-reader class T named `name` (base B).
template <class T, class B>
const TClassInfo& StreamingClass(const std::string& name) {
  TClassRegistry& registry = TClassRegistry::Get();
  if (const TClassInfo* info = registry.FindClass(name)) return *info;
  return registry.Register<T, B>(name);
}

// Whether a class of that name is in the registry.
bool IsRegisteredPopupClass(const std::string& class_name);
bool IsRegisteredEditClass(const std::string& class_name);
bool IsRegisteredEditSourceClass(const std::string& class_name);

// Registers the classes on a component page with the flags; then broadcasts 2069.
void RegisterLibraryClasses(const std::string& page, const std::vector<const TClassInfo*>& classes, uint8_t flags);
constexpr UINT kClassesRegisteredMessage = 2069;
// Frees, from the last to the first, the items the module added.
void RemoveModuleItems(TPackagedCollection& collection, HINSTANCE module);

// Objects that receive broadcast messages through their Dispatch.
void AddListener(TObject* listener);  // never listed twice: moved to the end
void RemoveListener(TObject* listener);
int ListenerCount();
// Dispatches the message to the listeners from the last to the first (listeners may
// leave meanwhile). With stop, the first listener that sets a non-zero result ends the
// walk and the result is false; otherwise true.
bool Broadcast(UINT message, WPARAM wparam, LPARAM lparam, bool stop);

// The size of one cell of the system's check-box bitmap (four columns, three rows).
int CheckBoxSize();
int CheckBoxWidth();

// The value an edit control edits, kept apart from the control.
class TEditSource : public TComponent {
 public:
  explicit TEditSource(TComponent* owner) : TComponent(owner) {}
  virtual void GetValue(std::string& text) = 0;
  virtual void SetValue(const std::string& text) = 0;
};

// Keeps the text in a field of its own.
class TDummyEditSource : public TEditSource {
 public:
  explicit TDummyEditSource(TComponent* owner) : TEditSource(owner) {}
  void GetValue(std::string& text) override { text = value_; }
  void SetValue(const std::string& text) override { value_ = text; }

 private:
  std::string value_;
};

// Objects that live as long as the library (none in the program); freed at the end.
TStringList& NamedObjects();
