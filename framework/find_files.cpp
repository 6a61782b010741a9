// Directory search with FindFirstFileW / FindNextFileW.
#include <windows.h>

#include "framework/files.h"
#include "framework/handles.h"
#include "framework/strings.h"

namespace {

// Bits an entry may only have when the caller asks for them.
constexpr uint32_t kSpecialAttributes = faHidden | faSysFile | 0x08 /* volume label */ | faDirectory;

TDateTime LocalFileTime(const FILETIME& utc) {
  FILETIME local;
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &st)) return 0;
  return SystemTimeToDateTime(st);
}

}  // namespace

std::vector<TSearchRec> FindFiles(const std::string& pattern, uint32_t attributes) {
  std::vector<TSearchRec> found;
  WIN32_FIND_DATAW data;
  FindHandle find(::FindFirstFileW(ToWide(pattern).c_str(), &data));
  if (!find) return found;
  // A special bit rejects an entry unless the caller asked for that bit: with faDirectory alone, a
  // plain directory passes but a hidden one is dropped.
  const uint32_t excluded = ~attributes & kSpecialAttributes;
  do {
    std::wstring_view name(data.cFileName);
    // In a do-while, continue jumps to the condition, so a skipped entry still advances the
    // search.
    if (name == L"." || name == L"..") continue;
    if ((data.dwFileAttributes & excluded) != 0) continue;
    TSearchRec rec;
    rec.Name = FromWide(name);
    // The high half is widened before the shift, which keeps sizes of 4 GB and more: high 1 and
    // low 5 give 4294967301.
    rec.Size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    rec.Attr = data.dwFileAttributes;
    rec.Time = LocalFileTime(data.ftLastWriteTime);
    found.push_back(std::move(rec));
  } while (::FindNextFileW(find.get(), &data));
  return found;
}
