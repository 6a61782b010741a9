/*
 * Keeps a picture file's bytes in data_ and has OLE decode them into picture_ for drawing.
 * Streams, files, resources and other pictures all fill data_ and then run Load, which also sets
 * the frame and screen sizes; choosing another GIF frame runs Load again on the same bytes. Draw
 * needs empty_ to be false as well as a decoded picture_, while the size methods look at picture_
 * alone. The cache and the container own their pictures and hand out plain pointers.
 */
#include "controls/html_picture.h"

#include <cstring>

#include "controls/gif_frames.h"
#include "framework/checked.h"
#include "framework/files.h"
#include "framework/strings.h"

namespace {

constexpr int kHimetricPerInch = 2540;

struct StreamRelease {
  void operator()(IStream* stream) const { stream->Release(); }
};

const uint8_t* Bytes(const TMemoryStream& stream) { return reinterpret_cast<const uint8_t*>(stream.Memory()); }
size_t ByteCount(TMemoryStream& stream) { return static_cast<size_t>(stream.Size()); }

}  // namespace

// ---- THTMLPicture --------------------------------------------------------------------

THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

void THTMLPicture::Load() {
  size_t size = ByteCount(data_);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) throw Exception("Could not allocate memory for image");
  void* memory = ::GlobalLock(block);
  data_.SetPosition(0);
  frame_left_ = frame_top_ = frame_width_ = frame_height_ = 0;
  screen_width_ = screen_height_ = 0;
  // A GIF with at least one frame is cut down to a file holding just frame_, so that OLE decodes
  // the chosen frame. Other bytes go in whole.
  if (!gif_frames::IsGif(Bytes(data_), size) || FrameCount() < 1) {
    if (memory && size > 0) std::memcpy(memory, data_.Memory(), size);
  } else {
    gif_frames::FrameGeometry geometry;
    std::vector<uint8_t> one = gif_frames::OneFrameGif(Bytes(data_), size, frame_, geometry);
    frame_left_ = geometry.left;
    frame_top_ = geometry.top;
    frame_width_ = geometry.width;
    frame_height_ = geometry.height;
    screen_width_ = geometry.screen_width;
    screen_height_ = geometry.screen_height;
    size = one.size();  // never more than the whole file
    if (memory && size > 0) std::memcpy(memory, one.data(), size);
  }
  ::GlobalUnlock(block);
  IStream* raw_stream = nullptr;
  // From here the block belongs to the stream, which frees it when released.
  if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &raw_stream))) {
    ::GlobalFree(block);
    throw Exception("Could not create image stream");
  }
  if (!raw_stream) {
    ::GlobalFree(block);
    throw Exception("Empty image stream created");
  }
  std::unique_ptr<IStream, StreamRelease> stream(raw_stream);
  // The old picture goes before the new one is decoded, so a failed decode leaves none and Width
  // and Height answer 0.
  ReleasePicture();
  IPicture* picture = nullptr;
  // The size passed bounds the read: the block was allocated for the whole file, but a one-frame
  // GIF may fill just part of it.
  HRESULT result = ::OleLoadPicture(stream.get(), checked::Cast<LONG>(size), FALSE, IID_IPicture,
                                    reinterpret_cast<void**>(&picture));
  if (FAILED(result)) throw Exception("Could not load image. Invalid format");
  if (!picture) throw Exception("Could not load image");
  picture_.reset(picture);
}

SIZE THTMLPicture::HimetricSize() const {
  SIZE size{0, 0};
  if (!picture_) return size;
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  picture_->get_Width(&width);
  picture_->get_Height(&height);
  size.cx = width;
  size.cy = height;
  return size;
}

// 2540 HIMETRIC make an inch, so at 96 pixels per inch a width of 1270 gives 1270 * 96 / 2540 =
// 48.
int THTMLPicture::Width() const {
  return picture_ ? ::MulDiv(HimetricSize().cx, HorizontalResolution, kHimetricPerInch) : 0;
}

int THTMLPicture::Height() const {
  return picture_ ? ::MulDiv(HimetricSize().cy, VerticalResolution, kHimetricPerInch) : 0;
}

// One GIF frame may cover just part of the screen area, so the screen size wins. Load leaves it 0
// for pictures that are not GIFs, which then answer Width.
int THTMLPicture::DisplayWidth() const {
  if (!picture_) return 0;
  return screen_width_ != 0 ? screen_width_ : Width();
}

int THTMLPicture::DisplayHeight() const {
  if (!picture_) return 0;
  return screen_height_ != 0 ? screen_height_ : Height();
}

int THTMLPicture::FrameCount() {
  // -1 means not counted yet. Bytes that are not a GIF also answer -1, but nothing is stored, so
  // they are tested again on each call.
  if (frame_count_ != -1) return frame_count_;
  size_t size = ByteCount(data_);
  if (!gif_frames::IsGif(Bytes(data_), size)) return -1;
  frame_count_ = gif_frames::FrameCount(Bytes(data_), size);
  data_.SetPosition(0);
  return frame_count_;
}

// Without data the number is just kept for the next load. A load that raises skips OnFrameChange,
// though frame_ has already changed.
void THTMLPicture::SetFrame(int frame) {
  frame_ = frame;
  if (data_.Size() == 0) return;
  Load();
  if (OnFrameChange) OnFrameChange(this);
}

void THTMLPicture::Draw(TCanvas& canvas, const RECT& r) {
  if (empty_ || !picture_) return;
  // The source rectangle is the whole picture in HIMETRIC, the destination is in canvas units. An
  // r from top 10 to bottom 60 is passed as y 60 and height -50.
  SIZE himetric = HimetricSize();
  // HIMETRIC runs bottom-up: the destination starts at the bottom with a negative height.
  picture_->Render(canvas.Handle(), r.left, r.bottom, r.right - r.left, -(r.bottom - r.top), 0, 0, himetric.cx,
                   himetric.cy, nullptr);
}

void THTMLPicture::ReadData(TStream& stream) {
  data_.Clear();
  data_.CopyFrom(stream, 0);
  // Must come before Load, which asks FrameCount and would otherwise get the previous file's
  // count.
  frame_count_ = -1;
  empty_ = false;
  Load();
}

void THTMLPicture::LoadFromStream(TStream& stream) {
  ReadData(stream);
  Changed();
}

void THTMLPicture::WriteData(TStream& stream) { data_.SaveToStream(stream); }
void THTMLPicture::LoadFromClipboardFormat(unsigned, HANDLE, HPALETTE) {}
void THTMLPicture::SaveToClipboardFormat(unsigned&, HANDLE&, HPALETTE&) {}
void THTMLPicture::SaveToStream(TStream& stream) { data_.SaveToStream(stream); }

void THTMLPicture::LoadFromFile(const std::string& file_name) {
  try {
    data_.LoadFromFile(file_name);
    frame_count_ = -1;
    empty_ = false;
    Load();
    Changed();
  } catch (const std::exception&) {
    // Draw tests this flag first, so a picture still held from an earlier load is not shown after
    // a failed one.
    empty_ = true;
  }
}

void THTMLPicture::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
  std::wstring wide = ToWide(name);
  HRSRC info = ::FindResourceW(instance, wide.c_str(), MAKEINTRESOURCEW(10));
  if (!info) return;
  HGLOBAL resource = ::LoadResource(instance, info);
  const void* bytes = resource ? ::LockResource(resource) : nullptr;
  if (!bytes) return;
  // Built with an explicit length, because picture data may contain zero bytes.
  TStringStream stream(std::string(static_cast<const char*>(bytes), ::SizeofResource(instance, info)));
  LoadFromStream(stream);
}

void THTMLPicture::LoadFromSource(const std::string& source) {
  std::string upper = UpperCase(source);
  if (StartsStr("RES://", upper)) {
    source_key_ = upper;
    std::string name = Copy(upper, 7);
    if (!name.empty()) LoadFromResourceName(::GetModuleHandleW(nullptr), name);
  } else if (StartsStr("FILE://", upper)) {
    source_key_ = upper;
    std::string name = Copy(upper, 8);
    if (!name.empty()) LoadFromFile(name);
  } else if (!Asynchronous) {
    source_url_ = upper;
    source_key_ = upper;
  } else if (!download_busy_) {
    // Addresses are not fetched: the picture stays empty, busy for good.
    source_url_ = upper;
    // Once set, a further address changes neither the URL nor the key.
    download_busy_ = true;
  }
}

// Takes over the other picture's bytes and decodes them anew at frame 1; its source key, URL and
// resolution are not copied.
void THTMLPicture::Assign(const TPersistent& source) {
  empty_ = true;
  ReleasePicture();
  frame_count_ = -1;
  SetFrame(1);
  if (auto* other = dynamic_cast<const THTMLPicture*>(&source)) {
    data_.Clear();
    std::string bytes = other->data_.DataString();
    data_.WriteString(bytes);
    data_.SetPosition(0);
    empty_ = false;
    Load();
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

// ---- THTMLPictureCache ----------------------------------------------------------------

THTMLPicture* THTMLPictureCache::AddPicture() {
  // Each picture has its own allocation, so pointers handed out earlier stay valid as the vector
  // grows, until ClearPictures.
  pictures_.push_back(std::make_unique<THTMLPicture>());
  return pictures_.back().get();
}

THTMLPicture* THTMLPictureCache::FindPicture(const std::string& key) const {
  for (const auto& picture : pictures_) {
    if (picture->SourceKey() == key) return picture.get();
  }
  return nullptr;
}

THTMLPicture* THTMLPictureCache::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return pictures_[static_cast<size_t>(index)].get();
}

// ---- TPictureItem, TPictureCollection, TPictureContainer -------------------------------

TPictureItem::TPictureItem(TCollection* collection) : TCollectionItem(collection) {}

void TPictureItem::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TPictureItem*>(&source)) {
    Name = other->Name;
    Tag = other->Tag;
    picture_.Assign(other->picture_);
    return;
  }
  TCollectionItem::Assign(source);
}

// The factory makes TPictureItem objects, which is what the static casts in Items and Add rely on.
TPictureCollection::TPictureCollection(TPictureContainer* owner)
    : TCollection([](TCollection* collection) -> TCollectionItem* { return new TPictureItem(collection); }),
      owner_(owner) {}

TPictureContainer::TPictureContainer(TComponent* owner)
    : TComponent(owner), items_(std::make_unique<TPictureCollection>(this)) {}

TPictureContainer::~TPictureContainer() = default;

THTMLPicture* TPictureContainer::FindPicture(const std::string& name) const {
  for (int i = 0; i < items_->Count(); ++i) {
    TPictureItem* item = items_->Items(i);
    if (UpperCase(item->Name) == name) return &item->Picture();
  }
  return nullptr;
}
