// Duplicate-database benchmark: the cost of one check with 1,000 and with 200,000 entries
// held, for every kind, and the cost of loading and saving a full 200,000-entry file.
//
//   dupes_bench.exe <directory>
//
// Writes dupes.crc, dupes.md5 and dupes.mid of 200,000 entries into the directory (the
// script tools/bench/dupes copies them with cp for comparison) and prints one line per kind:
//   <kind> entries=<n> bytes=<file size> load_save_ms=<ms> load_index_save_ms=<ms>
//          lookup_ns_1k=<ns> lookup_ns_200k=<ns> isdupe_us_1k=<us> isdupe_us_200k=<us>
// lookup is the look-up step alone (fingerprint given); isdupe is the whole check of an
// article (canonical encoding, fingerprint, look-up, recording).
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dupecheck.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "net/message.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

constexpr int kFull = 200000;
constexpr int kSmall = 1000;

// Article number i of the benchmark's news feed: distinct Message-ID, subject and body.
std::unique_ptr<TIpNewsArticle> Article(int i) {
  auto article = std::make_unique<TIpNewsArticle>();
  article->NewMessageStream();
  const std::string n = IntToStr(i);
  article->WriteLine("Path: news.example!not-for-mail");
  article->WriteLine("From: Poster " + n + " <poster" + n + "@example.org>");
  article->WriteLine("Newsgroups: de.test,de.alt.test");
  article->WriteLine("Subject: Re: Benchmark article " + n);
  article->WriteLine("Date: Mon, 01 Jan 2024 12:00:00 +0100");
  article->WriteLine("Message-ID: <" + n + ".bench@news.example>");
  article->WriteLine("References: <" + IntToStr(i / 2) + ".bench@news.example>");
  article->WriteLine("X-Newsreader: Bench");
  article->WriteLine("");
  for (int line = 0; line < 20; ++line) {
    article->WriteLine("Line " + IntToStr(line) + " of article " + n + ": the quick brown fox jumps over the lazy dog.");
  }
  article->DecodeMessage();
  return article;
}

struct Kind {
  const char* name;
  std::function<std::unique_ptr<TCustomDupecheck>()> create;
  // The look-up step for article number i (fingerprint computed outside the timing).
  std::function<std::function<bool()>(TCustomDupecheck&, TIpMessage&)> prepare_lookup;
};

// Average time of the whole check and of the look-up alone, for a database holding
// `held` entries (articles 0 .. held-1) checked with `count` articles of which half are
// held and half new. Articles are built one at a time; only the checks are timed.
void MeasureChecks(const Kind& kind, const std::string& dir, int held, int count, int rounds, double& isdupe_us,
                   double& lookup_ns) {
  {
    auto db = kind.create();
    db->Dir = dir;
    db->MaxEntries = kFull * 2;
    for (int i = 0; i < held; ++i) db->IsDupe(*Article(i));
    db->Save();
  }
  auto number = [held](int i) { return i % 2 == 0 ? i / 2 % held : kFull * 4 + i; };

  double isdupe_total = 0, lookup_total = 0;
  long long samples = 0;
  for (int round = 0; round < rounds; ++round) {
    auto whole = kind.create();
    whole->Dir = dir;
    whole->MaxEntries = kFull * 2;
    whole->Load();
    whole->IsDupe(*Article(number(0)));  // builds the index, as the first article of a run does
    auto bare = kind.create();
    bare->Dir = dir;
    bare->MaxEntries = kFull * 2;
    bare->Load();
    std::vector<std::function<bool()>> lookups;
    lookups.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const auto article = Article(number(i));
      lookups.push_back(kind.prepare_lookup(*bare, *article));
      if (i == 0) continue;
      const double start = Seconds();
      whole->IsDupe(*article);
      isdupe_total += Seconds() - start;
    }
    lookups[0]();
    const double start = Seconds();
    for (int i = 1; i < count; ++i) lookups[static_cast<size_t>(i)]();
    lookup_total += Seconds() - start;
    samples += count - 1;
  }
  isdupe_us = isdupe_total / static_cast<double>(samples) * 1e6;
  lookup_ns = lookup_total / static_cast<double>(samples) * 1e9;
}

double MeasureLoadSave(const Kind& kind, const std::string& dir, bool with_index) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto db = kind.create();
    db->Dir = dir;
    db->MaxEntries = kFull;
    auto probe = Article(kFull * 8);
    const double start = Seconds();
    db->Load();
    if (with_index) db->IsDupe(*probe);
    db->Save();
    best = std::min(best, Seconds() - start);
  }
  return best * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dupes_bench <directory>\n");
    return 2;
  }
  const std::string dir = IncludeTrailingPathDelimiter(argv[1]);
  const std::vector<Kind> kinds = {
      {"CRC", [] { return std::make_unique<TCRCDupecheck>(); },
       [](TCustomDupecheck& db, TIpMessage& a) {
         TMemoryStream text;
         a.EncodeCanonical(text);
         const uint32_t fingerprint = TCRCDupecheck::Fingerprint(text.DataString());
         auto* crc = static_cast<TCRCDupecheck*>(&db);
         return std::function<bool()>([crc, fingerprint] { return crc->IsDupeFingerprint(fingerprint); });
       }},
      {"MD5", [] { return std::make_unique<TMD5Dupecheck>(); },
       [](TCustomDupecheck& db, TIpMessage& a) {
         TMemoryStream text;
         a.EncodeCanonical(text);
         const TMD5Digest fingerprint = TMD5Dupecheck::Fingerprint(text.DataString());
         auto* md5 = static_cast<TMD5Dupecheck*>(&db);
         return std::function<bool()>([md5, fingerprint] { return md5->IsDupeFingerprint(fingerprint); });
       }},
      {"MsgID", [] { return std::make_unique<TMIDDupecheck>(); },
       [](TCustomDupecheck& db, TIpMessage& a) {
         auto* mid = static_cast<TMIDDupecheck*>(&db);
         const std::string id = a.MessageID;
         return std::function<bool()>([mid, id] { return mid->IsDupeMessageID(id); });
       }},
  };
  for (const Kind& kind : kinds) {
    double isdupe_small = 0, lookup_small = 0, isdupe_full = 0, lookup_full = 0;
    MeasureChecks(kind, dir, kSmall, 2 * kSmall, 50, isdupe_small, lookup_small);
    MeasureChecks(kind, dir, kFull, kFull, 1, isdupe_full, lookup_full);  // leaves the full file
    const double load_save = MeasureLoadSave(kind, dir, false);
    const double load_index_save = MeasureLoadSave(kind, dir, true);
    auto db = kind.create();
    db->Dir = dir;
    std::printf("%s entries=%d bytes=%lld load_save_ms=%.2f load_index_save_ms=%.2f lookup_ns_1k=%.0f "
                "lookup_ns_200k=%.0f isdupe_us_1k=%.2f isdupe_us_200k=%.2f\n",
                kind.name, kFull, static_cast<long long>(FileSizeOf(db->FileName())), load_save, load_index_save,
                lookup_small, lookup_full, isdupe_small, isdupe_full);
    std::fflush(stdout);
  }
  return 0;
}
