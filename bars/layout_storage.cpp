// Writing the bar layout to the registry (HKEY_CURRENT_USER) or to an ini file and
// reading it back. Only the layout's own keys and sections are ever removed; a failed
// write leaves the previous layout as it was; reading takes what is there and skips what
// is damaged.
#include "bars/layout_storage.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "bars/bar.h"
#include "bars/dock_control.h"
#include "bars/manager.h"
#include "bars/sub_items.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/form.h"
#include "framework/mem_inifile.h"
#include "framework/picture.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// ---- registry keys -------------------------------------------------------------------

struct StoredValue {
  // The raw bytes and the type are kept together, so a value of a type the readers below do not
  // use can still be put back exactly as it was.
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// A registry key copied into memory with its whole subtree. Snapshot fills it before the old
// layout is deleted, and Restore writes it back when the new one fails half way.
struct StoredKey {
  std::wstring name;
  std::vector<StoredValue> values;
  std::vector<StoredKey> children;
};

std::string ErrorText(LONG code) { return SysErrorMessage(static_cast<unsigned long>(code)); }

// One open key of HKEY_CURRENT_USER.
class Key {
 public:
  // An object owns at most one handle and closes it in the destructor. Copying is barred because
  // two owners would close the same handle twice; the move constructor empties its source for the
  // same reason.
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  Key(Key&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  ~Key() {
    if (key_) ::RegCloseKey(key_);
  }
  // The two modes fail differently. With create set, a failure throws, so a write stops at once
  // and can be rolled back; without it, the result is an empty Key that the caller tests with
  // operator bool, because a missing key is normal when reading. Read mode asks for KEY_READ only,
  // so nothing can be changed through such a key.
  static Key Open(HKEY parent, const std::string& sub, bool create) {
    Key key;
    std::wstring wide = ToWide(sub);
    LONG rc = create ? ::RegCreateKeyExW(parent, wide.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key.key_, nullptr)
                     : ::RegOpenKeyExW(parent, wide.c_str(), 0, KEY_READ, &key.key_);
    if (rc != ERROR_SUCCESS) {
      key.key_ = nullptr;
      if (create) throw EdxBarError("Cannot open the registry key \"" + sub + "\": " + ErrorText(rc));
    }
    return key;
  }
  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

  // The names are copied out before anything is done with them. Callers can then delete or open
  // subkeys while walking the list, without shifting the index that RegEnumKeyExW counts by.
  std::vector<std::wstring> SubKeys() const {
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
      wchar_t name[256];
      // The length is both input and output: it must be reset to the buffer size on each pass,
      // because the call replaces it with the length of the name found. A key name has at most 255
      // characters, so 256 leaves room for the terminating zero.
      DWORD length = 256;
      LONG rc = ::RegEnumKeyExW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    return names;
  }

  // Asks for the size first and fetches the data second. If the value grows between the two calls,
  // the second one fails and the value counts as absent. All typed readers go through here and add
  // their own check of the type.
  std::optional<StoredValue> Raw(const std::wstring& name) const {
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    // Layout values are small; a huge one is damage.
    if (size > (1u << 20)) return std::nullopt;
    StoredValue value{name, type, std::vector<BYTE>(size)};
    if (::RegQueryValueExW(key_, name.c_str(), nullptr, &type, value.data.data(), &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    // The second call reports how many bytes it really delivered, which may be fewer than the
    // first one announced; the buffer is cut to that.
    value.data.resize(size);
    value.type = type;
    return value;
  }
  std::optional<int> Int(const char* name) const {
    auto value = Raw(ToWide(name));
    // Type and size must both fit, so a value of the same name with another type is treated as
    // missing rather than reinterpreted.
    if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
    int32_t result;
    // The four bytes are taken as a signed number, so negative positions survive the round trip:
    // -5 is stored as 0xFFFFFFFB and comes back as -5.
    std::memcpy(&result, value->data.data(), 4);
    return result;
  }
  std::optional<bool> Bool(const char* name) const {
    auto value = Int(name);
    if (!value) return std::nullopt;
    return *value != 0;
  }
  std::optional<std::string> String(const char* name) const {
    auto value = Raw(ToWide(name));
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
    // Registry strings need not end in a zero and may have an odd number of bytes. The division
    // drops a stray last byte (7 bytes give 3 characters), and the loop below strips however many
    // zeros were stored at the end.
    size_t chars = value->data.size() / sizeof(wchar_t);
    std::wstring text(chars, L'\0');
    if (chars) std::memcpy(text.data(), value->data.data(), chars * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return FromWide(text);
  }
  std::optional<std::vector<uint8_t>> Binary(const char* name) const {
    auto value = Raw(ToWide(name));
    if (!value || value->type != REG_BINARY) return std::nullopt;
    return std::vector<uint8_t>(value->data.begin(), value->data.end());
  }

  void Set(const std::wstring& name, DWORD type, const void* data, size_t size) {
    LONG rc = ::RegSetValueExW(key_, name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    if (rc != ERROR_SUCCESS) throw EdxBarError("Cannot write the registry value \"" + FromWide(name) + "\": " + ErrorText(rc));
  }
  void SetInt(const char* name, int value) {
    int32_t v = value;
    Set(ToWide(name), REG_DWORD, &v, 4);
  }
  void SetBool(const char* name, bool value) { SetInt(name, value ? 1 : 0); }
  void SetString(const char* name, const std::string& value) {
    std::wstring wide = ToWide(value);
    // The size is in bytes and includes the terminating zero: "Top" is written as (3 + 1) * 2 = 8
    // bytes.
    Set(ToWide(name), REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  }
  void SetBinary(const char* name, const void* data, size_t size) { Set(ToWide(name), REG_BINARY, data, size); }

 private:
  HKEY key_ = nullptr;
};

// Deletes a key with everything below it, children first, because RegDeleteKeyW refuses a key that
// still has subkeys. A key that cannot be opened is passed over silently, while a failed delete
// throws; in WriteLayoutToRegistry that starts the rollback.
void DeleteTree(HKEY parent, const std::wstring& name) {
  {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    // The children are listed completely before the first one is deleted. Deleting during the
    // enumeration would renumber the remaining keys and skip some of them.
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
      wchar_t child[256];
      DWORD length = 256;
      if (::RegEnumKeyExW(key, i, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      children.emplace_back(child, length);
    }
    for (const std::wstring& child : children) DeleteTree(key, child);
    ::RegCloseKey(key);
  }
  LONG rc = ::RegDeleteKeyW(parent, name.c_str());
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
    throw EdxBarError("Cannot delete the registry key \"" + FromWide(name) + "\": " + ErrorText(rc));
  }
}

// Copies a key recursively. Values or children that cannot be read are left out instead of raising
// an error, and a key that cannot be opened gives a StoredKey with just its name.
StoredKey Snapshot(HKEY parent, const std::wstring& name) {
  StoredKey stored{name, {}, {}};
  HKEY key = nullptr;
  if (::RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return stored;
  for (DWORD i = 0;; ++i) {
    // A value name can have up to 16383 characters, so this buffer holds the longest one and its
    // zero.
    wchar_t value_name[16384];
    DWORD length = 16384, type = 0, size = 0;
    if (::RegEnumValueW(key, i, value_name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    StoredValue value{std::wstring(value_name, length), type, std::vector<BYTE>(size)};
    DWORD read = size;
    if (::RegQueryValueExW(key, value.name.c_str(), nullptr, &type, value.data.data(), &read) == ERROR_SUCCESS) {
      value.data.resize(read);
      stored.values.push_back(std::move(value));
    }
  }
  for (DWORD i = 0;; ++i) {
    wchar_t child[256];
    DWORD length = 256;
    if (::RegEnumKeyExW(key, i, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    stored.children.push_back(Snapshot(key, std::wstring(child, length)));
  }
  ::RegCloseKey(key);
  return stored;
}

// The counterpart of Snapshot, run while an error is already being handled. It therefore never
// throws for a registry failure: a key that cannot be created is skipped with its subtree, and the
// rest is still restored.
void Restore(HKEY parent, const StoredKey& stored) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(parent, stored.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  for (const StoredValue& value : stored.values) {
    ::RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
  }
  for (const StoredKey& child : stored.children) Restore(key, child);
  ::RegCloseKey(key);
}

// "Bar12" -> 12; -1 for any other name.
int NumberAfter(const std::string& name, const std::string& prefix) {
  // At least one and at most nine digits may follow the prefix. Nine digits reach 999999999, which
  // fits an int, so the loop below cannot overflow. "Bar" alone gives -1, and so does "Bar1x";
  // "Bar007" gives 7, so different names can yield the same number.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9) return -1;
  if (!SameText(name.substr(0, prefix.size()), prefix)) return -1;
  int n = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Decides what a write may delete. Keys of the application that share the same path, and match
// neither pattern, are left alone. "SubItem_" has 8 characters and must be followed by at least
// one more.
bool IsLayoutKey(const std::string& name) {
  return NumberAfter(name, "Bar") >= 0 || (name.size() > 8 && SameText(name.substr(0, 8), "SubItem_"));
}

// The values that WriteLayoutToRegistry saves beforehand and puts back after a failure. Every
// value written directly under the root key has to be listed here; one left out would keep its new
// content after a rollback.
const char* const kOptionNames[] = {"MenusShowRecentItemsFirst", "ShowFullMenusAfterDelay", "LargeIcons",
                                    "MenuAnimations", "ShowHint", "ShowShortCutInHint", "BarCount",
                                    "DockControlHeights"};

// This order is part of the stored format: the four numbers of DockControlHeights are left, right,
// top, bottom. Changing it would give old layouts' sizes to the wrong sites.
constexpr TdxBarDockingStyle kHeightSites[] = {TdxBarDockingStyle::dsLeft, TdxBarDockingStyle::dsRight,
                                               TdxBarDockingStyle::dsTop, TdxBarDockingStyle::dsBottom};
// A dock site is never this thick: a larger stored size is damage.
constexpr int kMaxDockHeight = 10000;

// ---- what is stored ------------------------------------------------------------------

bool KeepsUsage(const TdxBarManager& manager, const TdxBarItemLinks& links) {
  // Usage data is written and applied under this one condition, so counts found in a store are
  // ignored when the manager's style or the link list does not use them.
  return manager.Style() != TdxBarManagerStyle::bmsStandard && links.UseRecentItems();
}

// The name is the only connection between a sub-item and its stored key or section, so sub-items
// without a name are neither written nor read.
std::vector<TCustomdxBarSubItem*> NamedSubItems(const TdxBarManager& manager) {
  std::vector<TCustomdxBarSubItem*> result;
  for (int i = 0; i < manager.ItemCount(); ++i) {
    auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(manager.Items(i));
    if (sub_item && !sub_item->Name().empty()) result.push_back(sub_item);
  }
  return result;
}

// Turns a stored number into an enum value only if it lies in 0..last, with last included. A
// missing number and one out of range look the same to the caller, which then leaves the current
// setting: with last = 4, a stored 5 gives nullopt.
template <typename Enum>
std::optional<Enum> EnumValue(std::optional<int> value, int last) {
  if (!value || *value < 0 || *value > last) return std::nullopt;
  return static_cast<Enum>(*value);
}

// Dock controls are stored by name and looked up among the components of the owner form. The
// result is null if the name is unknown or belongs to a component of another class.
TdxDockControl* DockControlByName(TdxBarManager& manager, const std::string& name) {
  if (name.empty() || !manager.OwnerForm()) return nullptr;
  return dynamic_cast<TdxDockControl*>(manager.OwnerForm()->FindComponent(name));
}

// Keeps a bar's update lock for the length of a scope, so the lock is released on every way out.
// The release swallows exceptions, because one leaving a destructor, perhaps during another
// exception, would end the program.
class BarLockScope {
 public:
  explicit BarLockScope(TdxBar* bar) : bar_(bar) { bar_->SetLockUpdate(true); }
  ~BarLockScope() {
    try {
      bar_->SetLockUpdate(false);
    } catch (...) {
    }
  }
  BarLockScope(const BarLockScope&) = delete;
  BarLockScope& operator=(const BarLockScope&) = delete;

 private:
  TdxBar* bar_;
};

// The values of one link, whatever the storage.
struct LinkValues {
  std::string item_name;
  bool begin_group = false;
  unsigned user_define = 0;
  std::string user_caption;
  std::optional<std::vector<uint8_t>> user_glyph;
  int user_paint_style = 0;
  int user_width = 100;
  std::optional<bool> visible;
  std::optional<int> use_count;
  std::optional<int> recent_index;
};

// Adds one stored link to the list. A link whose item no longer exists is dropped without an
// error, so a layout saved with a different set of items still loads. Values that fail a check
// lose their bit in the mask instead of making the whole link fail.
void ApplyLink(TdxBarManager& manager, TdxBarItemLinks& links, const LinkValues& values, bool on_bar) {
  TdxBarItem* item = manager.ItemByName(values.item_name);
  if (!item) return;
  TdxBarItemLink* link = links.Add();
  try {
    link->SetItem(item);
  } catch (const Exception&) {
    delete link;  // a sub-menu that would contain itself
    return;
  }
  // SetItem can also end without an exception and without an item; such an empty link must not
  // stay in the list.
  if (!link->Item()) {
    delete link;
    return;
  }
  link->SetBeginGroup(values.begin_group);
  // Only the four known bits are taken from the store; any other bit in a damaged mask is cleared.
  unsigned defines = values.user_define & (udCaption | udGlyph | udPaintStyle | udWidth);
  if (defines & udCaption) link->SetUserCaption(values.user_caption);
  if (defines & udGlyph) {
    TBitmap glyph;
    if (values.user_glyph && dxBarLoadStoredGlyph(*values.user_glyph, glyph)) {
      link->SetUserGlyph(glyph);
    } else {
      defines &= ~static_cast<unsigned>(udGlyph);
    }
  }
  if (defines & udPaintStyle) {
    if (values.user_paint_style >= 0 && values.user_paint_style <= 3) {
      link->SetUserPaintStyle(static_cast<TdxBarPaintStyle>(values.user_paint_style));
    } else {
      defines &= ~static_cast<unsigned>(udPaintStyle);
    }
  }
  // A width out of range is bounded, not rejected: -20 becomes 0 and 50000 becomes 10000.
  if (defines & udWidth) link->SetUserWidth(std::clamp(values.user_width, 0, 10000));
  // The mask is set after the values, so it ends up holding exactly the bits that passed the
  // checks above.
  link->SetUserDefine(defines);
  if (on_bar && values.visible) link->SetVisible(*values.visible);
  if (KeepsUsage(manager, links)) {
    // These go into Loaded fields, not into the live counters; ApplyLoadedState, which the readers
    // call after the last link, deals with them once the list is complete.
    if (values.use_count) link->LoadedUseCount = std::max(0, *values.use_count);
    if (values.recent_index) link->LoadedRecentIndex = *values.recent_index;
  }
}

// Keys or sections found under a name with a number: sorted by the number, the numbers
// bounded (a damaged count or name never makes a long loop).
std::vector<std::pair<int, std::string>> Numbered(const std::vector<std::string>& names, const std::string& prefix,
                                                  int limit) {
  // The limit is exclusive. Gaps are allowed, and the real names are returned so that the caller
  // opens what is actually stored. With the limit 5, the names "Bar10", "Bar1" and "Bar01" give
  // one entry, (1, "Bar01"): 10 is too large, and of the two names for 1 the one that sorts first
  // is kept.
  std::vector<std::pair<int, std::string>> found;
  for (const std::string& name : names) {
    int n = NumberAfter(name, prefix);
    if (n >= 0 && n < limit) found.emplace_back(n, name);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              found.end());
  return found;
}

// Bars are added until index i exists, but never more than the stored keys can explain.
int BarIndexLimit(TdxBarManager& manager, size_t keys) {
  // With 3 bars present and 2 stored keys the limit is 5, so index 4 is the highest one read. A
  // single key called "Bar999999999" therefore cannot make the reader add bars up to that number.
  return manager.Bars().Count() + static_cast<int>(keys);
}

// Run before stored bars are read: a bar that the layout does not mention stays hidden, while the
// others get their stored visibility at the end of their own reading.
void MakeBarsInvisible(TdxBarManager& manager) {
  for (int i = 0; i < manager.Bars().Count(); ++i) manager.Bars().Items(i)->SetVisible(false);
}

// Sets the visibility with the Loading flag of the bars raised. The flag returns to its former
// value, not simply to false, so a call made during an outer load does not end that load; the
// catch does the same when SetVisible throws.
void ApplyVisible(TdxBarManager& manager, TdxBar* bar, bool visible) {
  bool loading = manager.Bars().Loading;
  manager.Bars().Loading = true;
  try {
    bar->SetVisible(visible);
  } catch (...) {
    manager.Bars().Loading = loading;
    throw;
  }
  manager.Bars().Loading = loading;
}

// ---- registry ------------------------------------------------------------------------

void WriteLinks(HKEY parent_key, const std::string& key_name, TdxBarManager& manager, TdxBarItemLinks& links,
                bool on_bar) {
  Key key = Key::Open(parent_key, key_name, true);
  // The count covers all links, also those skipped below, because the reader uses it as a bound
  // for the index. With three links of which the middle one has no item name, the count is 3 and
  // the keys are ItemLink0 and ItemLink2.
  key.SetInt("ItemLinkCount", links.Count());
  for (int j = 0; j < links.Count(); ++j) {
    TdxBarItemLink* link = links.Items(j);
    if (!link->Item() || link->Item()->Name().empty()) continue;
    Key lk = Key::Open(key.get(), "ItemLink" + IntToStr(j), true);
    lk.SetString("ItemName", link->Item()->Name());
    lk.SetBool("BeginGroup", link->OwnBeginGroup());
    // The mask is stored as a single byte of type REG_BINARY; ReadLinks accepts it only in that
    // form. Values whose bit is not set are not written at all.
    unsigned char defines = static_cast<unsigned char>(link->UserDefine() & 0x0F);
    lk.SetBinary("UserDefine", &defines, 1);
    if (defines & udCaption) lk.SetString("UserCaption", link->UserCaption());
    if (defines & udGlyph) {
      // The glyph is stored as the bitmap's own stream format. On reading, dxBarLoadStoredGlyph
      // checks these bytes before any bitmap code sees them.
      TMemoryStream stream;
      link->UserGlyph().SaveToStream(stream);
      std::string bytes = stream.DataString();
      lk.SetBinary("UserGlyph", bytes.data(), bytes.size());
    }
    if (defines & udPaintStyle) lk.SetInt("UserPaintStyle", static_cast<int>(link->UserPaintStyle()));
    if (defines & udWidth) lk.SetInt("UserWidth", link->UserWidth());
    if (on_bar) lk.SetBool("Visible", link->Visible());
    if (KeepsUsage(manager, links)) {
      lk.SetInt("UseCount", link->UseCount);
      lk.SetInt("RecentIndex", link->RecentIndex());
    }
  }
}

// Replaces the links of a bar or sub-item by those under the key. The old ones are cleared first,
// so nothing is merged, and without a usable ItemLinkCount the list ends up empty.
void ReadLinks(const Key& key, TdxBarManager& manager, TdxBarItemLinks& links, bool on_bar) {
  links.Clear();
  std::vector<std::string> names;
  for (const std::wstring& name : key.SubKeys()) names.push_back(FromWide(name));
  int count = key.Int("ItemLinkCount").value_or(0);
  for (const auto& [j, name] : Numbered(names, "ItemLink", std::max(count, 0))) {
    Key lk = Key::Open(key.get(), name, false);
    if (!lk) continue;
    LinkValues values;
    values.item_name = lk.String("ItemName").value_or("");
    if (values.item_name.empty()) continue;
    values.begin_group = lk.Bool("BeginGroup").value_or(false);
    if (auto defines = lk.Binary("UserDefine"); defines && defines->size() == 1) values.user_define = (*defines)[0];
    values.user_caption = lk.String("UserCaption").value_or("");
    // A bit in the mask is worth nothing without its value. Here and for the paint style and the
    // width, the bit is cleared if the value is missing; a missing glyph is handled in ApplyLink.
    if ((values.user_define & udCaption) && !lk.String("UserCaption")) values.user_define &= ~udCaption;
    values.user_glyph = lk.Binary("UserGlyph");
    if (auto style = lk.Int("UserPaintStyle")) values.user_paint_style = *style;
    else values.user_define &= ~udPaintStyle;
    if (auto width = lk.Int("UserWidth")) values.user_width = *width;
    else values.user_define &= ~udWidth;
    values.visible = lk.Bool("Visible");
    values.use_count = lk.Int("UseCount");
    values.recent_index = lk.Int("RecentIndex");
    ApplyLink(manager, links, values, on_bar);
  }
  // Called once, after all links are in place, because ApplyLink has only put the stored usage
  // data aside in the Loaded fields.
  links.ApplyLoadedState(false);
}

// Writes a bar as "Bar" plus its index, then its links into the same key. The index is the bar's
// only identity in the store, so the order of the bars must match when the layout is read.
void WriteBar(HKEY root, int index, TdxBarManager& manager, TdxBar* bar) {
  std::string name = "Bar" + IntToStr(index);
  {
    Key key = Key::Open(root, name, true);
    key.SetString("Caption", bar->Caption());
    if (bar->DockedDockControl() && !bar->DockedDockControl()->Name().empty()) {
      key.SetString("DockedDockControl", bar->DockedDockControl()->Name());
    }
    key.SetInt("DockedDockingStyle", static_cast<int>(bar->DockedDockingStyle()));
    key.SetInt("DockedLeft", bar->DockedLeft());
    key.SetInt("DockedTop", bar->DockedTop());
    key.SetBool("OneOnRow", bar->OneOnRow);
    key.SetInt("Row", bar->Row());
    key.SetInt("FloatLeft", bar->FloatLeft());
    key.SetInt("FloatTop", bar->FloatTop());
    key.SetInt("FloatClientWidth", bar->FloatClientWidth());
    key.SetInt("FloatClientHeight", bar->FloatClientHeight());
    if (bar->DockControl() && !bar->DockControl()->Name().empty()) {
      key.SetString("DockControl", bar->DockControl()->Name());
    }
    // Written even when the dock control has a name: the reader falls back on the style if that
    // control cannot be found later.
    key.SetInt("DockingStyle", static_cast<int>(bar->DockingStyle()));
    key.SetBool("Visible", bar->Visible());
  }
  WriteLinks(root, name, manager, bar->ItemLinks(), true);
}

// Applies what the key holds; each value that is missing or of the wrong type leaves the bar's
// property unchanged. The bar stays locked for the whole method. The remembered docked and
// floating positions are set before the bar is actually docked, and the visibility comes last,
// when the bar is in its place.
void ReadBar(const Key& key, TdxBarManager& manager, TdxBar* bar) {
  BarLockScope lock(bar);
  ReadLinks(key, manager, bar->ItemLinks(), true);
  if (auto caption = key.String("Caption")) bar->SetCaption(*caption);
  if (auto name = key.String("DockedDockControl")) bar->SetDockedDockControl(DockControlByName(manager, *name));
  if (auto style = EnumValue<TdxBarDockingStyle>(key.Int("DockedDockingStyle"), 4)) bar->SetDockedDockingStyle(*style);
  if (auto v = key.Int("DockedLeft")) bar->SetDockedLeft(*v);
  if (auto v = key.Int("DockedTop")) bar->SetDockedTop(*v);
  if (auto v = key.Bool("OneOnRow")) bar->OneOnRow = *v;
  if (auto v = key.Int("Row")) bar->SetRow(*v);
  if (auto v = key.Int("FloatLeft")) bar->SetFloatLeft(*v);
  if (auto v = key.Int("FloatTop")) bar->SetFloatTop(*v);
  if (auto v = key.Int("FloatClientWidth")) bar->SetFloatClientWidth(*v);
  if (auto v = key.Int("FloatClientHeight")) bar->SetFloatClientHeight(*v);
  TdxDockControl* site = nullptr;
  if (auto name = key.String("DockControl")) site = DockControlByName(manager, *name);
  auto style = EnumValue<TdxBarDockingStyle>(key.Int("DockingStyle"), 4);
  // A named dock control wins over the style. Only if no name is stored, or the control no longer
  // exists, does the stored style decide; if that is missing too, the bar stays docked as it is.
  if (site) {
    bar->SetDockControl(site);
  } else if (style) {
    bar->SetDocking(*style, nullptr);
  }
  if (auto v = key.Bool("Visible")) ApplyVisible(manager, bar, *v);
}

// ---- ini file ------------------------------------------------------------------------

void WriteIniLinks(TMemIniFile& ini, const std::string& section, TdxBarManager& manager, TdxBarItemLinks& links,
                   bool on_bar) {
  // The ini form has no nested keys, so the nesting goes into the section name: link 2 of bar 0
  // lies in a section ending in "Bar0.ItemLink2". Glyphs are not written to the ini file.
  ini.WriteInteger(section, "ItemLinkCount", links.Count());
  for (int j = 0; j < links.Count(); ++j) {
    TdxBarItemLink* link = links.Items(j);
    if (!link->Item() || link->Item()->Name().empty()) continue;
    std::string s = section + ".ItemLink" + IntToStr(j);
    ini.WriteString(s, "ItemName", link->Item()->Name());
    ini.WriteBool(s, "BeginGroup", link->OwnBeginGroup());
    unsigned defines = link->UserDefine() & 0x0F;
    ini.WriteInteger(s, "UserDefine", static_cast<int>(defines));
    if (defines & udCaption) ini.WriteString(s, "UserCaption", link->UserCaption());
    if (defines & udPaintStyle) ini.WriteInteger(s, "UserPaintStyle", static_cast<int>(link->UserPaintStyle()));
    if (defines & udWidth) ini.WriteInteger(s, "UserWidth", link->UserWidth());
    if (on_bar) ini.WriteBool(s, "Visible", link->Visible());
    if (KeepsUsage(manager, links)) {
      ini.WriteInteger(s, "UseCount", link->UseCount);
      ini.WriteInteger(s, "RecentIndex", link->RecentIndex());
    }
  }
}

// The ini counterpart of ReadLinks. A missing value is replaced by a default here, so the optional
// fields are always filled: visible is true, the use count 0 and the recent index -1.
void ReadIniLinks(const TMemIniFile& ini, const std::string& section, TdxBarManager& manager, TdxBarItemLinks& links,
                  bool on_bar) {
  links.Clear();
  int count = ini.ReadInteger(section, "ItemLinkCount", 0);
  std::vector<std::string> names = ini.SectionNames();
  for (const auto& [j, s] : Numbered(names, section + ".ItemLink", std::max(count, 0))) {
    LinkValues values;
    values.item_name = ini.ReadString(s, "ItemName", "");
    if (values.item_name.empty()) continue;
    values.begin_group = ini.ReadBool(s, "BeginGroup", false);
    // The ini file carries no glyph data, but the stored mask may still have the glyph bit from
    // the link that was written; it is removed here.
    values.user_define = static_cast<unsigned>(ini.ReadInteger(s, "UserDefine", 0)) & ~static_cast<unsigned>(udGlyph);
    values.user_caption = ini.ReadString(s, "UserCaption", "");
    values.user_paint_style = ini.ReadInteger(s, "UserPaintStyle", 0);
    values.user_width = ini.ReadInteger(s, "UserWidth", 100);
    values.visible = ini.ReadBool(s, "Visible", true);
    values.use_count = ini.ReadInteger(s, "UseCount", 0);
    values.recent_index = ini.ReadInteger(s, "RecentIndex", -1);
    ApplyLink(manager, links, values, on_bar);
  }
  links.ApplyLoadedState(false);
}

}  // namespace

// ---- glyphs --------------------------------------------------------------------------

bool dxBarLoadStoredGlyph(const std::vector<uint8_t>& bytes, TBitmap& glyph) {
  // Checks a stored bitmap by its headers before LoadFromStream gets it, so that no size or offset
  // in damaged data can point beyond the bytes present. The smallest input accepted at this point
  // is 14 + 40 = 54 bytes, the largest 1 MB.
  constexpr size_t kFileHeader = 14;
  if (bytes.size() < kFileHeader + sizeof(BITMAPINFOHEADER) || bytes.size() > (1u << 20)) return false;
  if (bytes[0] != 'B' || bytes[1] != 'M') return false;
  uint32_t offset = 0;
  // In a BMP file the offset of the pixel data is a four-byte number at position 10 of the file
  // header.
  std::memcpy(&offset, bytes.data() + 10, 4);
  BITMAPINFOHEADER h;
  std::memcpy(&h, bytes.data() + kFileHeader, sizeof(h));
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 124 || kFileHeader + h.biSize > bytes.size()) return false;
  // A negative height marks a bitmap stored from top to bottom. It is widened to 64 bits before
  // the sign is turned, because the smallest 32-bit number has no positive counterpart.
  int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t{h.biHeight} : int64_t{h.biHeight};
  // A glyph is small.
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || h.biPlanes != 1) return false;
  if (h.biCompression != BI_RGB) return false;
  int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // A zero in biClrUsed means the full palette for 1, 4 and 8 bits, for example 16 colors at 4
  // bits, and no palette for the deeper formats.
  uint64_t colors = h.biClrUsed ? h.biClrUsed : (bits <= 8 ? (1u << bits) : 0);
  if (bits <= 8 && colors > (1u << bits)) return false;
  // The palette, 4 bytes per color, has to end before the pixels begin. For 16 colors after a
  // 40-byte header that means an offset of at least 14 + 40 + 64 = 118.
  if (kFileHeader + h.biSize + colors * 4 > offset) return false;
  // Each pixel row is padded to a multiple of 4 bytes. At 10 pixels of 24 bits: (240 + 31) / 32 =
  // 8, times 4 gives 32 bytes for 30 bytes of color.
  int64_t stride = ((width * bits + 31) / 32) * 4;
  if (static_cast<int64_t>(offset) + stride * height > static_cast<int64_t>(bytes.size())) return false;
  try {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    // Loading goes into a local bitmap first, so the caller's glyph is not touched if the data
    // turns out to be unreadable.
    TBitmap loaded;
    loaded.LoadFromStream(stream);
    glyph.Assign(loaded);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

// ---- dock site sizes ------------------------------------------------------------------

TdxBarDockHeights dxBarDockControlHeights(TdxBarManager& manager) {
  // Collects the thickness of each site, which is the width of a vertical site and the height of a
  // horizontal one. A side without a dock control keeps the 0 from the initialization.
  TdxBarDockHeights heights{};
  for (size_t i = 0; i < heights.size(); ++i) {
    TdxDockControl* site = manager.Bars().DockControls(kHeightSites[i]);
    if (site) heights[i] = site->IsVertical() ? site->Width() : site->Height();
  }
  return heights;
}

void dxBarSetDockControlHeights(TdxBarManager& manager, const TdxBarDockHeights& heights) {
  // Under the lock the sites keep the sizes given until their rows are laid out again.
  TdxBarManagerLockScope lock(&manager);
  for (size_t i = 0; i < heights.size(); ++i) {
    TdxDockControl* site = manager.Bars().DockControls(kHeightSites[i]);
    if (!site) continue;
    if (site->IsVertical()) {
      site->SetWidth(heights[i]);
    } else {
      site->SetHeight(heights[i]);
    }
  }
}

// Gives the four sizes separated by commas, such as "40,0,26,0"; dxBarParseDockHeights reads the
// same form.
std::string dxBarDockHeightsText(const TdxBarDockHeights& heights) {
  std::string text;
  for (int height : heights) text += (text.empty() ? "" : ",") + IntToStr(height);
  return text;
}

// All or nothing: one number outside 0..10000, or a count other than four, rejects the whole set,
// so the sites never get a mixture of stored and damaged sizes.
std::optional<TdxBarDockHeights> dxBarDockHeightsOf(const std::vector<int64_t>& values) {
  if (values.size() != 4) return std::nullopt;
  TdxBarDockHeights heights{};
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] < 0 || values[i] > kMaxDockHeight) return std::nullopt;
    heights[i] = static_cast<int>(values[i]);
  }
  return heights;
}

std::optional<TdxBarDockHeights> dxBarParseDockHeights(const std::string& text) {
  std::vector<int64_t> values;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string part = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    int32_t value = 0;
    // A fifth number is refused as soon as it appears, so a long damaged text is not collected
    // first. Too few numbers are caught by dxBarDockHeightsOf at the end.
    if (!TryStrToInt(part, value) || values.size() == 4) return std::nullopt;
    values.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return dxBarDockHeightsOf(values);
}

// ---- public --------------------------------------------------------------------------

std::string dxBarNormalizeRegistryPath(const std::string& path) {
  // Brings a path to the form with a leading and without a trailing backslash: "Software\Demo\"
  // becomes "\Software\Demo", and an empty path becomes "\". Callers that open the key cut off the
  // first character again, as the registry functions expect a subkey path without it.
  std::string result = path;
  if (result.empty() || result[0] != '\\') result.insert(result.begin(), '\\');
  while (result.size() > 1 && result.back() == '\\') result.pop_back();
  return result;
}

// Gives, for example, "MainForm.Manager1.", which lets several forms and managers share one ini
// file. The dot at the end matters: without it, erasing the sections of Manager1 would also hit
// those of Manager10.
std::string dxBarIniSectionPrefix(const TdxBarManager& manager) {
  std::string form = manager.OwnerForm() ? manager.OwnerForm()->Name() : std::string();
  return form + "." + manager.Name() + ".";
}

// Saves the old layout in memory, removes it, then writes the new one. If an Exception is thrown
// on the way, the partial result is removed, the saved state is put back and an EdxBarError with
// the original message goes to the caller.
void TdxBarManager::WriteLayoutToRegistry(const std::string& path) {
  if (path.empty()) return;
  std::string sub = dxBarNormalizeRegistryPath(path).substr(1);
  Key root = Key::Open(HKEY_CURRENT_USER, sub, true);
  // What a failure must give back: the layout's own keys and option values.
  std::vector<StoredKey> old_keys;
  std::vector<std::wstring> layout_keys;
  for (const std::wstring& name : root.SubKeys()) {
    if (!IsLayoutKey(FromWide(name))) continue;
    layout_keys.push_back(name);
    old_keys.push_back(Snapshot(root.get(), name));
  }
  std::vector<StoredValue> old_options;
  // Options that do not exist yet are not recorded; the rollback deletes all option values first,
  // so those disappear again.
  for (const char* name : kOptionNames) {
    if (auto value = root.Raw(ToWide(name))) old_options.push_back(std::move(*value));
  }
  // Lists the keys anew on each call. In the rollback it therefore also finds the keys that this
  // write has just created, not only the old ones.
  auto remove_layout = [&] {
    for (const std::wstring& name : root.SubKeys()) {
      if (IsLayoutKey(FromWide(name))) DeleteTree(root.get(), name);
    }
  };
  try {
    remove_layout();
    // The two menu options apply only outside the standard style. In that style they are not
    // written, and values already in the registry stay.
    if (style_ != TdxBarManagerStyle::bmsStandard) {
      root.SetBool("MenusShowRecentItemsFirst", menus_show_recent_items_first_);
      root.SetBool("ShowFullMenusAfterDelay", show_full_menus_after_delay_);
    }
    root.SetBool("LargeIcons", large_icons_);
    root.SetInt("MenuAnimations", static_cast<int>(menu_animations_));
    root.SetBool("ShowHint", show_hint_);
    root.SetBool("ShowShortCutInHint", show_shortcut_in_hint_);
    root.SetInt("BarCount", bars_->Count());
    root.SetString("DockControlHeights", dxBarDockHeightsText(dxBarDockControlHeights(*this)));
    for (int i = 0; i < bars_->Count(); ++i) WriteBar(root.get(), i, *this, bars_->Items(i));
    for (TCustomdxBarSubItem* sub_item : NamedSubItems(*this)) {
      WriteLinks(root.get(), "SubItem_" + sub_item->Name(), *this, sub_item->ItemLinks(), false);
    }
  } catch (const Exception& e) {
    // A key that cannot be deleted must not stop the rollback; the steps after it still bring back
    // as much as possible.
    try {
      remove_layout();
    } catch (...) {
    }
    for (const char* name : kOptionNames) ::RegDeleteValueW(root.get(), ToWide(name).c_str());
    for (const StoredValue& value : old_options) {
      ::RegSetValueExW(root.get(), value.name.c_str(), 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size()));
    }
    for (const StoredKey& key : old_keys) Restore(root.get(), key);
    throw EdxBarError("The bar layout could not be written to the registry: " + e.Message());
  }
}

// Reads under the manager's lock from the first option to the last sub-item. If the key does not
// exist, nothing is changed. Each option is set only if its value is present with the right type.
void TdxBarManager::ReadLayoutFromRegistry(const std::string& path) {
  if (path.empty()) return;
  std::string sub = dxBarNormalizeRegistryPath(path).substr(1);
  Key root = Key::Open(HKEY_CURRENT_USER, sub, false);
  if (!root) return;
  TdxBarManagerLockScope lock(this);
  if (auto v = root.Bool("MenusShowRecentItemsFirst")) SetMenusShowRecentItemsFirst(*v);
  if (auto v = root.Bool("ShowFullMenusAfterDelay")) SetShowFullMenusAfterDelay(*v);
  if (auto v = root.Bool("LargeIcons")) SetLargeIcons(*v);
  if (auto v = EnumValue<TdxBarMenuAnimations>(root.Int("MenuAnimations"), 3)) SetMenuAnimations(*v);
  if (auto v = root.Bool("ShowHint")) SetShowHint(*v);
  if (auto v = root.Bool("ShowShortCutInHint")) SetShowShortCutInHint(*v);
  // A layout written before the sizes were kept leaves the sites as they are.
  if (auto text = root.String("DockControlHeights")) {
    if (auto heights = dxBarParseDockHeights(*text)) dxBarSetDockControlHeights(*this, *heights);
  }
  std::vector<std::string> names;
  for (const std::wstring& name : root.SubKeys()) names.push_back(FromWide(name));
  // Without BarCount there is no stored bar list, and the existing bars keep their visibility and
  // content.
  if (auto count = root.Int("BarCount")) {
    MakeBarsInvisible(*this);
    size_t keys = 0;
    for (const std::string& name : names) keys += NumberAfter(name, "Bar") >= 0 ? 1 : 0;
    // The stored count is trusted only as far as the keys support it: with a count of 1000000, 2
    // existing bars and 3 bar keys, the limit is 5.
    int limit = std::min(std::max(*count, 0), BarIndexLimit(*this, keys));
    for (const auto& [i, name] : Numbered(names, "Bar", limit)) {
      Key key = Key::Open(root.get(), name, false);
      if (!key) continue;
      while (bars_->Count() <= i) bars_->Add();
      ReadBar(key, *this, bars_->Items(i));
    }
  }
  for (TCustomdxBarSubItem* sub_item : NamedSubItems(*this)) {
    Key key = Key::Open(root.get(), "SubItem_" + sub_item->Name(), false);
    // A sub-item without a stored key keeps its present links; ReadLinks, which clears the list,
    // is not called for it.
    if (key) ReadLinks(key, *this, sub_item->ItemLinks(), false);
  }
}

// Changes the ini contents in memory and writes the file in one step at the end. Sections with
// another prefix are not erased, so other managers' layouts in the same file are kept.
void TdxBarManager::WriteLayoutToIniFile(const std::string& file_name) {
  if (file_name.empty()) return;
  TMemIniFile ini(file_name);
  std::string prefix = dxBarIniSectionPrefix(*this);
  for (const std::string& section : ini.SectionNames()) {
    // Old sections have to go first; otherwise bars or links that no longer exist would leave
    // sections behind, which a later read could pick up.
    if (section.size() >= prefix.size() && SameText(section.substr(0, prefix.size()), prefix)) ini.EraseSection(section);
  }
  std::string main = prefix + "Main";
  if (style_ != TdxBarManagerStyle::bmsStandard) {
    ini.WriteBool(main, "MenusShowRecentItemsFirst", menus_show_recent_items_first_);
    ini.WriteBool(main, "ShowFullMenusAfterDelay", show_full_menus_after_delay_);
  }
  ini.WriteBool(main, "LargeIcons", large_icons_);
  ini.WriteInteger(main, "MenuAnimations", static_cast<int>(menu_animations_));
  ini.WriteBool(main, "ShowHint", show_hint_);
  ini.WriteBool(main, "ShowShortCutInHint", show_shortcut_in_hint_);
  ini.WriteInteger(main, "BarCount", bars_->Count());
  ini.WriteString(main, "DockControlHeights", dxBarDockHeightsText(dxBarDockControlHeights(*this)));
  for (int i = 0; i < bars_->Count(); ++i) {
    TdxBar* bar = bars_->Items(i);
    std::string s = prefix + "Bar" + IntToStr(i);
    ini.WriteString(s, "Caption", bar->Caption());
    if (bar->DockedDockControl() && !bar->DockedDockControl()->Name().empty()) {
      ini.WriteString(s, "DockedDockControl", bar->DockedDockControl()->Name());
    }
    ini.WriteInteger(s, "DockedDockingStyle", static_cast<int>(bar->DockedDockingStyle()));
    ini.WriteInteger(s, "DockedLeft", bar->DockedLeft());
    ini.WriteInteger(s, "DockedTop", bar->DockedTop());
    ini.WriteBool(s, "OneOnRow", bar->OneOnRow);
    ini.WriteInteger(s, "Row", bar->Row());
    ini.WriteInteger(s, "FloatLeft", bar->FloatLeft());
    ini.WriteInteger(s, "FloatTop", bar->FloatTop());
    ini.WriteInteger(s, "FloatClientWidth", bar->FloatClientWidth());
    ini.WriteInteger(s, "FloatClientHeight", bar->FloatClientHeight());
    if (bar->DockControl() && !bar->DockControl()->Name().empty()) {
      ini.WriteString(s, "DockControl", bar->DockControl()->Name());
    }
    ini.WriteInteger(s, "DockingStyle", static_cast<int>(bar->DockingStyle()));
    ini.WriteBool(s, "Visible", bar->Visible());
    WriteIniLinks(ini, s, *this, bar->ItemLinks(), true);
  }
  for (TCustomdxBarSubItem* sub_item : NamedSubItems(*this)) {
    WriteIniLinks(ini, prefix + "SubItem_" + sub_item->Name(), *this, sub_item->ItemLinks(), false);
  }
  try {
    // Everything before this line has changed only the object in memory, so this is where the file
    // itself is written.
    ini.UpdateFile();
  } catch (const Exception& e) {
    throw EdxBarError("The bar layout could not be written to \"" + file_name + "\": " + e.Message());
  }
}

void TdxBarManager::ReadLayoutFromIniFile(const std::string& file_name) {
  if (file_name.empty()) return;
  std::unique_ptr<TMemIniFile> ini;
  try {
    ini = std::make_unique<TMemIniFile>(file_name);
  } catch (const Exception&) {
    return;  // an unreadable file reads nothing
  }
  std::string prefix = dxBarIniSectionPrefix(*this);
  std::string main = prefix + "Main";
  TdxBarManagerLockScope lock(this);
  // The current setting serves as the default for each option, so a value missing from the file
  // leaves the manager as it is.
  SetMenusShowRecentItemsFirst(ini->ReadBool(main, "MenusShowRecentItemsFirst", menus_show_recent_items_first_));
  SetShowFullMenusAfterDelay(ini->ReadBool(main, "ShowFullMenusAfterDelay", show_full_menus_after_delay_));
  SetLargeIcons(ini->ReadBool(main, "LargeIcons", large_icons_));
  if (auto v = EnumValue<TdxBarMenuAnimations>(ini->ReadInteger(main, "MenuAnimations", static_cast<int>(menu_animations_)), 3)) {
    SetMenuAnimations(*v);
  }
  SetShowHint(ini->ReadBool(main, "ShowHint", show_hint_));
  SetShowShortCutInHint(ini->ReadBool(main, "ShowShortCutInHint", show_shortcut_in_hint_));
  // If the value is missing, the empty default text fails to parse, and the dock sites keep their
  // sizes.
  if (auto heights = dxBarParseDockHeights(ini->ReadString(main, "DockControlHeights", ""))) {
    dxBarSetDockControlHeights(*this, *heights);
  }
  // The default -1 stands for a file without a bar list. A stored 0 is different: it hides all
  // bars and reads none.
  int count = ini->ReadInteger(main, "BarCount", -1);
  if (count >= 0) {
    MakeBarsInvisible(*this);
    std::vector<std::string> names = ini->SectionNames();
    size_t keys = 0;
    // Link sections such as "...Bar0.ItemLink2" do not count here, because NumberAfter accepts
    // nothing but digits after the prefix.
    for (const std::string& name : names) keys += NumberAfter(name, prefix + "Bar") >= 0 ? 1 : 0;
    int limit = std::min(count, BarIndexLimit(*this, keys));
    for (const auto& [i, s] : Numbered(names, prefix + "Bar", limit)) {
      // Row is written for every bar, so a section without it is not a complete bar and is skipped
      // before any bar is added for it. The default -1000 makes the missing value recognizable.
      if (ini->ReadInteger(s, "Row", -1000) <= -1000) continue;
      while (bars_->Count() <= i) bars_->Add();
      TdxBar* bar = bars_->Items(i);
      BarLockScope bar_lock(bar);
      ReadIniLinks(*ini, s, *this, bar->ItemLinks(), true);
      bar->SetCaption(ini->ReadString(s, "Caption", bar->Caption()));
      // The check for existence is needed because a missing value would otherwise read as an empty
      // name, give a null control and overwrite the bar's remembered dock control.
      if (ini->ValueExists(s, "DockedDockControl")) {
        bar->SetDockedDockControl(DockControlByName(*this, ini->ReadString(s, "DockedDockControl", "")));
      }
      if (auto style = EnumValue<TdxBarDockingStyle>(
              ini->ReadInteger(s, "DockedDockingStyle", static_cast<int>(bar->DockedDockingStyle())), 4)) {
        bar->SetDockedDockingStyle(*style);
      }
      bar->SetDockedLeft(ini->ReadInteger(s, "DockedLeft", bar->DockedLeft()));
      bar->SetDockedTop(ini->ReadInteger(s, "DockedTop", bar->DockedTop()));
      bar->OneOnRow = ini->ReadBool(s, "OneOnRow", bar->OneOnRow);
      bar->SetRow(ini->ReadInteger(s, "Row", bar->Row()));
      bar->SetFloatLeft(ini->ReadInteger(s, "FloatLeft", bar->FloatLeft()));
      bar->SetFloatTop(ini->ReadInteger(s, "FloatTop", bar->FloatTop()));
      bar->SetFloatClientWidth(ini->ReadInteger(s, "FloatClientWidth", bar->FloatClientWidth()));
      bar->SetFloatClientHeight(ini->ReadInteger(s, "FloatClientHeight", bar->FloatClientHeight()));
      TdxDockControl* site = DockControlByName(*this, ini->ReadString(s, "DockControl", ""));
      // The default -1 lies outside the enum range, so a missing style gives nullopt and the bar's
      // docking is left alone.
      auto style = EnumValue<TdxBarDockingStyle>(ini->ReadInteger(s, "DockingStyle", -1), 4);
      if (site) {
        bar->SetDockControl(site);
      } else if (style) {
        bar->SetDocking(*style, nullptr);
      }
      // Existing bars were hidden by MakeBarsInvisible above, so for them a missing Visible value
      // means they stay hidden.
      ApplyVisible(*this, bar, ini->ReadBool(s, "Visible", bar->Visible()));
    }
  }
  for (TCustomdxBarSubItem* sub_item : NamedSubItems(*this)) {
    std::string s = prefix + "SubItem_" + sub_item->Name();
    if (ini->SectionExists(s)) ReadIniLinks(*ini, s, *this, sub_item->ItemLinks(), false);
  }
}

void TdxBarManager::LoadLayout() {
  // A damaged store loads what it can; anything unexpected is reported, never fatal.
  try {
    // Both stores may be switched on. The ini file is read second, so where both hold a value, the
    // one from the ini file remains.
    if (StoreInRegistry) ReadLayoutFromRegistry(RegistryPath);
    if (StoreInIniFile) ReadLayoutFromIniFile(IniFileName);
  } catch (const Exception&) {
    if (Application) Application->HandleException(this);
  }
}

// The saving counterpart of LoadLayout, using the same switches and paths. Write errors are passed
// to the application's exception handler instead of the caller, so storing a layout does not
// interrupt what the caller is doing.
void dxBarStoreLayout(TdxBarManager& manager) {
  try {
    if (manager.StoreInRegistry) manager.WriteLayoutToRegistry(manager.RegistryPath);
    if (manager.StoreInIniFile) manager.WriteLayoutToIniFile(manager.IniFileName);
  } catch (const Exception&) {
    if (Application) Application->HandleException(&manager);
  }
}
