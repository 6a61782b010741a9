// The object model: root object, persistent objects, components with owners.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "events.h"
#include "exceptions.h"

struct TMessage {
  unsigned int Msg = 0;
  uintptr_t WParam = 0;  // WPARAM
  intptr_t LParam = 0;   // LPARAM
  intptr_t Result = 0;   // LRESULT
};

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The class name without namespace ("TIpClient"); used by debug logs and the form reader.
  virtual std::string ClassName() const;

  // Message dispatch for objects behind a window (see TUtilityWindow): a class
  // handles the messages it knows and passes the rest to its base class's Dispatch;
  // what no class handles reaches DefaultHandler.
  virtual void Dispatch(TMessage& message) { DefaultHandler(message); }
  // Result 0; for a message that came through a utility window, the system's default
  // handling (DefWindowProc) and its result.
  virtual void DefaultHandler(TMessage& message);
};

class TPersistent : public TObject {
 public:
  // Copies Source's published state; the default raises EConvertError
  // "Cannot assign a <Source class> to a <this class>".
  virtual void Assign(const TPersistent& source);

 protected:
  virtual void AssignTo(TPersistent& dest) const;
};

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
};

class TBasicAction;

// A component is owned by its Owner: the owner frees what it owns, in reverse order
// of insertion. Components are created with new and an owner, or held by unique_ptr
// when they have none.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  // Raises EComponentError "A component named %s already exists" on a clash
  // among the owner's components (names compare without regard to case).
  void SetName(const std::string& name);
  intptr_t Tag = 0;

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;  // EListError out of range
  TComponent* FindComponent(const std::string& name) const;

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  // Asks to be told (Notification opRemove) when component is freed, even if not owned.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  unsigned ComponentState() const { return state_; }
  bool IsLoading() const { return (state_ & csLoading) != 0; }
  bool IsDestroying() const { return (state_ & csDestroying) != 0; }
  void SetLoading(bool loading);

  // Called after a form resource has set every property of the component.
  virtual void Loaded();
  // Offered an action that looks for a target (a hint action, for one); true when the
  // component handled it. Nothing is handled here.
  virtual bool ExecuteAction(TBasicAction* action);

 protected:
  virtual void Notification(TComponent* component, TOperation operation);
  void Destroying() { state_ |= csDestroying; }
  // The insert notice TComponent's constructor sends reaches the owner's components
  // while the new one is still only a TComponent. A descendant that others link to by
  // its class calls this at the end of its constructor to send the notice again.
  void AnnounceToOwner();
  // Points a link to another component at `component`, moving the free notice from the
  // old one to it.
  template <typename T>
  void ReplaceLink(T*& link, T* component) {
    if (link) link->RemoveFreeNotification(this);
    link = component;
    if (component) component->FreeNotification(this);
  }
  // Clears a link to a component being freed; true when it was that one.
  template <typename T>
  static bool DropLink(T*& link, const TComponent* freed) {
    if (link == nullptr || link != freed) return false;
    link = nullptr;
    return true;
  }

 private:
  void NotifyAll(TComponent* component, TOperation operation);

  TComponent* owner_ = nullptr;
  std::string name_;
  unsigned state_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> free_notifies_;
};

// Frees obj and sets the reference to nullptr first (FreeAndNil).
template <class T>
void FreeAndNil(T*& obj) {
  T* tmp = obj;
  obj = nullptr;
  delete tmp;
}
