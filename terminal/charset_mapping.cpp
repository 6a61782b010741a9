/*
 * Chains entries in hash buckets chosen by set name and character, and uses them to cut text into
 * font runs. LoadFromData fills the table through AddCharSet; SplitIntoRuns then prepares a list
 * of runs that GetNextRun hands out one at a time. Runs point at font names stored in the table,
 * so they must be fetched before further entries are added.
 */
#include "terminal/charset_mapping.h"

#include <algorithm>

#include "terminal/aht3_reader.h"
#include "terminal/keyboard_mapping.h"

const char* const kDefaultFontName = "<Default>";

TIpCharSetMapping::TIpCharSetMapping() : buckets_(kBucketCount) {}

const TIpCharSetMapping::TEntry* TIpCharSetMapping::Find(const std::string& set_name, uint8_t ch) const {
  for (const TEntry& entry : buckets_[HashCharSetKey(set_name, ch) % kBucketCount]) {
    if (entry.ch == ch && entry.set_name == set_name) return &entry;
  }
  return nullptr;
}

bool TIpCharSetMapping::AddCharSet(const std::string& set_name, uint8_t first_char, uint8_t first_glyph,
                                   const std::string& font_name, uint8_t last_char) {
  // The whole range is checked before the first insertion, so a refusal leaves the table as it
  // was. The counter is an int because a uint8_t could never exceed a last_char of 255.
  for (int c = first_char; c <= last_char; ++c) {
    if (Find(set_name, static_cast<uint8_t>(c))) return false;
  }
  for (int c = first_char; c <= last_char; ++c) {
    const uint8_t ch = static_cast<uint8_t>(c);
    // Characters 'a' to 'c' with first_glyph 10 get glyphs 10, 11 and 12; past 255 the glyph wraps
    // to 0.
    const uint8_t glyph = static_cast<uint8_t>(first_glyph + (c - first_char));
    buckets_[HashCharSetKey(set_name, ch) % kBucketCount].push_back(
        TEntry{set_name, font_name.substr(0, kMaxFontName), ch, glyph});
    ++count_;
  }
  return true;
}

void TIpCharSetMapping::SplitIntoRuns(const std::string& set_name, const char* text, size_t length) {
  if (length == 0) return;
  runs_.clear();
  next_run_ = 0;
  queue_.Clear();
  const std::string* current = nullptr;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t ch = static_cast<uint8_t>(text[i]);
    const TEntry* entry = Find(set_name, ch);
    const std::string* font = entry ? &entry->font_name : &default_font_;
    // Fonts compare by name, not by entry, so neighbouring characters from different entries share
    // a run when their font is the same. If only 'b' has an entry, "ab" gives a default run "a"
    // and a second run holding the glyph of 'b'.
    if (current && *font != *current) {
      runs_.push_back(TRun{current, queue_.Copy()});
      queue_.Clear();
    }
    current = font;
    queue_.Add(static_cast<char>(entry ? entry->glyph : ch));
  }
  // The last run has no font change after it to close it; current is set here because length is
  // above 0.
  runs_.push_back(TRun{current, queue_.Copy()});
}

bool TIpCharSetMapping::GetNextRun(std::string& font_name, std::string& text) {
  if (next_run_ >= runs_.size()) return false;
  TRun& run = runs_[next_run_++];
  font_name = run.font->substr(0, kMaxFontName);
  // The text is moved out, so a run can be fetched only once.
  text = std::move(run.text);
  return true;
}

void TIpCharSetMapping::GetFontNames(std::vector<std::string>& names) const {
  names.clear();
  for (const auto& bucket : buckets_) {
    for (const TEntry& entry : bucket) {
      if (!entry.font_name.empty() && std::find(names.begin(), names.end(), entry.font_name) == names.end())
        names.push_back(entry.font_name);
    }
  }
}

void TIpCharSetMapping::Clear() {
  for (auto& bucket : buckets_) bucket.clear();
  count_ = 0;
  // The runs go together with the entries, since they point at their font names.
  runs_.clear();
  next_run_ = 0;
}

void TIpCharSetMapping::LoadFromData(const uint8_t* data, size_t size) {
  Clear();
  TAht3Reader reader(data, size);
  uint32_t count = 0;
  if (!reader.ReadHeader(count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    std::string set_name, font_name;
    uint8_t ch = 0, glyph = 0;
    if (!reader.ReadString(set_name) || !reader.ReadString(font_name) || !reader.ReadByte(ch) ||
        !reader.ReadByte(glyph)) {
      Clear();
      return;
    }
    // A record covers a single character, so first and last are the same; a repeated one is
    // refused and the earlier entry stays.
    AddCharSet(set_name, ch, glyph, font_name, ch);
  }
  if (!reader.ReadTrailer()) Clear();
}
