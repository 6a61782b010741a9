/*
 * Answers questions about URLs, documents and images by handing them to the event handler assigned
 * for the purpose, or to a virtual default where there is none. Answers start out as null or
 * false, so a handler that sets nothing has refused. Resolving a URL against an old one, and
 * testing its scheme when no handler decides, are worked out here with the URL utilities.
 */
#include "html/html_provider.h"

#include "framework/strings.h"
#include "net/url.h"

std::string TIpAbstractHtmlDataProvider::BuildURL(const std::string& old_url, const std::string& new_url) {
  return IpUtils::ResolveUrl(old_url, new_url);
}

TIpCustomHtmlDataProvider::TIpCustomHtmlDataProvider(TComponent* owner) : TIpAbstractHtmlDataProvider(owner) {}

TStream* TIpCustomHtmlDataProvider::GetHtml(const std::string& url, TIpFormDataEntity* post_data) {
  if (!OnGetHtml) return DefaultGetHtml();
  TStream* stream = nullptr;
  OnGetHtml(this, url, post_data, stream);
  return stream;
}

bool TIpCustomHtmlDataProvider::CheckURL(const std::string& url, std::string& content_type) {
  if (!OnCheckURL) return DefaultCheckURL(content_type);
  bool available = false;
  OnCheckURL(this, url, available, content_type);
  return available;
}

void TIpCustomHtmlDataProvider::Leave(TIpHtml* html) {
  if (OnLeave) {
    OnLeave(html);
  } else {
    DefaultLeave();
  }
}

void TIpCustomHtmlDataProvider::ReportReference(const std::string& url) {
  if (OnReportReference) {
    OnReportReference(this, url);
  } else {
    DefaultReportReference();
  }
}

void TIpCustomHtmlDataProvider::GetImage(TIpHtmlNode* sender, const std::string& url, TPicture*& picture) {
  if (OnGetImage) {
    OnGetImage(sender, url, picture);
  } else {
    DefaultGetImage(picture);
  }
}

bool TIpCustomHtmlDataProvider::CanHandle(const std::string& url) {
  if (OnCanHandle) {
    bool result = false;
    OnCanHandle(this, url, result);
    return result;
  }
  TIpAddrRec rec;
  IpUtils::ParseUrl(url, rec);
  std::string scheme = rec.Scheme;
  // A URL without a scheme is judged by the second listed protocol, or by HTTP when fewer than two
  // are listed.
  if (scheme.empty()) scheme = handled_protocols_.Count() >= 2 ? handled_protocols_[1] : std::string("HTTP");
  return handled_protocols_.IndexOf(UpperCase(scheme)) >= 0;
}
