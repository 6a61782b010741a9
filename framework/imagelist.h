// Image lists: equal-sized pictures drawn by index (menus, list and tree views, bars).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "canvas.h"
#include "classes.h"
#include "graphics.h"

class TBitmap;
class TImageList;

// A client that follows an image list's changes (several clients may follow one list).
class TChangeLink {
 public:
  TChangeLink() = default;
  ~TChangeLink();
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;
  TImageList* Sender() const { return sender_; }
  TNotifyEvent OnChange;

 private:
  friend class TImageList;
  TImageList* sender_ = nullptr;
};

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* owner);
  ~TImageList() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changing the size clears the list.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  int Count() const;
  HIMAGELIST Handle();

  // Adds the pictures of a bitmap (a strip of Width-wide images); returns the first index.
  int Add(TBitmap& image, TBitmap* mask);
  // Adds with the given colour as transparent.
  int AddMasked(TBitmap& image, TColor mask_color);
  int AddIcon(HICON icon);
  // A strip bitmap resource, the bottom-left pixel giving the transparent colour.
  void LoadStripResource(const std::string& resource_name);
  void Delete(int index);
  void Clear();
  void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true);
  void GetBitmap(int index, TBitmap& image);
  TColor BkColor = clNone;
  TNotifyEvent OnChange;
  void RegisterChanges(TChangeLink* link);
  void UnRegisterChanges(TChangeLink* link);

 private:
  void Changed();
  std::vector<TChangeLink*> change_links_;
  int width_ = 16, height_ = 16;
  HIMAGELIST list_ = nullptr;
};
