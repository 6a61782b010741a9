/*
 * Draws a picture inside a windowless control and repaints when the picture reports a change or
 * its placement is set.
 */
#include "image_control.h"

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  width_ = 105;
  height_ = 105;
  picture_.OnChange = TNotifyEvent(this, &TImage::PictureChanged);
}

void TImage::SetCenter(bool value) {
  center_ = value;
  Invalidate();
}

void TImage::SetStretch(bool value) {
  stretch_ = value;
  Invalidate();
}

void TImage::LoadBitmapResource(const std::string& name) { picture_.Bitmap().LoadFromResourceName(name); }

void TImage::PictureChanged(TObject*) { Invalidate(); }

void TImage::Paint() {
  TGraphic* graphic = picture_.Graphic();
  if (!graphic || graphic->Empty()) return;
  RECT r{0, 0, graphic->Width(), graphic->Height()};
  // Stretching wins over centring. A centred picture larger than the control gets a negative
  // offset: (105 - 205) / 2 = -50 shows its middle part.
  if (stretch_) {
    r = RECT{0, 0, Width(), Height()};
  } else if (center_) {
    ::OffsetRect(&r, (Width() - graphic->Width()) / 2, (Height() - graphic->Height()) / 2);
  }
  Canvas().StretchDraw(r, *graphic);
}
