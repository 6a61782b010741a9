// Pictures of a page: the IMG node's loading, sizing and drawing, and the document's
// picture requests with the default picture that stands in for a missing one.
#include <algorithm>

#include "framework/canvas.h"
#include "framework/picture.h"
#include "html/animated_picture.h"
#include "html/html_background_tiles.h"
#include "html/html_canvas.h"
#include "html/html_document.h"
#include "html/html_exception.h"
#include "html/html_node_classes.h"
#include "html/html_picture_access.h"
#include "net/url.h"

namespace {

TIpAnimatedGraphic* AnimatedGraphicOf(TPicture* picture) {
  return picture != nullptr ? dynamic_cast<TIpAnimatedGraphic*>(picture->Graphic()) : nullptr;
}

// A background picture narrower or lower than this is tiled as a sheet of its copies at
// least this wide and high, so that a tiny picture takes a few drawings, not one a pixel;
// a sheet is never made larger than the second size.
constexpr int kBackgroundSheetSide = 256, kLargestBackgroundSheet = 2048;

// The side of a sheet of whole copies of a picture side: doubled until it is long enough.
int64_t SheetSide(int64_t side) {
  while (side < kBackgroundSheetSide) side *= 2;
  return side;
}

// The bevel colours of a picture border (those of a table frame).
constexpr TColor kBevelTop = 0xDCDCDC, kBevelBottom = 0x404040, kBevelLeft = 0xC0C0C0, kBevelRight = 0x808080;

}  // namespace

// ---- What the core asks of a picture ----

THtmlSize HtmlPictureSize(const TPicture& picture) { return {picture.Width(), picture.Height()}; }

bool HtmlPictureIsAnimated(const TPicture* picture) { return AnimatedGraphicOf(const_cast<TPicture*>(picture)) != nullptr; }

void HtmlStopPictureDrawing(TPicture* picture) {
  if (TIpAnimatedGraphic* animated = AnimatedGraphicOf(picture)) animated->AggressiveDrawing = false;
}

void HtmlFreePicture(TPicture* picture) { delete picture; }

// ---- The document's pictures ----

std::string TIpHtml::BuildURL(const std::string& relative) const { return IpUtils::ResolveUrl(BaseURL, relative); }

TPicture* TIpHtml::DefaultPicture() {
  if (default_picture_ == nullptr) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromResourceName("DEFAULTIMAGE");
    auto picture = std::make_unique<TPicture>();
    picture->SetGraphic(std::move(bitmap));
    default_picture_ = picture.release();
  }
  return default_picture_;
}

void TIpHtml::FreeDefaultPicture() {
  delete default_picture_;
  default_picture_ = nullptr;
}

void TIpHtml::CheckPicture(TPicture* picture) {
  if (picture != nullptr && picture->Graphic() == nullptr) {
    if (picture != default_picture_) delete picture;
    throw EIpHtmlException("Picture object contains no graphic object");
  }
}

TPicture* TIpHtml::GetImage(TIpHtmlNode* node, const std::string& url) {
  if (!OnGetImage) throw EIpHtmlException("No OnGetImage event handler assigned");
  TPicture* picture = nullptr;
  OnGetImage(this, node, url, picture);
  CheckPicture(picture);
  return picture;
}

void TIpHtml::BeginPaintObjects() {
  for (TIpHtmlNodeIMG* image : ImageNodes) {
    if (TIpAnimatedGraphic* animated = AnimatedGraphicOf(image->Picture)) animated->AggressiveDrawing = false;
  }
  for (TIpHtmlNode* control : ControlList) control->ClearShownFlag();
}

void TIpHtml::EndPaintObjects() {
  for (TIpHtmlNode* control : ControlList) control->HideIfNotShown();
}

// ---- The BODY's background picture ----

void TIpHtmlNodeBODY::ReleaseBackgroundPicture() {
  delete background_sheet_;
  background_sheet_ = nullptr;
  TPicture* picture = BgPicture;
  BgPicture = nullptr;
  if (Owner == nullptr || !Owner->IsDefaultPicture(picture)) delete picture;
}

void TIpHtmlNodeBODY::MakeBackgroundSheet(TColor page_colour) {
  delete background_sheet_;
  background_sheet_ = nullptr;
  TGraphic& graphic = *BgPicture->Graphic();
  const int w = graphic.Width(), h = graphic.Height();
  const int sheet_w = static_cast<int>(SheetSide(w)), sheet_h = static_cast<int>(SheetSide(h));
  auto sheet = std::make_unique<TBitmap>();
  sheet->SetSize(sheet_w, sheet_h);
  TCanvas& canvas = sheet->Canvas();
  canvas.Brush.SetColor(page_colour);
  canvas.FillRect(RECT{0, 0, sheet_w, sheet_h});
  canvas.StretchDraw(RECT{0, 0, w, h}, graphic);
  if (auto* animated = dynamic_cast<TIpAnimatedGraphic*>(&graphic)) animated->ForgetCanvas(&canvas);
  for (int done = w; done < sheet_w; done *= 2) canvas.CopyRect(RECT{done, 0, done * 2, h}, canvas, RECT{0, 0, done, h});
  for (int done = h; done < sheet_h; done *= 2) {
    canvas.CopyRect(RECT{0, done, sheet_w, done * 2}, canvas, RECT{0, 0, sheet_w, done});
  }
  background_sheet_ = sheet.release();
  background_sheet_colour_ = page_colour;
}

void TIpHtmlNodeBODY::LoadImages(TPicture* picture) {
  TIpHtml& doc = *Owner;
  if (picture == BgPicture) {
    // The picture it holds, handed over again, stays; its tiles are made afresh.
    delete background_sheet_;
    background_sheet_ = nullptr;
  } else {
    doc.CheckPicture(picture);
    ReleaseBackgroundPicture();
    BgPicture = picture;
  }
  background_fetched_ = true;
  // The tiles cover the margins as well: the whole visible page shows it.
  doc.InvalidateRect({doc.ClientOrigin.x, doc.ClientOrigin.y, doc.ClientOrigin.x + doc.ClientWidth,
                      doc.ClientOrigin.y + doc.ClientHeight});
}

void TIpHtmlNodeBODY::PaintBackgroundPicture() {
  TIpHtml& doc = *Owner;
  if (!background_fetched_) {
    // Asked for once; a picture that comes later arrives through LoadImages.
    background_fetched_ = true;
    if (TPicture* picture = doc.GetImage(this, doc.BuildURL(background_))) {
      ReleaseBackgroundPicture();
      BgPicture = picture;
    }
  }
  if (BgPicture == nullptr || BgPicture->Graphic() == nullptr || BgPicture->Graphic()->Empty()) return;
  TGraphic* graphic = BgPicture->Graphic();
  if (graphic->Width() <= 0 || graphic->Height() <= 0) return;
  if ((graphic->Width() < kBackgroundSheetSide || graphic->Height() < kBackgroundSheetSide) &&
      SheetSide(graphic->Width()) <= kLargestBackgroundSheet && SheetSide(graphic->Height()) <= kLargestBackgroundSheet) {
    // The sheet is made on the page colour, which lies under the tiles anyway.
    TColor page_colour = BgColor() != kNoHtmlColor ? BgColor() : 0xFFFFFF;
    if (background_sheet_ == nullptr || background_sheet_colour_ != page_colour) MakeBackgroundSheet(page_colour);
    graphic = background_sheet_;
  }
  const THtmlSize tile{graphic->Width(), graphic->Height()};
  const THtmlRect& view = doc.PageViewRect;
  ForEachBackgroundTile(tile, std::max(PageRect.right, view.right), std::max(PageRect.bottom, view.bottom), view,
                        [&](THtmlPoint at) {
                          THtmlPoint screen = doc.MapPagePoint(at);
                          doc.Target->DrawGraphic(*graphic, {screen.x, screen.y, static_cast<int32_t>(int64_t{screen.x} + tile.cx),
                                                            static_cast<int32_t>(int64_t{screen.y} + tile.cy)});
                        });
}

// ---- IMG ----

void TIpHtmlNodeIMG::Draw(TIpHtmlNodeBlock& block) {
  if (Picture == nullptr || Picture->Graphic() == nullptr) FetchPicture();
  TIpHtml& doc = *Owner;
  doc.AddRect(Element->Box, Element, &block);
  THtmlSize size = GetDimensions(0);
  // The picture's place on the target, not clipped.
  THtmlPoint at = doc.MapPagePoint({Element->Box.left, Element->Box.top});
  int32_t L = at.x, T = at.y, R = at.x + size.cx, B = at.y + size.cy;
  TIpHtmlCanvas& canvas = *doc.Target;
  if (border_ == 1) {
    canvas.Line({L, T}, {R, T}, kBevelTop);
    canvas.Line({R, B}, {L, B}, kBevelBottom);
    canvas.Line({L, T}, {L, B}, kBevelLeft);
    canvas.Line({R, B}, {R, T}, kBevelRight);
  } else if (border_ > 1) {
    const int32_t b = border_;
    const THtmlPoint top[] = {{L, T}, {R - 1, T}, {R - b, T + b - 1}, {L + b - 1, T + b - 1}};
    const THtmlPoint bottom[] = {{R - 1, B - 1}, {R - b, B - b}, {L + b - 1, B - b}, {L, B - 1}};
    const THtmlPoint left[] = {{L, T}, {L, B - 1}, {L + b - 1, B - b}, {L + b - 1, T + b - 1}};
    const THtmlPoint right[] = {{R - 1, B - 1}, {R - 1, T}, {R - b, T + b - 1}, {R - b, B - b}};
    canvas.Polygon(top, 4, kBevelTop);
    canvas.Polygon(bottom, 4, kBevelBottom);
    canvas.Polygon(left, 4, kBevelLeft);
    canvas.Polygon(right, 4, kBevelRight);
  }
  THtmlRect page{Element->Box.left + border_ + hspace_, Element->Box.top + border_ + vspace_,
                 Element->Box.left + size.cx - border_ - hspace_, Element->Box.top + size.cy - border_ - vspace_};
  if (Picture == nullptr || Picture->Graphic() == nullptr) return;
  TGraphic& graphic = *Picture->Graphic();
  graphic.SetTransparent(true);
  PictureRect = page;
  THtmlRect visible;
  if (!doc.MapPageRect(page, visible)) return;
  THtmlPoint origin = doc.MapPagePoint({page.left, page.top});
  THtmlRect screen{origin.x, origin.y, origin.x + page.Width(), origin.y + page.Height()};
  if (auto* animated = dynamic_cast<TIpAnimatedGraphic*>(&graphic); animated != nullptr && animated->NumFrames > 1) {
    animated->SetAnimate(true);
    doc.AddGifQueue(animated, screen);
    return;
  }
  if (doc.IsDefaultPicture(Picture) && graphic.Width() < page.Width() && graphic.Height() < page.Height()) {
    canvas.FrameRect(screen, Props->FontColor());
    canvas.DrawGraphic(graphic, {screen.left + 1, screen.top + 1, screen.left + 1 + graphic.Width(),
                                 screen.top + 1 + graphic.Height()});
    return;
  }
  canvas.DrawGraphic(graphic, screen);
}
