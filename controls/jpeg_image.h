// JPEG pictures for the picture class: decoded by libjpeg into a bitmap, the file's bytes
// kept for saving. Registered as "jpeg" and "jpg" at start-up.
#pragma once

#include <string>

#include "framework/picture.h"

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  bool Empty() const override { return bitmap_.Empty(); }
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void Draw(TCanvas& canvas, const RECT& r) override;
  // Raises EInvalidGraphic "JPEG error #<n>: <text>" for data libjpeg cannot decode.
  void LoadFromStream(TStream& stream) override;
  // Writes the bytes as loaded.
  void SaveToStream(TStream& stream) override;
  void Assign(const TPersistent& source) override;

  // The decoded picture.
  TBitmap& Bitmap() { return bitmap_; }
  // Decodes JPEG bytes into the bitmap.
  void LoadFromBytes(const std::string& bytes);

 private:
  TBitmap bitmap_;
  std::string bytes_;
};

// Registers "jpeg" and "jpg" with the picture class (idempotent).
void RegisterJpegPictureFormat();
