// The pictures the tool-tip markup draws from: THTMLPicture keeps a picture file's bytes
// (any format the system's OLE picture loader reads: BMP, GIF, JPEG, ICO, WMF, EMF) and
// can show one chosen frame of a multi-frame GIF; THTMLPictureCache holds the pictures
// loaded for image sources; TPictureContainer keeps named pictures for image tags.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/lists.h"
#include "framework/picture.h"
#include "framework/streams.h"

using TDownloadErrorEvent = TEvent<TObject*, const std::string&>;
using TDownloadCompleteEvent = TEvent<TObject*>;
using TDownloadCancelEvent = TEvent<TObject*, bool&>;
using TDownloadProgressEvent = TEvent<TObject*, uint32_t, uint32_t>;

class THTMLPicture : public TGraphic {
 public:
  THTMLPicture();
  ~THTMLPicture() override;

  bool Empty() const override { return empty_; }
  // The picture's size in pixels (0 without a loaded picture).
  int Width() const override;
  int Height() const override;
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  // The whole picture scaled into r.
  void Draw(TCanvas& canvas, const RECT& r) override;
  // Takes the stream's bytes and loads them; raises on bytes no loader reads.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // As LoadFromStream without OnChange, and writing the bytes (form data).
  void ReadData(TStream& stream);
  void WriteData(TStream& stream);
  // A file that cannot be read or loaded leaves the picture empty, without an error.
  void LoadFromFile(const std::string& file_name);
  // "RES://<name>", "FILE://<path>" or an address (loaded from nowhere).
  void LoadFromSource(const std::string& source);
  // A raw-data resource of the module; nothing when there is none.
  void LoadFromResourceName(HINSTANCE instance, const std::string& name);
  void Assign(const TPersistent& source) override;
  // The clipboard is not used for these pictures: both do nothing.
  void LoadFromClipboardFormat(unsigned format, HANDLE data, HPALETTE palette) override;
  void SaveToClipboardFormat(unsigned& format, HANDLE& data, HPALETTE& palette) override;

  // The GIF screen size when it has one, else Width and Height.
  int DisplayWidth() const;
  int DisplayHeight() const;
  // Frames of a GIF; -1 for other pictures.
  int FrameCount();
  int Frame() const { return frame_; }
  // The 1-based GIF frame shown; reloads the bytes when there are any.
  void SetFrame(int frame);
  int FrameLeft() const { return frame_left_; }
  int FrameTop() const { return frame_top_; }
  int FrameWidth() const { return frame_width_; }
  int FrameHeight() const { return frame_height_; }

  const std::string& SourceURL() const { return source_url_; }
  const std::string& SourceKey() const { return source_key_; }
  bool Stretch = false;
  // Sources given by address are not fetched. With Asynchronous the first address makes
  // the picture busy for good, and later sources given by address are ignored.
  bool Asynchronous = true;
  bool DownloadBusy() const { return download_busy_; }
  // Pixels per inch used to turn the picture's size into pixels.
  int HorizontalResolution = 96;
  int VerticalResolution = 96;
  // The bytes as loaded.
  const TMemoryStream& Data() const { return data_; }

  TNotifyEvent OnFrameChange;
  TDownloadErrorEvent OnDownLoadError;
  TDownloadCompleteEvent OnDownLoadComplete;
  TDownloadCancelEvent OnDownLoadCancel;
  TDownloadProgressEvent OnDownLoadProgress;

 private:
  struct PictureRelease {
    void operator()(IPicture* picture) const { picture->Release(); }
  };
  void Load();
  void ReleasePicture() { picture_.reset(); }
  SIZE HimetricSize() const;

  TMemoryStream data_;
  bool empty_ = true;
  std::unique_ptr<IPicture, PictureRelease> picture_;
  std::string source_url_, source_key_;
  bool download_busy_ = false;
  int frame_ = 1;
  int frame_count_ = -1;
  uint16_t frame_left_ = 0, frame_top_ = 0, frame_width_ = 0, frame_height_ = 0;
  uint16_t screen_width_ = 0, screen_height_ = 0;
};

// The pictures loaded for image sources of the tool-tips; owns them.
class THTMLPictureCache : public TObject {
 public:
  THTMLPicture* AddPicture();
  // The first picture whose SourceKey is `key` exactly; nullptr when none.
  THTMLPicture* FindPicture(const std::string& key) const;
  int Count() const { return static_cast<int>(pictures_.size()); }
  THTMLPicture* Items(int index) const;  // EListError out of range
  void ClearPictures() { pictures_.clear(); }

 private:
  std::vector<std::unique_ptr<THTMLPicture>> pictures_;
};

class TPictureItem : public TCollectionItem {
 public:
  explicit TPictureItem(TCollection* collection);
  THTMLPicture& Picture() { return picture_; }
  // Copies the picture's bytes.
  void SetPicture(const THTMLPicture& picture) { picture_.Assign(picture); }
  std::string Name;
  intptr_t Tag = 0;
  void Assign(const TPersistent& source) override;
  std::string DisplayName() const override { return Name.empty() ? TCollectionItem::DisplayName() : Name; }

 private:
  THTMLPicture picture_;
};

class TPictureContainer;

class TPictureCollection : public TCollection {
 public:
  explicit TPictureCollection(TPictureContainer* owner);
  TPictureContainer* Owner() const { return owner_; }
  TPictureItem* Items(int index) const { return static_cast<TPictureItem*>(TCollection::Items(index)); }
  TPictureItem* Add() { return static_cast<TPictureItem*>(TCollection::Add()); }

 private:
  TPictureContainer* owner_;
};

class TPictureContainer : public TComponent {
 public:
  explicit TPictureContainer(TComponent* owner);
  ~TPictureContainer() override;
  TPictureCollection& Items() { return *items_; }
  // The picture of the first item whose name, upper-cased, equals `name` (which callers
  // pass upper-cased); nullptr when none.
  THTMLPicture* FindPicture(const std::string& name) const;

 private:
  std::unique_ptr<TPictureCollection> items_;
};
