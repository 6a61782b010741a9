/*
 * Builds live components from a textual form description. Parser turns the text into a tree of
 * TFormObject, and Reader walks that tree: it creates components through the factories in
 * TClassRegistry, places them in their parents and passes each assignment to the setter registered
 * for the property. The form_values functions convert parsed values to C++ types and fail with the
 * line of the value. References to other components wait in a list until the whole tree exists,
 * after which loading ends and Loaded runs. ReadFormResource joins these steps for a form stored
 * in the program's resources.
 */
#include "form_reader.h"

#include <windows.h>

#include <cctype>
#include <system_error>

#include "form.h"
#include "menus.h"
#include "strings.h"

// ---- registry ------------------------------------------------------------------------

std::map<std::type_index, std::vector<std::string>>& TEnumNames::Table() {
  static std::map<std::type_index, std::vector<std::string>> table;
  return table;
}

// Keys are lower case, so property names in a resource match in any case; code that fills
// properties_ has to use the same key.
std::string TClassInfo::Key(const std::string& property) { return LowerCase(property); }

const TFormSetter* TClassInfo::FindProperty(const std::string& property) const {
  std::string key = Key(property);
  for (const TClassInfo* info = this; info; info = info->parent) {
    auto it = info->properties_.find(key);
    // The nearest class wins. An entry with an empty setter hides the property of a parent class,
    // since the search stops here and reports it as unknown.
    if (it != info->properties_.end()) return it->second ? &it->second : nullptr;
  }
  return nullptr;
}

TClassRegistry& TClassRegistry::Get() {
  static TClassRegistry* registry = [] {
    // The registry is never deleted, so it can still be used while static objects are destroyed at
    // exit. RegisterFrameworkClasses receives it as an argument because calling Get here would
    // re-enter the initialisation of the static.
    auto* r = new TClassRegistry;
    RegisterFrameworkClasses(*r);
    return r;
  }();
  return *registry;
}

TClassInfo& TClassRegistry::Add(const std::string& name, std::type_index type, const TClassInfo* parent,
                                TClassInfo::Factory factory) {
  auto& slot = by_name_[LowerCase(name)];
  // Adding a name again refills the existing TClassInfo, so pointers that other classes hold to it
  // as their parent stay valid.
  if (!slot) slot = std::make_unique<TClassInfo>();
  slot->name = name;
  slot->parent = parent;
  slot->factory = std::move(factory);
  by_type_[type] = slot.get();
  return *slot;
}

const TClassInfo* TClassRegistry::FindClass(const std::string& name) const {
  auto it = by_name_.find(LowerCase(name));
  return it == by_name_.end() ? nullptr : it->second.get();
}

void TClassRegistry::Unregister(const std::string& name) {
  auto it = by_name_.find(LowerCase(name));
  if (it == by_name_.end()) return;
  // by_type_ holds plain pointers to objects owned by by_name_, so they go first. The TClassInfo
  // is freed below, and no class still registered may have it as parent.
  for (auto t = by_type_.begin(); t != by_type_.end();) {
    t = t->second == it->second.get() ? by_type_.erase(t) : std::next(t);
  }
  by_name_.erase(it);
}

const TClassInfo* TClassRegistry::FindType(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

const TClassInfo* TClassRegistry::FindClass(const TPersistent& object) const {
  // Looks up the exact dynamic type: an object of an unregistered derived class gives nullptr even
  // if its base is registered.
  return FindType(std::type_index(typeid(object)));
}

std::vector<const TClassInfo*> TClassRegistry::Classes() const {
  std::vector<const TClassInfo*> list;
  for (const auto& [key, info] : by_name_) list.push_back(info.get());
  return list;
}

// ---- value conversions ---------------------------------------------------------------

namespace form_values {

int64_t Integer(const TFormValue& value, TFormReadContext& context) {
  if (value.kind == TFormValue::kInteger) return value.integer;
  // A name is tried as a colour first and then as a short-cut. Short-cut 0 counts as not
  // recognised, so it ends in the error below.
  if (value.kind == TFormValue::kIdent) {
    TColor color;
    if (IdentToColor(value.text, color)) return color;
    TShortCut shortcut = TextToShortCut(value.text);
    if (shortcut) return shortcut;
  }
  context.Fail(value.line, "integer value expected");
  // Fail must throw. An implementation of TFormReadContext that returned from it would make this
  // undefined behaviour, here and in the other conversions.
  __builtin_unreachable();
}

double Real(const TFormValue& value, TFormReadContext& context) {
  if (value.kind == TFormValue::kReal) return value.real;
  // A whole number is accepted where a real is wanted, so 2 need not be written 2.0.
  if (value.kind == TFormValue::kInteger) return static_cast<double>(value.integer);
  context.Fail(value.line, "number expected");
  __builtin_unreachable();
}

bool Boolean(const TFormValue& value, TFormReadContext& context) {
  if (value.kind == TFormValue::kIdent) {
    if (SameText(value.text, "True")) return true;
    if (SameText(value.text, "False")) return false;
  }
  context.Fail(value.line, "True or False expected");
  __builtin_unreachable();
}

std::string String(const TFormValue& value, TFormReadContext& context) {
  // An unquoted name passes as its own text, and integers are turned into digits.
  if (value.kind == TFormValue::kString || value.kind == TFormValue::kIdent) return value.text;
  if (value.kind == TFormValue::kInteger) return IntToStr(value.integer);
  context.Fail(value.line, "string value expected");
  __builtin_unreachable();
}

TFormData Data(const TFormValue& value, TFormReadContext& context) {
  if (value.kind != TFormValue::kBinary) context.Fail(value.line, "binary data { ... } expected");
  return TFormData{value.text};
}

std::vector<std::string> Strings(const TFormValue& value, TFormReadContext& context) {
  if (value.kind != TFormValue::kList) context.Fail(value.line, "list of strings expected");
  std::vector<std::string> list;
  for (const TFormValue& item : value.list) list.push_back(String(item, context));
  return list;
}

int EnumIndex(const TFormValue& value, const std::vector<std::string>& names, TFormReadContext& context) {
  if (value.kind == TFormValue::kIdent) {
    for (size_t i = 0; i < names.size(); ++i) {
      // The position in names becomes the enum's numeric value, so the list must follow the enum's
      // order and start at 0.
      if (SameText(names[i], value.text)) return static_cast<int>(i);
    }
    context.Fail(value.line, "unknown value '" + value.text + "'");
  }
  context.Fail(value.line, "value name expected");
  __builtin_unreachable();
}

unsigned SetBits(const TFormValue& value, const std::vector<std::string>& names, TFormReadContext& context) {
  if (value.kind != TFormValue::kSet) context.Fail(value.line, "set of names expected");
  unsigned bits = 0;
  for (const std::string& name : value.names) {
    bool found = false;
    for (size_t i = 0; i < names.size(); ++i) {
      if (SameText(names[i], name)) {
        // Name number i sets bit i: with names A, B, C the set [A, C] gives 1 | 4 = 5. A repeated
        // name changes nothing, and the list may hold at most 32 names, the width of unsigned.
        bits |= 1u << i;
        found = true;
      }
    }
    if (!found) context.Fail(value.line, "unknown value '" + name + "'");
  }
  return bits;
}

}  // namespace form_values

// ---- parser --------------------------------------------------------------------------

namespace {

std::string Utf8ToAnsi(std::string_view text) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here. The
  // first call below measures and the second converts.
  if (text.empty()) return {};
  int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return FromWide(wide);
}

// A recursive descent parser that moves pos_ through the text. Line numbers are counted in
// SkipSpace alone, which works because names and numbers cannot contain a line break and a string
// fails at one. Code that steps over a line break in another way must also raise line_.
class Parser {
 public:
  // The most bytes one { ... } value may hold.
  static constexpr size_t kMaxDataBytes = size_t{16} << 20;

  Parser(std::string text, std::string form_name) : text_(std::move(text)), form_(std::move(form_name)) {}

  TFormObject ParseObject() {
    SkipSpace();
    TFormObject object;
    object.line = line_;
    std::string keyword = Ident();
    if (!SameText(keyword, "object") && !SameText(keyword, "inherited")) Fail("'object' expected");
    object.name = Ident();
    SkipSpace();
    if (Peek() == ':') {
      ++pos_;
      object.class_name = Ident();
    } else {  // an unnamed component: "object TPopupListBox"
      object.class_name = object.name;
      object.name.clear();
    }
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("'end' expected");
      // The word may open a child or name a property. For a child, position and line go back to
      // this mark, so the recursive call reads the keyword itself.
      size_t mark = pos_;
      int mark_line = line_;
      std::string word = Ident();
      if (SameText(word, "end")) return object;
      if (SameText(word, "object") || SameText(word, "inherited")) {
        pos_ = mark;
        line_ = mark_line;
        // The nested call consumes the child's own 'end', so the next 'end' seen here closes this
        // object.
        object.children.push_back(ParseObject());
        continue;
      }
      object.assignments.push_back(Assignment(word, mark_line));
    }
  }

  void ExpectEnd() {
    SkipSpace();
    if (!AtEnd()) Fail("text after the last 'end'");
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const {
    throw EFormResourceError("Form resource " + form_ + ", line " + IntToStr(line_) + ": " + message);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Returns a zero character at the end, which matches none of the tests made on it, so callers
  // need no separate end check.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipSpace() {
    while (!AtEnd()) {
      char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (!AtEnd() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  static bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  // A dot counts as part of a name, so a nested property such as Font.Name is read as one word and
  // looked up whole.
  static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

  std::string Ident() {
    SkipSpace();
    if (!IdentStart(Peek())) Fail("name expected");
    size_t start = pos_;
    while (!AtEnd() && IdentChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  void Expect(char c) {
    SkipSpace();
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++pos_;
  }

  TFormAssignment Assignment(const std::string& name, int line) {
    TFormAssignment assignment;
    assignment.name = name;
    assignment.line = line;
    Expect('=');
    assignment.value = Value();
    return assignment;
  }

  // Joins quoted pieces and character codes that follow each other without blanks: 'a'#10'b' gives
  // three characters, and '' inside quotes gives one quote.
  std::string StringLiteral() {
    std::string result;
    for (;;) {
      char c = Peek();
      if (c == '\'') {
        ++pos_;
        for (;;) {
          if (AtEnd() || text_[pos_] == '\n') Fail("unterminated string");
          if (text_[pos_] == '\'') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              result += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          result += text_[pos_++];
        }
      } else if (c == '#') {
        ++pos_;
        size_t start = pos_;
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        // The limit of three digits keeps std::stoi from overflowing; the check below then holds
        // the code to what one byte can carry.
        if (start == pos_ || pos_ - start > 3) Fail("character code expected after '#'");
        int code = std::stoi(text_.substr(start, pos_ - start));
        if (code > 255) Fail("character code above 255");
        result += static_cast<char>(code);
      } else {
        break;
      }
    }
    return result;
  }

  // The bytes of { hex digits }, two digits a byte, with blanks and line breaks anywhere.
  std::string HexData() {
    std::string bytes;
    // Holds the first digit of a pair, or -1 between bytes. For 4A it becomes 4, then 4 << 4 | 10
    // appends byte 74 and it returns to -1. A value left here at the closing brace means half a
    // byte.
    int high = -1;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("'}' expected");
      const char c = text_[pos_++];
      if (c == '}') break;
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
      if (digit < 0) Fail("hexadecimal digit expected");
      if (high < 0) {
        high = digit;
        continue;
      }
      // Tested before the byte is added, so a value of exactly kMaxDataBytes is accepted.
      if (bytes.size() >= kMaxDataBytes) Fail("binary data longer than " + std::to_string(kMaxDataBytes) + " bytes");
      bytes += static_cast<char>(high << 4 | digit);
      high = -1;
    }
    if (high >= 0) Fail("odd number of hexadecimal digits");
    return bytes;
  }

  // A number with a fraction and an optional exponent: "0.5", "1.25E-3".
  void RealPart(TFormValue& value, bool negative, const std::string& whole) {
    std::string number = (negative ? "-" : "") + whole;
    // Appends a run of digits to number and tells whether there was at least one, so both 1. and
    // 1.5E fail.
    auto digits = [this, &number] {
      size_t start = pos_;
      while (!AtEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) number += text_[pos_++];
      return pos_ > start;
    };
    // Called with pos_ on the point. For 1.25E-3 whole is 1, and the point, 25, E, the minus and 3
    // are appended before the text goes to std::stod.
    number += text_[pos_++];
    if (!digits()) Fail("number expected");
    if (Peek() == 'e' || Peek() == 'E') {
      number += text_[pos_++];
      if (Peek() == '+' || Peek() == '-') number += text_[pos_++];
      if (!digits()) Fail("number expected");
    }
    value.kind = TFormValue::kReal;
    try {
      value.real = std::stod(number);
    } catch (const std::logic_error&) {
      Fail("number out of range");
    }
  }

  TFormValue Value() {
    SkipSpace();
    TFormValue value;
    value.line = line_;
    char c = Peek();
    if (c == '\'' || c == '#') {
      value.kind = TFormValue::kString;
      value.text = StringLiteral();
      for (;;) {  // 'a' + 'b' continues a long string on the next line
        SkipSpace();
        if (Peek() != '+') break;
        ++pos_;
        SkipSpace();
        value.text += StringLiteral();
      }
    } else if (c == '-' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
      value.kind = TFormValue::kInteger;
      // The sign comes before the base mark: -$10 is read as hexadecimal 10 and gives -16.
      bool negative = c == '-';
      if (negative) ++pos_;
      int base = 10;
      if (Peek() == '$') {
        base = 16;
        ++pos_;
      }
      size_t start = pos_;
      while (!AtEnd() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      std::string digits = text_.substr(start, pos_ - start);
      // Sixteen hexadecimal digits fill 64 bits, so longer input is refused before the conversion.
      if (digits.empty() || digits.size() > 16) Fail("number expected");
      try {
        uint64_t magnitude = std::stoull(digits, nullptr, base);
        // The magnitude has to fit int64_t before the sign is applied, so a hexadecimal value with
        // the top bit set is refused rather than turned negative.
        if (magnitude > static_cast<uint64_t>(INT64_MAX)) Fail("number out of range");
        value.integer = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
      } catch (const std::logic_error&) {
        Fail("number expected");
      }
      if (base == 10 && Peek() == '.') RealPart(value, negative, digits);
    } else if (c == '[') {
      ++pos_;
      value.kind = TFormValue::kSet;
      SkipSpace();
      // [] is a valid empty set, but a comma must be followed by another name, because Ident fails
      // on the bracket.
      if (Peek() != ']') {
        for (;;) {
          value.names.push_back(Ident());
          SkipSpace();
          if (Peek() == ',') {
            ++pos_;
            continue;
          }
          break;
        }
      }
      Expect(']');
    } else if (c == '(') {
      ++pos_;
      value.kind = TFormValue::kList;
      for (;;) {
        SkipSpace();
        if (Peek() == ')') {
          ++pos_;
          break;
        }
        if (AtEnd()) Fail("')' expected");
        // Items are separated by blanks alone and may be of any kind, nested lists included; the
        // setter decides later what it accepts.
        value.list.push_back(Value());
      }
    } else if (c == '<') {
      ++pos_;
      value.kind = TFormValue::kCollection;
      for (;;) {
        SkipSpace();
        if (Peek() == '>') {
          ++pos_;
          break;
        }
        std::string word = Ident();
        if (!SameText(word, "item")) Fail("'item' expected");
        // An item is a bare list of assignments closed by its own 'end'. It has no name or class,
        // and its values may again be collections.
        std::vector<TFormAssignment> item;
        for (;;) {
          SkipSpace();
          int line = line_;
          std::string name = Ident();
          if (SameText(name, "end")) break;
          item.push_back(Assignment(name, line));
        }
        value.items.push_back(std::move(item));
      }
    } else if (c == '{') {
      ++pos_;
      value.kind = TFormValue::kBinary;
      value.text = HexData();
    } else if (IdentStart(c)) {
      value.kind = TFormValue::kIdent;
      value.text = Ident();
    } else {
      Fail("value expected");
    }
    return value;
  }

  std::string text_;
  std::string form_;
  size_t pos_ = 0;
  int line_ = 1;
};

// ---- reader --------------------------------------------------------------------------

class Reader : public TFormReadContext {
 public:
  Reader(TComponent& root, std::string form_name, const THandlerTable* handlers)
      : root_(root), form_(std::move(form_name)), handlers_(handlers) {}

  [[noreturn]] void Fail(int line, const std::string& message) const override {
    throw EFormResourceError("Form resource " + form_ + ", line " + IntToStr(line) + ": " + message);
  }

  const std::any& Handler(const std::string& name, int line) const override {
    // Without a handler table any named handler counts as unknown, so a description that binds
    // events then fails to read.
    const std::any* handler = handlers_ ? handlers_->Find(name) : nullptr;
    if (!handler) Fail(line, "unknown handler '" + name + "'");
    return *handler;
  }

  void Defer(const std::string& name, int line, std::function<void(TComponent*)> apply) override {
    // The component named may stand later in the text, so the setter leaves a callback here; Read
    // runs it once all children exist.
    fixups_.push_back({name, line, std::move(apply)});
  }

  void Apply(TPersistent& object, const std::vector<TFormAssignment>& assignments) override {
    ApplyAs(object, TClassRegistry::Get().FindClass(object), assignments);
  }

  void ApplyAs(TPersistent& object, const TClassInfo* info, const std::vector<TFormAssignment>& assignments) {
    for (const TFormAssignment& assignment : assignments) {
      // An object whose class is not registered can still be read if it has no assignments; the
      // first assignment fails as an unknown property.
      const TFormSetter* setter = info ? info->FindProperty(assignment.name) : nullptr;
      if (!setter) {
        Fail(assignment.line, "unknown property '" + assignment.name + "' of " + (info ? info->name : object.ClassName()));
      }
      try {
        (*setter)(object, assignment.value, *this);
      } catch (const EFormResourceError&) {
        // This error already carries its own line, perhaps that of a nested item, so it passes
        // unchanged. Other exceptions from a setter get the property name and line added below.
        throw;
      } catch (const Exception& e) {
        Fail(assignment.line, assignment.name + ": " + e.Message());
      }
    }
  }

  void Read(const TFormObject& description) {
    // Set before any property is applied: TCustomForm::SetVisible creates no window while loading,
    // so the form is not shown half built.
    root_.SetLoading(true);
    loaded_.push_back(&root_);
    if (!root_.Name().empty() && !SameText(root_.Name(), description.name)) {
      // A second instance of a form keeps the name it has.
    } else if (root_.Name().empty()) {
      root_.SetName(description.name);
    }
    // A form class of the program that is not registered itself reads as the class its
    // resource names.
    const TClassInfo* info = TClassRegistry::Get().FindClass(root_);
    if (!info) info = TClassRegistry::Get().FindClass(description.class_name);
    ApplyAs(root_, info, description.assignments);
    for (const TFormObject& child : description.children) ReadChild(child, root_);
    // Runs after the last child has been created, so a reference can point forward or backward in
    // the text.
    for (const Fixup& fixup : fixups_) {
      TComponent* target = SameText(fixup.name, root_.Name()) ? &root_ : root_.FindComponent(fixup.name);
      if (!target) Fail(fixup.line, "unknown component '" + fixup.name + "'");
      fixup.apply(target);
    }
    // Two passes, so that when the first Loaded runs no component in the list is still marked as
    // loading.
    for (TComponent* component : loaded_) component->SetLoading(false);
    for (TComponent* component : loaded_) component->Loaded();
  }

 private:
  struct Fixup {
    std::string name;
    int line;
    std::function<void(TComponent*)> apply;
  };

  void ReadChild(const TFormObject& description, TComponent& enclosing) {
    const TClassInfo* info = TClassRegistry::Get().FindClass(description.class_name);
    if (!info || !info->factory) Fail(description.line, "unknown class '" + description.class_name + "'");
    // The root is passed as owner at any depth, and enclosing matters only to Place. That is how a
    // nested component can be found by name through root_.
    TComponent* component = info->factory(&root_);
    component->SetLoading(true);
    loaded_.push_back(component);
    try {
      component->SetName(description.name);
    } catch (const Exception& e) {
      Fail(description.line, e.Message());
    }
    // Placed before its properties are applied, so a setter finds the parent already in place.
    // Children follow last and find this component complete except for deferred references.
    Place(*component, enclosing, description);
    Apply(*component, description.assignments);
    for (const TFormObject& child : description.children) ReadChild(child, *component);
  }

  void Place(TComponent& component, TComponent& enclosing, const TFormObject& description) {
    // Controls are tested first because they need a windowed parent even directly under the root,
    // while other components there need no more than their owner.
    if (auto* control = dynamic_cast<TControl*>(&component)) {
      auto* parent = dynamic_cast<TWinControl*>(&enclosing);
      if (!parent) Fail(description.line, "'" + enclosing.Name() + "' cannot hold the control '" + description.name + "'");
      control->SetParent(parent);
      return;
    }
    if (&enclosing == &root_) return;
    if (auto* item = dynamic_cast<TMenuItem*>(&component)) {
      if (auto* menu = dynamic_cast<TMenu*>(&enclosing)) {
        menu->Items().Add(item);
        return;
      }
      if (auto* parent_item = dynamic_cast<TMenuItem*>(&enclosing)) {
        parent_item->Add(item);
        return;
      }
    }
    // Classes other than menus accept nested components by implementing IFormChildContainer; a
    // component that no case takes is an error.
    if (auto* container = dynamic_cast<IFormChildContainer*>(&enclosing)) {
      container->AddFormChild(&component);
      return;
    }
    Fail(description.line, "'" + enclosing.Name() + "' cannot hold '" + description.name + "'");
  }

  TComponent& root_;
  std::string form_;
  const THandlerTable* handlers_;
  std::vector<Fixup> fixups_;
  std::vector<TComponent*> loaded_;
};

}  // namespace

TFormObject ParseFormText(std::string_view text, const std::string& form_name) {
  // A UTF-8 byte-order mark is allowed.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF) {
    text.remove_prefix(3);
  }
  // The text is converted before parsing because the parser works byte by byte and a code such as
  // #200 adds a single byte, which must be in the same encoding as the text around it.
  Parser parser(Utf8ToAnsi(text), form_name);
  TFormObject object = parser.ParseObject();
  // Anything but blanks and comments after the closing 'end' is refused, so a surplus 'end' in the
  // middle does not silently cut the form short.
  parser.ExpectEnd();
  return object;
}

std::string LoadFormResourceText(const std::string& class_name) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  // Resource compilers store names in upper case, so the class name is raised to match.
  std::wstring name = ToWide(UpperCase(class_name));
  HRSRC info = ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!info) throw EResNotFound("Resource " + class_name + " not found");
  HGLOBAL data = ::LoadResource(module, info);
  DWORD size = ::SizeofResource(module, info);
  const void* bytes = data ? ::LockResource(data) : nullptr;
  if (!bytes) throw EResNotFound("Resource " + class_name + " not found");
  // Resource data has no terminating zero, so the size is passed along. The copy belongs to the
  // caller, and the locked resource needs no release.
  return std::string(static_cast<const char*>(bytes), size);
}

std::vector<std::string> FormResourceNames() {
  std::vector<std::string> names;
  ::EnumResourceNamesW(
      ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(10),
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
        // A resource may be identified by a number instead of a string. In that case name is no
        // valid pointer and must not be read.
        if (!IS_INTRESOURCE(name)) {
          std::string text = FromWide(name);
          if (StartsText("T", text)) reinterpret_cast<std::vector<std::string>*>(param)->push_back(text);
        }
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names));
  return names;
}

void ReadFormText(TComponent& root, const std::string& class_name, std::string_view text,
                  const THandlerTable* handlers, const TFieldTable* fields) {
  TFormObject description = ParseFormText(text, class_name);
  auto fail = [&](int line, const std::string& message) {
    throw EFormResourceError("Form resource " + class_name + ", line " + IntToStr(line) + ": " + message);
  };
  // Checked before the reader touches root, so a resource of the wrong class leaves the form
  // unchanged.
  if (!SameText(description.class_name, class_name)) {
    fail(description.line, "the form is of class '" + description.class_name + "', not " + class_name);
  }
  Reader reader(root, class_name, handlers);
  reader.Read(description);
  if (!fields) return;
  // Fields are bound once the whole tree has been read. For a form this still comes before
  // OnCreate, so its handler can use them. A missing component or one of another type is an error,
  // not a null field.
  for (const TFieldTable::Field& field : fields->Fields()) {
    TComponent* component = root.FindComponent(field.name);
    if (!component || !field.assign(component)) {
      fail(description.line, "no component '" + field.name + "' of the class the form expects");
    }
  }
}

// Takes a tree that is already parsed. Unlike ReadFormText it neither compares the class name nor
// binds fields; class_name just labels error messages.
void ReadFormDescription(TComponent& root, const std::string& class_name, const TFormObject& description,
                         const THandlerTable* handlers) {
  Reader reader(root, class_name, handlers);
  reader.Read(description);
}

void ReadFormResource(TCustomForm& form, const std::string& class_name) {
  std::string text = LoadFormResourceText(class_name);
  ReadFormText(form, class_name, text, &form.Handlers(), &form.Fields());
}
