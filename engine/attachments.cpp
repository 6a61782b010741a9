/*
 * Walks the part tree of a message and moves named parts to disk. ExtractAttachments applies the
 * config check and hands each top-level part to ExtractPart, which recurses into children and
 * calls ExtractOne for a part with a file name. ExtractOne derives a name with SafeAttachmentName,
 * decodes the body, stores the bytes unless the same file is already there, and only then rewrites
 * the entity. That order matters: an exception while storing leaves the entity's body and name in
 * place.
 */
#include "engine/attachments.h"

#include <array>
#include <cstring>

#include "engine/config.h"
#include "engine/program_dir.h"
#include "framework/checked.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/lists.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "net/ip_base.h"
#include "net/message.h"

namespace {

// Longest stored name: leaves room for the directory and a ".<n>" suffix within the
// system's path limit.
constexpr size_t kMaxNameLength = 120;
constexpr size_t kMaxKeptExtension = 16;
constexpr const char* kFallbackName = "Anhang";

// Windows reserves a device name even when an extension follows, so only the text before the first
// dot counts: "nul.tar.gz" is tested as "NUL".
bool IsDeviceName(std::string_view name) {
  std::string base = UpperCase(TrimRight(name.substr(0, name.find('.'))));
  static const std::array<const char*, 7> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kPlain) {
    if (base == device) return true;
  }
  // COM0..COM9 and LPT0..LPT9, the superscript digits included.
  if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0)) {
    const unsigned char digit = static_cast<unsigned char>(base[3]);
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
  }
  return false;
}

void TrimTrailingDotsAndBlanks(std::string& name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
}

bool Taken(const std::string& path) { return FileExists(path) || DirectoryExists(path); }

bool SameBytes(const std::string& file_name, TMemoryStream& decoded) {
  try {
    TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
    const int64_t size = decoded.Size();
    if (file.Size() != size) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (file.Read(bytes.data(), size) != size) return false;
    // Two empty contents are equal by size alone, so memcmp is not given the buffer of an empty
    // stream.
    return size == 0 || std::memcmp(bytes.data(), decoded.Memory(), static_cast<size_t>(size)) == 0;
  } catch (const std::exception&) {
    return false;  // cannot be compared: keep the numbered copy
  }
}

// Creates the file with the decoded bytes; a file left half-written by a failure is removed.
void WriteNewFile(const std::string& file_name, TMemoryStream& decoded) {
  try {
    // Unwinding destroys the stream before the handler runs, so the file is closed by the time
    // DeleteFile is called.
    TFileStream file(file_name, fmCreate);
    file.WriteBuffer(decoded.Memory(), decoded.Size());
  } catch (...) {
    DeleteFile(file_name);
    throw;
  }
}

bool ExtractOne(TIpMimeEntity& entity, TParloxConfig& config) {
  const std::string name = SafeAttachmentName(entity.FileName);
  if (!DirectoryExists(config.ExtractPath)) config.ExtractPath = ProgramDir();
  const std::string target = IncludeTrailingPathDelimiter(config.ExtractPath) + name;

  TMemoryStream decoded;
  try {
    entity.DecodeBodyStream(decoded);
  } catch (const EIpBaseException&) {
    return false;  // a damaged body stays in the message, where nothing of it is lost
  }
  std::string shown = name;
  if (!Taken(target)) {
    WriteNewFile(target, decoded);
  } else if (!SameBytes(target, decoded)) {
    // Only the unnumbered file is compared. When it differs, the first free suffix is taken, so
    // "a.pdf" becomes "a.pdf.1", or "a.pdf.2" if that is taken too.
    int number = 1;
    while (Taken(target + "." + IntToStr(number))) checked::Inc(number);
    WriteNewFile(target + "." + IntToStr(number), decoded);
    shown = name + "." + IntToStr(number);
  }

  // From here on the content is on disk. Clearing FileName at the end also makes a later
  // ExtractPart pass over this entity.
  entity.ContentName.clear();
  entity.ClearBodyStream();
  TStringList notice;
  notice.Add(Format("Die Datei %s (MIME-Typ: %s) wurde von Parlox in das", shown,
                    entity.ContentType + "/" + entity.ContentSubtype));
  notice.Add(Format("Verzeichnis %s extrahiert.", config.ExtractPath));
  entity.EncodeBodyStrings(notice, "");
  entity.FileName.clear();
  return true;
}

}  // namespace

std::string SafeAttachmentName(std::string_view name) {
  // Both kinds of slash end a directory, since the name may come from another system: "a/b\c.txt"
  // becomes "c.txt".
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (drive) name.remove_prefix(2);

  std::string safe;
  safe.reserve(name.size());
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Replacing ":" also keeps "a.txt:b" from addressing an alternate NTFS stream of "a.txt".
    safe += (u < 0x20 || u == 0x7F || std::strchr("<>:\"|?*", c) != nullptr) ? '_' : c;
  }
  TrimTrailingDotsAndBlanks(safe);
  if (safe.empty()) return kFallbackName;

  if (safe.size() > kMaxNameLength) {
    const size_t dot = safe.rfind('.');
    // The extension length includes its dot. A 200-byte name ending in ".pdf" keeps its first 116
    // bytes plus those 4; an ending longer than 16 bytes is not kept separately.
    const size_t extension = dot != std::string::npos && safe.size() - dot <= kMaxKeptExtension ? safe.size() - dot : 0;
    safe = safe.substr(0, kMaxNameLength - extension) + safe.substr(safe.size() - extension);
    TrimTrailingDotsAndBlanks(safe);
  }
  // "con.txt" is stored as "_con.txt", which is no longer reserved.
  if (IsDeviceName(safe)) safe.insert(0, "_");
  return safe;
}

bool SameFileContent(const std::string& file_name, TIpMimeEntity& entity) {
  TMemoryStream decoded;
  // A decoding error passes to the caller here, while ExtractOne turns it into false.
  entity.DecodeBodyStream(decoded);
  return SameBytes(file_name, decoded);
}

bool ExtractPart(TIpMimeEntity& entity, TParloxConfig& config) {
  bool changed = !entity.FileName.empty() && ExtractOne(entity, config);
  // The recursive call stands left of ||, so the remaining children are still processed once
  // changed is true.
  for (int i = 0; i < entity.Parts().Count(); ++i) changed = ExtractPart(*entity.Parts().Items(i), config) || changed;
  return changed;
}

bool ExtractAttachments(TIpMessage& message, TParloxConfig& config) {
  if (!config.ExtractAttach || !message.IsMime || message.Parts().Count() == 0) return false;
  bool changed = false;
  for (int i = 0; i < message.Parts().Count(); ++i) changed = ExtractPart(*message.Parts().Items(i), config) || changed;
  return changed;
}
