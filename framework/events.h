// Event properties: method references whose first argument is the sender.
// Two events compare equal when they call the same method of the same object
// (or the same plain function); an empty event compares equal only to an empty one.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <utility>

template <class... Args>
class TEvent {
 public:
  TEvent() = default;
  TEvent(std::nullptr_t) {}

  // A method of an object: TEvent<TObject*>(this, &TFormMain::BarButtonStartClick).
  template <class C>
  TEvent(C* object, void (C::*method)(Args...))
      : call_([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); }),
        object_(object),
        type_(&typeid(method)) {
    static_assert(sizeof(method) <= sizeof(identity_));
    std::memcpy(identity_.data(), &method, sizeof(method));
  }

  // A plain procedure (the engine's session callbacks are of this kind).
  TEvent(void (*procedure)(Args...))
      : call_(procedure), type_(&typeid(procedure)) {
    std::memcpy(identity_.data(), &procedure, sizeof(procedure));
  }

  // Any callable; never equal to another event but itself.
  static TEvent FromCallable(std::function<void(Args...)> callable) {
    TEvent e;
    e.call_ = std::move(callable);
    e.serial_ = ++NextSerial();
    return e;
  }

  explicit operator bool() const { return static_cast<bool>(call_); }
  bool Assigned() const { return static_cast<bool>(call_); }

  void operator()(Args... args) const {
    if (call_) call_(std::forward<Args>(args)...);
  }

  // The object the method belongs to (nullptr for procedures and callables).
  const void* Object() const { return object_; }

  friend bool operator==(const TEvent& a, const TEvent& b) {
    if (!a.call_ || !b.call_) return !a.call_ && !b.call_;
    if (a.serial_ != 0 || b.serial_ != 0) return a.serial_ == b.serial_;
    return a.object_ == b.object_ && a.type_ != nullptr && b.type_ != nullptr &&
           *a.type_ == *b.type_ && a.identity_ == b.identity_;
  }

 private:
  static unsigned long& NextSerial() {
    static unsigned long serial = 0;
    return serial;
  }

  std::function<void(Args...)> call_;
  const void* object_ = nullptr;
  const std::type_info* type_ = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> identity_{};
  unsigned long serial_ = 0;
};

class TObject;
using TNotifyEvent = TEvent<TObject*>;
