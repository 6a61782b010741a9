// Typed attribute values of HTML tags: the enumerations, the small value classes that
// nodes own for length-like attributes, colours, and the multi-length split for frames.
// The parsers that read them from the current tag are members of TIpHtml
// (html_attribute_parsers.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/classes.h"
#include "framework/events.h"
#include "html/html_node_memory.h"

// Colours: red in the low byte, then green, then blue; -1 when none was given.
using TColor = int32_t;
constexpr TColor kNoHtmlColor = -1;

// Attribute values are clamped to these bounds when parsed, so that layout arithmetic on
// them cannot overflow: pixel-like sizes and counts, and table spans.
constexpr int32_t kMaxHtmlPixels = 32767;
constexpr int32_t kMaxHtmlColSpan = 1000;
constexpr int32_t kMaxHtmlRowSpan = 65534;

enum class TIpHtmlLengthType : uint8_t { hlUndefined, hlAbsolute, hlPercent };
enum class TIpHtmlMultiLengthType : uint8_t { hmlUndefined, hmlAbsolute, hmlPercent, hmlRelative };
enum class TIpHtmlRelSizeType : uint8_t { hrsUnspecified, hrsAbsolute, hrsRelative };
enum class TIpHtmlAlign : uint8_t { haDefault, haLeft, haCenter, haRight, haJustify, haChar };
enum class TIpHtmlImageAlign : uint8_t { hiaTop, hiaMiddle, hiaBottom, hiaLeft, hiaRight, hiaCenter };
enum class TIpHtmlVAlign : uint8_t { hvaTop, hvaMiddle, hvaBottom };
enum class TIpHtmlVAlign3 : uint8_t { hva3Top, hva3Middle, hva3Bottom, hva3Baseline, hva3Default };
enum class TIpHtmlVAlignment2 : uint8_t { hva2Top, hva2Bottom, hva2Left, hva2Right };
enum class TIpHtmlDirection : uint8_t { hdLTR, hdRTL };
enum class TIpHtmlULType : uint8_t { ulDisc, ulSquare, ulCircle };
enum class TIpHtmlOLStyle : uint8_t { olArabic, olLowerAlpha, olUpperAlpha, olLowerRoman, olUpperRoman };
enum class TIpHtmlFormMethod : uint8_t { hfmGet, hfmPost };
enum class TIpHtmlFrameScrolling : uint8_t { hfsAuto, hfsYes, hfsNo };
enum class TIpHtmlBreakClear : uint8_t { hbcNone, hbcLeft, hbcRight, hbcAll };
enum class TIpHtmlMapShape : uint8_t { hmsDefault, hmsRect, hmsCircle, hmsPoly };
enum class TIpHtmlObjectValueType : uint8_t { hovtData, hovtRef, hovtObject };
enum class TIpHtmlFrameProp : uint8_t { hfVoid, hfAbove, hfBelow, hfHSides, hfLhs, hfRhs, hfvSides, hfBox, hfBorder };
enum class TIpHtmlRules : uint8_t { hrNone, hrGroups, hrRows, hrCols, hrAll };
enum class TIpHtmlInputType : uint8_t {
  hitText, hitPassword, hitCheckbox, hitRadio, hitSubmit, hitReset, hitFile, hitHidden, hitImage, hitButton
};
enum class TIpHtmlButtonType : uint8_t { hbtSubmit, hbtReset, hbtButton };
enum class TIpHtmlFontStyles : uint8_t { hfsTT, hfsI, hfsB, hfsU, hfsSTRIKE, hfsS, hfsBIG, hfsSMALL, hfsSUB, hfsSUP };
enum class TIpHtmlPhraseStyle : uint8_t {
  hpsEM, hpsSTRONG, hpsDFN, hpsCODE, hpsSAMP, hpsKBD, hpsVAR, hpsCITE, hpsABBR, hpsACRONYM
};

using TIpHtmlValueChangeEvent = TEvent<TObject*>;

class TIpHtmlInteger : public TPersistent, public TIpHtmlNodeMemoryObject {
 public:
  explicit TIpHtmlInteger(int32_t value = 0) : value_(value) {}
  int32_t Value() const { return value_; }
  void SetValue(int32_t value);
  TIpHtmlValueChangeEvent OnChange;

 private:
  int32_t value_;
};

class TIpHtmlPixels : public TPersistent, public TIpHtmlNodeMemoryObject {
 public:
  int32_t Value() const { return value_; }
  void SetValue(int32_t value);
  // 0 undefined, 1 absolute; the parser leaves it 0, layout uses it as a "computed" flag.
  int32_t PixelsType() const { return type_; }
  void SetPixelsType(int32_t type);
  TIpHtmlValueChangeEvent OnChange;

 private:
  int32_t value_ = 0;
  int32_t type_ = 0;
};

class TIpHtmlLength : public TPersistent, public TIpHtmlNodeMemoryObject {
 public:
  int32_t LengthValue() const { return value_; }
  void SetLengthValue(int32_t value);
  TIpHtmlLengthType LengthType() const { return type_; }
  void SetLengthType(TIpHtmlLengthType type);
  TIpHtmlValueChangeEvent OnChange;

 private:
  int32_t value_ = 0;
  TIpHtmlLengthType type_ = TIpHtmlLengthType::hlUndefined;
};

class TIpHtmlMultiLength : public TPersistent, public TIpHtmlNodeMemoryObject {
 public:
  int32_t LengthValue = 0;
  TIpHtmlMultiLengthType LengthType = TIpHtmlMultiLengthType::hmlUndefined;
};

class TIpHtmlMultiLengthList : public TPersistent, public TIpHtmlNodeMemoryObject {
 public:
  int Entries() const { return static_cast<int>(values_.size()); }
  TIpHtmlMultiLength& Values(int index) const { return *values_.at(static_cast<size_t>(index)); }
  void AddEntry(std::unique_ptr<TIpHtmlMultiLength> value) { values_.push_back(std::move(value)); }
  void Clear() { values_.clear(); }

 private:
  std::vector<std::unique_ptr<TIpHtmlMultiLength>> values_;
};

class TIpHtmlRelSize : public TPersistent, public TIpHtmlNodeMemoryObject {
 public:
  TIpHtmlRelSizeType SizeType() const { return type_; }
  void SetSizeType(TIpHtmlRelSizeType type);
  int32_t Value() const { return value_; }
  void SetValue(int32_t value);
  TIpHtmlValueChangeEvent OnChange;

 private:
  TIpHtmlRelSizeType type_ = TIpHtmlRelSizeType::hrsUnspecified;
  int32_t value_ = 0;
};

// The colour of a colour attribute's text ("red", "#FF0000", "ff0000"); -1 for an empty or
// unknown text. A "#" text of another length than 7 sets `bad` (reported under FlagErrors
// as "Invalid color constant:" + text).
TColor ParseHtmlColor(std::string_view text, bool& bad);

// Pixel sizes of a frameset's ROWS or COLS list for the available size; as many sizes as
// the list has entries (one, `avail`, for an empty list), adding up to `avail`.
std::vector<int32_t> CalcMultiLength(const TIpHtmlMultiLengthList& list, int32_t avail);

// The framework's integer conversion: leading blanks, optional sign, "$" for hexadecimal.
bool HtmlStrToInt(std::string_view text, int32_t& value);

// Rounds num/den to the nearest integer, halves to even (den > 0).
int64_t RoundHalfEven(int64_t num, int64_t den);
// a * b / den rounded as RoundHalfEven, computed without overflow; the result is held to the
// 64-bit range.
int64_t MulDivRoundHalfEven(int64_t a, int64_t b, int64_t den);

// Small helpers shared by layout.
inline int32_t MinI2(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t MaxI2(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t MaxI3(int32_t a, int32_t b, int32_t c) { return MaxI2(MaxI2(a, b), c); }
// The first comma-separated item of a text (FONT FACE lists); the whole text without comma.
std::string FirstString(std::string_view text);
// Indent step per level of lists, blockquotes and definitions.
constexpr int32_t StdIndent = 16;
