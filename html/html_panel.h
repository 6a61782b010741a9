// The HTML panel: the visible control of the HTML engine. It owns one top frame, opens
// URLs (with "#" anchors, frame targets, a history and a list of visited URLs) through its
// data provider, and reports hot links, link clicks and form controls through events.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/lists.h"
#include "framework/stdctrls.h"

class TIpHtmlFrame;
class TIpHtml;
class TIpHtmlNode;
struct TIpHtmlElement;
class TIpAbstractHtmlDataProvider;
class TIpFormDataEntity;

// The panel's message for a deferred load; LParam names the frame (its number in the
// panel's list of live frames, so a frame freed meanwhile is never touched).
constexpr UINT CM_IPHTMLDEFERREDLOAD = 4760;
// A clicked link, handled once the mouse message that made it is done.
constexpr UINT CM_IPHTMLLINKCLICK = WM_APP + 0x3E00;

class TIpHtmlPrintSettings : public TPersistent {
 public:
  double MarginLeft = 0.5, MarginTop = 0.5, MarginRight = 0.5, MarginBottom = 0.5;
  void Assign(const TPersistent& source) override;
};

using TIpHtmlControlEvent = TEvent<TObject*, TIpHtmlNode*>;

class TIpHtmlCustomPanel : public TCustomPanel {
 public:
  explicit TIpHtmlCustomPanel(TComponent* owner);
  ~TIpHtmlCustomPanel() override;

  TIpAbstractHtmlDataProvider* DataProvider() const { return data_provider_; }
  void SetDataProvider(TIpAbstractHtmlDataProvider* provider);
  bool FlagErrors = false;
  std::string FixedTypeface = "Courier New";
  TColor LinkColor = 0xFF0000, VLinkColor = 0x000080, ALinkColor = 0x0000FF, TextColor = 0;
  int32_t MarginWidth = 10, MarginHeight = 10;
  bool ShowHints = true;
  bool AllowTextSelect = true;
  TIpHtmlPrintSettings PrintSettings;
  std::string Version() const;

  // Opens a URL in the top frame (OpenTarget with no target).
  void OpenURL(const std::string& url);
  // Opens a URL in the frame named `target`, or replaces the top frame.
  void OpenTarget(const std::string& target, const std::string& url);

  TIpHtmlFrame* TopFrame() const { return top_frame_.get(); }
  const std::string& CurURL() const { return cur_url_; }
  const std::string& HotURL() const { return hot_url_; }
  TIpHtmlNode* HotNode() const { return hot_node_; }
  TIpHtmlElement* CurElement() const { return cur_element_; }
  const TStringList& HistoryURLs() const { return history_urls_; }
  const TStringList& HistoryTargets() const { return history_targets_; }
  int HistoryIndex() const { return history_index_; }
  const TStringList& VisitedList() const { return visited_list_; }

  TNotifyEvent OnHotChange;
  TNotifyEvent OnHotClick;
  TIpHtmlControlEvent OnControlClick;
  TIpHtmlControlEvent OnControlCreate;
  TNotifyEvent OnCurElementChange;
  TNotifyEvent OnDocumentOpen;

  // ---- For the frames ----
  // Registers a live frame (nullptr, and no number, when the panel holds kMaxFrames).
  uint32_t RegisterFrame(TIpHtmlFrame* frame);
  void UnregisterFrame(uint32_t id);
  TIpHtmlFrame* LiveFrame(uint32_t id) const;
  int LiveFrameCount() const { return static_cast<int>(frames_.size()); }
  // A load later, through message 4760, into the frame.
  void DeferLoad(TIpHtmlFrame& frame, const std::string& url, std::unique_ptr<TIpFormDataEntity> post_data);
  // The hot node of a frame's document changed (or was cleared).
  void HotChanged(TIpHtmlNode* node, const std::string& url);
  void CurElementChanged(const TIpHtml* document, TIpHtmlElement* element);
  // A frame's document is cleared or freed: a hot node or current element in it is
  // forgotten (with the hot URL).
  void DocumentGoing(const TIpHtml* document);
  // A left click on a hot link (`hot_url` as hot tracking set it): handled after the mouse
  // message.
  void LinkClicked(const std::string& href, const std::string& target, const std::string& hot_url);
  // A URL of another content type: the owner decides (HotURL names it).
  void HandOn(const std::string& url);
  void ControlClicked(TIpHtmlNode* node) { OnControlClick(this, node); }
  void ControlCreated(TIpHtmlNode* node) { OnControlCreate(this, node); }

  void Dispatch(TMessage& message) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void RecordHistory(const std::string& url, const std::string& target);
  void DeferredLoad(uint32_t frame_id);
  void PendingLinkClick();

  TIpAbstractHtmlDataProvider* data_provider_ = nullptr;
  std::unique_ptr<TIpHtmlFrame> top_frame_;
  std::string cur_url_;
  std::string hot_url_;
  TIpHtmlNode* hot_node_ = nullptr;
  TIpHtmlElement* cur_element_ = nullptr;
  const TIpHtml* cur_element_document_ = nullptr;
  std::string pending_url_;
  std::unique_ptr<TIpFormDataEntity> pending_post_data_;
  std::string pending_link_href_, pending_link_target_, pending_link_hot_url_;
  bool link_click_posted_ = false;
  TStringList history_urls_, history_targets_;
  int history_index_ = -1;
  TStringList visited_list_;
  std::map<uint32_t, TIpHtmlFrame*> frames_;
  uint32_t next_frame_id_ = 1;
};

class TIpHtmlPanel : public TIpHtmlCustomPanel {
 public:
  using TIpHtmlCustomPanel::TIpHtmlCustomPanel;
};
