#include "html/html_document.h"
#include "html/html_entities.h"
#include "html/html_node.h"

TIpHtmlNodeText::TIpHtmlNodeText(TIpHtmlNode* parent)
    : TIpHtmlNode(parent), escaped_text_(Owner != nullptr ? &Owner->NodeMemory() : std::pmr::get_default_resource()) {}

void TIpHtmlNodeText::SetEscapedText(std::string text) {
  escaped_text_.assign(text.data(), text.size());
  if (TIpHtmlNodeBlock* block = ParentBlock()) {
    block->ClearQueue();
    block->InvalidateSize();
  }
}

std::string TIpHtmlNodeText::ANSIText() const { return ExpandEntitiesIfAny(escaped_text_); }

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

// Words and single blanks; no blank opens a block. Only the first element carries the
// node's props; the later ones go on with the props in force.
void TIpHtmlNodeText::EnqueueText() {
  std::string text = CompactText(escaped_text_);
  const TIpHtmlProps* props = Props;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      if (!ElementQueueIsEmpty()) {
        TIpHtmlElement* blank = Owner->NewElement(TIpHtmlElementKind::ekWord, this);
        blank->Text.assign(1, ' ');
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
    Owner->AddTextWords(std::string_view(text).substr(i, end - i), props, this);
    props = nullptr;
    i = end;
  }
}

// Each line is one word (it never breaks inside); each line end a hard break.
void TIpHtmlNodeText::EnqueuePreText() {
  std::string text = CompactPreText(escaped_text_);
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
