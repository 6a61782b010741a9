// Graphics that can be drawn on a canvas: the graphic base, bitmaps and icons, and the
// picture, which holds a graphic of any registered format (chosen by file extension).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "canvas.h"
#include "classes.h"
#include "handles.h"

class TStream;

class TGraphic : public TPersistent {
 public:
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  // Draws the graphic stretched into r.
  virtual void Draw(TCanvas& canvas, const RECT& r) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  void LoadFromFile(const std::string& file_name);
  void SaveToFile(const std::string& file_name);
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value);
  // Clipboard transfer; the default raises EInvalidGraphic "Clipboard format not supported".
  virtual void LoadFromClipboardFormat(unsigned format, HANDLE data, HPALETTE palette);
  virtual void SaveToClipboardFormat(unsigned& format, HANDLE& data, HPALETTE& palette);
  TNotifyEvent OnChange;

 protected:
  void Changed();
  bool transparent_ = false;
};

// How a transparent bitmap finds its transparent colour: the bottom-left pixel, or
// the colour set.
enum class TTransparentMode { tmAuto, tmFixed };

// A device-independent 32-bit bitmap with a memory canvas.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;
  bool Empty() const override { return !bitmap_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int width) override { SetSize(width, height_); }
  void SetHeight(int height) override { SetSize(width_, height); }
  // Keeps the top-left part of the old contents.
  void SetSize(int width, int height);
  void Draw(TCanvas& canvas, const RECT& r) override;
  void LoadFromStream(TStream& stream) override;  // a BMP file image
  void SaveToStream(TStream& stream) override;    // a 24-bit BMP file image
  // A BITMAP resource of the program.
  void LoadFromResourceName(const std::string& name);
  void Assign(const TPersistent& source) override;
  // Takes ownership of the bitmap handle.
  void SetHandle(HBITMAP bitmap);
  HBITMAP Handle() const { return static_cast<HBITMAP>(bitmap_.get()); }
  TCanvas& Canvas();
  // Lets the bitmap go from its canvas's device context, so that others can select it
  // (a button that shows it); the canvas takes it again when next drawn on.
  void ReleaseCanvas();
  // Transparent colour: the bottom-left pixel unless set (clDefault) in mode tmFixed.
  TColor TransparentColor() const;
  // Setting a colour other than clDefault sets tmFixed, clDefault sets tmAuto.
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return transparent_mode_; }
  void SetTransparentMode(TTransparentMode mode) { transparent_mode_ = mode; }

 private:
  class BitmapCanvas;
  GdiObjectHandle bitmap_;
  int width_ = 0, height_ = 0;
  std::unique_ptr<BitmapCanvas> canvas_;
  TColor transparent_color_ = clDefault;
  TTransparentMode transparent_mode_ = TTransparentMode::tmAuto;
};

class TIcon : public TGraphic {
 public:
  ~TIcon() override;
  bool Empty() const override { return icon_ == nullptr; }
  int Width() const override;
  int Height() const override;
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void Draw(TCanvas& canvas, const RECT& r) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void Assign(const TPersistent& source) override;
  HICON Handle() const { return icon_; }
  // Takes ownership (the icon is destroyed with this object).
  void SetHandle(HICON icon);
  // Ownership stays with the caller; a copy is kept.
  void CopyHandle(HICON icon);

 private:
  HICON icon_ = nullptr;
};

// Holds one graphic; the class is chosen by the file extension from the registered formats.
class TPicture : public TPersistent {
 public:
  using Factory = std::function<std::unique_ptr<TGraphic>()>;
  // Extension without dot, compared without regard to case ("bmp", "png", "jpg").
  static void RegisterFileFormat(const std::string& extension, const std::string& description, Factory factory);
  static void UnregisterFileFormat(const std::string& extension);
  static bool HasFileFormat(const std::string& extension);

  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  // The graphic as a bitmap (a bitmap is created when there is no graphic).
  TBitmap& Bitmap();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  // Raises EInvalidGraphic "Unknown picture file extension (.xyz)".
  void LoadFromFile(const std::string& file_name);
  // A resource of the program given like a file name: "WIZARDSIDE.JPG" is the resource
  // WIZARDSIDE of the type JPG, and the extension chooses the format. Raises
  // EResNotFound when there is no such resource.
  void LoadFromResource(const std::string& name);
  void SaveToFile(const std::string& file_name);
  void Assign(const TPersistent& source) override;
  TNotifyEvent OnChange;

 private:
  void GraphicChanged(TObject*);
  std::unique_ptr<TGraphic> graphic_;
};

PARLOX_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
