/*
 * These tests check string tables stored as raw-data resources in the test program, first as bytes
 * and then through the table class that looks texts up by id. The byte-level test fixes the layout
 * that the lookups rely on: a tag, a count, sorted entries, then the texts. Later tests open
 * tables by name, well formed and damaged, and compare the texts or the error messages. The
 * wording of those errors comes from the reader's own table, which the first two tests check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/st_base.h"
#include "controls/st_string_resource.h"
#include "controls/tray_icon.h"

namespace {

HINSTANCE Self() { return ::GetModuleHandleW(nullptr); }

// The raw bytes of one of the program's raw-data resources.
std::vector<uint8_t> ResourceBytes(const wchar_t* name) {
  HRSRC info = ::FindResourceW(Self(), name, MAKEINTRESOURCEW(10));
  // A missing resource gives an empty vector, so a caller has to check the size before it reads at
  // an offset.
  if (!info) return {};
  const auto* data = static_cast<const uint8_t*>(::LockResource(::LoadResource(Self(), info)));
  return std::vector<uint8_t>(data, data + ::SizeofResource(Self(), info));
}

// There is no bounds check: at + 4 must not exceed the size. The highest read below is the length
// of the fifth entry, at 8 + 48 + 8 = 64, inside the 320 bytes asserted first.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Turns the outcome of the constructor into a string, so that success and each refusal can be
// compared in one line. Exceptions of another type pass through and fail the test.
std::string OpenError(const std::string& name) {
  try {
    TStStringResource table(Self(), name);
  } catch (const ETpsStringResourceError& e) {
    return e.Message();
  }
  return "opened";
}

}  // namespace

TEST(StringTables, TheReaderTableIsBuiltAsStored) {
  std::vector<uint8_t> bytes = ResourceBytes(L"STSRMGR_STRINGS");
  ASSERT_EQ(bytes.size(), 320u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "STR0");
  EXPECT_EQ(U32(bytes, 4), 5u);
  // id, offset, length: sorted by id, the first text right after the entries.
  const uint32_t entries[5][3] = {{1, 68, 20}, {2, 108, 20}, {3, 148, 29}, {4, 206, 34}, {5, 274, 23}};
  // The tag and the count take 8 bytes and an entry 12, so five entries end at 68, where the first
  // text starts. Lengths count UTF-16 units, not bytes: 68 + 2 * 20 = 108 is the second offset,
  // and 274 + 2 * 23 = 320 is the end.
  for (size_t i = 0; i < 5; ++i) {
    for (size_t field = 0; field < 3; ++field) EXPECT_EQ(U32(bytes, 8 + 12 * i + 4 * field), entries[i][field]) << i;
  }
  // UTF-16LE without terminators: the last text ends the resource.
  std::string last;
  // The low byte comes first. Narrowing to char loses nothing here because the text is plain
  // ASCII.
  for (size_t at = 274; at < 320; at += 2) last.push_back(static_cast<char>(bytes[at] | bytes[at + 1] << 8));
  EXPECT_EQ(last, "Invalid string resource");
}

TEST(StringTables, LookUpsOfBothTables) {
  TStStringResource* reader = StringResourceMessages();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Size(), 320u);
  const char* reader_texts[] = {"String not found: %d", "Cannot lock resource", "String resource not found: %s",
                                "Unable to open string resource: %s", "Invalid string resource"};
  for (uint32_t id = 1; id <= 5; ++id) EXPECT_EQ(reader->GetAsciiString(id), reader_texts[id - 1]);
  // Below the first and above the last entry, and in a gap: empty.
  EXPECT_EQ(reader->GetAsciiString(0), "");
  EXPECT_EQ(reader->GetAsciiString(6), "");
  EXPECT_EQ(StMessage(99), "");
  struct {
    uint32_t id;
    const char* text;
  } messages[] = {{73, "Error opening file"},
                  {100, "File does not contain version info"},
                  {101, "Unable to read version info"},
                  {119, "Error adding tray icon"},
                  {121, "Tray icon error"},
                  {127, "&Close"},
                  {128, "&Restore"},
                  {133, "Cannot have more than one StTrayIcon per application"},
                  {134, "The specified key cannnot be found in version info"},
                  {135, "ImageList is not assigned"}};
  for (const auto& m : messages) EXPECT_EQ(StMessage(m.id), m.text) << m.id;
}

TEST(StringTables, MissingIdsRaiseOnlyWhenAsked) {
  TStStringResource table(Self(), "STSRMGR_STRINGS");
  EXPECT_FALSE(table.RaiseOnMissing);
  EXPECT_EQ(table.GetAsciiString(42), "");
  // The flag takes effect on a table that is already open, so the same id that gave an empty text
  // now raises.
  table.RaiseOnMissing = true;
  try {
    table.GetAsciiString(42);
    FAIL();
  } catch (const ETpsStringResourceError& e) {
    EXPECT_EQ(e.Message(), "String not found: 42");
  }
  // With the flag on, an id that exists is still returned as usual.
  EXPECT_EQ(table.GetAsciiString(2), "Cannot lock resource");
}

TEST(StringTables, TablesThatCannotBeUsedAreRefused) {
  EXPECT_EQ(OpenError("NOSUCHTABLE"), "String resource not found: NOSUCHTABLE");
  // The message repeats the name as the caller spelt it, without changing its case.
  EXPECT_EQ(OpenError("nosuchtable"), "String resource not found: nosuchtable");
  EXPECT_EQ(OpenError("NOTSTR0"), "Invalid string resource");
  // Offsets and lengths are checked against the resource's size.
  EXPECT_EQ(OpenError("DAMAGEDOFFSET"), "Invalid string resource");
  EXPECT_EQ(OpenError("DAMAGEDCOUNT"), "Invalid string resource");
  EXPECT_EQ(OpenError("EMPTYTABLE"), "opened");
  // An empty name opens nothing.
  EXPECT_EQ(OpenError(""), "opened");
}

TEST(StringTables, EmptyTablesTextsAndCharactersOutsideTheCodePage) {
  TStStringResource empty(Self(), "EMPTYTABLE");
  EXPECT_EQ(empty.GetAsciiString(0), "");
  EXPECT_EQ(empty.GetAsciiString(1), "");
  // The expected text of id 9 is written as two literals because a hex escape takes every hex
  // digit after it: "\x80A" would be read as one character. Byte 0x80 is the euro sign in code
  // page 1252.
  TStStringResource odd(Self(), "ODDTEXTS");
  EXPECT_EQ(odd.GetAsciiString(7), "");
  // U+4E2D has no place in code page 1252: the system's replacement character.
  EXPECT_EQ(odd.GetAsciiString(9), "?\x80" "A");
}

TEST(StringTables, ComponentErrorsCarryTheirIdAndText) {
  try {
    RaiseStError<EStTrayIconError>(stscTrayIconDuplicate);
  } catch (const EStTrayIconError& e) {
    EXPECT_EQ(e.Message(), "Cannot have more than one StTrayIcon per application");
    EXPECT_EQ(e.ErrorId, 133u);
  }
}
