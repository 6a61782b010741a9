// The class registry of the form reader: class name -> factory, and per class the
// properties a form resource may set, with their setters. Properties are looked up along
// the chain of registered base classes. Values are converted from the resource's text:
// integers (colour names too), numbers with a fraction, strings, True/False, enumeration
// and set names, string lists, collections of items, references to other components of
// the form (resolved after the whole form is read) and event handlers (bound by name to
// the form's handlers).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "classes.h"
#include "exceptions.h"

PARLOX_DECLARE_EXCEPTION(EFormResourceError, Exception);

struct TFormAssignment;

// A value as written in a form resource.
struct TFormValue {
  enum Kind { kInteger, kString, kIdent, kSet, kList, kCollection, kBinary, kReal } kind = kInteger;
  int64_t integer = 0;
  double real = 0;                               // kReal
  std::string text;                              // kString, kIdent; kBinary: the bytes
  std::vector<std::string> names;                // kSet
  std::vector<TFormValue> list;                  // kList
  std::vector<std::vector<TFormAssignment>> items;  // kCollection: the items' assignments
  int line = 0;
};

struct TFormAssignment {
  std::string name;
  TFormValue value;
  int line = 0;
};

// What a setter may need beyond the value: the form's handlers and deferred references.
class TFormReadContext {
 public:
  virtual ~TFormReadContext() = default;
  // Raises EFormResourceError naming the form and the line.
  [[noreturn]] virtual void Fail(int line, const std::string& message) const = 0;
  // The handler of that name offered by the form (raises when there is none).
  virtual const std::any& Handler(const std::string& name, int line) const = 0;
  // Resolves a component name once the whole form is read.
  virtual void Defer(const std::string& name, int line, std::function<void(TComponent*)> apply) = 0;
  // Applies a collection item's assignments to an object.
  virtual void Apply(TPersistent& object, const std::vector<TFormAssignment>& assignments) = 0;
};

using TFormSetter = std::function<void(TPersistent&, const TFormValue&, TFormReadContext&)>;

// Names of an enumeration's values, in order.
class TEnumNames {
 public:
  template <class E>
  static void Register(std::vector<std::string> names) {
    Table()[std::type_index(typeid(E))] = std::move(names);
  }
  template <class E>
  static const std::vector<std::string>& Of() {
    auto it = Table().find(std::type_index(typeid(E)));
    static const std::vector<std::string> none;
    return it == Table().end() ? none : it->second;
  }

 private:
  static std::map<std::type_index, std::vector<std::string>>& Table();
};

// Bytes stored in a form resource, written { hex digits } (a picture's or an icon's data).
struct TFormData {
  std::string bytes;
};

namespace form_values {
int64_t Integer(const TFormValue& value, TFormReadContext& context);
double Real(const TFormValue& value, TFormReadContext& context);  // a number, with or without a fraction
TFormData Data(const TFormValue& value, TFormReadContext& context);
bool Boolean(const TFormValue& value, TFormReadContext& context);
std::string String(const TFormValue& value, TFormReadContext& context);
std::vector<std::string> Strings(const TFormValue& value, TFormReadContext& context);
int EnumIndex(const TFormValue& value, const std::vector<std::string>& names, TFormReadContext& context);
unsigned SetBits(const TFormValue& value, const std::vector<std::string>& names, TFormReadContext& context);

template <class V>
V Convert(const TFormValue& value, TFormReadContext& context) {
  if constexpr (std::is_same_v<V, bool>) {
    return Boolean(value, context);
  } else if constexpr (std::is_same_v<V, std::string>) {
    return String(value, context);
  } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
    return Strings(value, context);
  } else if constexpr (std::is_same_v<V, TFormData>) {
    return Data(value, context);
  } else if constexpr (std::is_floating_point_v<V>) {
    return static_cast<V>(Real(value, context));
  } else if constexpr (std::is_enum_v<V>) {
    return static_cast<V>(EnumIndex(value, TEnumNames::Of<V>(), context));
  } else {
    static_assert(std::is_integral_v<V>);
    int64_t v = Integer(value, context);
    if (v < static_cast<int64_t>(std::numeric_limits<V>::min()) || v > static_cast<int64_t>(std::numeric_limits<V>::max()))
      context.Fail(value.line, "value " + std::to_string(v) + " out of range");
    return static_cast<V>(v);
  }
}
}  // namespace form_values

// The object and value types of a setter lambda: [](T& object, V value) { ... }.
template <class F>
struct SetterTraits : SetterTraits<decltype(&F::operator())> {};
template <class C, class R, class T, class V>
struct SetterTraits<R (C::*)(T&, V) const> {
  using Object = T;
  using Value = std::decay_t<V>;
};
template <class C, class R, class T>
struct SetterTraits<R (C::*)(T&) const> {
  using Object = T;
  using Value = void;
};

class TClassInfo {
 public:
  using Factory = std::function<TComponent*(TComponent* owner)>;
  std::string name;
  const TClassInfo* parent = nullptr;
  Factory factory;  // empty for classes that are not created by the reader

  const TFormSetter* FindProperty(const std::string& property) const;

  // A plain property: setter(T& object, V value); the value is converted to V.
  template <class F>
  TClassInfo& Property(const std::string& property, F setter) {
    using T = typename SetterTraits<F>::Object;
    using V = typename SetterTraits<F>::Value;
    properties_[Key(property)] = [setter](TPersistent& object, const TFormValue& value, TFormReadContext& context) {
      setter(static_cast<T&>(object), form_values::Convert<V>(value, context));
    };
    return *this;
  }
  // A set property given by names (bit i for the i-th name): setter(T&, unsigned).
  template <class F>
  TClassInfo& Set(const std::string& property, std::vector<std::string> names, F setter) {
    using T = typename SetterTraits<F>::Object;
    properties_[Key(property)] = [setter, names](TPersistent& object, const TFormValue& value, TFormReadContext& context) {
      setter(static_cast<T&>(object), form_values::SetBits(value, names, context));
    };
    return *this;
  }
  // An event property bound to a form handler: setter(T&, EventType).
  template <class F>
  TClassInfo& Event(const std::string& property, F setter) {
    using T = typename SetterTraits<F>::Object;
    using E = typename SetterTraits<F>::Value;
    properties_[Key(property)] = [setter, property](TPersistent& object, const TFormValue& value,
                                                    TFormReadContext& context) {
      if (value.kind != TFormValue::kIdent) context.Fail(value.line, property + " needs a handler name");
      const std::any& handler = context.Handler(value.text, value.line);
      const E* typed = std::any_cast<E>(&handler);
      if (!typed) context.Fail(value.line, "handler '" + value.text + "' does not fit event " + property);
      setter(static_cast<T&>(object), *typed);
    };
    return *this;
  }
  // A reference to another component of the form: setter(T&, R*).
  template <class F>
  TClassInfo& Reference(const std::string& property, F setter) {
    using T = typename SetterTraits<F>::Object;
    using R = std::remove_pointer_t<typename SetterTraits<F>::Value>;
    properties_[Key(property)] = [setter, property](TPersistent& object, const TFormValue& value,
                                                    TFormReadContext& context) {
      if (value.kind != TFormValue::kIdent) context.Fail(value.line, property + " needs a component name");
      T* target = &static_cast<T&>(object);
      std::string name = value.text;
      int line = value.line;
      TFormReadContext* ctx = &context;
      context.Defer(name, line, [=](TComponent* component) {
        R* typed = dynamic_cast<R*>(component);
        if (!typed) ctx->Fail(line, "component '" + name + "' does not fit " + property);
        setter(*target, typed);
      });
    };
    return *this;
  }
  // A collection: add_item(T&) creates an item and returns it (a TPersistent*); the
  // item's own registered class gives its properties.
  template <class F>
  TClassInfo& Collection(const std::string& property, F add_item) {
    using T = typename SetterTraits<F>::Object;
    properties_[Key(property)] = [add_item, property](TPersistent& object, const TFormValue& value,
                                                      TFormReadContext& context) {
      if (value.kind != TFormValue::kCollection) context.Fail(value.line, property + " needs a list of items");
      for (const auto& assignments : value.items) {
        TPersistent* item = add_item(static_cast<T&>(object));
        context.Apply(*item, assignments);
      }
    };
    return *this;
  }
  // A property of a base class this class does not publish: forms cannot name it.
  TClassInfo& Unpublished(const std::string& property) {
    properties_[Key(property)] = nullptr;
    return *this;
  }
  // Any property with a setter of its own.
  TClassInfo& Raw(const std::string& property, TFormSetter setter) {
    properties_[Key(property)] = std::move(setter);
    return *this;
  }

 private:
  static std::string Key(const std::string& property);
  std::map<std::string, TFormSetter> properties_;
};

class TClassRegistry {
 public:
  // The registry, with the framework's classes registered on first use.
  static TClassRegistry& Get();

  // Registers T with its base class B (already registered, or void for a root).
  template <class T, class B>
  TClassInfo& Register(const std::string& name) {
    TClassInfo::Factory factory;
    if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*>) {
      factory = [](TComponent* owner) -> TComponent* { return new T(owner); };
    }
    return Add(name, std::type_index(typeid(T)), ParentOf<B>(), std::move(factory));
  }

  const TClassInfo* FindClass(const std::string& name) const;
  const TClassInfo* FindClass(const TPersistent& object) const;
  // Removes a class; forms can no longer name it (nothing happens for an unknown name).
  void Unregister(const std::string& name);
  // The classes with a factory whose names start with the prefix ("TForm", ...).
  std::vector<const TClassInfo*> Classes() const;

 private:
  template <class B>
  const TClassInfo* ParentOf() const {
    if constexpr (std::is_void_v<B>) {
      return nullptr;
    } else {
      return FindType(std::type_index(typeid(B)));
    }
  }
  const TClassInfo* FindType(std::type_index type) const;
  TClassInfo& Add(const std::string& name, std::type_index type, const TClassInfo* parent, TClassInfo::Factory factory);
  std::map<std::string, std::unique_ptr<TClassInfo>> by_name_;
  std::map<std::type_index, TClassInfo*> by_type_;
};

// Registers the framework's own visual classes (called by TClassRegistry::Get).
void RegisterFrameworkClasses(TClassRegistry& registry);
