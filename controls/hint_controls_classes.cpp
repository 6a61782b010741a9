// The URL label, the HTML hints and their pictures as form resources name them.
#include "controls/controls_classes.h"
#include "controls/html_hint.h"
#include "controls/url_label.h"
#include "framework/imagelist.h"
#include "framework/streams.h"

namespace {
// The chosen names arrive in the HintFont.Style setter as one unsigned, which goes to SetStyle
// with no mapping in between, so their order has to agree with the font style bits.
const std::vector<std::string> kFontStyles{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
}  // namespace

// Ties the names found in form resources to setters, fields and events of the classes. The strings
// are the contract with stored forms: a C++ member can be renamed freely as long as its string
// stays. Dotted names such as "HintFont.Name" reach through the owning object into its font or
// picture.
void RegisterHintControlsClasses(TClassRegistry& r) {
  r.Register<TOvcURL, TLabel>("TOvcURL")
      .Property("About", [](TOvcURL& u, std::string v) { u.SetAbout(v); })
      .Property("URL", [](TOvcURL& u, std::string v) { u.SetURL(v); })
      .Property("HighlightColor", [](TOvcURL& u, TColor v) { u.SetHighlightColor(v); })
      .Property("UseVisitedColor", [](TOvcURL& u, bool v) { u.UseVisitedColor = v; })
      .Property("VisitedColor", [](TOvcURL& u, TColor v) { u.SetVisitedColor(v); });

  // HintStyle below takes a THintStyle, so the names of its values are registered ahead of the
  // class that uses them.
  TEnumNames::Register<THintStyle>({"hsRectangle", "hsRounded"});
  // Plain options are written straight into fields, while the font parts go through HintFont().
  // Images and PictureContainer are pointers to other objects and go through setters.
  r.Register<THTMLHint, TComponent>("THTMLHint")
      .Property("HintColor", [](THTMLHint& h, TColor v) { h.HintColor = v; })
      .Property("URLColor", [](THTMLHint& h, TColor v) { h.URLColor = v; })
      .Property("Ellipsis", [](THTMLHint& h, bool v) { h.Ellipsis = v; })
      .Property("ShadowOffset", [](THTMLHint& h, int v) { h.ShadowOffset = v; })
      .Property("ShadowColor", [](THTMLHint& h, TColor v) { h.ShadowColor = v; })
      .Property("XMargin", [](THTMLHint& h, int v) { h.XMargin = v; })
      .Property("YMargin", [](THTMLHint& h, int v) { h.YMargin = v; })
      .Property("HintStyle", [](THTMLHint& h, THintStyle v) { h.HintStyle = v; })
      .Property("HintFont.Name", [](THTMLHint& h, std::string v) { h.HintFont().SetName(v); })
      .Property("HintFont.Height", [](THTMLHint& h, int v) { h.HintFont().SetHeight(v); })
      .Property("HintFont.Size", [](THTMLHint& h, int v) { h.HintFont().SetSize(v); })
      .Property("HintFont.Color", [](THTMLHint& h, TColor v) { h.HintFont().SetColor(v); })
      .Property("HintFont.Charset", [](THTMLHint& h, int v) { h.HintFont().SetCharset(v); })
      .Set("HintFont.Style", kFontStyles, [](THTMLHint& h, unsigned v) { h.HintFont().SetStyle(v); })
      .Reference("Images", [](THTMLHint& h, TImageList* i) { h.SetImages(i); })
      .Reference("PictureContainer", [](THTMLHint& h, TPictureContainer* c) { h.SetPictureContainer(c); })
      .Event("OnShowHint", [](THTMLHint& h, TShowHintEvent e) { h.OnShowHint = e; });

  // The item has no events of its own here; those registered under "Picture." are stored in the
  // picture it holds.
  r.Register<TPictureItem, TPersistent>("TPictureItem")
      .Property("Name", [](TPictureItem& i, std::string v) { i.Name = v; })
      .Property("Tag", [](TPictureItem& i, int v) { i.Tag = v; })
      .Property("Picture.Source", [](TPictureItem& i, std::string v) { i.Picture().LoadFromSource(v); })
      .Property("Picture.Data", [](TPictureItem& i, TFormData v) {
        // The stream is local to this call, so ReadData must take what it needs before returning
        // and must not keep a reference to it.
        TStringStream bytes(v.bytes);
        i.Picture().ReadData(bytes);
      })
      .Property("Picture.Frame", [](TPictureItem& i, int v) { i.Picture().SetFrame(v); })
      .Property("Picture.Stretch", [](TPictureItem& i, bool v) { i.Picture().Stretch = v; })
      .Event("Picture.OnFrameChange", [](TPictureItem& i, TNotifyEvent e) { i.Picture().OnFrameChange = e; })
      .Event("Picture.OnDownLoadError",
             [](TPictureItem& i, TDownloadErrorEvent e) { i.Picture().OnDownLoadError = e; })
      .Event("Picture.OnDownLoadComplete",
             [](TPictureItem& i, TDownloadCompleteEvent e) { i.Picture().OnDownLoadComplete = e; })
      .Event("Picture.OnDownLoadCancel",
             [](TPictureItem& i, TDownloadCancelEvent e) { i.Picture().OnDownLoadCancel = e; })
      .Event("Picture.OnDownLoadProgress",
             [](TPictureItem& i, TDownloadProgressEvent e) { i.Picture().OnDownLoadProgress = e; });
  // Items().Add() supplies the object for an item, returned as a TPersistent; the properties an
  // item can take are those registered for TPictureItem above.
  r.Register<TPictureContainer, TComponent>("TPictureContainer")
      .Collection("Items", [](TPictureContainer& c) -> TPersistent* { return c.Items().Add(); });
}
