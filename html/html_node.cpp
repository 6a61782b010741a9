#include "html/html_node.h"

#include <algorithm>

#include "html/html_document.h"
#include "html/html_exception.h"

TIpHtmlNode::TIpHtmlNode(TIpHtmlNode* parent) {
  if (parent == nullptr) return;
  TIpHtmlNodeMulti* multi = parent->AsMulti();
  if (multi == nullptr) throw EIpHtmlException("Parent is not a container");
  if (multi->children_.empty()) multi->children_.reserve(1);
  multi->children_.push_back(this);
  Parent = multi;
  Owner = multi->Owner;
  linked_ = true;
}

void* TIpHtmlNodeMemoryObject::operator new(size_t size, TIpHtml& document) {
  return document.NodeMemory().allocate(size, alignof(std::max_align_t));
}

void* TIpHtmlNodeArena::do_allocate(size_t bytes, size_t alignment) {
  for (;;) {
    if (current_ < chunks_.size()) {
      Chunk& chunk = chunks_[current_];
      size_t start = (used_ + alignment - 1) / alignment * alignment;
      if (start + bytes <= chunk.size) {
        used_ = start + bytes;
        return chunk.data.get() + start;
      }
      ++current_;
      used_ = 0;
      continue;
    }
    size_t size = chunks_.empty() ? kFirstChunk : chunks_.back().size * 2;
    if (size > kLargestChunk) size = kLargestChunk;
    if (size < bytes + alignment) size = bytes + alignment;
    chunks_.push_back({std::unique_ptr<std::byte[]>(new std::byte[size]), size});
  }
}

void TIpHtmlNodeArena::Reset() {
  // Chunks are kept for the next tree, so that it does not fault fresh pages in.
  current_ = 0;
  used_ = 0;
}

TIpHtmlNode::~TIpHtmlNode() {
  if (!linked_ || Parent == nullptr) return;
  if (Owner != nullptr && Owner->Destroying) return;
  auto& siblings = Parent->children_;
  auto it = std::find(siblings.rbegin(), siblings.rend(), this);
  if (it != siblings.rend()) siblings.erase(std::next(it).base());
}

void TIpHtmlNode::ReportCurDrawRects(TIpHtmlNode* node, const TIpHtmlRectCallback& callback, void* data) {
  if (Parent != nullptr) Parent->ReportCurDrawRects(node, callback, data);
}

void TIpHtmlNode::InvalidateSize() {
  if (Parent != nullptr) {
    Parent->InvalidateSize();
  } else if (Owner != nullptr) {
    Owner->LayoutChanged();
  }
}

void TIpHtmlNode::SubmitRequest() {
  if (Parent != nullptr) Parent->SubmitRequest();
}

void TIpHtmlNode::ResetRequest() {
  if (Parent != nullptr) Parent->ResetRequest();
}

void TIpHtmlNode::EnumChildren(const TIpHtmlNodeEnumProc& proc, void* user_data) { proc(this, user_data); }

int32_t TIpHtmlNode::GetContainerWidth() {
  return Parent != nullptr ? Parent->GetContainerWidth() : 2147483647;
}

TIpHtmlNodeBlock* TIpHtmlNode::ParentBlock() const {
  for (TIpHtmlNode* node = Parent; node != nullptr; node = node->Parent) {
    if (auto* block = dynamic_cast<TIpHtmlNodeBlock*>(node)) return block;
  }
  return nullptr;
}

TIpHtmlNodeMulti::TIpHtmlNodeMulti(TIpHtmlNode* parent)
    : TIpHtmlNode(parent),
      children_(Owner != nullptr ? &Owner->NodeMemory() : std::pmr::get_default_resource()) {}

TIpHtmlNodeMulti::~TIpHtmlNodeMulti() {
  if (Owner != nullptr && Owner->Destroying) {
    for (TIpHtmlNode* child : children_) delete child;
    children_.clear();
    return;
  }
  // Each child removes itself from the list.
  while (!children_.empty()) delete children_.back();
}

void TIpHtmlNodeMulti::Enqueue() {
  for (TIpHtmlNode* child : children_) child->Enqueue();
}

void TIpHtmlNodeMulti::SetProps(const TIpHtmlProps& props) {
  for (TIpHtmlNode* child : children_) child->SetProps(props);
}

void TIpHtmlNodeMulti::ReportDrawRects(const TIpHtmlRectCallback& callback, void* data) {
  for (TIpHtmlNode* child : children_) child->ReportDrawRects(callback, data);
}

void TIpHtmlNodeMulti::ReportMapRects(const TIpHtmlRectCallback& callback, void* data) {
  for (TIpHtmlNode* child : children_) child->ReportMapRects(callback, data);
}

void TIpHtmlNodeMulti::EnumChildren(const TIpHtmlNodeEnumProc& proc, void* user_data) {
  proc(this, user_data);
  for (TIpHtmlNode* child : children_) child->EnumChildren(proc, user_data);
}

void TIpHtmlNodeMulti::AppendSelection(std::string& text) {
  for (TIpHtmlNode* child : children_) child->AppendSelection(text);
}

struct TIpHtmlNodeCore::CoreAttributes : TIpHtmlNodeMemoryObject {
  std::string style, class_id, title, id;
};

namespace {
const std::string kNoAttribute;
}

TIpHtmlNodeCore::~TIpHtmlNodeCore() { delete core_; }

const std::string& TIpHtmlNodeCore::Style() const { return core_ != nullptr ? core_->style : kNoAttribute; }
const std::string& TIpHtmlNodeCore::ClassId() const { return core_ != nullptr ? core_->class_id : kNoAttribute; }
const std::string& TIpHtmlNodeCore::Title() const { return core_ != nullptr ? core_->title : kNoAttribute; }
const std::string& TIpHtmlNodeCore::Id() const { return core_ != nullptr ? core_->id : kNoAttribute; }

void TIpHtmlNodeCore::SetCoreAttributes(std::string_view style, std::string_view class_id, std::string_view title,
                                        std::string_view id) {
  if (core_ == nullptr) {
    if (style.empty() && class_id.empty() && title.empty() && id.empty()) return;
    core_ = new (*Owner) CoreAttributes();
  }
  core_->style = style;
  core_->class_id = class_id;
  core_->title = title;
  core_->id = id;
}

void TIpHtmlNodeCore::ParseBaseProps(TIpHtml& document) {
  SetCoreAttributes(document.Attr("STYLE"), document.Attr("CLASS"), document.Attr("TITLE"), document.Attr("ID"));
}

void TIpHtmlNodeInline::Invalidate() {
  if (Parent != nullptr) Parent->Invalidate();
}

void TIpHtmlNodeInline::EnqueueElement(TIpHtmlElement* element) {
  if (Parent != nullptr) Parent->EnqueueElement(element);
}

bool TIpHtmlNodeInline::ElementQueueIsEmpty() { return Parent == nullptr || Parent->ElementQueueIsEmpty(); }

void TIpHtmlNodeInline::ContentChanged() {
  if (TIpHtmlNodeBlock* block = ParentBlock()) block->Requeue();
  InvalidateSize();
}

TIpHtmlNodeGenInline::TIpHtmlNodeGenInline(TIpHtmlNode* parent)
    : TIpHtmlNodeInline(parent), own_props_(Owner->PropStore()) {
  Props = &own_props_;
}

void TIpHtmlNodeGenInline::SetProps(const TIpHtmlProps& props) {
  ApplyProps(props);
  TIpHtmlNodeMulti::SetProps(*Props);
}

TIpHtmlNodeAlignInline::TIpHtmlNodeAlignInline(TIpHtmlNode* parent)
    : TIpHtmlNodeInline(parent), own_props_(Owner->PropStore()) {
  Props = &own_props_;
  Element = Owner->NewElement(TIpHtmlElementKind::ekObject, this);
  Element->Props = Props;
}

void TIpHtmlNodeAlignInline::SetAlign(TIpHtmlImageAlign align) {
  align_ = align;
  Invalidate();
}

void TIpHtmlNodeAlignInline::Enqueue() { EnqueueElement(Element); }

TIpHtmlNodeBlock::TIpHtmlNodeBlock(TIpHtmlNode* parent) : TIpHtmlNodeCore(parent), own_props_(Owner->PropStore()) {
  Props = &own_props_;
}

void TIpHtmlNodeBlock::EnqueueElement(TIpHtmlElement* element) { ElementQueue.push_back(element); }

bool TIpHtmlNodeBlock::ElementQueueIsEmpty() { return ElementQueue.empty(); }

void TIpHtmlNodeBlock::InvalidateSize() {
  laid_out_ = false;
  MinWidth = MaxWidth = -1;
  LastHeightWidth = LastHeight = 0;
  TIpHtmlNode::InvalidateSize();
}

void TIpHtmlNodeBlock::ReportCurDrawRects(TIpHtmlNode* node, const TIpHtmlRectCallback& callback, void* data) {
  for (TIpHtmlElement* element : ElementQueue) {
    if (element->Owner != node) continue;
    callback(data, element->Box);
    if (element->TrailingBlank != TIpHtmlTrailingBlank::tbNone) callback(data, Owner->TrailingBlankBox(*element));
  }
}
