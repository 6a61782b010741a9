// The body entry points of an entity: encoding a stream, list or file into the body
// by the entity's transfer encoding, and decoding the body back.
#include <windows.h>

#include "framework/checked.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "net/encoding.h"
#include "net/mime_entity.h"

namespace {

// A row gives what EncodeBodyFile assumes for a file whose entity has no content type yet. The
// extension includes its dot.
struct TypeByExtension {
  const char* extension;
  const char* type;
  const char* subtype;
  TIpMimeEncodingMethod encoding;
};

// Compared exactly, case included (".TXT" is not ".txt").
const TypeByExtension kTypes[] = {
    {".bin", "application", "octet-stream", emBase64}, {".txt", "text", "plain", em8Bit},
    {".rtf", "application", "msword", em8Bit},         {".doc", "application", "msword", emBase64},
    {".ps", "application", "postscript", em8Bit},      {".tif", "image", "tif", emBase64},
    {".gif", "image", "gif", emBase64},                {".jpg", "image", "jpeg", emBase64},
    {".bmp", "image", "bmp", emBase64},                {".mov", "video", "quicktime", emBase64},
    {".avi", "video", "avi", emBase64},                {".wav", "video", "wave", emBase64},
    {".aif", "audio", "aif", emBase64},                {".zip", "application", "x-zip-compressed", emBase64},
};

}  // namespace

// The transfer encoding must be set before the call, as it picks the encoder. Size is the length
// of the source, not of the encoded text: 300 bytes in base64 give Size 300, although the body
// holds at least 400 characters. An empty source leaves the present body alone and sets only Size,
// to 0, and FileName.
void TIpMimeEntity::EncodeBodyStream(TStream& source, const std::string& file_name) {
  const std::string name = ExtractFileName(file_name);
  if (source.Size() > 0) {
    ClearBodyStream();
    switch (ContentTransferEncoding) {
      case emBase64: IpMsg::EncodeBase64(*this, source); break;
      case emBinHex: IpMsg::EncodeBinHex(*this, source, name); break;
      case emQuoted: IpMsg::EncodeQuoted(*this, source); break;
      case emUUEncode: IpMsg::EncodeUU(*this, source, name); break;
      default: IpMsg::EncodeCopy(*this, source); break;
    }
    // Moves what is still buffered in body_ into the memory stream beneath it.
    body_.Flush();
  }
  Size = checked::Cast<int32_t>(source.Size());
  FileName = name;
}

void TIpMimeEntity::EncodeBodyStrings(const TStringList& lines, const std::string& file_name) {
  // With no lines nothing changes, neither the body nor Size and FileName.
  if (lines.Count() == 0) return;
  TMemoryStream stream;
  lines.SaveToStream(stream);
  Size = checked::Cast<int32_t>(stream.Size());
  FileName = ExtractFileName(file_name);
  // Saving the lines left the position at the end; an encoder reading from there would find
  // nothing.
  stream.SetPosition(0);
  EncodeBodyStream(stream, file_name);
}

void TIpMimeEntity::EncodeBodyFile(const std::string& file_name) {
  const std::string extension = ExtractFileExt(file_name);
  const TypeByExtension* found = nullptr;
  for (const TypeByExtension& t : kTypes)
    if (extension == t.extension) found = &t;
  // An extension not in the table, such as ".JPG" in capitals, is sent as application/octet-stream
  // in base64.
  const char* type = found != nullptr ? found->type : "application";
  const char* subtype = found != nullptr ? found->subtype : "octet-stream";
  TIpMimeEncodingMethod encoding = found != nullptr ? found->encoding : emBase64;
  // Remembered before ContentType is filled in, because the encoding below depends on whether the
  // caller had chosen a type.
  const bool had_type = !ContentType.empty();
  if (!had_type) {
    ContentType = type;
    ContentSubtype = subtype;
  }
  // Without a type of the caller's, the table's encoding replaces even one set beforehand:
  // emQuoted and a ".txt" file end as em8Bit. With a type, only emUnknown is replaced: "text" and
  // a ".zip" file keep "text" and get emBase64.
  if (!had_type || ContentTransferEncoding == emUnknown) ContentTransferEncoding = encoding;
  TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
  Size = checked::Cast<int32_t>(file.Size());
  FileName = ExtractFileName(file_name);
  EncodeBodyStream(file, file_name);
}

namespace {

// A memory target gets room for the decoded bytes at once instead of growing step by
// step (every step touches fresh memory).
void ReserveRoom(TStream& target, int64_t bytes) {
  auto* memory = dynamic_cast<TMemoryStream*>(&target);
  if (memory == nullptr || bytes <= 0) return;
  int64_t size = memory->Size();
  // Counted from the current position, since decoding writes from there and may overwrite bytes
  // that exist already.
  int64_t wanted = memory->Position() + bytes;
  if (wanted <= size) return;
  memory->SetSize(wanted);
  // Back to the old size, so the target looks untouched; the gain rests on TMemoryStream keeping
  // the memory it has taken.
  memory->SetSize(size);
}

}  // namespace

void TIpMimeEntity::DecodeBodyStream(TStream& target) {
  // BodyBytes flushes body_ first, so text just written is counted and decoded too. An empty body
  // leaves the target as it is.
  const int64_t encoded = static_cast<int64_t>(BodyBytes().size());
  if (encoded == 0) return;
  // An estimate only, as the target can still grow. Four encoded characters carry three bytes, so
  // 1000 characters reserve 1000 / 4 * 3 + 3 = 753 bytes; the other encodings reserve 1000 + 31 =
  // 1031.
  ReserveRoom(target, ContentTransferEncoding == emBase64 || ContentTransferEncoding == emUUEncode ||
                              ContentTransferEncoding == emBinHex
                          ? encoded / 4 * 3 + 3
                          : encoded + encoded / 32);
  switch (ContentTransferEncoding) {
    case emBinary: IpMsg::DecodeBinary(*this, target); break;
    case emBase64: IpMsg::DecodeBase64(*this, target); break;
    case emQuoted: IpMsg::DecodeQuoted(*this, target); break;
    case emUUEncode: IpMsg::DecodeUU(*this, target); break;
    case emBinHex: IpMsg::DecodeBinHex(*this, target); break;
    default: IpMsg::DecodeCopy(*this, target); break;
  }
}

void TIpMimeEntity::DecodeBodyStrings(TStringList& lines) {
  TMemoryStream stream;
  DecodeBodyStream(stream);
  stream.SetPosition(0);
  // Cleared only after decoding, so an exception from DecodeBodyStream leaves the caller's lines
  // as they were.
  lines.Clear();
  lines.LoadFromStream(stream);
}

void TIpMimeEntity::DecodeBodyFile(const std::string& file_name) {
  // Decoded into a temporary file beside the target, which replaces the target only
  // once decoding has succeeded.
  // A write-protected file or a folder of that name is never replaced (the platform's
  // rename would replace a protected file for a privileged user).
  DWORD attributes = ::GetFileAttributesW(ToWide(file_name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    throw EFCreateError("Cannot create file \"" + file_name + "\". " + SysErrorMessage(ERROR_ACCESS_DENIED));
  std::string dir = ExtractFilePath(file_name);
  // A bare file name means the current folder.
  if (dir.empty()) dir = ".";
  wchar_t temp[MAX_PATH + 1];
  // With 0 as its number the call also creates the file, which reserves the name. From here on the
  // file has to be moved or deleted.
  if (::GetTempFileNameW(ToWide(dir).c_str(), L"plx", 0, temp) == 0) {
    TFileStream direct(file_name, fmCreate);  // raises the file-creation error
    DecodeBodyStream(direct);
    return;
  }
  const std::string temp_name = FromWide(temp);
  try {
    {
      // The inner block closes the file before the move; Windows does not rename a file that is
      // held open without delete sharing.
      TFileStream out(temp_name, fmCreate);
      DecodeBodyStream(out);
    }
    if (!::MoveFileExW(temp, ToWide(file_name).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
      throw EFCreateError("Cannot create file \"" + file_name + "\". " + SysErrorMessage(::GetLastError()));
  } catch (...) {
    ::DeleteFileW(temp);
    // The caller gets the original exception, from decoding or from the move, once the temporary
    // file is gone.
    throw;
  }
}

// ---- TIpFormDataEntity ----

TIpFormDataEntity::TIpFormDataEntity(TIpMimeEntity* parent_entity) : TIpMimeEntity(parent_entity) {
  ContentType = "multipart";
  ContentSubtype = "form-data";
  // Set before there are parts, because each part copies it as ParentBoundary when it is made.
  // NewPart keeps a boundary that exists.
  Boundary = IpMsg::GenerateBoundary();
}

// Called through TIpMimeParts::Left whenever a part leaves the list. Without it AddFile would go
// on using a pointer to a part that may have been freed.
void TIpFormDataEntity::PartLeft(TIpMimeEntity* part) {
  if (part == FilesPart) FilesPart = nullptr;
}

void TIpFormDataEntity::AddFormData(const std::string& name, const std::string& text) {
  TIpMimeEntity* part = NewPart();
  part->ContentName = name;
  part->ContentDisposition = "form-data";
  part->Body().WriteLine(text);
}

// All files share one nested multipart/mixed part named "files", made by the first call and found
// again through FilesPart by later ones.
void TIpFormDataEntity::AddFile(const std::string& file_name, const std::string& content_type,
                                TIpMimeEncodingMethod encoding, const std::string& content_subtype) {
  if (FilesPart == nullptr) {
    FilesPart = NewPart();
    FilesPart->ContentName = "files";
    FilesPart->ContentDisposition = "form-data";
    FilesPart->ContentType = "multipart";
    FilesPart->ContentSubtype = "mixed";
  }
  // The first call here also gives FilesPart its own boundary, distinct from the form's, since
  // NewPart generates one when it is empty.
  TIpMimeEntity* part = FilesPart->NewPart();
  part->ContentDisposition = "attachment";
  part->ContentType = content_type;
  part->ContentSubtype = content_subtype;
  // Has to precede EncodeBodyStream, which chooses the encoder by it.
  part->ContentTransferEncoding = encoding;
  TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
  part->EncodeBodyStream(file, file_name);
}
