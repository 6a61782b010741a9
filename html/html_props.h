// Render properties: what a node applies to its content and hands on to its children.
// The values live in shared, use-counted records (a font record and a colour-and-layout
// record) kept by the document's property store; a TIpHtmlProps holds two pointers, so
// equal properties compare by pointer and text layout caches measurements per font record.
// A record is never changed once shared: a setter moves its TIpHtmlProps to the record with
// the new values, found through an index or made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "html/html_colour_index.h"
#include "html/html_geometry.h"
#include "html/html_values.h"
#include "html/html_word_extents.h"

class TIpHtml;

// Font styles as a set of bits (the values of the framework's font styles).
namespace html_font {
constexpr uint8_t Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8;
}

struct TIpHtmlPropA {
  THtmlSize KnownSizeOfSpace;
  int32_t BaseFontSize = 3;
  int32_t FontSize = 12;
  std::string FontName;
  uint8_t FontStyle = 0;
  int32_t UseCount = 0;
  bool SizeOfSpaceKnown = false;
  // Layout's measurements with this font: the extent of "-" (valid with the space's) and
  // the text metrics (valid while TmHeight is not 0).
  THtmlSize KnownSizeOfHyphen;
  int32_t TmHeight = 0, TmAscent = 0, TmDescent = 0;
  // Extents of the words measured in this font (words of the document's word store).
  TIpHtmlWordExtents WordExtents;

  // Stores the measured size of a space (a width of 0 is taken as 1).
  void SetKnownSizeOfSpace(THtmlSize size);
};

struct TIpHtmlPropB {
  int32_t FontBaseline = 0;
  TIpHtmlAlign Alignment = TIpHtmlAlign::haLeft;
  TColor FontColor = 0;
  TIpHtmlVAlign3 VAlignment = TIpHtmlVAlign3::hva3Baseline;
  TColor LinkColor = 0, VLinkColor = 0, ALinkColor = 0;
  TColor BgColor = kNoHtmlColor;
  bool Preformatted = false;
  bool NoBreak = false;
  int32_t UseCount = 0;
  TIpHtml* Owner = nullptr;
  // Its place in the store's list of colour records.
  size_t StoreSlot = 0;
};

// The document's records: every font record it made (kept until the document goes), the
// live colour records, and the two initial records.
class TIpHtmlPropStore {
 public:
  explicit TIpHtmlPropStore(TIpHtml* owner);
  ~TIpHtmlPropStore();
  TIpHtmlPropStore(const TIpHtmlPropStore&) = delete;
  TIpHtmlPropStore& operator=(const TIpHtmlPropStore&) = delete;

  TIpHtmlPropA* InitialA() const { return font_records_.front().get(); }
  TIpHtmlPropB* InitialB() const { return colour_records_.front(); }
  // The record with these values, made and listed when there is none yet (its use count is
  // not changed).
  TIpHtmlPropA* FindOrAddA(const TIpHtmlPropA& values);
  TIpHtmlPropB* FindOrAddB(const TIpHtmlPropB& values);
  void ReleaseA(TIpHtmlPropA* record);
  // Raises EIpHtmlException "Internal error" for a use count below 0 or a record that is
  // not listed; frees the record when its count reaches 0.
  void ReleaseB(TIpHtmlPropB* record);

  int FontRecordCount() const { return static_cast<int>(font_records_.size()); }
  int ColourRecordCount() const { return static_cast<int>(colour_records_.size()); }
  TIpHtmlPropA* FontRecord(int index) const { return font_records_.at(static_cast<size_t>(index)).get(); }
  TIpHtmlPropB* ColourRecord(int index) const { return colour_records_.at(static_cast<size_t>(index)); }
  // Forgets the measurements of every font record (layout caches reset).
  void ResetMeasurements();

 private:
  struct KeyHash {
    size_t operator()(const std::string& key) const { return std::hash<std::string>()(key); }
  };
  // The record's key, built in one buffer that is used again: a lookup makes no string.
  const std::string& KeyOf(const TIpHtmlPropA& record);

  TIpHtml* owner_;
  std::vector<std::unique_ptr<TIpHtmlPropA>> font_records_;
  std::unordered_map<std::string, TIpHtmlPropA*, KeyHash> font_index_;
  std::vector<TIpHtmlPropB*> colour_records_;  // owned
  TIpHtmlColourIndex colour_index_;
  std::string key_;
};

class TIpHtmlProps {
 public:
  explicit TIpHtmlProps(TIpHtmlPropStore& store);
  ~TIpHtmlProps();
  TIpHtmlProps(const TIpHtmlProps&) = delete;
  TIpHtmlProps& operator=(const TIpHtmlProps&) = delete;

  // Shares the source's records.
  void Assign(const TIpHtmlProps& source);
  bool AIsEqualTo(const TIpHtmlProps& other) const { return PropA == other.PropA && PropB == other.PropB; }
  bool PropAIsEqualTo(const TIpHtmlProps& other) const { return PropA == other.PropA; }
  bool PropBIsEqualTo(const TIpHtmlProps& other) const { return PropB == other.PropB; }

  // The document's store (reached through the colour record).
  TIpHtmlPropStore& Store() const;
  TIpHtmlPropA* PropA;
  TIpHtmlPropB* PropB;

  int32_t BaseFontSize() const { return PropA->BaseFontSize; }
  int32_t FontSize() const { return PropA->FontSize; }
  const std::string& FontName() const { return PropA->FontName; }
  uint8_t FontStyle() const { return PropA->FontStyle; }
  int32_t FontBaseline() const { return PropB->FontBaseline; }
  TIpHtmlAlign Alignment() const { return PropB->Alignment; }
  TColor FontColor() const { return PropB->FontColor; }
  TIpHtmlVAlign3 VAlignment() const { return PropB->VAlignment; }
  TColor LinkColor() const { return PropB->LinkColor; }
  TColor VLinkColor() const { return PropB->VLinkColor; }
  TColor ALinkColor() const { return PropB->ALinkColor; }
  TColor BgColor() const { return PropB->BgColor; }
  bool Preformatted() const { return PropB->Preformatted; }
  bool NoBreak() const { return PropB->NoBreak; }

  void SetBaseFontSize(int32_t value);
  // Sizes below 1 point are taken as 1.
  void SetFontSize(int32_t value);
  void SetFontName(const std::string& value);
  void SetFontStyle(uint8_t value);
  void SetFontBaseline(int32_t value);
  // haDefault leaves the inherited alignment.
  void SetAlignment(TIpHtmlAlign value);
  void SetFontColor(TColor value);
  void SetVAlignment(TIpHtmlVAlign3 value);
  void SetLinkColor(TColor value);
  void SetVLinkColor(TColor value);
  void SetALinkColor(TColor value);
  void SetBgColor(TColor value);
  void SetPreformatted(bool value);
  void SetNoBreak(bool value);

 private:
  template <class Change>
  void ChangeA(Change change);
  template <class Change>
  void ChangeB(Change change);
};
