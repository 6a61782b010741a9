// The layout element record: what a block's queue holds and line layout places. Word
// records come from the document's element pool; the break, clear, indent and soft-hyphen
// records are shared ones of the document.
#pragma once

#include <cstdint>
#include <string>

#include "html/html_geometry.h"

class TIpHtmlNode;
class TIpHtmlProps;
struct TIpHtmlPropA;

enum class TIpHtmlElementKind : uint8_t {
  ekWord,        // a word or a run of blanks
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

struct TIpHtmlElement {
  TIpHtmlElementKind Kind = TIpHtmlElementKind::ekWord;
  // The word (ekWord only); the no-break marker (2) in it shows as a space.
  std::string Text;
  // The number of characters when the word consists of blanks only, else 0.
  int32_t BlankCount = 0;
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
