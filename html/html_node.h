// The node tree of a parsed document: the root class, the container, the attribute-carrying
// core, the inline, aligned-inline and styling bases, the block base with its element
// queue, the non-visual base and the text node. The element classes are in
// html_node_classes.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/classes.h"
#include "html/html_element.h"
#include "html/html_element_queue.h"
#include "html/html_geometry.h"
#include "html/html_node_memory.h"
#include "html/html_props.h"
#include "html/html_values.h"

class TIpHtml;
class TIpHtmlNodeMulti;
class TIpHtmlNodeBlock;
class TIpHtmlNodeAlignInline;
class TIpHtmlNodeTableHeaderOrCell;
class TIpHtmlNodeTR;
class TIpHtmlNodeTHeadFootBody;
class TIpHtmlNodeLI;
class TIpHtmlNodeOL;
class TIpHtmlNodeA;
class TIpHtmlPaintContext;
class TWinControl;
class TPicture;

using TIpHtmlNodeEnumProc = std::function<void(class TIpHtmlNode* node, void* user_data)>;
using TIpHtmlRectCallback = std::function<void(void* data, const THtmlRect& rect)>;

class TIpHtmlNode : public TPersistent, public TIpHtmlNodeMemoryObject {
 public:
  // Appends the node to `parent`'s children; `parent` must be a container, else
  // EIpHtmlException "Parent is not a container" (the node is not linked). The root is made
  // without parent and given its Owner by the document.
  explicit TIpHtmlNode(TIpHtmlNode* parent);
  ~TIpHtmlNode() override;

  // Nodes live in their document's node memory (html_node_memory.h).

  TIpHtml* Owner = nullptr;           // the document, not owned
  TIpHtmlNodeMulti* Parent = nullptr;  // not owned; nullptr for the root

  virtual void Enqueue() {}
  virtual void SetProps(const TIpHtmlProps&) {}
  virtual void EnqueueElement(TIpHtmlElement*) {}
  virtual bool ElementQueueIsEmpty() { return true; }
  virtual void ReportDrawRects(const TIpHtmlRectCallback&, void*) {}
  virtual void ReportCurDrawRects(TIpHtmlNode* node, const TIpHtmlRectCallback& callback, void* data);
  virtual void ReportMapRects(const TIpHtmlRectCallback&, void*) {}
  virtual void Invalidate() {}
  // Forwards to the parent; at the root, tells the document that its layout is stale.
  virtual void InvalidateSize();
  virtual void SubmitRequest();
  virtual void ResetRequest();
  virtual std::string GetHint() { return std::string(); }
  virtual void CreateControl(TWinControl*) {}
  virtual void MakeVisible() {}
  virtual void ClearShownFlag() {}
  virtual void HideIfNotShown() {}
  // Calls `proc` for the node; containers then walk their children, depth first.
  virtual void EnumChildren(const TIpHtmlNodeEnumProc& proc, void* user_data);
  virtual void AppendSelection(std::string&) {}
  // The parent's answer; 2147483647 without parent.
  virtual int32_t GetContainerWidth();
  virtual void LoadImages(TPicture*) {}

  // The nearest enclosing block, or nullptr.
  TIpHtmlNodeBlock* ParentBlock() const;
  // The node as a container, nullptr when it is none.
  virtual TIpHtmlNodeMulti* AsMulti() { return nullptr; }
  // The node as a block, nullptr when it is none.
  virtual TIpHtmlNodeBlock* AsBlock() { return nullptr; }
  // The node as an object laid out as one element, nullptr when it is none.
  virtual TIpHtmlNodeAlignInline* AsAlignInline() { return nullptr; }
  static TIpHtmlNodeAlignInline* AsAlignInline(TIpHtmlNode* node) {
    return node != nullptr ? node->AsAlignInline() : nullptr;
  }
  // The node as a table cell (TD or TH), a row, a row group; nullptr when it is none.
  virtual TIpHtmlNodeTableHeaderOrCell* AsCell() { return nullptr; }
  virtual TIpHtmlNodeTR* AsRow() { return nullptr; }
  virtual TIpHtmlNodeTHeadFootBody* AsRowGroup() { return nullptr; }
  // The node as a list item, an ordered list; nullptr when it is none.
  virtual TIpHtmlNodeLI* AsListItem() { return nullptr; }
  virtual TIpHtmlNodeOL* AsOrderedList() { return nullptr; }
  // The node as an anchor (A), nullptr when it is none.
  virtual TIpHtmlNodeA* AsAnchor() { return nullptr; }

 protected:
  // Stores a changed value of a field that shapes the node and invalidates its size.
  template <class T>
  void ChangeSize(T& field, const T& value) {
    if (field == value) return;
    field = value;
    InvalidateSize();
  }

 private:
  friend class TIpHtmlNodeMulti;
  bool linked_ = false;
};

class TIpHtmlNodeMulti : public TIpHtmlNode {
 public:
  explicit TIpHtmlNodeMulti(TIpHtmlNode* parent);
  ~TIpHtmlNodeMulti() override;

  TIpHtmlNodeMulti* AsMulti() override { return this; }
  int ChildCount() const { return static_cast<int>(child_count_); }
  // Raises std::out_of_range for an index outside 0..ChildCount()-1.
  TIpHtmlNode* ChildNode(int index) const;

  void Enqueue() override;
  void SetProps(const TIpHtmlProps& props) override;
  void ReportDrawRects(const TIpHtmlRectCallback& callback, void* data) override;
  void ReportMapRects(const TIpHtmlRectCallback& callback, void* data) override;
  void EnumChildren(const TIpHtmlNodeEnumProc& proc, void* user_data) override;
  void AppendSelection(std::string& text) override;

 private:
  friend class TIpHtmlNode;
  // The children (owned), in order: a single child is kept in the node itself, more in an
  // array of a power-of-two capacity, from the document's node memory (from the heap for a
  // node made without document).
  TIpHtmlNode* const* Children() const { return child_count_ <= 1 ? &only_child_ : child_array_; }
  std::span<TIpHtmlNode* const> ChildList() const { return {Children(), child_count_}; }
  void AppendChild(TIpHtmlNode* child);
  void RemoveChild(TIpHtmlNode* child);
  TIpHtmlNode** NewChildArray(uint32_t capacity);
  void FreeChildArray(TIpHtmlNode** array, uint32_t capacity);

  uint32_t child_count_ : 31 = 0;
  uint32_t heap_children_ : 1 = 0;
  union {
    TIpHtmlNode* only_child_ = nullptr;
    TIpHtmlNode** child_array_;
  };
};

class TIpHtmlNodeCore : public TIpHtmlNodeMulti {
 public:
  using TIpHtmlNodeMulti::TIpHtmlNodeMulti;
  ~TIpHtmlNodeCore() override;
  // The STYLE, CLASS, TITLE and ID attributes (kept only when one is given).
  const std::string& Style() const;
  const std::string& ClassId() const;
  const std::string& Title() const;
  const std::string& Id() const;
  void SetCoreAttributes(std::string_view style, std::string_view class_id, std::string_view title,
                         std::string_view id);
  // Reads ID, CLASS, TITLE and STYLE of the current tag.
  virtual void ParseBaseProps(TIpHtml& document);

 private:
  struct CoreAttributes;
  CoreAttributes* core_ = nullptr;  // in node memory
};

class TIpHtmlNodeInline : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  void Invalidate() override;
  void EnqueueElement(TIpHtmlElement* element) override;
  bool ElementQueueIsEmpty() override;

 protected:
  // An attribute that shapes the content changed: the enclosing block applies the props
  // and builds its queue again, and the size is invalid.
  void ContentChanged();
  // Stores a changed value of such an attribute and lays the content out again.
  template <class T>
  void ChangeContent(T& field, const T& value) {
    if (field == value) return;
    field = value;
    ContentChanged();
  }
};

// An inline element that changes the render properties of its content.
class TIpHtmlNodeGenInline : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeGenInline(TIpHtmlNode* parent);
  // Applies its style to its own props, then hands them to its children.
  void SetProps(const TIpHtmlProps& props) override;
  // Assigns the inherited props to Props and changes what the element sets.
  virtual void ApplyProps(const TIpHtmlProps& props) = 0;
  TIpHtmlProps* Props;  // its own

 private:
  TIpHtmlProps own_props_;
};

// An inline object laid out as one element (pictures, rules, tables, form controls).
class TIpHtmlNodeAlignInline : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeAlignInline(TIpHtmlNode* parent);
  TIpHtmlNodeAlignInline* AsAlignInline() override { return this; }
  TIpHtmlImageAlign Align() const { return align_; }
  void SetAlign(TIpHtmlImageAlign align);
  void Enqueue() override;
  // Shares the inherited props and hands them to its children.
  void SetProps(const TIpHtmlProps& props) override;
  virtual void Draw(TIpHtmlNodeBlock& block) = 0;
  virtual void SetRect(const THtmlRect&) {}
  virtual THtmlSize GetDimensions(int32_t available_width) = 0;
  virtual void CalcMinMaxWidth(int32_t& min, int32_t& max) = 0;
  // The text inside an inline object (a list item's) lies in the queue of the block round
  // it, and is copied from there: only an object with blocks of its own adds text.
  void AppendSelection(std::string&) override {}
  TIpHtmlProps* Props;                  // its own
  TIpHtmlElement* Element = nullptr;    // its own ekObject element (in the pool)

 private:
  TIpHtmlProps own_props_;
  TIpHtmlImageAlign align_ = TIpHtmlImageAlign::hiaBottom;
};

// A node with its own element queue and line layout (BODY, CAPTION, table cells).
class TIpHtmlNodeBlock : public TIpHtmlNodeCore {
 public:
  explicit TIpHtmlNodeBlock(TIpHtmlNode* parent);
  TIpHtmlNodeBlock* AsBlock() override { return this; }
  void EnqueueElement(TIpHtmlElement* element) override;
  bool ElementQueueIsEmpty() override;
  void InvalidateSize() override;
  void Invalidate() override;
  void ReportCurDrawRects(TIpHtmlNode* node, const TIpHtmlRectCallback& callback, void* data) override;
  // The text of the places that the document's selection takes in this block and in the
  // blocks of its objects.
  void AppendSelection(std::string& text) override;
  // The box of the soft hyphen at queue index `index` when it shows (at a line end), else
  // the empty box.
  THtmlRect ShownHyphenBox(size_t index) const;
  // Empties the queue (the records stay in the pool or the document).
  void ClearQueue() {
    ElementQueue.clear();
    marks_.reset();
  }
  // The next use applies the props down the subtree again and builds a new queue.
  void Requeue() {
    ClearQueue();
    props_stale_ = true;
  }

  // Paints the queue on the document's target (building it first when empty).
  virtual void Render(const TIpHtmlProps& props);
  // Lays the queue out in `target` (page coordinates); a rectangle of the same shape as the
  // last one only moves the boxes.
  virtual void Layout(const TIpHtmlProps& props, const THtmlRect& target);
  virtual void CalcMinMaxWidth(const TIpHtmlProps& props, int32_t& min, int32_t& max);
  // The height of the content laid out at `width` (cached for the last width).
  virtual int32_t GetHeight(const TIpHtmlProps& props, int32_t width);
  // The next layout lays the queue out afresh.
  void InvalidateLayout();

  TIpHtmlElementQueue ElementQueue;
  int32_t MinWidth = -1, MaxWidth = -1;
  TIpHtmlProps* Props;  // its own
  THtmlRect PageRect;
  int32_t LastHeightWidth = 0, LastHeight = 0;

 protected:
  // Applies changed props down the subtree and builds the queue when it is empty.
  void PrepareQueue(const TIpHtmlProps& props);
  void PaintQueue();

 private:
  // Made by the layout of a top-level block, for painting: no box of an element after the
  // previous stop's `last` begins above `top`. Ascending in both.
  struct PaintStop {
    size_t last;
    int32_t top;
  };
  void ComputeMinMaxWidth(int32_t& min, int32_t& max);
  void LayoutQueue(const THtmlRect& r);
  void MoveBy(int32_t dx, int32_t dy);
  // `tops`: the top of each line and float laid out, with its last place in the queue.
  void SetPaintStops(std::vector<PaintStop>& tops);
  // Where painting the queue may stop for a view that ends above `bottom`: no element from
  // there on shows.
  size_t PaintEnd(int32_t bottom) const;
  // What a layout keeps for painting beside the boxes. Most blocks (table cells among them)
  // keep nothing, so it is made only where there is something: a page of many cells stays
  // small.
  struct PaintMarks {
    std::vector<PaintStop> stops;
    // The boxes of the soft hyphens that show (at line ends), by place in the queue,
    // ascending: the queue holds the document's one soft-hyphen record wherever a word may
    // break.
    std::vector<std::pair<size_t, THtmlRect>> hyphen_boxes;
  };
  PaintMarks& Marks() {
    if (!marks_) marks_ = std::make_unique<PaintMarks>();
    return *marks_;
  }
  TIpHtmlProps own_props_;
  std::unique_ptr<PaintMarks> marks_;
  bool laid_out_ = false;
  // The content has not had the props of the last use yet (at first, none).
  bool props_stale_ = true;
};

// Non-visual nodes: they take part in nothing of layout.
class TIpHtmlNodeNv : public TIpHtmlNode {
 public:
  using TIpHtmlNode::TIpHtmlNode;
  void Enqueue() override {}
  void SetProps(const TIpHtmlProps&) override {}
  void EnqueueElement(TIpHtmlElement*) override {}
  bool ElementQueueIsEmpty() override { return true; }
  void ReportDrawRects(const TIpHtmlRectCallback&, void*) override {}
  void Invalidate() override {}
  void InvalidateSize() override {}
};

// A run of text. EscapedText is the text as written (entities not expanded); ANSIText the
// same with entities expanded.
class TIpHtmlNodeText : public TIpHtmlNode {
 public:
  explicit TIpHtmlNodeText(TIpHtmlNode* parent);
  ~TIpHtmlNodeText() override;
  std::string_view EscapedText() const { return {size_ <= kInlineText ? inline_text_ : text_, size_}; }
  // Stores the text; the enclosing block then rebuilds its queue and lays out again.
  void SetEscapedText(std::string text);
  std::string ANSIText() const;
  void SetANSIText(const std::string& text);
  // Sets the text while parsing, before any block has a queue.
  void InitEscapedText(std::string_view text) { StoreText(text); }

  void Enqueue() override;
  void SetProps(const TIpHtmlProps& props) override { Props = &props; }
  void EnqueueElement(TIpHtmlElement* element) override;
  bool ElementQueueIsEmpty() override;
  void ReportDrawRects(const TIpHtmlRectCallback& callback, void* data) override;

 private:
  void EnqueueText();
  void EnqueuePreText();
  void StoreText(std::string_view text);
  // The text, in the document's node memory (a text node without document keeps it on the
  // heap, freed with the node).
  uint32_t size_ : 31 = 0;
  uint32_t heap_ : 1 = 0;

 public:
  const TIpHtmlProps* Props = nullptr;  // the props of the last SetProps; not owned

 private:
  // A text of up to 8 bytes (a number, a blank between tags) is kept in place of the pointer.
  static constexpr uint32_t kInlineText = sizeof(char*);
  union {
    char* text_;
    char inline_text_[kInlineText] = {};
  };
};
