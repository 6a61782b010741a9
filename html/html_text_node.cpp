#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "html/html_document.h"
#include "html/html_entities.h"
#include "html/html_node.h"

TIpHtmlNodeText::TIpHtmlNodeText(TIpHtmlNode* parent) : TIpHtmlNode(parent) {}

TIpHtmlNodeText::~TIpHtmlNodeText() {
  if (heap_) delete[] text_;
}

void TIpHtmlNodeText::StoreText(std::string_view text) {
  if (heap_) delete[] text_;
  heap_ = 0;
  size_ = static_cast<uint32_t>(std::min<size_t>(text.size(), INT32_MAX));
  if (size_ <= kInlineText) {
    if (size_ > 0) std::memmove(inline_text_, text.data(), size_);
    return;
  }
  if (Owner != nullptr) {
    text_ = static_cast<char*>(Owner->NodeMemory().allocate(size_, 1));
  } else {
    text_ = new char[size_];
    heap_ = 1;
  }
  std::memcpy(text_, text.data(), size_);
}

void TIpHtmlNodeText::SetEscapedText(std::string text) {
  StoreText(text);
  if (TIpHtmlNodeBlock* block = ParentBlock()) {
    block->ClearQueue();
    block->InvalidateSize();
  }
}

std::string TIpHtmlNodeText::ANSIText() const { return ExpandEntitiesIfAny(EscapedText()); }

void TIpHtmlNodeText::SetANSIText(const std::string& text) { SetEscapedText(EscapeHtmlText(text)); }

void TIpHtmlNodeText::EnqueueElement(TIpHtmlElement* element) {
  if (Parent != nullptr) Parent->EnqueueElement(element);
}

bool TIpHtmlNodeText::ElementQueueIsEmpty() { return Parent == nullptr || Parent->ElementQueueIsEmpty(); }

void TIpHtmlNodeText::ReportDrawRects(const TIpHtmlRectCallback& callback, void* data) {
  ReportCurDrawRects(this, callback, data);
}

void TIpHtmlNodeText::Enqueue() {
  if (Props != nullptr && Props->Preformatted()) {
    EnqueuePreText();
  } else {
    EnqueueText();
  }
}

// Words and single blanks; no blank opens a block. A blank after a word is that word's
// trailing blank; only one that starts the text gets an element of its own. Only the first
// element carries the node's props; the later ones go on with the props in force.
void TIpHtmlNodeText::EnqueueText() {
  const std::string_view escaped = EscapedText();
  // One word without blanks, control characters or entities (a table cell's number, a word
  // between tags) is its own element as written.
  if (!escaped.empty() && std::all_of(escaped.begin(), escaped.end(), [](char c) {
        return static_cast<unsigned char>(c) > ' ' && c != '&';
      })) {
    Owner->AddWordElement(escaped, Props, this);
    return;
  }
  std::string text = CompactText(escaped);
  const TIpHtmlProps* props = Props;
  TIpHtmlElement* word = nullptr;  // the word just enqueued, while a blank may follow it
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      if (word != nullptr) {
        word->TrailingBlank = TIpHtmlTrailingBlank::tbHidden;
        word = nullptr;
      } else if (!ElementQueueIsEmpty()) {
        TIpHtmlElement* blank = Owner->NewElement(TIpHtmlElementKind::ekWord, this);
        blank->Text = Owner->StoreWord(" ");
        blank->BlankCount = 1;
        blank->Props = const_cast<TIpHtmlProps*>(props);
        props = nullptr;
        EnqueueElement(blank);
      }
      ++i;
      continue;
    }
    size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    word = Owner->AddTextWords(std::string_view(text).substr(i, end - i), props, this);
    props = nullptr;
    i = end;
  }
}

// Each line is one word (it never breaks inside); each line end a hard break.
void TIpHtmlNodeText::EnqueuePreText() {
  std::string text = CompactPreText(EscapedText());
  const TIpHtmlProps* props = Props;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      EnqueueElement(Owner->HardBreak());
      ++i;
      continue;
    }
    size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    Owner->AddTextWords(std::string_view(text).substr(i, end - i), props, this);
    props = nullptr;
    i = end;
  }
}
