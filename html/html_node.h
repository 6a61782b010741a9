// The node tree of a parsed document: the root class, the container, the attribute-carrying
// core, the inline, aligned-inline and styling bases, the block base with its element
// queue, the non-visual base and the text node. The element classes are in
// html_node_classes.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/classes.h"
#include "html/html_element.h"
#include "html/html_geometry.h"
#include "html/html_props.h"
#include "html/html_values.h"

class TIpHtml;
class TIpHtmlNodeMulti;
class TIpHtmlNodeBlock;
class TIpHtmlPaintContext;
class TWinControl;
class TPicture;

using TIpHtmlNodeEnumProc = std::function<void(class TIpHtmlNode* node, void* user_data)>;
using TIpHtmlRectCallback = std::function<void(void* data, const THtmlRect& rect)>;

class TIpHtmlNode : public TPersistent {
 public:
  // Appends the node to `parent`'s children; `parent` must be a container, else
  // EIpHtmlException "Parent is not a container" (the node is not linked). The root is made
  // without parent and given its Owner by the document.
  explicit TIpHtmlNode(TIpHtmlNode* parent);
  ~TIpHtmlNode() override;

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

 private:
  friend class TIpHtmlNodeMulti;
  bool linked_ = false;
};

class TIpHtmlNodeMulti : public TIpHtmlNode {
 public:
  using TIpHtmlNode::TIpHtmlNode;
  ~TIpHtmlNodeMulti() override;

  int ChildCount() const { return static_cast<int>(children_.size()); }
  TIpHtmlNode* ChildNode(int index) const { return children_.at(static_cast<size_t>(index)); }

  void Enqueue() override;
  void SetProps(const TIpHtmlProps& props) override;
  void ReportDrawRects(const TIpHtmlRectCallback& callback, void* data) override;
  void ReportMapRects(const TIpHtmlRectCallback& callback, void* data) override;
  void EnumChildren(const TIpHtmlNodeEnumProc& proc, void* user_data) override;
  void AppendSelection(std::string& text) override;

 private:
  friend class TIpHtmlNode;
  std::vector<TIpHtmlNode*> children_;  // owned
};

class TIpHtmlNodeCore : public TIpHtmlNodeMulti {
 public:
  using TIpHtmlNodeMulti::TIpHtmlNodeMulti;
  std::string Style, ClassId, Title, Id;
  // Reads ID, CLASS, TITLE and STYLE of the current tag.
  virtual void ParseBaseProps(TIpHtml& document);
};

class TIpHtmlNodeInline : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  void Invalidate() override;
  void EnqueueElement(TIpHtmlElement* element) override;
  bool ElementQueueIsEmpty() override;
};

// An inline element that changes the render properties of its content.
class TIpHtmlNodeGenInline : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeGenInline(TIpHtmlNode* parent);
  ~TIpHtmlNodeGenInline() override;
  // Applies its style to its own props, then hands them to its children.
  void SetProps(const TIpHtmlProps& props) override;
  // Assigns the inherited props to Props and changes what the element sets.
  virtual void ApplyProps(const TIpHtmlProps& props) = 0;
  TIpHtmlProps* Props = nullptr;  // owned
};

// An inline object laid out as one element (pictures, rules, tables, form controls).
class TIpHtmlNodeAlignInline : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeAlignInline(TIpHtmlNode* parent);
  ~TIpHtmlNodeAlignInline() override;
  TIpHtmlImageAlign Align() const { return align_; }
  void SetAlign(TIpHtmlImageAlign align);
  void Enqueue() override;
  virtual void Draw(TIpHtmlNodeBlock& block) = 0;
  virtual void SetRect(const THtmlRect&) {}
  virtual THtmlSize GetDimensions(int32_t available_width) = 0;
  virtual void CalcMinMaxWidth(int32_t& min, int32_t& max) = 0;
  TIpHtmlProps* Props = nullptr;        // owned
  TIpHtmlElement* Element = nullptr;    // its own ekObject element (in the pool)

 private:
  TIpHtmlImageAlign align_ = TIpHtmlImageAlign::hiaBottom;
};

// A node with its own element queue and line layout (BODY, CAPTION, table cells).
class TIpHtmlNodeBlock : public TIpHtmlNodeCore {
 public:
  explicit TIpHtmlNodeBlock(TIpHtmlNode* parent);
  ~TIpHtmlNodeBlock() override;
  void EnqueueElement(TIpHtmlElement* element) override;
  bool ElementQueueIsEmpty() override;
  void InvalidateSize() override;
  void ReportCurDrawRects(TIpHtmlNode* node, const TIpHtmlRectCallback& callback, void* data) override;
  // Empties the queue (the records stay in the pool or the document).
  void ClearQueue() { ElementQueue.clear(); }

  std::vector<TIpHtmlElement*> ElementQueue;
  int32_t MinWidth = -1, MaxWidth = -1;
  TIpHtmlProps* Props = nullptr;  // owned
  THtmlRect PageRect;
  int32_t LastHeightWidth = 0, LastHeight = 0;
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
  using TIpHtmlNode::TIpHtmlNode;
  const std::string& EscapedText() const { return escaped_text_; }
  // Stores the text; the enclosing block then rebuilds its queue and lays out again.
  void SetEscapedText(std::string text);
  std::string ANSIText() const;
  void SetANSIText(const std::string& text);
  // Sets the text while parsing, before any block has a queue.
  void InitEscapedText(std::string text) { escaped_text_ = std::move(text); }

  const TIpHtmlProps* Props = nullptr;  // the props of the last SetProps; not owned

  void Enqueue() override;
  void SetProps(const TIpHtmlProps& props) override { Props = &props; }
  void EnqueueElement(TIpHtmlElement* element) override;
  bool ElementQueueIsEmpty() override;
  void ReportDrawRects(const TIpHtmlRectCallback& callback, void* data) override;

 private:
  void EnqueueText();
  void EnqueuePreText();
  std::string escaped_text_;
};
