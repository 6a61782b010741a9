#include "engine/spool_files.h"

#include <windows.h>

#include <map>
#include <memory>
#include <set>

#include "framework/checked.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "net/message.h"
#include "net/shared_memory_stream.h"

int32_t SpoolFileCounter = 0;

namespace {

std::string SpoolName(int32_t number) { return "m" + IntToStr(number) + ".msg"; }

std::set<std::string>& FilesBeingWritten() {
  static std::set<std::string> files;
  return files;
}

std::string WrittenKey(const std::string& path) { return UpperCase(ExpandFileName(path)); }

// The numbers of the spool names a directory held when it was first written to in this
// program run, as "m<N>.msg" or as a leftover "m<N>.tmp" (a batch kept there, or a mail
// of a run that died): the counter passes them without a look-up or a failed rename each
// (a spool of thousands of files not yet imported costs one listing, not thousands of
// trials), and a leftover is never taken for a new file's ".tmp". A name taken later by
// someone else is still found by the rename that refuses it, or by the ".tmp" that
// cannot be created anew.
const std::set<int32_t>& NumbersTaken(const std::string& dir) {
  static std::map<std::string, std::set<int32_t>> taken;
  const std::string key = UpperCase(ExpandFileName(SpoolPath(dir, "")));
  auto found = taken.find(key);
  if (found != taken.end()) return found->second;
  std::set<int32_t>& numbers = taken[key];
  for (const char* extension : {".msg", ".tmp"}) {
    for (const TSearchRec& entry : FindFiles(SpoolPath(dir, std::string("m*") + extension))) {
      const std::string name = LowerCase(entry.Name);
      if (name.size() < 6 || name.compare(name.size() - 4, 4, extension) != 0) continue;
      const std::string digits = name.substr(1, name.size() - 5);
      int32_t number = 0;
      if (digits.find_first_not_of("0123456789") == std::string::npos && TryStrToInt(digits, number)) {
        numbers.insert(number);
      }
    }
  }
  return numbers;
}

// SpoolFileCounter moved past the numbers the directory was known to hold.
void SkipNumbersTaken(const std::string& dir) {
  const std::set<int32_t>& numbers = NumbersTaken(dir);
  for (auto it = numbers.lower_bound(SpoolFileCounter); it != numbers.end() && *it == SpoolFileCounter; ++it) {
    checked::Inc(SpoolFileCounter);
  }
}

}  // namespace

void RemoveQuietly(const std::string& file_name) noexcept {
  try {
    DeleteFile(file_name);
  } catch (...) {
  }
}

void MarkBeingWritten(const std::string& path) { FilesBeingWritten().insert(WrittenKey(path)); }

void UnmarkBeingWritten(const std::string& path) noexcept {
  try {
    FilesBeingWritten().erase(WrittenKey(path));
  } catch (...) {
  }
}

bool BeingWritten(const std::string& path) { return FilesBeingWritten().count(WrittenKey(path)) > 0; }

std::string SpoolPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return IncludeTrailingPathDelimiter(dir) + name;
}

std::string NextSpoolFileName(const std::string& dir) {
  SkipNumbersTaken(dir);
  while (FileExists(SpoolPath(dir, SpoolName(SpoolFileCounter)))) checked::Inc(SpoolFileCounter);
  std::string name = SpoolName(SpoolFileCounter);
  checked::Inc(SpoolFileCounter);
  return name;
}

std::string TakeSpoolPath(const std::string& dir) {
  // The name is not looked up first: the rename at the end refuses a name that is taken
  // and the next one is tried, which gives the same first free name with one look-up less
  // (a name that does not exist costs a scan of the directory under Wine).
  SkipNumbersTaken(dir);
  std::string path = SpoolPath(dir, SpoolName(SpoolFileCounter));
  checked::Inc(SpoolFileCounter);
  return path;
}

bool RenameRefusedAsTaken(unsigned long error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

std::string MoveToSpoolName(const std::string& dir, const std::string& temp, std::string path) {
  for (;;) {
    if (::MoveFileExW(ToWide(temp).c_str(), ToWide(path).c_str(), MOVEFILE_WRITE_THROUGH)) return path;
    DWORD error = ::GetLastError();
    if (!RenameRefusedAsTaken(error)) RaiseOSError("Umbenennen von " + temp + " in " + path, error);
    // The name is taken (by an earlier run, or by another writer meanwhile): the next.
    path = TakeSpoolPath(dir);
  }
}

std::string SaveSpoolFile(const std::string& dir, const std::function<void(TStream&)>& write) {
  std::string path = TakeSpoolPath(dir);
  const std::string temp = ChangeFileExt(path, ".tmp");
  // A ".tmp" of that name that exists is someone else's: never truncated, never removed.
  auto file = std::make_unique<TFileStream>(temp, fmCreateNew);
  MarkBeingWritten(temp);
  try {
    write(*file);
    file->Flush();
    file.reset();
    path = MoveToSpoolName(dir, temp, path);
  } catch (...) {
    file.reset();
    RemoveQuietly(temp);
    UnmarkBeingWritten(temp);
    throw;
  }
  UnmarkBeingWritten(temp);
  return path;
}

std::string UndeletableOutgoingFile(const std::string& file_name) {
  const unsigned long refused = DeletionRefused(file_name);
  if (refused == 0) return {};
  const std::string why = refused == ERROR_FILE_READ_ONLY ? "schreibgesch\xfctzt" : SysErrorMessage(refused);
  return "Error: " + file_name + " kann nicht gel\xf6scht werden (" + why + ") und wird nicht versandt";
}

std::string EnvelopeHeader(const std::string& helo_host, const std::string& envelope) {
  return "HELO " + helo_host + "\r\nRCPT TO:<" + envelope + ">\r\nDATA\r\n";
}

void WriteEnvelope(TIpMessage& message, TStream& target, const std::string& helo_host,
                   const std::string& envelope) {
  message.EncodeMessage();
  target.WriteString(EnvelopeHeader(helo_host, envelope));
  TIpAnsiTextStream& stream = message.MessageStream();
  stream.Flush();
  stream.Seek(0, TSeekOrigin::soBeginning);
  TStream* inner = stream.Stream();
  if (!inner) return;
  if (auto* memory = dynamic_cast<TIpSharedMemoryStream*>(inner)) {
    // The text in one piece, without a copy.
    const std::string_view bytes = memory->Bytes();
    if (!bytes.empty()) target.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return;
  }
  inner->SetPosition(0);
  if (inner->Size() > 0) target.CopyFrom(*inner, inner->Size());
}

std::function<void(TStream&)> EnvelopeWriter(TIpMessage& message, const std::string& helo_host,
                                             const std::string& envelope, size_t& bytes) {
  TIpAnsiTextStream& stream = message.MessageStream();
  stream.Flush();
  auto text = std::make_shared<TIpSharedMemoryStream>();
  if (auto* memory = dynamic_cast<TIpSharedMemoryStream*>(stream.Stream())) {
    text->ShareWindow(*memory, 0, static_cast<size_t>(memory->Size()));
  } else if (TStream* inner = stream.Stream()) {
    inner->SetPosition(0);
    if (inner->Size() > 0) text->CopyFrom(*inner, inner->Size());
  }
  std::string header = EnvelopeHeader(helo_host, envelope);
  bytes = header.size() + static_cast<size_t>(text->Size());
  return [header = std::move(header), text](TStream& target) {
    target.WriteString(header);
    const std::string_view body = text->Bytes();
    if (!body.empty()) target.WriteBuffer(body.data(), static_cast<int64_t>(body.size()));
  };
}

void WriteEnvelopeFile(TIpMessage& message, const std::string& file_name, const std::string& helo_host,
                       const std::string& envelope) {
  TFileStream file(file_name, fmCreate);
  WriteEnvelope(message, file, helo_host, envelope);
  file.Flush();
}

void ReadOutgoingFile(TIpMessage& message, const std::string& file_name, std::string& recipient,
                      std::string& helo_argument) {
  message.ClearMessage();
  TStringList lines;
  lines.LoadFromFile(file_name);
  const int count = lines.Count();
  if (count == 0) throw EOutgoingFileError("Leere Datei " + file_name);
  int first = 0;
  if (LowerCase(Copy(lines[0], 1, 5)) == "from ") {
    recipient.clear();
    helo_argument.clear();
    first = 1;
  } else {
    if (count < 3) throw EOutgoingFileError("Unvollst\xe4ndiger Umschlag in " + file_name);
    const std::string& helo_line = lines[0];
    const int blank = Pos(" ", helo_line);
    helo_argument = blank > 0 ? Copy(helo_line, blank + 1) : std::string();
    const std::string& rcpt_line = lines[2];
    const int colon = Pos(":", rcpt_line);
    recipient = colon > 0 ? Copy(rcpt_line, colon + 1) : std::string();
    first = 4;
  }
  for (int i = first; i <= count - 3; ++i) message.WriteLine(lines[i]);
  try {
    message.DecodeMessage();
  } catch (const Exception&) {
    // A malformed message is sent as it stands.
  }
}
