// The layout element record: what a block's queue holds and line layout places. Word
// records come from the document's element pool; the break, clear, indent and soft-hyphen
// records are shared ones of the document.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "html/html_geometry.h"

class TIpHtmlNode;
class TIpHtmlProps;
struct TIpHtmlPropA;

enum class TIpHtmlElementKind : uint8_t {
  ekWord,        // a word (with the blank after it, see TrailingBlank) or a run of blanks
  ekObject,      // an inline object; Owner is its TIpHtmlNodeAlignInline
  ekSoftBreak,
  ekHardBreak,
  ekClearLeft,
  ekClearRight,
  ekClearBoth,
  ekIndent,
  ekOutdent,
  ekSoftHyphen,
};

// The hash a stored word carries (FNV-1a): tables of words need not read its characters.
constexpr uint32_t HtmlWordHash(std::string_view word) {
  uint32_t hash = 2166136261u;
  for (char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// A word's characters, kept by the document's word store (TIpHtml::StoreWord) for as long
// as the document: one pointer, the length in the four bytes before the characters and
// their hash (HtmlWordHash) in the four before those. An element stays at 64 bytes, and a
// page's elements take half the memory they would with a string of their own each.
class TIpHtmlWordText {
 public:
  TIpHtmlWordText() = default;
  // `chars` follows its hash and length (two uint32_t) in memory that outlives the element.
  explicit TIpHtmlWordText(const char* chars) : chars_(chars) {}
  size_t size() const {
    if (chars_ == nullptr) return 0;
    uint32_t size;
    std::memcpy(&size, chars_ - sizeof size, sizeof size);
    return size;
  }
  uint32_t hash() const {
    if (chars_ == nullptr) return HtmlWordHash({});
    uint32_t hash;
    std::memcpy(&hash, chars_ - 2 * sizeof hash, sizeof hash);
    return hash;
  }
  bool empty() const { return size() == 0; }
  const char* data() const { return chars_; }
  char back() const { return chars_[size() - 1]; }
  operator std::string_view() const { return {chars_ != nullptr ? chars_ : "", size()}; }
  std::string str() const { return std::string(std::string_view(*this)); }
  friend bool operator==(TIpHtmlWordText a, std::string_view b) { return std::string_view(a) == b; }

 private:
  const char* chars_ = nullptr;
};

// The blank that follows a word of running text, kept by the word's element instead of an
// element of its own. Layout places it as it would a blank element of its own, so after
// layout it lies where such an element would.
enum class TIpHtmlTrailingBlank : uint8_t {
  tbNone,    // the word has no trailing blank
  tbHidden,  // it takes no room (at a line end, or at a line start)
  tbBeside,  // it follows the word's box, as high as it, BlankWidth wide
  tbApart,   // anywhere else; the document keeps its box (TIpHtml::TrailingBlankBox)
};

struct TIpHtmlElement {
  TIpHtmlElementKind Kind = TIpHtmlElementKind::ekWord;
  TIpHtmlTrailingBlank TrailingBlank = TIpHtmlTrailingBlank::tbNone;
  // The trailing blank's width while it lies beside the word.
  uint16_t BlankWidth = 0;
  // The number of characters when the word consists of blanks only, else 0.
  int32_t BlankCount = 0;
  // The word (ekWord only); the no-break marker (2) in it shows as a space.
  TIpHtmlWordText Text;
  // The font record `Extent` was measured with, or nullptr.
  const TIpHtmlPropA* MeasuredFont = nullptr;
  THtmlSize Extent;
  // Page coordinates; all zero while not placed.
  THtmlRect Box;
  // Properties that apply from this element on, or nullptr.
  TIpHtmlProps* Props = nullptr;
  // The node that enqueued it; nullptr for the shared records.
  TIpHtmlNode* Owner = nullptr;
};
