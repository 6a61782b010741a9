/*
 * Holds the tree of MIME entities and the bytes of their bodies. TIpMimeParts owns the entities in
 * its list, and tells the owning entity through PartLeft whenever one leaves, so that it can drop
 * pointers to it. A body is the text stream body_ on top of body_memory_; it is replaced by
 * building a new memory stream, pointing body_ at it and only then freeing the old one. Searches
 * go down the tree, while progress climbs to the topmost entity, which alone notifies.
 */
#include "net/mime_entity.h"

#include <cmath>

#include "net/mime_internal.h"

// ---- TIpMimeParts ----

TIpMimeParts::~TIpMimeParts() { Clear(); }

// Takes ownership, so Delete and Clear will free the entity. The parent link is not set here; the
// entity's constructor does that.
int TIpMimeParts::Add(TIpMimeEntity* entity) {
  items_.push_back(entity);
  return Count() - 1;
}

TIpMimeEntity* TIpMimeParts::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

void TIpMimeParts::Left(TIpMimeEntity* entity) {
  if (owner_ != nullptr) owner_->PartLeft(entity);
}

void TIpMimeParts::Delete(int index) {
  TIpMimeEntity* entity = Items(index);
  if (entity == nullptr) return;
  // Taken out before it is freed: the entity's destructor calls Remove on this same list, which
  // then finds nothing and does not report it a second time.
  items_.erase(items_.begin() + index);
  Left(entity);
  delete entity;
}

// Does not free the entity; the caller owns it from now on. An entity that is not in the list is
// ignored.
void TIpMimeParts::Remove(TIpMimeEntity* entity) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == entity) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      // Taken out, the entity stands alone: its progress and its destructor no longer
      // reach the entity it was a part of (which may be freed first).
      if (entity->parent_ == owner_) entity->parent_ = nullptr;
      Left(entity);
      return;
    }
  }
}

void TIpMimeParts::Clear() {
  while (!items_.empty()) {
    TIpMimeEntity* last = items_.back();
    items_.pop_back();
    Left(last);
    delete last;
  }
}

// ---- TIpMimeEntity ----

TIpMimeEntity::TIpMimeEntity(TIpMimeEntity* parent_entity)
    : parts_(this), body_memory_(std::make_unique<TIpSharedMemoryStream>()), body_(body_memory_.get()),
      parent_(parent_entity) {
  // A copy, so a later change of the parent's Boundary does not reach this part.
  if (parent_ != nullptr) ParentBoundary = parent_->Boundary;
}

TIpMimeEntity::~TIpMimeEntity() {
  // Done while this entity's members still exist, because each leaving part is reported back to
  // it.
  parts_.Clear();
  if (parent_ != nullptr) parent_->parts_.Remove(this);
}

// The parent link and ParentBoundary stay, so a cleared part is still a part of its entity.
void TIpMimeEntity::Clear() {
  ClearBodyStream();
  parts_.Clear();
  ContentName.clear();
  Boundary.clear();
  CharSet.clear();
  ContentDescription.clear();
  ContentDisposition.clear();
  ContentID.clear();
  ContentSubtype.clear();
  ContentType.clear();
  CreationDate.clear();
  FileName.clear();
  ModificationDate.clear();
  MimeVersion.clear();
  ReadDate.clear();
  RelatedType.clear();
  RelatedSubtype.clear();
  RelatedStart.clear();
  RelatedStartInfo.clear();
  Size = 0;
  ContentTransferEncoding = emUnknown;
  IsMime = false;
  IsMultipart = false;
  source_ = SourceForm{};
}

void TIpMimeEntity::ClearBodyStream() {
  SetBodyBytes({});
  source_.body_lead.clear();
}

// Without the flush, text still buffered in body_ would be missing. The view holds only until the
// body is next written or replaced.
std::string_view TIpMimeEntity::BodyBytes() {
  body_.Flush();
  return body_memory_->Bytes();
}

void TIpMimeEntity::SetBodyBytes(std::string_view bytes) {
  auto fresh = std::make_unique<TIpSharedMemoryStream>();
  if (!bytes.empty()) fresh->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  body_.Reset();  // drops the old stream's buffered block
  body_.SetStream(fresh.get());
  // Must come last: it frees the old stream, which body_ pointed to until now and which `bytes`
  // may be a view of.
  body_memory_ = std::move(fresh);
}

// With a source, `text` must lie within that source's bytes, because the window's offset is the
// distance between the two pointers: text that begins 200 bytes in gives offset 200.
void TIpMimeEntity::SetBodyText(const TIpSharedMemoryStream* source, std::string_view text) {
  if (source == nullptr || text.empty()) {
    SetBodyBytes(text);
    return;
  }
  auto window = std::make_unique<TIpSharedMemoryStream>();
  window->ShareWindow(*source, static_cast<size_t>(text.data() - source->Data()), text.size());
  body_.Reset();
  body_.SetStream(window.get());
  body_memory_ = std::move(window);
}

TIpMimeContentFields TIpMimeEntity::ContentFields() const {
  TIpMimeContentFields f;
  f.MimeVersion = MimeVersion;
  f.ContentType = ContentType;
  f.ContentSubtype = ContentSubtype;
  f.Boundary = Boundary;
  f.ContentName = ContentName;
  f.CharSet = CharSet;
  f.RelatedType = RelatedType;
  f.RelatedSubtype = RelatedSubtype;
  f.RelatedStart = RelatedStart;
  f.RelatedStartInfo = RelatedStartInfo;
  f.ContentDescription = ContentDescription;
  f.ContentID = ContentID;
  f.ContentDisposition = ContentDisposition;
  f.FileName = FileName;
  f.CreationDate = CreationDate;
  f.ModificationDate = ModificationDate;
  f.ReadDate = ReadDate;
  f.ContentTransferEncoding = ContentTransferEncoding;
  f.Size = Size;
  f.IsMultipart = IsMultipart;
  return f;
}

TIpMimeEntity* TIpMimeEntity::NewPart() {
  IsMime = true;
  IsMultipart = true;
  ContentType = "multipart";
  // Needed before the part is constructed, since the constructor copies it into ParentBoundary.
  if (Boundary.empty()) Boundary = IpMsg::GenerateBoundary();
  auto* part = new TIpMimeEntity(this);
  parts_.Add(part);
  return part;
}

namespace {

// The part searched for: by its Content-ID when one is given, else by its content type.
bool IsSought(const TIpMimeEntity& part, const std::string& content_type, const std::string& content_subtype,
              const std::string& content_id) {
  // Exact comparison, case included: "Text" is not found as "text".
  return content_id.empty() ? part.ContentType == content_type && part.ContentSubtype == content_subtype
                            : part.ContentID == content_id;
}

// A part found is handed out with its body read from the start.
TIpMimeEntity* Rewound(TIpMimeEntity* part) {
  part->Body().Seek(0, TSeekOrigin::soBeginning);
  return part;
}

}  // namespace

// Looks at direct parts only. Creating a part goes through NewPart, which turns this entity into a
// multipart one.
TIpMimeEntity* TIpMimeEntity::FindPart(const std::string& content_type, const std::string& content_subtype,
                                       bool create_if_missing, const std::string& content_id) {
  for (int i = 0; i < parts_.Count(); ++i) {
    if (IsSought(*parts_[i], content_type, content_subtype, content_id)) return Rewound(parts_[i]);
  }
  if (!create_if_missing) return nullptr;
  TIpMimeEntity* part = NewPart();
  part->ContentType = content_type;
  part->ContentSubtype = content_subtype;
  part->ContentID = content_id;
  return part;
}

// Depth first: a part is tested before its own parts, and those before its next sibling. A
// text/plain inside a leading multipart/alternative is thus found ahead of a later text/plain
// beside it. The entity itself is not tested.
TIpMimeEntity* TIpMimeEntity::FindPartRecursive(const std::string& content_type,
                                                const std::string& content_subtype,
                                                const std::string& content_id) {
  for (int i = 0; i < parts_.Count(); ++i) {
    TIpMimeEntity* part = parts_[i];
    if (IsSought(*part, content_type, content_subtype, content_id)) return Rewound(part);
    if (TIpMimeEntity* found = part->FindPartRecursive(content_type, content_subtype, content_id))
      return found;
  }
  return nullptr;
}

void TIpMimeEntity::DoProgress(int64_t done, int64_t total, bool& abort) {
  if (parent_ != nullptr) {
    parent_->DoProgress(done, total, abort);
    return;
  }
  // A total of zero or less counts as finished, which also avoids dividing by zero.
  double ratio = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  double rounded = std::nearbyint(ratio * 100.0);
  auto percent = static_cast<uint8_t>(rounded >= 100.0 ? 100 : rounded <= 0.0 ? 0 : rounded);
  ProgressPercent = percent;
  // A value below 10 is taken as the start of a new run, so the steps are reported afresh.
  if (percent < 10) LastNotifiedPercent = 0;
  // One notice per step of ten at most: after 9, a 10 is reported, 19 is not, 23 is, 29 is not and
  // 30 is.
  if (percent / 10 > LastNotifiedPercent / 10) {
    LastNotifiedPercent = percent;
    // `abort` is passed on by reference through all levels, so what the handler sets reaches the
    // code that reported the progress.
    if (OnCodingProgress) OnCodingProgress(this, percent, abort);
  }
}
