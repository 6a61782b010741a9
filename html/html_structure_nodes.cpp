// What the structure nodes put into their block's element queue and which render
// properties they set: paragraphs, headings, divisions, lists and their items, rules,
// breaks, anchors, definitions, block quotes and preformatted text.
#include <algorithm>
#include <cmath>

#include "html/html_document.h"
#include "html/html_node_classes.h"

namespace {

using Kind = TIpHtmlElementKind;

// Heading levels 1 to 6 in points.
constexpr int32_t kHeadingSizes[6] = {24, 18, 14, 12, 10, 8};

// Takes the largest value that still fits, again and again. The pairs such as CM and IV are
// entries of their own, so no subtraction rule is needed: 1994 gives M, CM, XC, IV. Numbers below
// 1 or above 100000 come out in decimal, which also bounds the text at 100 letters M.
std::string RomanNumeral(int32_t n) {
  static constexpr struct {
    int32_t value;
    const char* letters;
  } kNumerals[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                   {40, "XL"},  {10, "X"},   {9, "IX"},   {5, "V"},    {4, "IV"},   {1, "I"}};
  std::string text;
  if (n <= 0 || n > 100000) return std::to_string(n);
  for (const auto& numeral : kNumerals) {
    while (n >= numeral.value) {
      text += numeral.letters;
      n -= numeral.value;
    }
  }
  return text;
}

// a..z, then aa, ab, ... as spreadsheet columns count.
std::string AlphaNumber(int32_t n, char first) {
  if (n <= 0) return std::to_string(n);
  std::string text;
  while (n > 0) {
    // There is no digit for zero, so the number is lowered before each division. For 28: 27 % 26 =
    // 1 gives 'b' and leaves 1; then 0 gives 'a' and leaves 0, which makes "ab".
    --n;
    text.insert(text.begin(), static_cast<char>(first + n % 26));
    n /= 26;
  }
  return text;
}

}  // namespace

std::string ListItemText(int32_t number, TIpHtmlOLStyle style) {
  switch (style) {
    case TIpHtmlOLStyle::olLowerAlpha: return AlphaNumber(number, 'a');
    case TIpHtmlOLStyle::olUpperAlpha: return AlphaNumber(number, 'A');
    case TIpHtmlOLStyle::olUpperRoman: return RomanNumeral(number);
    case TIpHtmlOLStyle::olLowerRoman: {
      std::string text = RomanNumeral(number);
      // Digits pass unchanged, for numbers that RomanNumeral writes in decimal.
      for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      return text;
    }
    default: return std::to_string(number);
  }
}

// ---- Paragraphs, headings, divisions ----

void TIpHtmlNodeP::Enqueue() {
  bool content = ChildCount() > 0;
  // Inside a list item the leading breaks are left out, as they would part the text from its
  // bullet or number. An empty paragraph adds no breaks at all.
  if (content && (Parent == nullptr || Parent->AsListItem() == nullptr)) {
    EnqueueElement(Owner->SoftBreak());
    EnqueueElement(Owner->HardBreak());
  }
  TIpHtmlNodeMulti::Enqueue();
  if (content) {
    EnqueueElement(Owner->SoftBreak());
    EnqueueElement(Owner->HardBreak());
  }
}

void TIpHtmlNodeP::SetAlign(TIpHtmlAlign value) { ChangeContent(align_, value); }

void TIpHtmlNodeP::SetProps(const TIpHtmlProps& props) {
  // Assign replaces both records, so it has to come before the node's own settings. The children
  // then receive the changed Props, not the parent's; the other SetProps methods here keep the
  // same order.
  Props->Assign(props);
  Props->SetAlignment(align_);
  TIpHtmlNodeMulti::SetProps(*Props);
}

void TIpHtmlNodeHeader::Enqueue() {
  bool content = ChildCount() > 0;
  if (content) EnqueueElement(Owner->HardBreak());
  TIpHtmlNodeMulti::Enqueue();
  if (content) {
    EnqueueElement(Owner->SoftBreak());
    EnqueueElement(Owner->HardBreak());
  }
}

void TIpHtmlNodeHeader::SetAlign(TIpHtmlAlign value) { ChangeContent(align_, value); }

void TIpHtmlNodeHeader::SetSize(int32_t value) { ChangeContent(size_, value); }

void TIpHtmlNodeHeader::SetProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  // Levels outside 1 to 6 are taken as the nearest one: 0 gives 24 points, 9 gives 8.
  Props->SetFontSize(kHeadingSizes[(size_ < 1 ? 1 : size_ > 6 ? 6 : size_) - 1]);
  // Replaces the inherited styles instead of adding to them, so a heading within italic text is
  // bold only.
  Props->SetFontStyle(html_font::Bold);
  Props->SetAlignment(align_);
  TIpHtmlNodeMulti::SetProps(*Props);
}

void TIpHtmlNodeDIV::Enqueue() {
  bool content = ChildCount() > 0;
  if (content) EnqueueElement(Owner->HardBreak());
  TIpHtmlNodeMulti::Enqueue();
  if (content) EnqueueElement(Owner->HardBreak());
}

void TIpHtmlNodeDIV::SetAlign(TIpHtmlAlign value) { ChangeContent(align_, value); }

void TIpHtmlNodeDIV::SetProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  Props->SetAlignment(align_);
  TIpHtmlNodeMulti::SetProps(*Props);
}

// ---- Lists ----

void TIpHtmlNodeList::SetListType(TIpHtmlULType value) { ChangeContent(list_type_, value); }

void TIpHtmlNodeOL::SetStart(int32_t value) { ChangeContent(start_, value); }

void TIpHtmlNodeOL::SetStyle(TIpHtmlOLStyle value) { ChangeContent(style_, value); }

void TIpHtmlNodeLI::SetListType(TIpHtmlULType value) { ChangeContent(list_type_, value); }

void TIpHtmlNodeLI::SetValue(int32_t value) { ChangeContent(value_, value); }

void TIpHtmlNodeList::Enqueue() {
  if (ChildCount() > 0) EnqueueElement(Owner->SoftBreak());
  Parent->EnqueueElement(Owner->SharedElement(Kind::ekIndent));
  for (int i = 0; i < ChildCount(); ++i) {
    TIpHtmlNode* child = ChildNode(i);
    child->Enqueue();
    // Only list items are followed by a break; other children stand in the queue as they are.
    if (child->AsListItem() != nullptr) Parent->EnqueueElement(Owner->SoftBreak());
  }
  Parent->EnqueueElement(Owner->SharedElement(Kind::ekOutdent));
  EnqueueElement(Owner->SoftBreak());
}

void TIpHtmlNodeOL::Enqueue() {
  if (ChildCount() > 0) EnqueueElement(Owner->SoftBreak());
  Parent->EnqueueElement(Owner->SharedElement(Kind::ekIndent));
  // Items count from START; an item's VALUE sets the number for it and those after it.
  Counter = start_;
  for (int i = 0; i < ChildCount(); ++i) {
    TIpHtmlNode* child = ChildNode(i);
    if (TIpHtmlNodeLI* item = child->AsListItem()) {
      // A VALUE of 0 or less counts as not given. With START 3 and a VALUE of 7 on the second of
      // three items, the numbers are 3, 7 and 8.
      if (item->Value() > 0) Counter = item->Value();
      // The item reads Counter while it queues itself, so the number must be set before this call
      // and raised only after it.
      item->Enqueue();
      Parent->EnqueueElement(Owner->SoftBreak());
      // Stops at the largest number, since going past it would overflow a signed integer.
      if (Counter < INT32_MAX) ++Counter;
    } else {
      child->Enqueue();
    }
  }
  Parent->EnqueueElement(Owner->SharedElement(Kind::ekOutdent));
  Parent->EnqueueElement(Owner->SoftBreak());
}

TIpHtmlNodeLI::TIpHtmlNodeLI(TIpHtmlNode* parent) : TIpHtmlNodeAlignInline(parent) {
  SetAlign(TIpHtmlImageAlign::hiaBottom);
}

void TIpHtmlNodeLI::Enqueue() {
  if (TIpHtmlNodeOL* list = Parent != nullptr ? Parent->AsOrderedList() : nullptr) {
    // An item of an ordered list shows its number instead of a bullet: its own element
    // becomes the number's word.
    if (NumberElement == nullptr) {
      // From here on both pointers name the same element, and the null test lets this change
      // happen only once.
      NumberElement = Element;
      NumberElement->Kind = Kind::ekWord;
    }
    // The word is written anew at each pass, because a change to START, a VALUE or the items
    // before this one moves the number.
    Owner->SetElementWord(*NumberElement, ListItemText(list->Counter, list->Style()) + ".");
    EnqueueElement(NumberElement);
  } else {
    EnqueueElement(Element);
  }
  // The bullet or number is queued ahead of the indent, so only the item's content is indented.
  EnqueueElement(Owner->SharedElement(Kind::ekIndent));
  TIpHtmlNodeMulti::Enqueue();
  EnqueueElement(Owner->SharedElement(Kind::ekOutdent));
}

void TIpHtmlNodeAlignInline::SetProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  TIpHtmlNodeMulti::SetProps(*Props);
}

// ---- Rules and breaks ----

void TIpHtmlNodeHR::Enqueue() {
  EnqueueElement(Owner->SoftBreak());
  EnqueueElement(Element);
  EnqueueElement(Owner->SoftBreak());
}

THtmlSize TIpHtmlNodeHR::GetDimensions(int32_t parent_width) {
  // A parent width of 0 accepts whatever size was last computed; any other width must match the
  // one that size was made for.
  if (size_cached_ && (parent_width == 0 || parent_width == cached_parent_width_)) return {CalcWidth, CalcHeight};
  int64_t width = 0;
  if (Width) {
    switch (Width->LengthType()) {
      case TIpHtmlLengthType::hlAbsolute: width = Width->LengthValue(); break;
      case TIpHtmlLengthType::hlPercent:
        // The product is formed in 64 bits, since a large percentage of a wide parent would not
        // fit in 32. 50 percent of 640 gives 320.
        width = RoundHalfEven(int64_t{Width->LengthValue()} * parent_width, 100);
        break;
      default: break;
    }
  }
  // The limits are applied while the value is still 64 bits wide, so narrowing it cannot wrap
  // round.
  CalcWidth = static_cast<int32_t>(width < 0 ? 0 : width > kMaxHtmlPixels * 100 ? kMaxHtmlPixels * 100 : width);
  CalcHeight = Size ? Size->Value() : 1;
  cached_parent_width_ = parent_width;
  size_cached_ = true;
  return {CalcWidth, CalcHeight};
}

void TIpHtmlNodeHR::CalcMinMaxWidth(int32_t& min, int32_t& max) {
  // A percentage depends on the parent's width, so it asks for no width here.
  min = max = Width && Width->LengthType() == TIpHtmlLengthType::hlAbsolute ? Width->LengthValue() : 0;
}

void TIpHtmlNodeHR::InvalidateSize() {
  // Without this, a changed Width or Size would go unnoticed as long as the parent's width stayed
  // the same.
  size_cached_ = false;
  TIpHtmlNodeAlignInline::InvalidateSize();
}

THtmlSize TIpHtmlNodeLI::GetDimensions(int32_t) { return {8, 8}; }

void TIpHtmlNodeLI::CalcMinMaxWidth(int32_t& min, int32_t& max) { min = max = 8; }

void TIpHtmlNodeBR::SetClear(TIpHtmlBreakClear value) {
  clear_ = value;
  ContentChanged();
}

// A clearing break is queued in place of the hard break, not in addition to it.
void TIpHtmlNodeBR::Enqueue() {
  Kind kind = Kind::ekHardBreak;
  switch (clear_) {
    case TIpHtmlBreakClear::hbcLeft: kind = Kind::ekClearLeft; break;
    case TIpHtmlBreakClear::hbcRight: kind = Kind::ekClearRight; break;
    case TIpHtmlBreakClear::hbcAll: kind = Kind::ekClearBoth; break;
    default: break;
  }
  EnqueueElement(Owner->SharedElement(kind));
}

// ---- Anchors ----

TIpHtmlNodeA::~TIpHtmlNodeA() {
  // The document holds plain pointers to this node in its anchor list, its name list and HotNode,
  // so all of them must be dropped here, together with the areas. A document that is itself being
  // destroyed is left alone.
  if (Owner == nullptr || Owner->Destroying) return;
  Owner->DropAnchorAreas();
  auto& anchors = Owner->AnchorList;
  anchors.erase(std::remove(anchors.begin(), anchors.end(), this), anchors.end());
  auto& names = Owner->NameList;
  names.erase(std::remove_if(names.begin(), names.end(), [this](const auto& entry) { return entry.second == this; }),
              names.end());
  if (Owner->HotNode == this) Owner->HotNode = nullptr;
}

void TIpHtmlNodeA::SetHRef(const std::string& value) {
  if (value == href_) return;
  // Read before href_ changes, so that gaining or losing a reference can be told from exchanging
  // one for another. Only the first two touch AnchorList, which keeps the node from being listed
  // twice.
  bool had_ref = HasRef();
  href_ = value;
  if (Owner != nullptr && HasRef() != had_ref) {
    Owner->DropAnchorAreas();
    auto& anchors = Owner->AnchorList;
    if (HasRef()) {
      anchors.push_back(this);
    } else {
      anchors.erase(std::remove(anchors.begin(), anchors.end(), this), anchors.end());
      // An anchor without a reference cannot stay hot, so its own flag and the document's pointer
      // are cleared together.
      Hot = false;
      if (Owner->HotNode == this) Owner->HotNode = nullptr;
    }
  }
  ContentChanged();
}

void TIpHtmlNodeA::SetName(const std::string& value) {
  if (value == name_) return;
  name_ = value;
  if (Owner == nullptr) return;
  // A named anchor has rectangles of its own (to be scrolled to).
  Owner->DropAnchorAreas();
  auto& names = Owner->NameList;
  // The old entry goes first, so an anchor has at most one name in the list; an empty name just
  // removes it.
  names.erase(std::remove_if(names.begin(), names.end(), [this](const auto& entry) { return entry.second == this; }),
              names.end());
  if (!name_.empty()) names.emplace_back(name_, this);
}

void TIpHtmlNodeA::SetProps(const TIpHtmlProps& props) {
  // SetHot applies these properties again later, so the caller's object must outlive this use. The
  // base font in force is remembered for the same reason: it may be a different one by then.
  inherited_ = &props;
  base_font_set_ = Owner->BaseFontInForce.has_value();
  base_font_ = Owner->BaseFontInForce.value_or(0);
  Props->Assign(props);
  // Being hot outranks being visited. The underline is added to the inherited styles, so bold or
  // italic text keeps them.
  if (Hot) {
    Props->SetFontColor(Props->ALinkColor());
    Props->SetFontStyle(Props->FontStyle() | html_font::Underline);
  } else if (HasRef()) {
    Props->SetFontStyle(Props->FontStyle() | html_font::Underline);
    Props->SetFontColor(Owner->IsVisited(href_) ? Props->VLinkColor() : Props->LinkColor());
  }
  TIpHtmlNodeMulti::SetProps(*Props);
}

// ---- Definitions, quotes, preformatted text ----

void TIpHtmlNodeDT::Enqueue() {
  TIpHtmlNodeMulti::Enqueue();
  EnqueueElement(Owner->HardBreak());
}

void TIpHtmlNodeDD::Enqueue() {
  EnqueueElement(Owner->SharedElement(Kind::ekIndent));
  TIpHtmlNodeMulti::Enqueue();
  EnqueueElement(Owner->SharedElement(Kind::ekOutdent));
  EnqueueElement(Owner->HardBreak());
}

void TIpHtmlNodeBLOCKQUOTE::Enqueue() {
  EnqueueElement(Owner->SharedElement(Kind::ekIndent));
  TIpHtmlNodeMulti::Enqueue();
  EnqueueElement(Owner->SharedElement(Kind::ekOutdent));
}

void TIpHtmlNodePRE::Enqueue() {
  bool content = ChildCount() > 0;
  if (content) EnqueueElement(Owner->HardBreak());
  TIpHtmlNodeMulti::Enqueue();
  if (content) EnqueueElement(Owner->HardBreak());
}

void TIpHtmlNodePRE::SetProps(const TIpHtmlProps& props) {
  Props->Assign(props);
  Props->SetPreformatted(true);
  Props->SetFontName(Owner->FixedTypeface);
  // Relative to the inherited size, so nested blocks shrink further: 12 points become 10, then 8.
  Props->SetFontSize(Props->FontSize() - 2);
  TIpHtmlNodeMulti::SetProps(*Props);
}

// The span owns no rectangles, so it must not be kept beyond a call that drops the document's
// anchor areas.
std::span<const THtmlRect> TIpHtmlNodeA::AreaList() { return Owner->AnchorAreas().Areas(*this); }

std::span<const THtmlRect> TIpHtmlNodeA::MapAreaList() { return Owner->AnchorAreas().MapAreas(*this); }

// Gives the point relative to the first map area that holds it: (112, 45) in an area starting at
// (100, 40) gives (12, 5). A point outside them all gives (-1, -1).
THtmlPoint TIpHtmlNodeA::HotPointFor(THtmlPoint p) {
  for (const THtmlRect& r : MapAreaList()) {
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return {p.x - r.left, p.y - r.top};
  }
  return {-1, -1};
}

bool TIpHtmlNodeA::PointInAreas(THtmlPoint p) {
  for (const THtmlRect& r : AreaList()) {
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
  }
  return false;
}

// Runs SetProps again with the properties and base font of the last pass, so the colours change
// here and in the children without a pass over the whole document. Before the first SetProps there
// is nothing to repeat, and only the flag is set.
void TIpHtmlNodeA::SetHot(bool value) {
  Hot = value;
  if (inherited_ != nullptr) {
    TIpHtmlBaseFontScope base_font(*Owner, base_font_set_ ? std::optional<int32_t>(base_font_) : std::nullopt);
    SetProps(*inherited_);
  }
  for (const THtmlRect& r : AreaList()) {
    THtmlRect screen;
    // Only areas that MapPageRect can map to the screen are redrawn.
    if (Owner->MapPageRect(r, screen)) Owner->InvalidateRect(screen);
  }
}

void TIpHtmlNodeA::MakeVisible() {
  std::span<const THtmlRect> areas = AreaList();
  if (areas.empty()) return;
  // The union starts from a real area, as an empty rectangle at 0, 0 would stretch it to the
  // page's corner. An anchor broken over two lines, {200, 40, 300, 52} and {10, 52, 80, 64}, gives
  // {10, 40, 300, 64}.
  THtmlRect all = areas.front();
  for (const THtmlRect& r : areas) {
    all.left = std::min(all.left, r.left);
    all.top = std::min(all.top, r.top);
    all.right = std::max(all.right, r.right);
    all.bottom = std::max(all.bottom, r.bottom);
  }
  Owner->OnShowRect(Owner, all);
}
