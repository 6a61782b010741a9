// TObject's class name and TPersistent's assignment.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "framework/classes.h"
#include "framework/window_default.h"

namespace {

// "ns::TFoo" -> "TFoo"; template arguments are kept as they are.
std::string WithoutNamespace(const std::string& name) {
  // Counts open template brackets, so only a "::" outside them moves the start:
  // "a::TList<b::TItem>" gives "TList<b::TItem>".
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return name.substr(start);
}

}  // namespace

std::string TObject::ClassName() const {
  // typeid on the object itself gives the derived class, not TObject.
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangled name comes from malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
  return WithoutNamespace(status == 0 && demangled ? demangled.get() : mangled);
}

// Leaves the copying to the source: a class overrides AssignTo for the targets it can fill, and
// without an override the call ends in the error below.
void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& dest) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

void TObject::DefaultHandler(TMessage& message) {
  // The result is 0 unless DefaultWindowHandling sets another.
  message.Result = 0;
  DefaultWindowHandling(message);
}
