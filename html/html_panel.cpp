/*
 * Turns requests to open an address into page loads in a tree of frames, and keeps what outlives a
 * single page: history, visited addresses, the hot link and the current element. Link clicks and
 * deferred loads are parked in fields and taken up when a posted message comes back through
 * Dispatch, so the code that asked has returned before its page is replaced. Frames are known by
 * id, which lets a late message find out that its frame is gone. Documents report their end
 * through DocumentGoing, which drops the pointers held into them.
 */
#include "html/html_panel.h"

#include "html/html_document.h"
#include "html/html_exception.h"
#include "html/html_frame.h"
#include "html/html_provider.h"
#include "net/ip_utils.h"
#include "net/mime_entity.h"

// Copies the four margins when the source is of this type too; a source of another type is left to
// the base class.
void TIpHtmlPrintSettings::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TIpHtmlPrintSettings*>(&source)) {
    MarginLeft = other->MarginLeft;
    MarginTop = other->MarginTop;
    MarginRight = other->MarginRight;
    MarginBottom = other->MarginBottom;
    return;
  }
  TPersistent::Assign(source);
}

TIpHtmlCustomPanel::TIpHtmlCustomPanel(TComponent* owner) : TCustomPanel(owner) {
  SetBevelOuter(TBevelCut::bvNone);
  visited_list_.SetSorted(true);
}

TIpHtmlCustomPanel::~TIpHtmlCustomPanel() {
  // Released here rather than with the members, so the frame table and the hot and current fields
  // still exist while the frames go.
  top_frame_.reset();
  if (data_provider_ != nullptr) data_provider_->RemoveFreeNotification(this);
}

std::string TIpHtmlCustomPanel::Version() const { return IpUtils::GetVersionString(); }

void TIpHtmlCustomPanel::SetDataProvider(TIpAbstractHtmlDataProvider* provider) {
  if (provider == data_provider_) return;
  if (data_provider_ != nullptr) data_provider_->RemoveFreeNotification(this);
  data_provider_ = provider;
  if (data_provider_ != nullptr) data_provider_->FreeNotification(this);
}

void TIpHtmlCustomPanel::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  if (operation == TOperation::opRemove && component == data_provider_) {
    data_provider_ = nullptr;
    // The frames ask their provider directly; none of them may keep the one going away.
    for (auto& [id, frame] : frames_) frame->DataProvider = nullptr;
  }
}

void TIpHtmlCustomPanel::OpenURL(const std::string& url) { OpenTarget(std::string(), url); }

// Adds at the end and makes that entry current. Recording one location three times running from an
// empty list leaves two entries: at index 0 the test is skipped, at index 1 it finds the repeat.
void TIpHtmlCustomPanel::RecordHistory(const std::string& url, const std::string& target) {
  // The first entry is never looked at: the same location may stand there twice.
  if (history_index_ > 0 && history_index_ < history_urls_.Count() && history_urls_[history_index_] == url &&
      history_targets_[history_index_] == target) {
    return;
  }
  history_urls_.Add(url);
  history_targets_.Add(target);
  history_index_ = history_urls_.Count() - 1;
}

void TIpHtmlCustomPanel::OpenTarget(const std::string& target, const std::string& url) {
  std::string base, anchor;
  if (!url.empty() && url[0] == '#') {
    anchor = url.substr(1);
  } else {
    std::string resolved = url;
    if (top_frame_) {
      resolved = data_provider_ != nullptr ? data_provider_->BuildURL(top_frame_->CurURL, url)
                                           : IpUtils::ResolveUrl(top_frame_->CurURL, url);
    }
    size_t hash = resolved.find('#');
    // Without a '#', hash is npos and substr takes the whole address.
    base = resolved.substr(0, hash);
    if (hash != std::string::npos) anchor = resolved.substr(hash + 1);
  }
  if (!base.empty()) {
    if (visited_list_.IndexOf(base) < 0) visited_list_.Add(base);
    TIpHtmlFrame* frame = !target.empty() && top_frame_ ? top_frame_->FindFrame(target) : nullptr;
    if (frame != nullptr) {
      // What is recorded is the location being left, so this must come before the load.
      RecordHistory(frame->CurURL + frame->CurAnchor, target);
      frame->LoadHtmlDocument(base);
    } else {
      if (top_frame_) RecordHistory(top_frame_->CurURL + top_frame_->CurAnchor, std::string());
      if (data_provider_ == nullptr) throw EIpHtmlException("No data provider assigned");
      if (top_frame_ && !top_frame_->CheckURL(base)) return;
      if (top_frame_) {
        // The provider is handed the old document, so it must be told before the reset frees it.
        data_provider_->Leave(&top_frame_->Html());
        top_frame_.reset();
      }
      // No message is handled before the new page is there (the frame's load handles none
      // either): a close of the window or a click waits until the panel is whole again.
      top_frame_ = std::make_unique<TIpHtmlFrame>(this, this, data_provider_, FlagErrors, false, MarginWidth,
                                                  MarginHeight);
      top_frame_->LoadHtmlDocument(base);
      cur_url_ = base;
    }
  }
  if (top_frame_) {
    if (!anchor.empty()) {
      top_frame_->GoToAnchor(anchor);
    } else {
      // Also reached by a bare "#", where base and anchor are both empty.
      top_frame_->Home();
    }
  }
  OnDocumentOpen(this);
}

// Returns 0 once kMaxFrames frames are registered; the frame is then not in the table and
// LiveFrame can't find it.
uint32_t TIpHtmlCustomPanel::RegisterFrame(TIpHtmlFrame* frame) {
  if (static_cast<int>(frames_.size()) >= TIpHtmlFrame::kMaxFrames) return 0;
  uint32_t id = next_frame_id_++;
  frames_[id] = frame;
  return id;
}

void TIpHtmlCustomPanel::UnregisterFrame(uint32_t id) { frames_.erase(id); }

TIpHtmlFrame* TIpHtmlCustomPanel::LiveFrame(uint32_t id) const {
  auto it = frames_.find(id);
  return it != frames_.end() ? it->second : nullptr;
}

void TIpHtmlCustomPanel::DeferLoad(TIpHtmlFrame& frame, const std::string& url,
                                   std::unique_ptr<TIpFormDataEntity> post_data) {
  pending_url_ = url;
  // The panel owns the form data until DeferredLoad moves it into the frame.
  pending_post_data_ = std::move(post_data);
  ::PostMessageW(Handle(), CM_IPHTMLDEFERREDLOAD, 0, static_cast<LPARAM>(frame.Id()));
}

void TIpHtmlCustomPanel::DeferredLoad(uint32_t frame_id) {
  TIpHtmlFrame* frame = LiveFrame(frame_id);
  if (frame == nullptr) return;  // freed since the request
  frame->PostData = std::move(pending_post_data_);
  frame->LoadHtmlDocument(pending_url_);
}

void TIpHtmlCustomPanel::HotChanged(TIpHtmlNode* node, const std::string& url) {
  hot_node_ = node;
  hot_url_ = url;
  OnHotChange(this);
}

void TIpHtmlCustomPanel::CurElementChanged(const TIpHtml* document, TIpHtmlElement* element) {
  cur_element_ = element;
  cur_element_document_ = document;
  OnCurElementChange(this);
}

void TIpHtmlCustomPanel::DocumentGoing(const TIpHtml* document) {
  // Reads the node's owner, so the document must call this while its nodes still exist.
  if (hot_node_ != nullptr && hot_node_->Owner == document) {
    hot_node_ = nullptr;
    hot_url_.clear();
  }
  // Compared by the stored document, without touching the element.
  if (cur_element_document_ == document) {
    cur_element_ = nullptr;
    cur_element_document_ = nullptr;
  }
}

void TIpHtmlCustomPanel::HandOn(const std::string& url) {
  hot_url_ = url;
  OnHotClick(this);
}

void TIpHtmlCustomPanel::LinkClicked(const std::string& href, const std::string& target, const std::string& hot_url) {
  pending_link_href_ = href;
  pending_link_target_ = target;
  pending_link_hot_url_ = hot_url;
  // Clicks made before the message is handled share it, and the last one wins: a.htm then b.htm
  // opens only b.htm.
  if (link_click_posted_) return;
  link_click_posted_ = true;
  ::PostMessageW(Handle(), CM_IPHTMLLINKCLICK, 0, 0);
}

void TIpHtmlCustomPanel::PendingLinkClick() {
  // Cleared first, so that a click arriving during the open posts a message of its own.
  link_click_posted_ = false;
  // Copies, because OpenTarget takes references and a new click would overwrite the fields under
  // it.
  std::string href = pending_link_href_, target = pending_link_target_;
  if (data_provider_ != nullptr && data_provider_->CanHandle(href)) {
    OpenTarget(target, href);
  } else {
    // With the point of a server-side map picture, as hot tracking set it.
    hot_url_ = pending_link_hot_url_;
    OnHotClick(this);
  }
}

void TIpHtmlCustomPanel::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_IPHTMLDEFERREDLOAD:
      DeferredLoad(static_cast<uint32_t>(message.LParam));
      message.Result = 0;
      return;
    case CM_IPHTMLLINKCLICK:
      PendingLinkClick();
      message.Result = 0;
      return;
    default:
      TCustomPanel::Dispatch(message);
  }
}
