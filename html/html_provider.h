// Data providers: everything an HTML panel shows arrives through one. The abstract
// provider names the questions; TIpHtmlDataProvider answers them through events, with a
// default for each event not assigned.
#pragma once

#include <string>

#include "framework/events.h"
#include "framework/lists.h"
#include "net/ip_base.h"

class TIpHtml;
class TIpHtmlNode;
class TIpFormDataEntity;
class TPicture;
class TStream;

// The handler creates the stream; the panel owns and frees it.
using TIpGetHtmlDataEvent = TEvent<TObject*, const std::string&, TIpFormDataEntity*, TStream*&>;
using TIpCheckURLEvent = TEvent<TObject*, const std::string&, bool&, std::string&>;
using TIpLeaveHtmlDocumentEvent = TEvent<TIpHtml*>;
using TIpReportReferenceEvent = TEvent<TObject*, const std::string&>;
using TIpGetImageDataEvent = TEvent<TIpHtmlNode*, const std::string&, TPicture*&>;
// The answer goes into the last argument.
using TIpCanHandleEvent = TEvent<TObject*, const std::string&, bool&>;

class TIpAbstractHtmlDataProvider : public TIpBaseComponent {
 public:
  using TIpBaseComponent::TIpBaseComponent;
  // The document of a URL (with the form data of a submission), or nullptr.
  virtual TStream* GetHtml(const std::string& url, TIpFormDataEntity* post_data) = 0;
  virtual bool CheckURL(const std::string& url, std::string& content_type) = 0;
  virtual void Leave(TIpHtml* html) = 0;
  virtual void ReportReference(const std::string& url) = 0;
  virtual void GetImage(TIpHtmlNode* sender, const std::string& url, TPicture*& picture) = 0;
  virtual bool CanHandle(const std::string& url) = 0;
  virtual std::string BuildURL(const std::string& old_url, const std::string& new_url);
};

class TIpCustomHtmlDataProvider : public TIpAbstractHtmlDataProvider {
 public:
  explicit TIpCustomHtmlDataProvider(TComponent* owner);

  TStream* GetHtml(const std::string& url, TIpFormDataEntity* post_data) override;
  bool CheckURL(const std::string& url, std::string& content_type) override;
  void Leave(TIpHtml* html) override;
  void ReportReference(const std::string& url) override;
  void GetImage(TIpHtmlNode* sender, const std::string& url, TPicture*& picture) override;
  bool CanHandle(const std::string& url) override;

  virtual TStream* DefaultGetHtml() { return nullptr; }
  virtual bool DefaultCheckURL(std::string& content_type) {
    content_type.clear();
    return false;
  }
  virtual void DefaultLeave() {}
  virtual void DefaultReportReference() {}
  virtual void DefaultGetImage(TPicture*& picture) { picture = nullptr; }

  // The schemes CanHandle accepts without an OnCanHandle handler, one a line.
  TStringList& HandledProtocols() { return handled_protocols_; }
  void SetHandledProtocols(const TStringList& lines) { handled_protocols_.Assign(lines); }

  TIpGetHtmlDataEvent OnGetHtml;
  TIpCheckURLEvent OnCheckURL;
  TIpLeaveHtmlDocumentEvent OnLeave;
  TIpReportReferenceEvent OnReportReference;
  TIpGetImageDataEvent OnGetImage;
  TIpCanHandleEvent OnCanHandle;

 private:
  TStringList handled_protocols_;
};

class TIpHtmlDataProvider : public TIpCustomHtmlDataProvider {
 public:
  using TIpCustomHtmlDataProvider::TIpCustomHtmlDataProvider;
};
