#include "html/html_node.h"

#include <algorithm>

#include "html/html_document.h"
#include "html/html_exception.h"

TIpHtmlNode::TIpHtmlNode(TIpHtmlNode* parent) {
  if (parent == nullptr) return;
  auto* multi = dynamic_cast<TIpHtmlNodeMulti*>(parent);
  if (multi == nullptr) throw EIpHtmlException("Parent is not a container");
  multi->children_.push_back(this);
  Parent = multi;
  Owner = multi->Owner;
  linked_ = true;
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

void TIpHtmlNodeCore::ParseBaseProps(TIpHtml& document) {
  Id = document.Attr("ID");
  ClassId = document.Attr("CLASS");
  Title = document.Attr("TITLE");
  Style = document.Attr("STYLE");
}

void TIpHtmlNodeInline::Invalidate() {
  if (Parent != nullptr) Parent->Invalidate();
}

void TIpHtmlNodeInline::EnqueueElement(TIpHtmlElement* element) {
  if (Parent != nullptr) Parent->EnqueueElement(element);
}

bool TIpHtmlNodeInline::ElementQueueIsEmpty() { return Parent == nullptr || Parent->ElementQueueIsEmpty(); }

TIpHtmlNodeGenInline::TIpHtmlNodeGenInline(TIpHtmlNode* parent) : TIpHtmlNodeInline(parent) {
  Props = new TIpHtmlProps(Owner->PropStore());
}

TIpHtmlNodeGenInline::~TIpHtmlNodeGenInline() { delete Props; }

void TIpHtmlNodeGenInline::SetProps(const TIpHtmlProps& props) {
  ApplyProps(props);
  TIpHtmlNodeMulti::SetProps(*Props);
}

TIpHtmlNodeAlignInline::TIpHtmlNodeAlignInline(TIpHtmlNode* parent) : TIpHtmlNodeInline(parent) {
  Props = new TIpHtmlProps(Owner->PropStore());
  Element = Owner->NewElement(TIpHtmlElementKind::ekObject, this);
  Element->Props = Props;
}

TIpHtmlNodeAlignInline::~TIpHtmlNodeAlignInline() { delete Props; }

void TIpHtmlNodeAlignInline::SetAlign(TIpHtmlImageAlign align) {
  align_ = align;
  Invalidate();
}

void TIpHtmlNodeAlignInline::Enqueue() { EnqueueElement(Element); }

TIpHtmlNodeBlock::TIpHtmlNodeBlock(TIpHtmlNode* parent) : TIpHtmlNodeCore(parent) {
  Props = new TIpHtmlProps(Owner->PropStore());
}

TIpHtmlNodeBlock::~TIpHtmlNodeBlock() {
  ElementQueue.clear();
  delete Props;
}

void TIpHtmlNodeBlock::EnqueueElement(TIpHtmlElement* element) { ElementQueue.push_back(element); }

bool TIpHtmlNodeBlock::ElementQueueIsEmpty() { return ElementQueue.empty(); }

void TIpHtmlNodeBlock::InvalidateSize() {
  MinWidth = MaxWidth = -1;
  LastHeightWidth = LastHeight = 0;
  TIpHtmlNode::InvalidateSize();
}

void TIpHtmlNodeBlock::ReportCurDrawRects(TIpHtmlNode* node, const TIpHtmlRectCallback& callback, void* data) {
  for (TIpHtmlElement* element : ElementQueue) {
    if (element->Owner == node) callback(data, element->Box);
  }
}
