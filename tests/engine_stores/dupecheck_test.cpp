/*
 * Checks the duplicate databases below the article level, with ready fingerprints and Message-IDs
 * and with the exact bytes of their files. A test usually writes a file or starts without one,
 * loads it through Open(), asks about values and then compares the saved file. Asking about an
 * unknown value records it, so each question changes what later ones find. The checksum kinds go
 * over their capacity until Save trims them, while the Message-ID kind pushes out its oldest entry
 * at once.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dupecheck.h"
#include "engine/program_dir.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "tests/engine_support/scratch.h"

namespace {

// Builds the record of one CRC independently of the code under test. Each cast keeps the low eight
// bits, so 42 gives 2A 00 00 00, and the braces make a string of four characters that may include
// zeros.
std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// The last byte is the complement of the others, so Digest(9) is fifteen bytes 09 followed by F6.
// A record that is cut or shifted then no longer compares equal.
TMD5Digest Digest(uint8_t fill) {
  TMD5Digest d;
  d.fill(fill);
  d[15] = static_cast<uint8_t>(~fill);
  return d;
}

std::string DigestBytes(uint8_t fill) {
  const TMD5Digest d = Digest(fill);
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

template <class Database>
void Open(Database& db, const TScratch& dir, int32_t max_entries) {
  // Load depends on both fields, so they are set first. A max_entries of 0 means something
  // different for checksums than for Message-IDs, as the tests below show.
  db.Dir = dir.Path();
  db.MaxEntries = max_entries;
  db.Load();
}

TEST(Dupecheck, DatabasesLiveInTheProgramDirectory) {
  TCRCDupecheck crc;
  TMD5Dupecheck md5;
  TMIDDupecheck mid;
  EXPECT_EQ(crc.FileName(), ProgramDir() + "dupes.crc");
  EXPECT_EQ(md5.FileName(), ProgramDir() + "dupes.md5");
  EXPECT_EQ(mid.FileName(), ProgramDir() + "dupes.mid");
  // LastIndex is the index of the newest entry, one less than their number, so -1 stands for an
  // empty database.
  EXPECT_EQ(crc.LastIndex, -1);
  EXPECT_EQ(crc.MaxEntries, 0);
}

TEST(Dupecheck, CrcIsZlibCrc32StoredLittleEndian) {
  // This is the well-known check value of CRC-32 for the digits 1 to 9.
  EXPECT_EQ(TCRCDupecheck::Fingerprint("123456789"), 0xCBF43926u);
  TScratch dir;
  TCRCDupecheck db;
  Open(db, dir, 10);
  EXPECT_FALSE(db.IsDupeFingerprint(TCRCDupecheck::Fingerprint("123456789")));
  db.Save();
  EXPECT_EQ(ReadBytes(dir / "dupes.crc"), std::string("\x26\x39\xF4\xCB", 4));
}

TEST(Dupecheck, SaveKeepsTheNewestMaxEntriesOldestFirst) {
  TScratch dir;
  {
    TCRCDupecheck db;
    Open(db, dir, 3);
    // Five values go into a capacity of three. All five stay in memory until Save drops A0000001
    // and B0000002, which leaves indexes 0 to 2.
    for (uint32_t v : {0xA0000001u, 0xB0000002u, 0xC0000003u, 0xD0000004u, 0xE0000005u}) {
      EXPECT_FALSE(db.IsDupeFingerprint(v));
    }
    EXPECT_TRUE(db.IsDupeFingerprint(0xA0000001u));  // held until the save trims
    db.Save();
    EXPECT_EQ(db.LastIndex, 2);
  }
  EXPECT_EQ(ReadBytes(dir / "dupes.crc"), Le32(0xC0000003u) + Le32(0xD0000004u) + Le32(0xE0000005u));
  {
    TMD5Dupecheck db;
    Open(db, dir, 3);
    for (uint8_t v : {1, 2, 3, 4, 5}) EXPECT_FALSE(db.IsDupeFingerprint(Digest(v)));
    db.Save();
  }
  EXPECT_EQ(ReadBytes(dir / "dupes.md5"), DigestBytes(3) + DigestBytes(4) + DigestBytes(5));
}

TEST(Dupecheck, OneEntryIsOneRecordAndTheSecondFetchIsADuplicate) {
  TScratch dir;
  TCRCDupecheck crc;
  TMD5Dupecheck md5;
  Open(crc, dir, 100);
  Open(md5, dir, 100);
  // The first question records 42 and the second finds it. The duplicate adds no second record, so
  // the file holds four bytes.
  EXPECT_FALSE(crc.IsDupeFingerprint(42));
  EXPECT_TRUE(crc.IsDupeFingerprint(42));
  EXPECT_FALSE(md5.IsDupeFingerprint(Digest(9)));
  EXPECT_TRUE(md5.IsDupeFingerprint(Digest(9)));
  crc.Save();
  md5.Save();
  EXPECT_EQ(ReadBytes(dir / "dupes.crc"), Le32(42));
  EXPECT_EQ(ReadBytes(dir / "dupes.md5"), DigestBytes(9));
}

TEST(Dupecheck, PartialLastEntryIsIgnoredAndLoadedEntriesMatch) {
  TScratch dir;
  WriteBytes(dir / "dupes.crc", Le32(7) + "\x01\x02");  // 6 bytes: one entry
  // Two digests of 16 bytes plus "tail" make 36 bytes. Only the two whole records are loaded, so
  // LastIndex is 1.
  WriteBytes(dir / "dupes.md5", DigestBytes(1) + DigestBytes(2) + "tail");
  TCRCDupecheck crc;
  TMD5Dupecheck md5;
  Open(crc, dir, 100);
  Open(md5, dir, 100);
  EXPECT_EQ(crc.LastIndex, 0);
  EXPECT_EQ(md5.LastIndex, 1);
  EXPECT_TRUE(crc.IsDupeFingerprint(7));
  EXPECT_TRUE(md5.IsDupeFingerprint(Digest(2)));
  EXPECT_FALSE(md5.IsDupeFingerprint(Digest(3)));
  crc.Save();
  md5.Save();
  // No new CRC came in, yet Save writes the file without the two spare bytes.
  EXPECT_EQ(ReadBytes(dir / "dupes.crc"), Le32(7));
  EXPECT_EQ(ReadBytes(dir / "dupes.md5"), DigestBytes(1) + DigestBytes(2) + DigestBytes(3));
}

// A run whose boxes do not ask for the check must not empty the database of earlier runs.
TEST(Dupecheck, SwitchedOffDatabaseNeitherAnswersNorTouchesItsFile) {
  TScratch dir;
  const std::string crc_bytes = Le32(1) + Le32(2);
  WriteBytes(dir / "dupes.crc", crc_bytes);
  WriteBytes(dir / "dupes.md5", DigestBytes(1));
  TCRCDupecheck crc;
  TMD5Dupecheck md5;
  Open(crc, dir, 0);
  Open(md5, dir, 0);
  // The value 1 is in the file but is not recognised at capacity 0, and 3 is still new the second
  // time because nothing is recorded.
  EXPECT_FALSE(crc.IsDupeFingerprint(1));
  EXPECT_FALSE(crc.IsDupeFingerprint(3));
  EXPECT_FALSE(crc.IsDupeFingerprint(3));
  EXPECT_FALSE(md5.IsDupeFingerprint(Digest(1)));
  crc.Save();
  md5.Save();
  EXPECT_EQ(ReadBytes(dir / "dupes.crc"), crc_bytes);
  EXPECT_EQ(ReadBytes(dir / "dupes.md5"), DigestBytes(1));

  TScratch empty;
  TCRCDupecheck none;
  Open(none, empty, 0);
  // With the check switched off, Save does not create a file where there was none.
  none.Save();
  EXPECT_FALSE(FileExists(empty / "dupes.crc"));
}

TEST(Dupecheck, EmptyDatabaseDeletesItsFile) {
  TScratch dir;
  // Three bytes are less than one record of four, so the database loads as empty and Save removes
  // the file instead of leaving an empty one.
  WriteBytes(dir / "dupes.crc", "\x01\x02\x03");  // no whole entry
  WriteBytes(dir / "dupes.mid", "");
  TCRCDupecheck crc;
  TMIDDupecheck mid;
  Open(crc, dir, 10);
  Open(mid, dir, 10);
  crc.Save();
  mid.Save();
  EXPECT_FALSE(FileExists(dir / "dupes.crc"));
  EXPECT_FALSE(FileExists(dir / "dupes.mid"));
}

TEST(Dupecheck, MessageIDsCompareWithoutCaseAndPushOutTheOldest) {
  TScratch dir;
  // LF, a lone CR and CRLF all end a line when loading, while Save writes CRLF throughout.
  WriteBytes(dir / "dupes.mid", "<old1@x>\n<old2@x>\r<OLD3@x>\r\n");
  TMIDDupecheck db;
  Open(db, dir, 3);
  EXPECT_EQ(db.Count(), 3);
  EXPECT_TRUE(db.IsDupeMessageID("<Old1@X>"));
  // Blanks and tabs around an ID are ignored in the comparison, and the new ID below is stored
  // without them.
  EXPECT_TRUE(db.IsDupeMessageID("  <old3@x>\t"));
  EXPECT_FALSE(db.IsDupeMessageID(" <new@x> "));  // pushes out <old1@x>
  EXPECT_FALSE(db.IsDupeMessageID("<old1@x>"));   // gone, so new again; pushes out <old2@x>
  EXPECT_TRUE(db.IsDupeMessageID("<NEW@x>"));
  db.Save();
  // The spelling first recorded is kept, as in <OLD3@x>. A match does not renew an entry: <old1@x>
  // was found above and was still the first to be pushed out.
  EXPECT_EQ(ReadBytes(dir / "dupes.mid"), "<OLD3@x>\r\n<new@x>\r\n<old1@x>\r\n");
}

TEST(Dupecheck, ArticlesWithoutMessageIDAreNeverDuplicates) {
  TScratch dir;
  TMIDDupecheck db;
  Open(db, dir, 10);
  EXPECT_FALSE(db.IsDupeMessageID(""));
  EXPECT_FALSE(db.IsDupeMessageID("   "));
  EXPECT_FALSE(db.IsDupeMessageID(""));
  // An empty or blank ID is not recorded either, so such articles cannot push real IDs out.
  EXPECT_EQ(db.Count(), 0);
}

TEST(Dupecheck, MessageIDCapacityZeroKeepsNoNewID) {
  TScratch dir;
  WriteBytes(dir / "dupes.mid", "<a@x>\r\n<b@x>\r\n");
  TMIDDupecheck db;
  // Capacity 0 does not switch the Message-ID kind off as it does the checksums. The two loaded
  // IDs stay, and a new one takes the place of the oldest, so the number remains two.
  Open(db, dir, 0);
  EXPECT_FALSE(db.IsDupeMessageID("<c@x>"));  // appended, and the oldest pushed out
  EXPECT_TRUE(db.IsDupeMessageID("<b@x>"));
  db.Save();
  EXPECT_EQ(ReadBytes(dir / "dupes.mid"), "<b@x>\r\n<c@x>\r\n");
}

TEST(Dupecheck, FailedSaveLeavesTheOldFileAndTheDatabase) {
  TScratch dir;
  WriteBytes(dir / "dupes.crc", Le32(1));
  WriteBytes(dir / "dupes.mid", "<a@x>\r\n");
  TCRCDupecheck crc;
  TMIDDupecheck mid;
  Open(crc, dir, 10);
  Open(mid, dir, 10);
  EXPECT_FALSE(crc.IsDupeFingerprint(2));
  EXPECT_FALSE(mid.IsDupeMessageID("<b@x>"));

  // The new file cannot be written.
  ASSERT_TRUE(ForceDirectories(dir / "dupes.crc.new"));
  // A directory now occupies the name of the new file, so no file can be created there and Save
  // has to throw before it touches the old one.
  ASSERT_TRUE(ForceDirectories(dir / "dupes.mid.new"));
  EXPECT_ANY_THROW(crc.Save());
  EXPECT_ANY_THROW(mid.Save());
  RemoveTree(dir / "dupes.crc.new");
  RemoveTree(dir / "dupes.mid.new");

  // The new file cannot take the old one's place: a reader holds it without allowing that.
  std::vector<HANDLE> readers;
  for (const char* name : {"dupes.crc", "dupes.mid"}) {
    // Sharing only for reading makes Windows refuse to replace or delete the file while this
    // handle is open.
    readers.push_back(::CreateFileW(ToWide(dir / name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(readers.back(), INVALID_HANDLE_VALUE);
  }
  EXPECT_ANY_THROW(crc.Save());
  EXPECT_ANY_THROW(mid.Save());
  // The readers must be gone before the last Save, which has to replace both files.
  for (HANDLE reader : readers) ::CloseHandle(reader);
  // A failed replacement also removes the new file it had already written.
  EXPECT_FALSE(FileExists(dir / "dupes.crc.new"));

  EXPECT_EQ(ReadBytes(dir / "dupes.crc"), Le32(1));
  EXPECT_EQ(ReadBytes(dir / "dupes.mid"), "<a@x>\r\n");
  EXPECT_TRUE(crc.IsDupeFingerprint(1));  // loaded entries still answer
  EXPECT_TRUE(crc.IsDupeFingerprint(2));
  EXPECT_TRUE(mid.IsDupeMessageID("<A@x>"));
  EXPECT_TRUE(mid.IsDupeMessageID("<b@x>"));

  // With the obstacles gone, the same objects save again and still hold both the loaded entry and
  // the one added before the failures.
  crc.Save();
  mid.Save();
  EXPECT_EQ(ReadBytes(dir / "dupes.crc"), Le32(1) + Le32(2));
  EXPECT_EQ(ReadBytes(dir / "dupes.mid"), "<a@x>\r\n<b@x>\r\n");
}

// After a save the database goes on answering from what it wrote.
TEST(Dupecheck, SavedDatabaseKeepsAnswering) {
  TScratch dir;
  TMD5Dupecheck md5;
  TMIDDupecheck mid;
  Open(md5, dir, 2);
  Open(mid, dir, 2);
  for (uint8_t v : {1, 2, 3}) EXPECT_FALSE(md5.IsDupeFingerprint(Digest(v)));
  for (const char* id : {"<1@x>", "<2@x>", "<3@x>"}) EXPECT_FALSE(mid.IsDupeMessageID(id));
  md5.Save();
  mid.Save();
  // The first save cut 1, 2, 3 down to 2, 3. Asking for 1 records it again, giving 2, 3, 1, and
  // the second save leaves 3, 1.
  EXPECT_FALSE(md5.IsDupeFingerprint(Digest(1)));  // trimmed away by the save
  EXPECT_TRUE(md5.IsDupeFingerprint(Digest(3)));
  EXPECT_TRUE(mid.IsDupeMessageID("<3@x>"));
  // <1@x> was already pushed out when <3@x> came in, so the save had nothing to trim here.
  EXPECT_EQ(mid.Entry(0), "<2@x>");
  md5.Save();
  mid.Save();
  EXPECT_EQ(ReadBytes(dir / "dupes.md5"), DigestBytes(3) + DigestBytes(1));
  EXPECT_EQ(ReadBytes(dir / "dupes.mid"), "<2@x>\r\n<3@x>\r\n");
}

TEST(Dupecheck, FullDatabasesOfEveryKindLoadAnswerAndSave) {
  constexpr int kEntries = 200000;
  TScratch dir;
  std::string crc_bytes, md5_bytes, mid_text;
  for (int i = 0; i < kEntries; ++i) {
    // The multiplier is odd, so multiplying modulo 2^32 maps different i to different values, and
    // all 200000 entries are distinct though spread over the whole range.
    crc_bytes += Le32(static_cast<uint32_t>(i) * 2654435761u);
    TMD5Digest d{};
    // The number goes into the first four bytes, low byte first, and the other twelve stay zero.
    for (int b = 0; b < 4; ++b) d[static_cast<size_t>(b)] = static_cast<uint8_t>(i >> (8 * b));
    md5_bytes.append(reinterpret_cast<const char*>(d.data()), d.size());
    mid_text += "<" + IntToStr(i) + ".article@news.example>\r\n";
  }
  WriteBytes(dir / "dupes.crc", crc_bytes);
  WriteBytes(dir / "dupes.md5", md5_bytes);
  WriteBytes(dir / "dupes.mid", mid_text);

  TCRCDupecheck crc;
  TMD5Dupecheck md5;
  TMIDDupecheck mid;
  Open(crc, dir, kEntries);
  Open(md5, dir, kEntries);
  Open(mid, dir, kEntries);
  EXPECT_EQ(crc.LastIndex, kEntries - 1);
  EXPECT_EQ(md5.LastIndex, kEntries - 1);
  EXPECT_EQ(mid.Count(), kEntries);
  EXPECT_TRUE(crc.IsDupeFingerprint(12345u * 2654435761u));
  // This is the last ID loaded, asked for in another case.
  EXPECT_TRUE(mid.IsDupeMessageID("<199999.ARTICLE@news.example>"));
  TMD5Digest known{};
  known[0] = 0x39;  // 12345 = 0x3039
  known[1] = 0x30;
  EXPECT_TRUE(md5.IsDupeFingerprint(known));
  EXPECT_FALSE(crc.IsDupeFingerprint(1));  // 1 = 244002641 steps: not held
  EXPECT_FALSE(mid.IsDupeMessageID("<fresh@news.example>"));
  // Byte 5 is zero in every generated digest, so setting it makes one that is not held.
  known[5] = 1;
  EXPECT_FALSE(md5.IsDupeFingerprint(known));
  crc.Save();
  md5.Save();
  mid.Save();
  // One new entry each: the oldest went, the rest stayed in order.
  EXPECT_EQ(ReadBytes(dir / "dupes.crc"), crc_bytes.substr(4) + Le32(1));
  // Dropping the oldest entry removes 4 bytes from the CRC file, 16 from the MD5 file and the
  // first line from the ID file.
  EXPECT_EQ(ReadBytes(dir / "dupes.md5"),
            md5_bytes.substr(16) + std::string(reinterpret_cast<const char*>(known.data()), known.size()));
  EXPECT_EQ(ReadBytes(dir / "dupes.mid"),
            mid_text.substr(mid_text.find('\n') + 1) + "<fresh@news.example>\r\n");
}

}  // namespace
