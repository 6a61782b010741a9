// The native build's stand-in for the framework's object file, which needs window headers:
// class names, the default message handling and the persistent object's assignment.
#include <typeinfo>

#include "framework/classes.h"

std::string TObject::ClassName() const {
  std::string name = typeid(*this).name();
  // Itanium names of plain classes: a length, then the name.
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  return digits > 0 ? name.substr(digits) : name;
}

void TObject::DefaultHandler(TMessage& message) { message.Result = 0; }

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& dest) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}
