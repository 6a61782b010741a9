// The value parsers of TIpHtml: typed values from the current tag's attributes. Errors are
// reported only with FlagErrors; otherwise the stated fallback applies.
#include <initializer_list>
#include <utility>

#include "html/html_document.h"
#include "html/html_text_case.h"

namespace {

constexpr const char* kInvalidInteger = "Invalid integer constant";
constexpr const char* kInvalidAlignment = "Invalid alignment specified";
constexpr const char* kInvalidType = "Invalid type specified";

// Brings a value into 0 to kMaxHtmlPixels. The parsers that refuse negative numbers beforehand
// need only the upper bound; ParsePixelCount relies on both.
int32_t ClampPixels(int32_t value) { return value < 0 ? 0 : value > kMaxHtmlPixels ? kMaxHtmlPixels : value; }

}  // namespace

int32_t TIpHtml::ParseInteger(std::string_view name, int32_t default_value) {
  const std::string& text = Attr(name);
  if (text.empty()) return default_value;
  // An attribute whose text is its own name, as in BORDER="BORDER", counts as 1. This must come
  // before the number conversion, which would treat the word as an error.
  if (HtmlSameText(text, name)) return 1;
  int32_t value = 0;
  if (!HtmlStrToInt(text, value)) {
    if (FlagErrors) Tokenizer.ReportParseError(kInvalidInteger);
    return default_value;
  }
  return value;
}

int32_t TIpHtml::ParsePixelCount(std::string_view name, int32_t default_value) {
  // The clamp runs after the default is chosen, so it applies to the default too: a default of -1
  // comes back as 0 and cannot serve as a mark for a missing attribute.
  return ClampPixels(ParseInteger(name, default_value));
}

std::unique_ptr<TIpHtmlInteger> TIpHtml::ParseHtmlInteger(std::string_view name, int32_t default_value) {
  // The form new (*this) hands the document to the object's own operator new; the caller owns the
  // result.
  return std::unique_ptr<TIpHtmlInteger>(new (*this) TIpHtmlInteger(ParsePixelCount(name, default_value)));
}

// Presence alone decides and the value is not looked at, so NOWRAP="false" is true as well.
bool TIpHtml::ParseBoolean(std::string_view name) { return Tokenizer.HasAttribute(name); }

std::unique_ptr<TIpHtmlPixels> TIpHtml::ParsePixels(std::string_view name, std::string_view default_value) {
  auto pixels = std::unique_ptr<TIpHtmlPixels>(new (*this) TIpHtmlPixels());
  // The default stands in for a missing attribute only. One that is present but empty gives empty
  // text, and the object is returned as constructed.
  std::string_view text = Tokenizer.HasAttribute(name) ? std::string_view(Attr(name)) : default_value;
  if (text.empty()) return pixels;
  int32_t value = 0;
  // A negative number is an error here, not a 0 as in ParsePixelCount. The object then goes back
  // without SetValue having been called, so the caller still gets an object and not a null
  // pointer.
  if (!HtmlStrToInt(text, value) || value < 0) {
    if (FlagErrors) Tokenizer.ReportParseError(kInvalidInteger);
    return pixels;
  }
  pixels->SetValue(ClampPixels(value));
  return pixels;
}

std::unique_ptr<TIpHtmlLength> TIpHtml::ParseLength(std::string_view name, std::string_view default_value) {
  auto length = std::unique_ptr<TIpHtmlLength>(new (*this) TIpHtmlLength());
  // A copy is needed because the percent sign is cut out of the text below.
  std::string text(Tokenizer.HasAttribute(name) ? std::string_view(Attr(name)) : default_value);
  if (text.empty()) return length;
  TIpHtmlLengthType type = TIpHtmlLengthType::hlAbsolute;
  // The sign may stand anywhere and is removed before the conversion: "50%" becomes "50" with type
  // hlPercent. Without a sign the number is a pixel count.
  if (size_t percent = text.find('%'); percent != std::string::npos) {
    type = TIpHtmlLengthType::hlPercent;
    text.erase(percent, 1);
  }
  int32_t value = 0;
  if (!HtmlStrToInt(text, value) || value < 0) {
    if (FlagErrors) Tokenizer.ReportParseError(kInvalidInteger);
    return length;
  }
  // Value and type are set together once the number is known to be good, so a bad text such as
  // "x%" does not leave a percent type behind. A percentage gets the pixel limit, not a limit of
  // 100.
  length->SetLengthValue(ClampPixels(value));
  length->SetLengthType(type);
  return length;
}

std::unique_ptr<TIpHtmlMultiLength> TIpHtml::ParseMultiLength(std::string_view name, std::string_view default_value) {
  auto length = std::unique_ptr<TIpHtmlMultiLength>(new (*this) TIpHtmlMultiLength());
  std::string text(Tokenizer.HasAttribute(name) ? std::string_view(Attr(name)) : default_value);
  if (text.empty()) return length;
  TIpHtmlMultiLengthType type = TIpHtmlMultiLengthType::hmlAbsolute;
  // Percent is looked for first and a star only without it, so one suffix at most is removed: "3*"
  // gives 3 with hmlRelative, "20%" gives 20 with hmlPercent, and "20" stays hmlAbsolute.
  if (size_t percent = text.find('%'); percent != std::string::npos) {
    type = TIpHtmlMultiLengthType::hmlPercent;
    text.erase(percent, 1);
  } else if (size_t star = text.find('*'); star != std::string::npos) {
    type = TIpHtmlMultiLengthType::hmlRelative;
    text.erase(star, 1);
  }
  int32_t value = 0;
  if (!HtmlStrToInt(text, value) || value < 0) {
    if (FlagErrors) Tokenizer.ReportParseError(kInvalidInteger);
    return length;
  }
  length->LengthValue = ClampPixels(value);
  length->LengthType = type;
  return length;
}

// Splits the text at its commas and makes one entry for each piece, so the list holds one entry
// more than there are commas. "100,20%,*" gives an absolute 100, a 20 percent and a relative
// entry; an empty text still gives one entry.
std::unique_ptr<TIpHtmlMultiLengthList> TIpHtml::ParseMultiLengthList(std::string_view name,
                                                                      std::string_view default_value) {
  auto list = std::unique_ptr<TIpHtmlMultiLengthList>(new (*this) TIpHtmlMultiLengthList());
  std::string_view text = Tokenizer.HasAttribute(name) ? std::string_view(Attr(name)) : default_value;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    // After a comma at the very end, start equals the text's length. substr accepts that and
    // returns an empty piece, so "10," gives two entries.
    std::string piece(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    auto entry = std::unique_ptr<TIpHtmlMultiLength>(new (*this) TIpHtmlMultiLength());
    TIpHtmlMultiLengthType type = TIpHtmlMultiLengthType::hmlAbsolute;
    if (size_t percent = piece.find('%'); percent != std::string::npos) {
      type = TIpHtmlMultiLengthType::hmlPercent;
      piece.erase(percent, 1);
    } else if (size_t star = piece.find('*'); star != std::string::npos) {
      type = TIpHtmlMultiLengthType::hmlRelative;
      piece.erase(star, 1);
    }
    int32_t value = 0;
    // An empty piece, or one that was just "%" or "*", is no error here: the entry takes its type
    // and keeps the value it was constructed with.
    if (piece.empty()) {
      entry->LengthType = type;
    } else if (!HtmlStrToInt(piece, value) || value < 0) {
      if (FlagErrors) Tokenizer.ReportParseError(kInvalidInteger);
    } else {
      entry->LengthValue = ClampPixels(value);
      entry->LengthType = type;
    }
    // A piece that could not be read is added too, as constructed. Dropping it would shift the
    // later entries to the wrong position.
    list->AddEntry(std::move(entry));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return list;
}

std::unique_ptr<TIpHtmlRelSize> TIpHtml::ParseRelSize() {
  auto size = std::unique_ptr<TIpHtmlRelSize>(new (*this) TIpHtmlRelSize());
  std::string text = Attr("SIZE");
  if (text.empty()) return size;
  // The plus sign is cut off, but a minus stays as part of the number: "+2" gives relative 2, "-1"
  // gives relative -1 and "3" gives absolute 3. Reading text[0] relies on the empty text having
  // returned above.
  if (text.size() > 1 && text[0] == '+') {
    size->SetSizeType(TIpHtmlRelSizeType::hrsRelative);
    text.erase(0, 1);
  } else if (text[0] == '-') {
    size->SetSizeType(TIpHtmlRelSizeType::hrsRelative);
  } else {
    size->SetSizeType(TIpHtmlRelSizeType::hrsAbsolute);
  }
  int32_t value = 0;
  if (!HtmlStrToInt(text, value)) {
    // The value stays 0, which changes no size.
    if (FlagErrors) Tokenizer.ReportParseError(kInvalidInteger);
    return size;
  }
  // The limit holds for relative and absolute sizes alike: "+500" ends as 100 and "-500" as -100.
  size->SetValue(value < -100 ? -100 : value > 100 ? 100 : value);
  return size;
}

// Takes the colour text itself, not an attribute name. The colour ParseHtmlColor gave is returned
// even when it marks the text as bad.
TColor TIpHtml::ParseColorValue(std::string_view text) {
  bool bad = false;
  TColor color = ParseHtmlColor(text, bad);
  if (bad && FlagErrors) Tokenizer.ReportParseError("Invalid color constant:" + std::string(text));
  return color;
}

namespace {

// One row of a keyword table. Words must be in capitals unless the lookup is case-sensitive,
// because ParseKeyword compares them with the text in upper case.
template <class E>
struct Word {
  const char* word;
  E value;
};

}  // namespace

// One attribute's keyword: `absent` without the attribute, `unknown` (reported with
// FlagErrors as `message`) for any other word.
template <class E>
static E ParseKeyword(TIpHtml& html, std::string_view name, std::initializer_list<Word<E>> words, E absent, E unknown,
                      const char* message, bool case_sensitive = false) {
  const std::string& text = html.Attr(name);
  // An attribute that is present but empty counts as absent too, and is not reported.
  if (text.empty()) return absent;
  std::string key = case_sensitive ? text : HtmlUpperCase(text);
  // The whole text must equal a word; there is no match on a part, and the first equal row wins.
  for (const Word<E>& word : words) {
    if (key == word.word) return word.value;
  }
  if (html.FlagErrors) html.Tokenizer.ReportParseError(message);
  return unknown;
}

// A missing ALIGN stays apart from an explicit one as haDefault, while an unknown word becomes a
// real haLeft.
TIpHtmlAlign TIpHtml::ParseAlignment() {
  using A = TIpHtmlAlign;
  return ParseKeyword<A>(*this, "ALIGN",
                         {{"LEFT", A::haLeft}, {"CENTER", A::haCenter}, {"MIDDLE", A::haCenter},
                          {"RIGHT", A::haRight}, {"JUSTIFY", A::haJustify}},
                         A::haDefault, A::haLeft, kInvalidAlignment);
}

// Without ALIGN the cell takes the caller's value, but an unknown word centres it. CHAR is
// accepted here, unlike in ParseAlignment, and line layout places haChar just as haCenter.
TIpHtmlAlign TIpHtml::ParseCellAlign(TIpHtmlAlign default_value) {
  using A = TIpHtmlAlign;
  return ParseKeyword<A>(*this, "ALIGN",
                         {{"CENTER", A::haCenter}, {"MIDDLE", A::haCenter}, {"LEFT", A::haLeft},
                          {"RIGHT", A::haRight}, {"JUSTIFY", A::haJustify}, {"CHAR", A::haChar}},
                         default_value, A::haCenter, kInvalidAlignment);
}

// A missing VALIGN cannot be told from MIDDLE here. Callers that need the difference, or BASELINE,
// use ParseVAlign3.
TIpHtmlVAlign TIpHtml::ParseVAlign() {
  using V = TIpHtmlVAlign;
  return ParseKeyword<V>(*this, "VALIGN",
                         {{"TOP", V::hvaTop}, {"MIDDLE", V::hvaMiddle}, {"CENTER", V::hvaMiddle},
                          {"BOTTOM", V::hvaBottom}},
                         V::hvaMiddle, V::hvaMiddle, kInvalidAlignment);
}

// hva3Default and hva3Baseline stay apart as values, though the line layout sends both down the
// same path, aligning by ascent.
TIpHtmlVAlign3 TIpHtml::ParseVAlign3() {
  using V = TIpHtmlVAlign3;
  return ParseKeyword<V>(*this, "VALIGN",
                         {{"TOP", V::hva3Top}, {"MIDDLE", V::hva3Middle}, {"CENTER", V::hva3Middle},
                          {"BOTTOM", V::hva3Bottom}, {"BASELINE", V::hva3Baseline}},
                         V::hva3Default, V::hva3Middle, kInvalidAlignment);
}

// Reads ALIGN, not VALIGN, and so takes LEFT and RIGHT beside TOP and BOTTOM.
TIpHtmlVAlignment2 TIpHtml::ParseVAlignment2() {
  using V = TIpHtmlVAlignment2;
  return ParseKeyword<V>(*this, "ALIGN",
                         {{"TOP", V::hva2Top}, {"BOTTOM", V::hva2Bottom}, {"LEFT", V::hva2Left},
                          {"RIGHT", V::hva2Right}},
                         V::hva2Top, V::hva2Top, kInvalidAlignment);
}

TIpHtmlImageAlign TIpHtml::ParseImageAlign(std::string_view default_word) {
  using I = TIpHtmlImageAlign;
  // The default is itself a word and goes through the same table. ParseKeyword does not fit
  // because an empty ALIGN is not absent here: it matches no word, is reported and gives
  // hiaBottom.
  std::string text = Tokenizer.HasAttribute("ALIGN") ? Attr("ALIGN") : std::string(default_word);
  std::string key = HtmlUpperCase(text);
  // ABSCENTER shares hiaMiddle with MIDDLE, but CENTER is its own value: block layout also centres
  // the whole line for hiaCenter. LEFT and RIGHT make the object a float.
  static constexpr Word<I> kWords[] = {{"TOP", I::hiaTop},       {"MIDDLE", I::hiaMiddle}, {"ABSCENTER", I::hiaMiddle},
                                       {"BOTTOM", I::hiaBottom}, {"LEFT", I::hiaLeft},     {"RIGHT", I::hiaRight},
                                       {"CENTER", I::hiaCenter}};
  for (const Word<I>& word : kWords) {
    if (key == word.word) return word.value;
  }
  if (FlagErrors) Tokenizer.ReportParseError(kInvalidAlignment);
  return I::hiaBottom;
}

// CLEAR="CLEAR" counts as ALL.
TIpHtmlBreakClear TIpHtml::ParseBrClear() {
  using B = TIpHtmlBreakClear;
  return ParseKeyword<B>(*this, "CLEAR",
                         {{"LEFT", B::hbcLeft}, {"RIGHT", B::hbcRight}, {"ALL", B::hbcAll}, {"CLEAR", B::hbcAll}},
                         B::hbcNone, B::hbcNone, kInvalidAlignment);
}

TIpHtmlDirection TIpHtml::ParseDir() {
  using D = TIpHtmlDirection;
  return ParseKeyword<D>(*this, "DIR", {{"LTR", D::hdLTR}, {"RTL", D::hdRTL}}, D::hdLTR, D::hdLTR,
                         "Invalid dir value specified");
}

// Missing and unknown types both keep the caller's value, so a bad word does not change the bullet
// already chosen.
TIpHtmlULType TIpHtml::ParseULType(TIpHtmlULType default_value) {
  using U = TIpHtmlULType;
  return ParseKeyword<U>(*this, "TYPE", {{"DISC", U::ulDisc}, {"SQUARE", U::ulSquare}, {"CIRCLE", U::ulCircle}},
                         default_value, default_value, kInvalidType);
}

// Case matters here, hence the final true: in capitals "i" would become "I" and select
// olUpperRoman instead of olLowerRoman.
TIpHtmlOLStyle TIpHtml::ParseOLStyle(TIpHtmlOLStyle default_value) {
  using O = TIpHtmlOLStyle;
  return ParseKeyword<O>(*this, "TYPE",
                         {{"1", O::olArabic}, {"a", O::olLowerAlpha}, {"A", O::olUpperAlpha},
                          {"i", O::olLowerRoman}, {"I", O::olUpperRoman}},
                         default_value, default_value, kInvalidType, true);
}

// An unknown type falls back to a text field, so TYPE="EMAIL" gives hitText, just as a missing
// TYPE does.
TIpHtmlInputType TIpHtml::ParseInputType() {
  using T = TIpHtmlInputType;
  return ParseKeyword<T>(*this, "TYPE",
                         {{"TEXT", T::hitText}, {"TEXTAREA", T::hitText}, {"PASSWORD", T::hitPassword},
                          {"CHECKBOX", T::hitCheckbox}, {"RADIO", T::hitRadio}, {"SUBMIT", T::hitSubmit},
                          {"RESET", T::hitReset}, {"FILE", T::hitFile}, {"HIDDEN", T::hitHidden},
                          {"IMAGE", T::hitImage}, {"BUTTON", T::hitButton}},
                         T::hitText, T::hitText, kInvalidType);
}

// A button without TYPE, or with an unknown one, is a submit button.
TIpHtmlButtonType TIpHtml::ParseButtonType() {
  using B = TIpHtmlButtonType;
  return ParseKeyword<B>(*this, "TYPE",
                         {{"SUBMIT", B::hbtSubmit}, {"RESET", B::hbtReset}, {"BUTTON", B::hbtButton}},
                         B::hbtSubmit, B::hbtSubmit, kInvalidType);
}

TIpHtmlObjectValueType TIpHtml::ParseValueType() {
  using V = TIpHtmlObjectValueType;
  return ParseKeyword<V>(*this, "VALUETYPE", {{"DATA", V::hovtData}, {"REF", V::hovtRef}, {"OBJECT", V::hovtObject}},
                         V::hovtData, V::hovtData, "Invalid value type specified");
}

// A missing SHAPE gives hmsDefault, not hmsRect.
TIpHtmlMapShape TIpHtml::ParseShape() {
  using S = TIpHtmlMapShape;
  return ParseKeyword<S>(*this, "SHAPE",
                         {{"DEFAULT", S::hmsDefault}, {"RECT", S::hmsRect}, {"CIRCLE", S::hmsCircle},
                          {"POLY", S::hmsPoly}, {"POLYGON", S::hmsPoly}},
                         S::hmsDefault, S::hmsDefault, "Invalid shape specified");
}

// A word other than GET and POST ends as GET: METHOD="PUT" gives hfmGet.
TIpHtmlFormMethod TIpHtml::ParseMethod() {
  using M = TIpHtmlFormMethod;
  return ParseKeyword<M>(*this, "METHOD", {{"GET", M::hfmGet}, {"POST", M::hfmPost}}, M::hfmGet, M::hfmGet,
                         "Invalid method specified");
}

// The two fallbacks differ: a missing FRAME takes the caller's value, while an unknown word
// switches to hfVoid whatever the caller passed.
TIpHtmlFrameProp TIpHtml::ParseFrameProp(TIpHtmlFrameProp default_value) {
  using F = TIpHtmlFrameProp;
  return ParseKeyword<F>(*this, "FRAME",
                         {{"VOID", F::hfVoid}, {"ABOVE", F::hfAbove}, {"BELOW", F::hfBelow},
                          {"HSIDES", F::hfHSides}, {"LHS", F::hfLhs}, {"RHS", F::hfRhs},
                          {"VSIDES", F::hfvSides}, {"BOX", F::hfBox}, {"BORDER", F::hfBorder}},
                         default_value, F::hfVoid, "Invalid frame specified");
}

// As with FRAME, the caller's value serves a missing RULES only; an unknown word gives hrNone.
TIpHtmlRules TIpHtml::ParseRules(TIpHtmlRules default_value) {
  using R = TIpHtmlRules;
  return ParseKeyword<R>(*this, "RULES",
                         {{"NONE", R::hrNone}, {"GROUPS", R::hrGroups}, {"ROWS", R::hrRows},
                          {"COLS", R::hrCols}, {"ALL", R::hrAll}},
                         default_value, R::hrNone, "Invalid rule specified");
}

TIpHtmlFrameScrolling TIpHtml::ParseScrolling() {
  using S = TIpHtmlFrameScrolling;
  return ParseKeyword<S>(*this, "SCROLLING", {{"AUTO", S::hfsAuto}, {"YES", S::hfsYes}, {"NO", S::hfsNo}},
                         S::hfsAuto, S::hfsAuto, "Invalid scrolling specified");
}
