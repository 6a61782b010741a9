// The character-set table: for (set name, character) the font that draws it and the glyph
// to draw, loaded from the "AHT3" resource "IPVT100CHARSET"; and the splitter that cuts a
// row's text into runs of one font for painting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A text that grows by 32 characters at a time.
class TCharQueue {
 public:
  TCharQueue() { text_.reserve(32); }
  void Add(char ch) {
    if (text_.size() + 1 >= text_.capacity()) text_.reserve(text_.capacity() + 32);
    text_.push_back(ch);
  }
  void Clear() { text_.clear(); }
  const std::string& Text() const { return text_; }
  std::string Copy() const { return text_; }

 private:
  std::string text_;
};

extern const char* const kDefaultFontName;  // "<Default>": the terminal's own font

class TIpCharSetMapping {
 public:
  static constexpr size_t kBucketCount = 199;
  static constexpr size_t kMaxFontName = 63;

  TIpCharSetMapping();

  // One entry per character from first to last, glyphs counting up from first_glyph;
  // false, and nothing added, when any of them is already in the set.
  bool AddCharSet(const std::string& set_name, uint8_t first_char, uint8_t first_glyph, const std::string& font_name,
                  uint8_t last_char);
  // nullptr when (set, character) has no entry.
  struct TEntry {
    std::string set_name, font_name;
    uint8_t ch = 0, glyph = 0;
  };
  const TEntry* Find(const std::string& set_name, uint8_t ch) const;

  // Cuts a text into runs of one font, each character replaced by its glyph; characters
  // without an entry stay as they are in a "<Default>" run. An empty text changes nothing.
  void SplitIntoRuns(const std::string& set_name, const char* text, size_t length);
  void SplitIntoRuns(const std::string& set_name, const std::string& text) {
    SplitIntoRuns(set_name, text.data(), text.size());
  }
  // The runs in text order; false when none is left.
  bool GetNextRun(std::string& font_name, std::string& text);

  // Every distinct non-empty font name of the table, once.
  void GetFontNames(std::vector<std::string>& names) const;
  void Clear();
  int Count() const { return count_; }

  void LoadFromData(const uint8_t* data, size_t size);
#ifdef _WIN32
  void LoadFromRes(void* module, const char* resource_name);
#endif

 private:
  struct TRun {
    const std::string* font;
    std::string text;
  };

  std::vector<std::vector<TEntry>> buckets_;
  TCharQueue queue_;
  int count_ = 0;
  std::vector<TRun> runs_;
  size_t next_run_ = 0;
  std::string default_font_{kDefaultFontName};
};
