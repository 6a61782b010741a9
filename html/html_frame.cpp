/*
 * Runs one frame of the viewer: it fetches a document through the data provider, parses it, and
 * shows it either in a scrolling panel with form controls or as a frameset of child frames that
 * work the same way. The document object is created once and refilled by each load, so its events
 * stay wired to the frame. Most document and panel events are passed on to the viewer, which also
 * queues form submissions for later loading. Windows and child frames point into the document, so
 * they are torn down before it is cleared. While loading_ is set, layout requests are ignored and
 * one layout follows the load.
 */
#include "html/html_frame.h"

#include <algorithm>
#include <memory>

#include "framework/streams.h"
#include "framework/strings.h"
#include "html/html_document.h"
#include "html/html_entities.h"
#include "html/html_exception.h"
#include "html/html_frame_panel.h"
#include "html/html_internal_panel.h"
#include "html/html_node_classes.h"
#include "html/html_panel.h"
#include "html/html_provider.h"
#include "html/html_scoped_flag.h"
#include "net/mime_entity.h"
#include "net/url.h"

TIpHtmlFrame::TIpHtmlFrame(TIpHtmlCustomPanel* viewer, TWinControl* parent, TIpAbstractHtmlDataProvider* provider,
                           bool flag_errors, bool no_scroll, int32_t margin_width, int32_t margin_height, int depth)
    : DataProvider(provider),
      FlagErrors(flag_errors),
      NoScroll(no_scroll),
      MarginWidth(margin_width),
      MarginHeight(margin_height),
      viewer_(viewer),
      parent_(parent),
      depth_(depth),
      html_(std::make_unique<TIpHtml>()) {
  // An id of 0 marks a frame that did not get registered: NewChildFrame drops such a frame, and
  // the destructor then skips the unregistering.
  id_ = viewer_->RegisterFrame(this);
  TIpHtml& html = *html_;
  html.FixedTypeface = viewer_->FixedTypeface;
  html.LinkColor = viewer_->LinkColor;
  html.VLinkColor = viewer_->VLinkColor;
  html.ALinkColor = viewer_->ALinkColor;
  html.TextColor = viewer_->TextColor;
  html.FlagErrors = FlagErrors;
  html.MarginWidth = MarginWidth;
  html.MarginHeight = MarginHeight;
  WireDocument();
}

// The content goes first because FreeContent still walks the document's control list. The viewer
// is told about the document while the pointer is valid; html_ itself is destroyed only after this
// body.
TIpHtmlFrame::~TIpHtmlFrame() {
  FreeContent();
  viewer_->DocumentGoing(html_.get());
  if (id_ != 0) viewer_->UnregisterFrame(id_);
}

// Called once, from the constructor. The handlers are bound to this frame, which owns the
// document.
void TIpHtmlFrame::WireDocument() {
  TIpHtml& html = *html_;
  html.OnInvalidateRect = TEvent<TIpHtml*, const THtmlRect&>(this, &TIpHtmlFrame::RepaintRect);
  html.OnLayoutChanged = TEvent<TIpHtml*>(this, &TIpHtmlFrame::LayoutChanged);
  html.OnShowRect = TEvent<TIpHtml*, const THtmlRect&>(this, &TIpHtmlFrame::ShowRect);
  html.OnFormGet = TEvent<TIpHtml*, const std::string&>(this, &TIpHtmlFrame::FormGet);
  html.OnFormPost = TEvent<TIpHtml*, const std::string&, TIpFormDataEntity*>(this, &TIpHtmlFrame::FormPost);
  html.OnFrameNeeded =
      TEvent<TIpHtml*, TWinControl*, TIpHtmlNodeIFRAME*, TWinControl*&>(this, &TIpHtmlFrame::FrameNeeded);
  html.OnVisitedQuery = TEvent<TIpHtml*, const std::string&, bool&>(this, &TIpHtmlFrame::VisitedQuery);
  html.OnLinkFound = TEvent<TIpHtml*, const std::string&>(this, &TIpHtmlFrame::LinkFound);
  html.OnControlClicked = TEvent<TIpHtml*, TIpHtmlNode*>(this, &TIpHtmlFrame::ControlClicked);
  html.OnControlMade = TEvent<TIpHtml*, TIpHtmlNode*>(this, &TIpHtmlFrame::ControlMade);
  html.OnGetImage = TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&>(this, &TIpHtmlFrame::GetImage);
  html.OnCheckURL = TEvent<TIpHtml*, const std::string&, bool&>(this, &TIpHtmlFrame::DocumentCheckURL);
}

// Returns the frame to showing nothing; it may be called when nothing is shown, as each part is
// tested or simply empty. It must run before the document is cleared, since it reads ControlList.
void TIpHtmlFrame::FreeContent() {
  // Child frames first: their windows lie inside the ones freed after them.
  iframes_.clear();
  frames_.clear();
  if (frameset_panel_ != nullptr) {
    delete frameset_panel_;  // with the child panels it owns
    frameset_panel_ = nullptr;
    // These are plain pointers to panels that were just deleted with their owner.
    child_panels_.clear();
  }
  if (html_panel_ != nullptr) {
    // The form controls go with the panel that owns them.
    for (TIpHtmlNode* node : html_->ControlList) {
      if (auto* control = dynamic_cast<TIpHtmlNodeControl*>(node)) control->ForgetControl();
    }
    TIpHtmlInternalPanel* panel = html_panel_;
    // Cleared before the panel is taken apart, so a document event raised meanwhile finds no panel
    // in RepaintRect, LayoutChanged or ShowRect and does nothing.
    html_panel_ = nullptr;
    panel->SetHtml(nullptr);
    delete panel;
  }
}

// Without a current document there is no base, and the URL is returned as given. The provider's
// own rule for joining URLs takes precedence over the general one.
std::string TIpHtmlFrame::ResolveURL(const std::string& url) const {
  if (CurURL.empty()) return url;
  return DataProvider != nullptr ? DataProvider->BuildURL(CurURL, url) : IpUtils::ResolveUrl(CurURL, url);
}

// A deferred load is queued with the viewer and carries no form data. A direct load runs inside
// this call, so its exceptions reach the caller.
void TIpHtmlFrame::OpenURL(const std::string& url, bool deferred) {
  if (deferred) {
    viewer_->DeferLoad(*this, url, nullptr);
  } else {
    LoadHtmlDocument(url);
  }
}

// Applies the tests of LoadHtmlDocument without loading. True means the frame can show the
// resource itself; any type other than text or image is handed to the viewer and gives false. A
// missing provider or an unavailable resource throws.
bool TIpHtmlFrame::CheckURL(const std::string& url) {
  std::string resolved = ResolveURL(url);
  if (DataProvider == nullptr) throw EIpHtmlException("No data provider assigned");
  std::string content_type;
  if (!DataProvider->CheckURL(resolved, content_type)) throw EIpHtmlException("Resource unavailable:" + resolved);
  content_type = LowerCase(content_type);
  if (content_type.find("text/") == std::string::npos && content_type.find("image/") == std::string::npos) {
    viewer_->HandOn(resolved);
    return false;
  }
  return true;
}

// The checks that refuse a URL all come before the first change to the frame, so an unavailable
// resource or a type handed to the viewer leaves the old document on display.
void TIpHtmlFrame::LoadHtmlDocument(const std::string& url) {
  // No message is handled while a document loads (no handler can free the frame or its
  // window under it, a close of the window included): what came meanwhile waits its turn.
  {
    THtmlScopedFlag guard(loading_);
    std::string resolved = ResolveURL(url);
    if (DataProvider == nullptr) throw EIpHtmlException("No data provider assigned");
    std::string content_type;
    if (!DataProvider->CheckURL(resolved, content_type)) throw EIpHtmlException("Resource unavailable:" + resolved);
    if (SameText(resolved, CurURL)) return;
    content_type = LowerCase(content_type);
    std::unique_ptr<TStream> stream;
    if (content_type.find("image/") != std::string::npos) {
      auto memory = std::make_unique<TMemoryStream>();
      // An image is shown through a small page built in memory, so it takes the same parsing path
      // as text. The URL is escaped because it sits inside a quoted attribute.
      std::string page = "<Html><BODY><IMG src=\"" + EscapeHtmlText(resolved) + "\"></BODY></Html>";
      memory->WriteBuffer(page.data(), static_cast<int64_t>(page.size()));
      // Writing leaves the position at the end; the parser has to read from the start.
      memory->SetPosition(0);
      stream = std::move(memory);
    } else if (content_type.find("text/") == std::string::npos) {
      viewer_->HandOn(resolved);
      return;
    }
    // Set before parsing, because ResolveURL uses it as the base for links checked on behalf of
    // the new document, and child frames inherit it.
    CurURL = resolved;
    CurAnchor.clear();
    // Has to precede ClearDocument: the controls are reached through the old document's nodes.
    FreeContent();
    DataProvider->Leave(html_.get());
    viewer_->DocumentGoing(html_.get());
    html_->ClearDocument();
    html_->BaseURL.clear();
    // Only text arrives here without a stream. The form data is passed along for this one request
    // and then dropped, so the next load does not send it again. If the provider returns no
    // stream, the frame stays empty under its new URL.
    if (!stream) {
      stream.reset(DataProvider->GetHtml(CurURL, PostData.get()));
      PostData.reset();
      if (!stream) return;
    }
    html_->ParseHtmlStream(*stream);
    stream.reset();
    if (html_->HasFrames && html_->FrameSet != nullptr) {
      BuildFrameset();
    } else {
      ShowDocument();
    }
  }
  // LayoutChanged ignored the requests made during the load, so the layout is done here, after the
  // flag's scope has closed. A frameset has no panel of its own to lay out.
  if (html_panel_ != nullptr) html_panel_->LayoutDocument();
}

// The order matters: the panel gets its parent and window first, the controls are then created
// inside it, and the document is attached last, when its controls exist.
void TIpHtmlFrame::ShowDocument() {
  auto* panel = new TIpHtmlInternalPanel(nullptr, viewer_);
  panel->NoScroll = NoScroll;
  panel->SetAlign(TAlign::alClient);
  panel->SetTabStop(true);
  panel->OnHotChange = TNotifyEvent(this, &TIpHtmlFrame::PanelHotChange);
  panel->OnCurElementChange = TNotifyEvent(this, &TIpHtmlFrame::PanelCurElementChange);
  panel->OnHotClick = TNotifyEvent(this, &TIpHtmlFrame::PanelHotClick);
  panel->OnClick = TNotifyEvent(this, &TIpHtmlFrame::PanelClick);
  panel->SetParent(parent_);
  html_panel_ = panel;
  panel->HandleNeeded();
  // Only the first kMaxFocusRects anchors are handed over; a shorter list is passed whole.
  const size_t rects = std::min(html_->AnchorList.size(), static_cast<size_t>(kMaxFocusRects));
  panel->SetFocusAnchors(
      std::vector<TIpHtmlNodeA*>(html_->AnchorList.begin(), html_->AnchorList.begin() + static_cast<ptrdiff_t>(rects)));
  // Only the fields that make a window count (a hidden input makes none).
  int windows = 0;
  for (TIpHtmlNode* node : html_->ControlList) {
    auto* control = dynamic_cast<TIpHtmlNodeControl*>(node);
    if (control == nullptr) continue;
    // Tested before each creation, so the number of control windows cannot pass the limit. Fields
    // after that point get no control.
    if (windows >= kMaxControls) break;
    control->CreateControl(panel);
    if (control->FControl != nullptr) ++windows;
  }
  panel->SetHtml(html_.get());
}

// Returns null when the nesting or the number of live frames is at its limit, or when the new
// frame got no id; callers must expect that. A negative margin counts as unspecified and takes the
// viewer's value.
std::unique_ptr<TIpHtmlFrame> TIpHtmlFrame::NewChildFrame(TWinControl* parent, bool no_scroll, int32_t margin_width,
                                                          int32_t margin_height) {
  if (depth_ + 1 > kMaxFrameDepth || viewer_->LiveFrameCount() >= kMaxFrames) return nullptr;
  auto child = std::make_unique<TIpHtmlFrame>(viewer_, parent, DataProvider, FlagErrors, no_scroll,
                                              margin_width < 0 ? viewer_->MarginWidth : margin_width,
                                              margin_height < 0 ? viewer_->MarginHeight : margin_height, depth_ + 1);
  if (child->Id() == 0) return nullptr;
  return child;
}

void TIpHtmlFrame::LoadChild(TIpHtmlFrame& child, const std::string& src) {
  // The child starts with the parent's URL as the base for a relative src. It also means that a
  // src resolving to the parent's own page matches CurURL in LoadHtmlDocument and returns early,
  // so a page cannot nest itself directly.
  child.CurURL = CurURL;
  // A part that cannot be had leaves its frame empty; the rest of the page still shows.
  try {
    child.LoadHtmlDocument(src);
  } catch (const EIpHtmlException&) {
  }
}

// Works in passes: collect the FRAME nodes, make a panel for each, place the panels, create the
// child frames, and only then load them. By the time the first child loads, all its siblings exist
// and carry their names.
void TIpHtmlFrame::BuildFrameset() {
  auto* panel = new TPanel(nullptr);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetAlign(TAlign::alClient);
  panel->SetParent(parent_);
  frameset_panel_ = panel;
  TIpHtmlNodeFRAMESET& frameset = *html_->FrameSet;
  std::vector<TIpHtmlNodeFRAME*> frame_nodes;
  for (int i = 0; i < frameset.ChildCount() && static_cast<int>(frame_nodes.size()) < kMaxFramesetFrames; ++i) {
    if (auto* node = dynamic_cast<TIpHtmlNodeFRAME*>(frameset.ChildNode(i))) frame_nodes.push_back(node);
  }
  for (TIpHtmlNodeFRAME* node : frame_nodes) {
    child_panels_.push_back(new TIpHtmlFramePanel(panel, node->FrameBorder()));
  }
  // Must come before the child frames are created, because it hides the panels that have no cell,
  // and the loop below skips hidden ones.
  PlaceFramesetPanels();
  for (size_t i = 0; i < child_panels_.size(); ++i) {
    child_panels_[i]->SetParent(panel);
    TIpHtmlNodeFRAME* node = frame_nodes[i];
    std::unique_ptr<TIpHtmlFrame> child =
        child_panels_[i]->Visible()
            ? NewChildFrame(child_panels_[i], node->Scrolling() == TIpHtmlFrameScrolling::hfsNo, node->MarginWidth(),
                            node->MarginHeight())
            : nullptr;
    if (child) child->Name = node->Name;
    // A null entry is stored too, so that one index serves frames_, child_panels_ and frame_nodes
    // alike.
    frames_.push_back(std::move(child));
  }
  panel->OnResize = TNotifyEvent(this, &TIpHtmlFrame::FramesetResized);
  for (size_t i = 0; i < frames_.size(); ++i) {
    if (frames_[i]) LoadChild(*frames_[i], frame_nodes[i]->Src);
  }
}

// Fills the grid row by row. With widths 100 and 300 and heights 200 and 100, the third panel
// lands at 0,200 with size 100 by 100, and a fifth finds no row left and is hidden. Runs once
// while building and again on each resize.
void TIpHtmlFrame::PlaceFramesetPanels() {
  if (frameset_panel_ == nullptr || html_->FrameSet == nullptr) return;
  TIpHtmlNodeFRAMESET& frameset = *html_->FrameSet;
  RECT client = frameset_panel_->ClientRect();
  TIpHtmlMultiLengthList none;
  std::vector<int32_t> widths = CalcMultiLength(frameset.Cols ? *frameset.Cols : none, client.right);
  std::vector<int32_t> heights = CalcMultiLength(frameset.Rows ? *frameset.Rows : none, client.bottom);
  size_t col = 0, row = 0;
  int32_t x = 0, y = 0;
  for (TPanel* child : child_panels_) {
    if (row >= heights.size()) {
      // More frames than cells: these stay hidden.
      child->SetVisible(false);
      continue;
    }
    child->SetBounds(x, y, widths[col], heights[row]);
    x += widths[col];
    if (++col >= widths.size()) {
      col = 0;
      x = 0;
      y += heights[row];
      ++row;
    }
  }
}

void TIpHtmlFrame::FramesetResized(TObject*) { PlaceFramesetPanels(); }

// Looks in this document first, then depth first through the frameset's children, and stops at the
// first match. CurAnchor is set only in the frame that holds the anchor.
bool TIpHtmlFrame::GoToAnchor(const std::string& name) {
  if (TIpHtmlNodeA* anchor = html_->FindAnchor(name)) {
    anchor->MakeVisible();
    CurAnchor = "#" + name;
    return true;
  }
  for (auto& child : frames_) {
    if (child && child->GoToAnchor(name)) return true;
  }
  return false;
}

void TIpHtmlFrame::Home() { html_->ScrollToTop(); }

// Depth first, starting with this frame and ignoring case; frameset children come before inline
// frames. Null entries stand for panels without a frame.
TIpHtmlFrame* TIpHtmlFrame::FindFrame(const std::string& name) {
  if (SameText(Name, name)) return this;
  for (auto& child : frames_) {
    if (!child) continue;
    if (TIpHtmlFrame* found = child->FindFrame(name)) return found;
  }
  for (auto& child : iframes_) {
    if (!child) continue;
    if (TIpHtmlFrame* found = child->FindFrame(name)) return found;
  }
  return nullptr;
}

// ---- Document events ----

void TIpHtmlFrame::RepaintRect(TIpHtml*, const THtmlRect& rect) {
  if (html_panel_ != nullptr) html_panel_->InvalidateClientRect(rect);
}

void TIpHtmlFrame::LayoutChanged(TIpHtml*) {
  if (!loading_ && html_panel_ != nullptr) html_panel_->RequestLayout();
}

void TIpHtmlFrame::ShowRect(TIpHtml*, const THtmlRect& rect) {
  if (html_panel_ != nullptr) html_panel_->ScrollInView(rect);
}

// Queued rather than loaded at once: the call comes from the FORM node's SubmitRequest, and a load
// would clear the document that node belongs to while it is still running.
void TIpHtmlFrame::FormGet(TIpHtml*, const std::string& url) { viewer_->DeferLoad(*this, url, nullptr); }

void TIpHtmlFrame::FormPost(TIpHtml*, const std::string& url, TIpFormDataEntity* data) {
  // Takes over the entity that TIpHtml::FormPost released and passes its ownership to the queue.
  viewer_->DeferLoad(*this, url, std::unique_ptr<TIpFormDataEntity>(data));
}

// The panel is handed back even if no child frame can be made, in which case it stays empty.
void TIpHtmlFrame::FrameNeeded(TIpHtml*, TWinControl* parent, TIpHtmlNodeIFRAME* node, TWinControl*& frame) {
  auto* panel = new TIpHtmlFramePanel(parent, node->FrameBorder() != 0 ? 1 : 0);
  panel->SetVisible(false);
  RECT client = parent->ClientRect();
  // Turns a length into pixels between 0 and kMaxHtmlPixels: 50 percent of 600 gives 300. The
  // product is formed in 64 bits so that a huge percentage cannot overflow. A missing length, or
  // one of another kind, takes the fallback.
  auto extent = [](const TIpHtmlLength* length, int32_t whole, int32_t fallback) -> int {
    if (length == nullptr) return fallback;
    switch (length->LengthType()) {
      case TIpHtmlLengthType::hlAbsolute: return std::clamp(length->LengthValue(), 0, kMaxHtmlPixels);
      case TIpHtmlLengthType::hlPercent:
        return static_cast<int>(std::clamp<int64_t>(int64_t{length->LengthValue()} * whole / 100, 0, kMaxHtmlPixels));
      default: return fallback;
    }
  };
  panel->SetBounds(0, 0, extent(node->Width.get(), client.right, 300), extent(node->Height.get(), client.bottom, 150));
  panel->SetParent(parent);
  frame = panel;
  std::unique_ptr<TIpHtmlFrame> child =
      NewChildFrame(panel, node->Scrolling() == TIpHtmlFrameScrolling::hfsNo, node->MarginWidth(), node->MarginHeight());
  if (!child) return;
  child->Name = node->Name();
  node->Frame = child.get();
  // The reference is taken before the move, which leaves child null. The frame is stored and
  // linked to its node before it loads.
  TIpHtmlFrame& loaded = *child;
  iframes_.push_back(std::move(child));
  LoadChild(loaded, node->Src());
}

void TIpHtmlFrame::VisitedQuery(TIpHtml*, const std::string& url, bool& visited) {
  visited = viewer_->VisitedList().IndexOf(url) >= 0;
}

void TIpHtmlFrame::LinkFound(TIpHtml*, const std::string& url) {
  if (DataProvider != nullptr) DataProvider->ReportReference(url);
}

void TIpHtmlFrame::ControlClicked(TIpHtml*, TIpHtmlNode* node) { viewer_->ControlClicked(node); }

void TIpHtmlFrame::ControlMade(TIpHtml*, TIpHtmlNode* node) { viewer_->ControlCreated(node); }

void TIpHtmlFrame::GetImage(TIpHtml*, TIpHtmlNode* node, const std::string& url, TPicture*& picture) {
  // Cleared first, so the caller gets null when there is no provider.
  picture = nullptr;
  if (DataProvider != nullptr) DataProvider->GetImage(node, url, picture);
}

void TIpHtmlFrame::DocumentCheckURL(TIpHtml*, const std::string& url, bool& available) {
  std::string content_type;
  // Only availability is reported; unlike CheckURL, an unavailable resource does not throw here,
  // and the content type is not looked at.
  available = DataProvider != nullptr && DataProvider->CheckURL(ResolveURL(url), content_type);
}

// ---- Internal panel events ----

std::string TIpHtmlFrame::HotURL() const {
  TIpHtmlNode* node = html_->HotNode;
  if (auto* anchor = dynamic_cast<TIpHtmlNodeA*>(node)) {
    std::string url = anchor->HRef();
    // A negative x means there is no point to report. Otherwise the position is appended: "map"
    // with the point 12,34 gives "map?12,34".
    if (html_->HotPoint.x >= 0) {
      url += "?" + std::to_string(html_->HotPoint.x) + "," + std::to_string(html_->HotPoint.y);
    }
    return url;
  }
  if (auto* area = dynamic_cast<TIpHtmlNodeAREA*>(node)) return area->HRef;
  return std::string();
}

void TIpHtmlFrame::PanelHotChange(TObject*) { viewer_->HotChanged(html_->HotNode, HotURL()); }

void TIpHtmlFrame::PanelCurElementChange(TObject*) { viewer_->CurElementChanged(html_.get(), html_->CurElement); }

// The viewer gets both the plain link and the HotURL form, which may carry the point. A hot node
// that is neither an anchor nor an area does nothing.
void TIpHtmlFrame::PanelHotClick(TObject*) {
  TIpHtmlNode* node = html_->HotNode;
  if (auto* anchor = dynamic_cast<TIpHtmlNodeA*>(node)) {
    viewer_->LinkClicked(anchor->HRef(), anchor->Target, HotURL());
  } else if (auto* area = dynamic_cast<TIpHtmlNodeAREA*>(node)) {
    viewer_->LinkClicked(area->HRef, area->Target, HotURL());
  }
}

// The viewer is passed as the sender, so its handler does not see the internal panel.
void TIpHtmlFrame::PanelClick(TObject*) { viewer_->OnClick(viewer_); }
