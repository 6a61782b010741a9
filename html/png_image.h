// TIpPNGImage: a read-only picture class for PNG files. A load decodes the whole file
// into Bitmap (through the window-free decoder of png_decoder.h), which Draw stretches
// into the target. Registered with TPicture as "PNG" by RegisterPngPictureFormat.
#pragma once

#include <memory>
#include <string>

#include "framework/datetime.h"
#include "framework/lists.h"
#include "framework/picture.h"
#include "html/png_decoder.h"

class TIpPNGImage : public TGraphic {
 public:
  TIpPNGImage();
  ~TIpPNGImage() override;

  TBitmap& Bitmap() { return *bitmap_; }
  const TBitmap& Bitmap() const { return *bitmap_; }
  // Lines of the tEXt chunks: keyword, text, an empty line.
  TStringList& Comments() { return comments_; }
  const TStringList& Comments() const { return comments_; }
  // What the last load found: detailed lines (with DetailedLog), warnings and errors.
  TStringList& Log() {
    TakePendingLog();
    return log_;
  }
  const TStringList& Log() const {
    TakePendingLog();
    return log_;
  }
  TDateTime ModificationDate() const { return modification_date_; }

  bool CorrectGamma = false;
  bool DetailedLog = true;
  // Shows each warning in a message box as well.
  bool ShowWarnings = false;
  TColor TransparentColor() const { return transparent_color_; }
  void SetTransparentColor(TColor color) { transparent_color_ = color; }
  TTransparentMode TransparentMode() const { return transparent_mode_; }
  void SetTransparentMode(TTransparentMode mode) { transparent_mode_ = mode; }

  // Logs the text under "**** WARNING ****" or "**** ERROR ****"; a warning is shown
  // with ShowWarnings, an error raises EIpPNGError.
  void ReportPngMessage(const std::string& text, bool is_warning);

  bool Empty() const override { return bitmap_->Empty(); }
  int Width() const override { return bitmap_->Width(); }
  int Height() const override { return bitmap_->Height(); }
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  // A 32-bit bitmap has no palette.
  HPALETTE Palette() const { return nullptr; }
  void Draw(TCanvas& canvas, const RECT& r) override;
  void LoadFromStream(TStream& stream) override;
  // PNG is never written: these raise EIpPNGError.
  void SaveToStream(TStream& stream) override;
  void LoadFromClipboardFormat(unsigned format, HANDLE data, HPALETTE palette) override;
  void SaveToClipboardFormat(unsigned& format, HANDLE& data, HPALETTE& palette) override;
  void Assign(const TPersistent& source) override;

 protected:
  void AssignTo(TPersistent& dest) const override;

 private:
  class LoadEvents;
  // Moves the lines a load logged into log_ (a picture's log is seldom read: the lines
  // wait as one block, each ended by a zero byte).
  void TakePendingLog() const;

  std::unique_ptr<TBitmap> bitmap_;
  TStringList comments_;
  mutable TStringList log_;
  mutable std::string pending_log_;
  TDateTime modification_date_ = 0;
  TColor transparent_color_ = clWhite;
  TTransparentMode transparent_mode_ = TTransparentMode::tmFixed;
};

// Registers TIpPNGImage with TPicture for the extension "PNG" (program start-up).
void RegisterPngPictureFormat();
