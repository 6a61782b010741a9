/*
 * Builds and frees the document's node tree and makes the elements that its text turns into.
 * AddTextWords expands entities, cuts the text at soft hyphens and queues word elements on the
 * owner node; their characters go to the word store, their records to the pool. Deleting the tree
 * leaves the pooled elements alone, whose destructors run with the document's. A trailing blank's
 * state and its entry in apart_blanks_ must change together.
 */
#include "html/html_document.h"

#include <algorithm>
#include <new>

#include "html/html_entities.h"
#include "html/html_node_classes.h"
#include "html/html_parser.h"

// Elements take one 64-byte slot of the pool each.
static_assert(sizeof(TIpHtmlElement) <= 64, "a layout element outgrew its pool slot");

TIpHtml::TIpHtml()
    : prop_store_(std::make_unique<TIpHtmlPropStore>(this)),
      default_props_(std::make_unique<TIpHtmlProps>(*prop_store_)),
      pool_(std::make_unique<TIpHtmlPoolManager>(sizeof(TIpHtmlElement), kMaxElements)) {
  // The kind is itself the index into shared_, so the kinds between these two must stay below 10.
  // shared_records_ owns the records; shared_ only points at them.
  for (int kind = static_cast<int>(TIpHtmlElementKind::ekSoftBreak);
       kind <= static_cast<int>(TIpHtmlElementKind::ekSoftHyphen); ++kind) {
    auto record = std::make_unique<TIpHtmlElement>();
    record->Kind = static_cast<TIpHtmlElementKind>(kind);
    shared_[kind] = record.get();
    shared_records_.push_back(std::move(record));
  }
  HtmlNode = new (*this) TIpHtmlNodeHtml(nullptr);
  HtmlNode->Owner = this;
}

// Destroying is set before the tree goes, so node destructors can tell this from ClearDocument.
// The pool hands out raw slots, so element destructors are called by hand here, while the pool
// still exists.
TIpHtml::~TIpHtml() {
  Destroying = true;
  delete HtmlNode;
  HtmlNode = nullptr;
  FreeDefaultPicture();
  pool_->EnumerateItems([](void* item) { static_cast<TIpHtmlElement*>(item)->~TIpHtmlElement(); });
}

void TIpHtml::ClearDocument() {
  // The lists go first, so that the anchors freed with the tree need not leave them one by one.
  DropAnchorAreas();
  AnchorList.clear();
  NameList.clear();
  HotNode = nullptr;
  CurElement = nullptr;
  RectList.clear();
  ResetAreas();
  ImageNodes.clear();
  ControlList.clear();
  MapList.clear();
  MapImgList.clear();
  GifQueue.clear();
  ListedOptions = 0;
  apart_blanks_.clear();
  delete HtmlNode;
  HtmlNode = nullptr;
  Body = nullptr;
  TitleNode = nullptr;
  FrameSet = nullptr;
  // Comes after the delete, as node destructors still work on this memory, and before the new root
  // is made.
  node_memory_.Reset();
  HtmlNode = new (*this) TIpHtmlNodeHtml(nullptr);
  HtmlNode->Owner = this;
}

void TIpHtml::ParseHtmlText(std::string_view html) {
  TIpHtmlParser parser(*this);
  parser.ParseDocument(html);
}

TIpHtmlElement* TIpHtml::NewElement(TIpHtmlElementKind kind, TIpHtmlNode* owner) {
  auto* element = new (pool_->NewItem()) TIpHtmlElement();
  element->Kind = kind;
  element->Owner = owner;
  return element;
}

namespace {

// Three spaces give 3; "a ", a tab and the empty word all give 0.
int32_t BlankCountOf(std::string_view word) {
  if (word.empty()) return 0;
  for (char c : word) {
    if (c != ' ') return 0;
  }
  return static_cast<int32_t>(word.size());
}

}  // namespace

TIpHtmlElement* TIpHtml::AddWordElement(std::string_view word, const TIpHtmlProps* props, TIpHtmlNode* owner) {
  TIpHtmlElement* element = NewElement(TIpHtmlElementKind::ekWord, owner);
  element->Text = StoreWord(word);
  element->BlankCount = BlankCountOf(word);
  element->Props = const_cast<TIpHtmlProps*>(props);
  owner->EnqueueElement(element);
  return element;
}

TIpHtmlElement* TIpHtml::AddTextWords(std::string_view text, const TIpHtmlProps* props, TIpHtmlNode* owner) {
  // Most words hold no entity and no marker: they are stored as written, without a copy.
  std::string expanded;
  std::string_view words = text;
  // Without an ampersand or marker, `words` stays a view of the caller's text; otherwise it views
  // `expanded`, which therefore has to outlive the branch.
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) { return c == '&' || c == kSoftHyphenMarker; });
  if (!plain) {
    expanded = ExpandEntitiesIfAny(text);
    words = expanded;
  }
  size_t marker = plain ? std::string_view::npos : words.find(kSoftHyphenMarker);
  TIpHtmlElement* last = nullptr;
  if (marker == std::string_view::npos) {
    last = AddWordElement(words, props, owner);
  } else {
    // Pieces between the markers, a break opportunity between two pieces. A marker at the
    // end is a break opportunity too, before what the next tag brings ("Donau&shy;<I>dampf").
    size_t start = 0;
    // With | for the marker, "Do|nau" queues Do, the soft hyphen and nau. "Donau|" queues Donau
    // and the soft hyphen, then stops at the start check instead of adding an empty word. For the
    // last piece marker equals the size, which ends the loop.
    for (;;) {
      last = AddWordElement(words.substr(start, marker - start), props, owner);
      props = nullptr;
      if (marker >= words.size()) break;
      owner->EnqueueElement(SoftHyphen());
      // A blank that follows a final marker must not join the piece before the hyphen, so no word
      // is offered.
      last = nullptr;
      start = marker + 1;
      if (start >= words.size()) break;
      marker = words.find(kSoftHyphenMarker, start);
      if (marker == std::string_view::npos) marker = words.size();
    }
  }
  return last != nullptr && !last->Text.empty() && last->BlankCount == 0 ? last : nullptr;
}

void TIpHtml::SetElementWord(TIpHtmlElement& element, std::string_view text) {
  std::string word = ExpandEntitiesIfAny(text);
  element.Text = StoreWord(word);
  element.BlankCount = BlankCountOf(word);
}

void TIpHtml::SetElementBox(TIpHtmlElement& element, const THtmlRect& box) {
  element.Box = box;
  if (element.Kind == TIpHtmlElementKind::ekObject && !box.IsEmpty() && box.left >= 0 && box.top >= 0) {
    if (TIpHtmlNodeAlignInline* object = TIpHtmlNode::AsAlignInline(element.Owner)) object->SetRect(box);
  }
}

THtmlRect TIpHtml::TrailingBlankBox(const TIpHtmlElement& element) const {
  switch (element.TrailingBlank) {
    case TIpHtmlTrailingBlank::tbBeside: {
      const THtmlRect& word = element.Box;
      return {word.right, word.top, static_cast<int32_t>(int64_t{word.right} + element.BlankWidth), word.bottom};
    }
    case TIpHtmlTrailingBlank::tbApart: {
      auto found = apart_blanks_.find(&element);
      return found != apart_blanks_.end() ? found->second : THtmlRect{};
    }
    default:
      return {};
  }
}

// A word at tbNone has no trailing blank and is left alone. Otherwise the old table entry goes
// first, while the state still tells that there is one. The box then picks the new state: all zero
// is hidden, flush with the word is beside, and the rest goes to the table.
void TIpHtml::SetTrailingBlankBoxElsewhere(TIpHtmlElement& element, const THtmlRect& box) {
  if (element.TrailingBlank == TIpHtmlTrailingBlank::tbNone) return;
  if (element.TrailingBlank == TIpHtmlTrailingBlank::tbApart) apart_blanks_.erase(&element);
  element.BlankWidth = 0;
  const THtmlRect& word = element.Box;
  // Taken in 64 bits so that far-apart edges cannot overflow; beside needs 1 to 65535, which fits
  // BlankWidth.
  const int64_t width = int64_t{box.right} - box.left;
  if (box.IsZero()) {
    element.TrailingBlank = TIpHtmlTrailingBlank::tbHidden;
  } else if (!word.IsZero() && box.left == word.right && box.top == word.top && box.bottom == word.bottom &&
             width > 0 && width <= UINT16_MAX) {
    element.TrailingBlank = TIpHtmlTrailingBlank::tbBeside;
    element.BlankWidth = static_cast<uint16_t>(width);
  } else {
    element.TrailingBlank = TIpHtmlTrailingBlank::tbApart;
    apart_blanks_[&element] = box;
  }
}

// " page.htm#top " is reported as "page.htm". The trimming compares unsigned values, because bytes
// from 0x80 up could be negative as plain chars and pass for blanks.
void TIpHtml::ReportReference(const std::string& href) {
  size_t first = 0, last = href.size();
  while (first < last && static_cast<unsigned char>(href[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(href[last - 1]) <= ' ') --last;
  std::string url = href.substr(first, last - first);
  url = url.substr(0, url.find('#'));
  if (!url.empty()) OnLinkFound(this, url);
}

bool TIpHtml::CheckURL(const std::string& url) {
  if (!url.empty() && url[0] == '#') return true;
  bool available = false;
  OnCheckURL(this, url, available);
  return available;
}
