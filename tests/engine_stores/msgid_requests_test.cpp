/*
 * Builds request files record by record, runs the reader on them and checks two results: the IDs
 * added to the list and the bytes left in the file. A record is 267 bytes long and is picked when
 * it is active, has a usable ID and names either the box or "*". Independently of that choice, a
 * run raises the counter of the complete records in place, so a test compares the file after the
 * call with the bytes it wrote before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/msgid_requests.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "tests/engine_support/scratch.h"

namespace {

// One 267-byte record as CrossPoint writes it: unused bytes of the fixed areas hold
// whatever was there before (here 0xEE, so that a reader that looks past a length shows).
std::string Record(uint8_t active, uint8_t counter, const std::string& box, const std::string& id,
                   int box_length = -1) {
  // Box names longer than the field are cut when copied, but the ID is copied whole and so must
  // fit its field. A box_length of 0 or more replaces the true length, which makes damaged records
  // possible.
  TMsgIDRequestRecord record;
  std::memset(&record, 0xEE, sizeof record);
  record.Active = active;
  record.Counter = counter;
  record.BoxNameLength = static_cast<uint8_t>(box_length >= 0 ? box_length : static_cast<int>(box.size()));
  std::memcpy(record.BoxName, box.data(), std::min<size_t>(box.size(), sizeof record.BoxName));
  record.MsgIDLength = static_cast<uint8_t>(id.size());
  std::memcpy(record.MsgID, id.data(), id.size());
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

std::vector<std::string> Strings(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

struct RequestFile {
  std::string bytes;
  RequestFile() {
    bytes += Record(1, 0, "work", "<a@example>");        // 0: open, this box
    bytes += Record(0, 7, "work", "<done@example>");     // 1: done
    bytes += Record(1, 2, "*", "<every@example>");       // 2: every box
    bytes += Record(1, 0, "Home", "<home@example>");     // 3: another box
    bytes += Record(1, 255, "WORK", "full@example");     // 4: counter at its end, no brackets
    // The length 200 is cut to the 8 bytes of the field, which gives "workXXXX" and not "work", so
    // this record must not match.
    bytes += Record(1, 1, "workXXXXX", "<dmg@example>", 200);  // 5: damaged length byte
  }
};

TEST(MsgIDRequests, PicksTheOpenRequestsOfTheBoxAndCountsEveryRecord) {
  TScratch dir;
  const RequestFile fixture;
  // The explicit length is needed because the second byte is zero, where a plain C string would
  // end.
  const std::string partial("\x01\x00\x04work", 7);  // a record CrossPoint was still writing
  WriteBytes(dir / "request.id", fixture.bytes + partial);

  TStringList ids;
  // An entry already in the list must stay in front, as the reader appends and does not clear.
  ids.Add("<from-mid-file@example>");
  // The box name is the file name without directory and extension, compared without regard to
  // case: "Work" matches "work" and "WORK". Records 0, 2 and 4 are therefore picked.
  ReadMsgIDRequestsFrom(dir / "request.id", "C:\\XP\\Work.cfg", ids);
  EXPECT_EQ(Strings(ids), (std::vector<std::string>{"<from-mid-file@example>", "<a@example>", "<every@example>",
                                                     "full@example"}));

  const std::string after = ReadBytes(dir / "request.id");
  ASSERT_EQ(after.size(), fixture.bytes.size() + partial.size());  // never grows, never shrinks
  std::string expected = fixture.bytes;
  // Each counter is one higher than in the fixture, also for the done record (7 to 8) and the
  // other box (0 to 1). The one at 255 stays there and does not wrap to 0.
  const uint8_t counters[] = {1, 8, 3, 1, 255, 2};
  // The counter is the second byte of a record, so that of record 4 lies at offset 4 * 267 + 1 =
  // 1069.
  for (size_t i = 0; i < 6; ++i) expected[i * 267 + 1] = static_cast<char>(counters[i]);
  EXPECT_EQ(after.substr(0, expected.size()), expected);  // nothing but the counters changed
  EXPECT_EQ(after.substr(expected.size()), partial);      // the partial record untouched
}

TEST(MsgIDRequests, DamagedBoxNameLengthIsClampedToItsField) {
  TScratch dir;
  WriteBytes(dir / "request.id", Record(1, 0, "longname", "<x@example>", 200));
  TStringList ids;
  // The name fills all 8 bytes of the field, so the clamped length gives exactly "longname" and
  // the record still matches.
  ReadMsgIDRequestsFrom(dir / "request.id", "D:\\LongName.cfg", ids);
  EXPECT_EQ(Strings(ids), std::vector<std::string>{"<x@example>"});
}

TEST(MsgIDRequests, TwoBoxesInOneRunRaiseEveryCounterByTwo) {
  TScratch dir;
  WriteBytes(dir / "request.id", Record(1, 0, "work", "<a@x>") + Record(0, 10, "home", "<b@x>"));
  TStringList work, home;
  ReadMsgIDRequestsFrom(dir / "request.id", "Work.cfg", work);
  // The second run counts on from what the first one stored: 0 becomes 1 and then 2, 10 becomes 11
  // and then 12. The home record is done, so its list stays empty all the same.
  ReadMsgIDRequestsFrom(dir / "request.id", "home.cfg", home);
  EXPECT_EQ(work.Count(), 1);
  EXPECT_EQ(home.Count(), 0);
  const std::string after = ReadBytes(dir / "request.id");
  EXPECT_EQ(static_cast<uint8_t>(after[1]), 2);
  EXPECT_EQ(static_cast<uint8_t>(after[267 + 1]), 12);
}

TEST(MsgIDRequests, OneRecordFileKeepsItsSize) {
  TScratch dir;
  WriteBytes(dir / "request.id", Record(1, 0, "work", "<a@x>"));
  TStringList ids;
  ReadMsgIDRequestsFrom(dir / "request.id", "C:\\XP\\Work.cfg", ids);
  EXPECT_EQ(ids.Count(), 1);
  EXPECT_EQ(FileSizeOf(dir / "request.id"), 267);
}

TEST(MsgIDRequests, EmptyOrUnusableIDsAreNotRequested) {
  TScratch dir;
  // Both records are active and meant for every box, so only the ID can keep them out: one is
  // empty, the other has a line break inside.
  WriteBytes(dir / "request.id", Record(1, 0, "*", "") + Record(1, 0, "*", "<a@x>\r\nQUIT"));
  TStringList ids;
  ReadMsgIDRequestsFrom(dir / "request.id", "work.cfg", ids);
  EXPECT_EQ(ids.Count(), 0);
  // A record whose ID is refused is still counted.
  EXPECT_EQ(static_cast<uint8_t>(ReadBytes(dir / "request.id")[1]), 1);
}

TEST(MsgIDRequests, MissingFileDoesNothingAndTheCurrentDirectoryIsUsed) {
  TScratch dir;
  const std::string previous = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(dir.Path()));
  TStringList ids;
  // With no file there, the call must neither throw nor create one.
  ReadMsgIDRequests("work.cfg", ids);
  EXPECT_EQ(ids.Count(), 0);
  EXPECT_FALSE(FileExists(dir / "request.id"));
  WriteBytes(dir / "request.id", Record(1, 0, "work", "<a@x>"));
  ReadMsgIDRequests("work.cfg", ids);
  // Windows does not remove a directory that is the current one of a process, so this has to come
  // before the scratch directory is destroyed.
  SetCurrentDir(previous);
  EXPECT_EQ(ids.Count(), 1);
}

}  // namespace
