/*
 * Builds and takes down the document's node tree and carries requests through it. A node links
 * itself into its parent when constructed and unlinks itself when destroyed, unless the whole
 * document is being destroyed. Props, enqueueing and enumeration go down from containers to
 * children; size invalidation and new elements go up through Parent, the elements until a block
 * puts them in its queue. Nodes, their attribute records and most child arrays come from the
 * document's node memory, where an arena carves blocks from growing chunks and reuses freed ones
 * by size.
 */
#include "html/html_node.h"

#include <algorithm>
#include <bit>
#include <new>
#include <stdexcept>

#include "html/html_document.h"
#include "html/html_exception.h"

TIpHtmlNode::TIpHtmlNode(TIpHtmlNode* parent) {
  if (parent == nullptr) return;
  TIpHtmlNodeMulti* multi = parent->AsMulti();
  if (multi == nullptr) throw EIpHtmlException("Parent is not a container");
  multi->AppendChild(this);
  Parent = multi;
  Owner = multi->Owner;
  // Set only once the parent holds the node. If a derived constructor throws after this, the base
  // destructor still runs and takes the node out of the parent's list again.
  linked_ = true;
}

void* TIpHtmlNodeMemoryObject::operator new(size_t size, TIpHtml& document) {
  // Nodes hold pointers and 32-bit values at most.
  return document.NodeMemory().allocate(size, alignof(void*));
}

// Only power-of-two sizes that can hold a pointer are recycled, since a free block stores the link
// to the next one in itself. 64 bytes give class 6, if that is below kSizeClasses; 24 bytes give
// -1.
int TIpHtmlNodeArena::SizeClassOf(size_t bytes, size_t alignment) {
  if (alignment > alignof(void*) || bytes < sizeof(void*) || !std::has_single_bit(bytes)) return -1;
  int size_class = std::countr_zero(bytes);
  return size_class < kSizeClasses ? size_class : -1;
}

void TIpHtmlNodeArena::do_deallocate(void* block, size_t bytes, size_t alignment) {
  int size_class = SizeClassOf(bytes, alignment);
  // A block without a size class is not reused before Reset.
  if (size_class < 0) return;
  *static_cast<void**>(block) = free_blocks_[size_class];
  free_blocks_[size_class] = block;
}

void* TIpHtmlNodeArena::do_allocate(size_t bytes, size_t alignment) {
  int size_class = SizeClassOf(bytes, alignment);
  if (size_class >= 0 && free_blocks_[size_class] != nullptr) {
    void* block = free_blocks_[size_class];
    free_blocks_[size_class] = *static_cast<void**>(block);
    return block;
  }
  for (;;) {
    if (current_ < chunks_.size()) {
      Chunk& chunk = chunks_[current_];
      // Rounds the offset up to the alignment: with used_ 13 and alignment 8, the block starts at
      // 16.
      size_t start = (used_ + alignment - 1) / alignment * alignment;
      if (start + bytes <= chunk.size) {
        used_ = start + bytes;
        return chunk.data.get() + start;
      }
      // The rest of this chunk is given up. The next one may be a chunk kept by Reset; past the
      // last, a new chunk is added below and the loop tries again.
      ++current_;
      used_ = 0;
      continue;
    }
    size_t size = chunks_.empty() ? kFirstChunk : chunks_.back().size * 2;
    if (size > kLargestChunk) size = kLargestChunk;
    // A request too big for the regular size gets a chunk of its own, with room for the alignment.
    if (size < bytes + alignment) {
      chunks_.push_back({std::unique_ptr<std::byte[]>(new std::byte[bytes + alignment]), bytes + alignment});
      continue;
    }
    if (size == kLargestChunk && ahead_) {
      // The toucher may still be working on this memory, so wait for it before the chunk is used.
      toucher_.Wait();
      chunks_.push_back({std::move(ahead_), size});
    } else {
      chunks_.push_back({std::unique_ptr<std::byte[]>(new std::byte[size]), size});
    }
    // Without memory for the next chunk this request still has its own.
    if (size * 2 >= kLargestChunk) {
      // The next regular chunk will have the largest size, so it is allocated now and given to the
      // toucher in advance.
      ahead_.reset(new (std::nothrow) std::byte[kLargestChunk]);
      if (ahead_) toucher_.Start(ahead_.get(), kLargestChunk);
    }
  }
}

void TIpHtmlNodeArena::Reset() {
  // Chunks are kept for the next tree, so that it does not fault fresh pages in.
  current_ = 0;
  used_ = 0;
  // The free lists point into chunks that are about to be carved again; keeping them would hand
  // out the same memory twice.
  std::fill(std::begin(free_blocks_), std::end(free_blocks_), nullptr);
}

TIpHtmlNode::~TIpHtmlNode() {
  if (!linked_ || Parent == nullptr) return;
  // While the document is destroyed the parent is walking its child list, which must not change
  // under it.
  if (Owner != nullptr && Owner->Destroying) return;
  Parent->RemoveChild(this);
}

void TIpHtmlNode::ReportCurDrawRects(TIpHtmlNode* node, const TIpHtmlRectCallback& callback, void* data) {
  if (Parent != nullptr) Parent->ReportCurDrawRects(node, callback, data);
}

// Climbs to the root; each block on the way drops its cached sizes in its own override before
// passing the call on.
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
    if (TIpHtmlNodeBlock* block = node->AsBlock()) return block;
  }
  return nullptr;
}

// Fixed here for the life of the node: a root receives its Owner later, yet its arrays must keep
// coming from the heap and be freed there.
TIpHtmlNodeMulti::TIpHtmlNodeMulti(TIpHtmlNode* parent) : TIpHtmlNode(parent), heap_children_(Owner == nullptr) {}

TIpHtmlNodeMulti::~TIpHtmlNodeMulti() {
  if (Owner != nullptr && Owner->Destroying) {
    for (TIpHtmlNode* child : ChildList()) delete child;
    // The capacity is worked out from the count. After removals the array may be larger, for
    // example 3 children in 8 slots; it then goes back as a block of 4.
    if (child_count_ > 1) FreeChildArray(child_array_, std::bit_ceil(uint32_t{child_count_}));
    child_count_ = 0;
    return;
  }
  // Each child removes itself from the list.
  while (child_count_ > 0) delete Children()[child_count_ - 1];
}

TIpHtmlNode* TIpHtmlNodeMulti::ChildNode(int index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= child_count_) throw std::out_of_range("child index out of range");
  return Children()[index];
}

TIpHtmlNode** TIpHtmlNodeMulti::NewChildArray(uint32_t capacity) {
  if (heap_children_) return new TIpHtmlNode*[capacity];
  return static_cast<TIpHtmlNode**>(
      Owner->NodeMemory().allocate(capacity * sizeof(TIpHtmlNode*), alignof(TIpHtmlNode*)));
}

void TIpHtmlNodeMulti::FreeChildArray(TIpHtmlNode** array, uint32_t capacity) {
  if (heap_children_) {
    delete[] array;
  } else {
    Owner->NodeMemory().deallocate(array, capacity * sizeof(TIpHtmlNode*), alignof(TIpHtmlNode*));
  }
}

void TIpHtmlNodeMulti::AppendChild(TIpHtmlNode* child) {
  // The array's capacity is the power of two at or above the count (at least that after
  // removals), so it grows when the count reaches one.
  constexpr uint32_t kMaxChildren = (uint32_t{1} << 30);
  uint32_t count = child_count_;
  if (count == 0) {
    only_child_ = child;
  } else if (count == 1 || std::has_single_bit(count)) {
    // Thrown before anything is changed, so the parent's list stays intact and the new node is not
    // linked.
    if (count >= kMaxChildren) throw EIpHtmlException("Too many child nodes");
    TIpHtmlNode** grown = NewChildArray(count * 2);
    if (count == 1) {
      // only_child_ and child_array_ share storage, so the child must be read before the array
      // pointer is stored. With 4 children the array grows to 8 slots and the new child takes slot
      // 4.
      grown[0] = only_child_;
    } else {
      std::copy_n(child_array_, count, grown);
      FreeChildArray(child_array_, count);
    }
    grown[count] = child;
    child_array_ = grown;
  } else {
    child_array_[count] = child;
  }
  child_count_ = count + 1;
}

void TIpHtmlNodeMulti::RemoveChild(TIpHtmlNode* child) {
  uint32_t count = child_count_;
  if (count == 0) return;
  if (count == 1) {
    if (only_child_ == child) {
      only_child_ = nullptr;
      child_count_ = 0;
    }
    return;
  }
  // Children usually go last first: search from the end.
  uint32_t index = count;
  while (index > 0 && child_array_[index - 1] != child) --index;
  if (index == 0) return;
  // index is one past the child found. Removing slot 1 of 4 leaves index 2, and slots 2 and 3 move
  // down to 1 and 2, keeping the order.
  std::copy(child_array_ + index, child_array_ + count, child_array_ + index - 1);
  --count;
  if (count == 1) {
    // Read before the array is freed, because freeing may overwrite its first slot with a
    // free-list link.
    TIpHtmlNode* remaining = child_array_[0];
    FreeChildArray(child_array_, 2);
    only_child_ = remaining;
  }
  child_count_ = count;
}

void TIpHtmlNodeMulti::Enqueue() {
  for (TIpHtmlNode* child : ChildList()) child->Enqueue();
}

void TIpHtmlNodeMulti::SetProps(const TIpHtmlProps& props) {
  for (TIpHtmlNode* child : ChildList()) child->SetProps(props);
}

void TIpHtmlNodeMulti::ReportDrawRects(const TIpHtmlRectCallback& callback, void* data) {
  for (TIpHtmlNode* child : ChildList()) child->ReportDrawRects(callback, data);
}

void TIpHtmlNodeMulti::ReportMapRects(const TIpHtmlRectCallback& callback, void* data) {
  for (TIpHtmlNode* child : ChildList()) child->ReportMapRects(callback, data);
}

// The child list is taken after proc has seen this node and is then walked in place, so proc must
// not add or remove siblings of the node it is called for.
void TIpHtmlNodeMulti::EnumChildren(const TIpHtmlNodeEnumProc& proc, void* user_data) {
  proc(this, user_data);
  for (TIpHtmlNode* child : ChildList()) child->EnumChildren(proc, user_data);
}

void TIpHtmlNodeMulti::AppendSelection(std::string& text) {
  for (TIpHtmlNode* child : ChildList()) child->AppendSelection(text);
}

struct TIpHtmlNodeCore::CoreAttributes : TIpHtmlNodeMemoryObject {
  std::string style, class_id, title, id;
};

namespace {
// The getters return references, so a node without a record needs a string that outlives the call.
const std::string kNoAttribute;
}

// The record lies in node memory, but its strings may own heap memory, so it has to be destroyed
// even when the whole document goes.
TIpHtmlNodeCore::~TIpHtmlNodeCore() { delete core_; }

const std::string& TIpHtmlNodeCore::Style() const { return core_ != nullptr ? core_->style : kNoAttribute; }
const std::string& TIpHtmlNodeCore::ClassId() const { return core_ != nullptr ? core_->class_id : kNoAttribute; }
const std::string& TIpHtmlNodeCore::Title() const { return core_ != nullptr ? core_->title : kNoAttribute; }
const std::string& TIpHtmlNodeCore::Id() const { return core_ != nullptr ? core_->id : kNoAttribute; }

void TIpHtmlNodeCore::SetCoreAttributes(std::string_view style, std::string_view class_id, std::string_view title,
                                        std::string_view id) {
  if (core_ == nullptr) {
    // No record is made for four empty values. Once a record exists, empty values overwrite the
    // old ones, so attributes can be cleared.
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
  // Both steps are needed: Requeue drops the elements built from the old content, while
  // InvalidateSize only resets the cached sizes and leaves the queue filled.
  if (TIpHtmlNodeBlock* block = ParentBlock()) block->Requeue();
  InvalidateSize();
}

TIpHtmlNodeGenInline::TIpHtmlNodeGenInline(TIpHtmlNode* parent)
    : TIpHtmlNodeInline(parent), own_props_(Owner->PropStore()) {
  Props = &own_props_;
}

void TIpHtmlNodeGenInline::SetProps(const TIpHtmlProps& props) {
  ApplyProps(props);
  // The children receive this node's changed props, not the inherited ones, so ApplyProps has to
  // run first.
  TIpHtmlNodeMulti::SetProps(*Props);
}

TIpHtmlNodeAlignInline::TIpHtmlNodeAlignInline(TIpHtmlNode* parent)
    : TIpHtmlNodeInline(parent), own_props_(Owner->PropStore()) {
  Props = &own_props_;
  Element = Owner->NewElement(TIpHtmlElementKind::ekObject, this);
  // The element points at the node's own props, so later changes to them show in the element
  // without another assignment.
  Element->Props = Props;
}

void TIpHtmlNodeAlignInline::SetAlign(TIpHtmlImageAlign align) {
  align_ = align;
  Invalidate();
}

// Only the object's single element is queued; unlike a container, it does not pass the call to its
// children.
void TIpHtmlNodeAlignInline::Enqueue() { EnqueueElement(Element); }

TIpHtmlNodeBlock::TIpHtmlNodeBlock(TIpHtmlNode* parent) : TIpHtmlNodeCore(parent), own_props_(Owner->PropStore()) {
  Props = &own_props_;
}

void TIpHtmlNodeBlock::EnqueueElement(TIpHtmlElement* element) { ElementQueue.push_back(element); }

bool TIpHtmlNodeBlock::ElementQueueIsEmpty() { return ElementQueue.empty(); }

void TIpHtmlNodeBlock::InvalidateSize() {
  // Puts the cached widths and height back to their initial values, then goes on upwards, since an
  // enclosing block's size may depend on this one.
  laid_out_ = false;
  MinWidth = MaxWidth = -1;
  LastHeightWidth = LastHeight = 0;
  TIpHtmlNode::InvalidateSize();
}

// The climb from a node ends here: the queue of this block is searched for elements the node owns,
// and an element with a trailing blank reports a second rectangle for it.
void TIpHtmlNodeBlock::ReportCurDrawRects(TIpHtmlNode* node, const TIpHtmlRectCallback& callback, void* data) {
  for (TIpHtmlElement* element : ElementQueue) {
    if (element->Owner != node) continue;
    callback(data, element->Box);
    if (element->TrailingBlank != TIpHtmlTrailingBlank::tbNone) callback(data, Owner->TrailingBlankBox(*element));
  }
}
