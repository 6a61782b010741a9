// The form reader: reads a form resource (a readable text compiled into the program as
// an RCDATA resource named after the form's class) into a form. The text describes the
// components, their classes and property values and binds events to the form's handlers
// by name:
//
//   object FormMain: TFormMain
//     Caption = 'Tormhollow Parlox V'
//     OnCreate = FormCreate
//     object Panel1: TPanel
//       Align = alClient
//     end
//   end
//
// Unknown classes, properties and handler names raise EFormResourceError naming the
// form, the line and the name.
#pragma once

#include <string>
#include <string_view>

#include "form_reader_registry.h"

class TCustomForm;
class THandlerTable;
class TFieldTable;

// A parsed form description.
struct TFormObject {
  std::string name;
  std::string class_name;
  std::vector<TFormAssignment> assignments;
  std::vector<TFormObject> children;
  int line = 0;
};

// Parses the text (UTF-8); `form_name` names the form in error messages.
TFormObject ParseFormText(std::string_view text, const std::string& form_name);

// The text of the form resource named `class_name` (EResNotFound when there is none).
std::string LoadFormResourceText(const std::string& class_name);
// The names of every form resource of the program.
std::vector<std::string> FormResourceNames();

// Reads the form resource of `class_name` into the form, binds its fields and leaves
// every component loaded (OnCreate is not run here).
void ReadFormResource(TCustomForm& form, const std::string& class_name);
// The same from a text; the root must be of class `class_name`.
void ReadFormText(TComponent& root, const std::string& class_name, std::string_view text,
                  const THandlerTable* handlers, const TFieldTable* fields);

// The same from a parsed description (a part of a form, say, rebuilt by the caller).
void ReadFormDescription(TComponent& root, const std::string& class_name, const TFormObject& description,
                         const THandlerTable* handlers);

// Components that hold nested components other than controls (menus, bar managers).
class IFormChildContainer {
 public:
  virtual ~IFormChildContainer() = default;
  virtual void AddFormChild(TComponent* child) = 0;
};
