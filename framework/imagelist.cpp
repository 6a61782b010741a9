/*
 * Wraps a common-controls image list that is created on first use, and tells its followers when
 * the pictures change. Adding goes through Handle(), which creates the list, while Count, Draw and
 * Delete work without one by treating it as empty. Links and lists point at each other, and
 * whichever is destroyed first clears the other's pointer.
 */
#include "imagelist.h"

#include "picture.h"
#include <algorithm>

#include "strings.h"

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() {
  // Otherwise a link that outlives the list would call UnRegisterChanges on a destroyed object.
  for (TChangeLink* link : change_links_) link->sender_ = nullptr;
  if (list_) ImageList_Destroy(list_);
}

TChangeLink::~TChangeLink() {
  if (sender_) sender_->UnRegisterChanges(this);
}

void TImageList::RegisterChanges(TChangeLink* link) {
  if (link->sender_ == this) return;
  // A link follows one list at a time, so it leaves the former one first.
  if (link->sender_) link->sender_->UnRegisterChanges(link);
  change_links_.push_back(link);
  link->sender_ = this;
}

void TImageList::UnRegisterChanges(TChangeLink* link) {
  change_links_.erase(std::remove(change_links_.begin(), change_links_.end(), link), change_links_.end());
  if (link->sender_ == this) link->sender_ = nullptr;
}

HIMAGELIST TImageList::Handle() {
  if (!list_) {
    // Starts with room for 4 pictures and grows by 4.
    list_ = ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 4, 4);
    if (!list_) throw EOutOfResources("Out of system resources");
  }
  return list_;
}

void TImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  Clear();
}

int TImageList::Count() const { return list_ ? ImageList_GetImageCount(list_) : 0; }

void TImageList::Changed() {
  if (OnChange) OnChange(this);
  // Iterates over a copy, since a handler may register or unregister links and so alter
  // change_links_.
  for (TChangeLink* link : std::vector<TChangeLink*>(change_links_)) {
    if (link->OnChange) link->OnChange(this);
  }
}

int TImageList::Add(TBitmap& image, TBitmap* mask) {
  int index = ImageList_Add(Handle(), image.Handle(), mask ? mask->Handle() : nullptr);
  if (index < 0) throw EInvalidOperation("Failed to add an image to the list");
  Changed();
  return index;
}

int TImageList::AddMasked(TBitmap& image, TColor mask_color) {
  // The API expects a plain RGB value, so system colours are resolved first.
  int index = ImageList_AddMasked(Handle(), image.Handle(), ColorToRGB(mask_color));
  if (index < 0) throw EInvalidOperation("Failed to add an image to the list");
  Changed();
  return index;
}

int TImageList::AddIcon(HICON icon) {
  int index = ImageList_AddIcon(Handle(), icon);
  if (index < 0) throw EInvalidOperation("Failed to add an icon to the list");
  Changed();
  return index;
}

void TImageList::LoadStripResource(const std::string& resource_name) {
  TBitmap strip;
  strip.LoadFromResourceName(resource_name);
  AddMasked(strip, strip.TransparentColor());
}

void TImageList::Delete(int index) {
  // Count() is 0 without a list, so past this check list_ is not null.
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  ImageList_Remove(list_, index);
  Changed();
}

void TImageList::Clear() {
  if (list_) ImageList_RemoveAll(list_);
  Changed();
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) {
  if (index < 0 || index >= Count()) return;
  UINT style = ILD_TRANSPARENT;
  if (!enabled) {
    // A disabled picture: the image blended with the highlight colour.
    style |= ILD_BLEND50;
  }
  ImageList_Draw(list_, index, canvas.Handle(), x, y, style);
}

void TImageList::GetBitmap(int index, TBitmap& image) {
  image.SetSize(width_, height_);
  RECT r{0, 0, width_, height_};
  // An index out of range leaves a plain white image of the list's size.
  image.Canvas().Brush.SetColor(clWhite);
  image.Canvas().FillRect(r);
  if (index >= 0 && index < Count()) ImageList_Draw(list_, index, image.Canvas().Handle(), 0, 0, ILD_NORMAL);
}
