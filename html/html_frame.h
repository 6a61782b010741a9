// A frame: one document shown in a window, either in a scrolling internal panel or, for a
// FRAMESET, in a grid of child panels with a child frame each. IFRAMEs get child frames
// too. Frames nest at most kMaxFrameDepth deep and a panel holds at most kMaxFrames of
// them: a page that includes itself stops there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/classes.h"
#include "html/html_geometry.h"

class TIpHtml;
class TIpHtmlCustomPanel;
class TIpHtmlInternalPanel;
class TIpAbstractHtmlDataProvider;
class TIpFormDataEntity;
class TIpHtmlNode;
class TIpHtmlNodeIFRAME;
class TIpHtmlFocusRect;
class TPanel;
class TPicture;
class TWinControl;

class TIpHtmlFrame : public TObject {
 public:
  static constexpr int kMaxFrameDepth = 4;
  static constexpr int kMaxFrames = 64;
  // FRAME children of one FRAMESET.
  static constexpr int kMaxFramesetFrames = 256;
  // Links and form controls made windows of one document; the rest go without. Each
  // window costs a few milliseconds under load, and hundreds of tiny fields fit on one
  // screen: the bounds keep a hostile page from stopping the program for seconds.
  static constexpr int kMaxFocusRects = 250;
  static constexpr int kMaxControls = 200;

  TIpHtmlFrame(TIpHtmlCustomPanel* viewer, TWinControl* parent, TIpAbstractHtmlDataProvider* provider,
               bool flag_errors, bool no_scroll, int32_t margin_width, int32_t margin_height, int depth = 0);
  ~TIpHtmlFrame() override;
  TIpHtmlFrame(const TIpHtmlFrame&) = delete;
  TIpHtmlFrame& operator=(const TIpHtmlFrame&) = delete;

  TIpHtmlCustomPanel* Viewer() const { return viewer_; }
  TWinControl* Parent() const { return parent_; }
  TIpAbstractHtmlDataProvider* DataProvider = nullptr;
  bool FlagErrors = false;
  bool NoScroll = false;
  int32_t MarginWidth = 10, MarginHeight = 10;
  std::string Name;
  std::string CurURL;
  std::string CurAnchor;
  // Form data for the next load (taken by the provider's GetHtml).
  std::unique_ptr<TIpFormDataEntity> PostData;
  TIpHtml& Html() { return *html_; }
  TIpHtmlInternalPanel* HtmlPanel() const { return html_panel_; }
  bool Loading() const { return loading_; }
  int Depth() const { return depth_; }
  // The frame's number in its panel's list of live frames.
  uint32_t Id() const { return id_; }
  int ChildFrameCount() const { return static_cast<int>(frames_.size()); }
  TIpHtmlFrame* ChildFrame(int index) const { return frames_.at(static_cast<size_t>(index)).get(); }
  TPanel* FramesetPanel() const { return frameset_panel_; }
  int FramesetPanelCount() const { return static_cast<int>(child_panels_.size()); }
  TPanel* FramesetChildPanel(int index) const { return child_panels_.at(static_cast<size_t>(index)); }

  // Deferred: the panel loads it later (message 4760); else now.
  void OpenURL(const std::string& url, bool deferred);
  // Raises "No data provider assigned" or "Resource unavailable:" + URL; true when the URL
  // is to be loaded, false when another content type handed it to OnHotClick.
  bool CheckURL(const std::string& url);
  void LoadHtmlDocument(const std::string& url);
  // Scrolls to the named anchor, here or in a child frame; false when none has it.
  bool GoToAnchor(const std::string& name);
  void Home();
  TIpHtmlFrame* FindFrame(const std::string& name);
  // The absolute form of `url` seen from this frame's URL.
  std::string ResolveURL(const std::string& url) const;

 private:
  void WireDocument();
  void FreeContent();
  void BuildFrameset();
  void PlaceFramesetPanels();
  void FramesetResized(TObject*);
  void ShowDocument();
  // A child frame for a FRAME or an IFRAME; nullptr beyond the caps.
  std::unique_ptr<TIpHtmlFrame> NewChildFrame(TWinControl* parent, bool no_scroll, int32_t margin_width,
                                              int32_t margin_height);
  void LoadChild(TIpHtmlFrame& child, const std::string& src);
  // Document events.
  void RepaintRect(TIpHtml*, const THtmlRect& rect);
  void LayoutChanged(TIpHtml*);
  void ShowRect(TIpHtml*, const THtmlRect& rect);
  void FormGet(TIpHtml*, const std::string& url);
  void FormPost(TIpHtml*, const std::string& url, TIpFormDataEntity* data);
  void FrameNeeded(TIpHtml*, TWinControl* parent, TIpHtmlNodeIFRAME* node, TWinControl*& frame);
  void VisitedQuery(TIpHtml*, const std::string& url, bool& visited);
  void LinkFound(TIpHtml*, const std::string& url);
  void ControlClicked(TIpHtml*, TIpHtmlNode* node);
  void ControlMade(TIpHtml*, TIpHtmlNode* node);
  void GetImage(TIpHtml*, TIpHtmlNode* node, const std::string& url, TPicture*& picture);
  void DocumentCheckURL(TIpHtml*, const std::string& url, bool& available);
  // The hot node's HREF, with "?x,y" for a point on a server-side map picture; empty
  // without a hot node.
  std::string HotURL() const;
  // Internal panel events.
  void PanelHotChange(TObject*);
  void PanelCurElementChange(TObject*);
  void PanelHotClick(TObject*);
  void PanelClick(TObject*);

  TIpHtmlCustomPanel* viewer_;
  TWinControl* parent_;
  int depth_;
  uint32_t id_ = 0;
  bool loading_ = false;
  std::unique_ptr<TIpHtml> html_;
  TIpHtmlInternalPanel* html_panel_ = nullptr;  // owned
  TPanel* frameset_panel_ = nullptr;            // owned, with the child panels
  std::vector<TPanel*> child_panels_;
  std::vector<std::unique_ptr<TIpHtmlFrame>> frames_;   // of the FRAMEs, by grid position
  std::vector<std::unique_ptr<TIpHtmlFrame>> iframes_;  // of the IFRAMEs
};
