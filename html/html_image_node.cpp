// The IMG node's picture and size: fetching the picture through the document (the default
// picture standing in for a missing one), taking a picture that arrives later, letting it go,
// and the size from the attributes or the picture. The drawing is with the window code
// (html_images.cpp).
#include <algorithm>
#include <cstdint>

#include "html/html_document.h"
#include "html/html_node_classes.h"
#include "html/html_picture_access.h"

namespace {

int32_t ClampPixelsOf(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMaxHtmlPixels)); }

}  // namespace

TIpHtmlNodeIMG::~TIpHtmlNodeIMG() {
  // Also takes the node out of the document's ImageNodes if its picture is animated, where a
  // dangling pointer would stay otherwise.
  ReleasePicture();
  if (Owner != nullptr && !Owner->Destroying) SetUseMap(std::string());
}

void TIpHtmlNodeIMG::SetBorder(int32_t value) { ChangeSize(border_, value); }
void TIpHtmlNodeIMG::SetHSpace(int32_t value) { ChangeSize(hspace_, value); }
void TIpHtmlNodeIMG::SetVSpace(int32_t value) { ChangeSize(vspace_, value); }

// Stops an animated picture's drawing before freeing it. The document's default picture is not
// freed here, because other nodes may show it. While the document is being destroyed its node list
// is left alone.
void TIpHtmlNodeIMG::ReleasePicture() {
  if (Picture == nullptr) return;
  if (HtmlPictureIsAnimated(Picture)) {
    HtmlStopPictureDrawing(Picture);
    if (Owner != nullptr && !Owner->Destroying) {
      auto& nodes = Owner->ImageNodes;
      nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
    }
  }
  TPicture* picture = Picture;
  // Cleared first, so the node never points at a freed picture.
  Picture = nullptr;
  if (Owner == nullptr || !Owner->IsDefaultPicture(picture)) HtmlFreePicture(picture);
}

void TIpHtmlNodeIMG::FetchPicture() {
  if (Src.empty()) return;
  // The old picture goes before the new one is asked for; with an empty Src it stays.
  ReleasePicture();
  TPicture* picture = Owner->GetImage(this, Owner->BuildURL(Src));
  if (picture == nullptr) picture = Owner->DefaultPicture();
  Picture = picture;
  // ReleasePicture above has removed any earlier entry, so the node is not listed twice.
  if (HtmlPictureIsAnimated(Picture)) Owner->ImageNodes.push_back(this);
}

void TIpHtmlNodeIMG::LoadImages(TPicture* picture) {
  THtmlSize old_size = size_;
  // The picture it holds, handed over again, stays: only its size is looked at afresh.
  if (picture != Picture) {
    // Comes before the release: should the check throw, the node still has its old picture.
    Owner->CheckPicture(picture);
    ReleasePicture();
    Picture = picture;
    if (HtmlPictureIsAnimated(Picture)) Owner->ImageNodes.push_back(this);
  }
  // Drops the cached size so that the new picture is measured. Equal sizes need only a repaint,
  // others a new layout. A percentage width is taken of 0 here: an image without spacing at 50% of
  // 400 was 200 wide, now gives 0 and is laid out again.
  size_set_ = false;
  if (GetDimensions(0) == old_size) {
    Invalidate();
  } else {
    InvalidateSize();
  }
}

void TIpHtmlNodeIMG::SetProps(const TIpHtmlProps& props) { Props->Assign(props); }

void TIpHtmlNodeIMG::InvalidateSize() {
  TIpHtmlNodeAlignInline::InvalidateSize();
  size_set_ = false;
}

// Gives the outer size, with spacing and border on both sides. A negative available_width counts
// as 0 and also forbids fetching the picture.
THtmlSize TIpHtmlNodeIMG::GetDimensions(int32_t available_width) {
  bool may_load = available_width >= 0;
  int64_t w = std::max(available_width, 0);
  // Width 0 accepts any cached size: one computed for 300 serves 0 and 300 but not 400.
  if (size_set_ && (w == 0 || w == size_width_)) return size_;
  bool width_given = Width && Width->LengthType() != TIpHtmlLengthType::hlUndefined;
  bool height_given = Height && Height->Value() > 0;
  bool percent = width_given && Width->LengthType() == TIpHtmlLengthType::hlPercent;
  auto percent_width = [&] {
    // The percentage covers the whole box, so spacing and border come off here and are added again
    // below: 50% of 400 with hspace 5 and border 1 gives 188, and 200 in the end.
    return RoundHalfEven(int64_t{Width->LengthValue()} * w, 100) - 2 * int64_t{hspace_} - 2 * int64_t{border_};
  };
  int64_t width = 0, height = 0;
  // With both attributes given the size needs no picture, so none is fetched here.
  if (width_given && height_given) {
    width = percent ? percent_width() : Width->LengthValue();
    height = Height->Value();
  } else {
    if (Picture == nullptr && may_load) FetchPicture();
    if (Picture != nullptr) {
      THtmlSize own = HtmlPictureSize(*Picture);
      width = own.cx;
      height = own.cy;
      // One attribute alone does not scale the other side: a picture of 100 by 50 with a width of
      // 200 becomes 200 by 50.
      if (width_given) width = percent ? percent_width() : Width->LengthValue();
      if (height_given) height = Height->Value();
    }
  }
  // A percentage of a narrow width can come out below nothing.
  size_ = {ClampPixelsOf(ClampPixelsOf(width) + 2 * int64_t{hspace_} + 2 * int64_t{border_}),
           ClampPixelsOf(ClampPixelsOf(height) + 2 * int64_t{vspace_} + 2 * int64_t{border_})};
  size_width_ = static_cast<int32_t>(w);
  size_set_ = true;
  return size_;
}

// An image cannot be wrapped, so both are the same. Without a cached size, a percentage width adds
// nothing to spacing and border here.
void TIpHtmlNodeIMG::CalcMinMaxWidth(int32_t& min, int32_t& max) { min = max = GetDimensions(0).cx; }

// Takes off again what GetDimensions added around the picture; empty before layout. The sums are
// made in 64 bits and clamped, so a box near the limits cannot wrap.
THtmlRect TIpHtmlNodeIMG::LaidOutPictureRect() const {
  if (Element == nullptr || Element->Box.IsEmpty()) return {};
  const THtmlRect& box = Element->Box;
  const int64_t across = int64_t{border_} + hspace_, down = int64_t{border_} + vspace_;
  auto clamp = [](int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
  return {clamp(box.left + across), clamp(box.top + down), clamp(box.right - across), clamp(box.bottom - down)};
}

// To be called only once the node has its Element.
void TIpHtmlNodeIMG::ReportDrawRects(const TIpHtmlRectCallback& callback, void* data) { callback(data, Element->Box); }

void TIpHtmlNodeIMG::ReportMapRects(const TIpHtmlRectCallback& callback, void* data) {
  if (IsMap) callback(data, Element->Box);
}
