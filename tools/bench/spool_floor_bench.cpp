// The platform's floor for a spool of received mail: a plain Win32 program that creates,
// writes, flushes and renames files of given sizes into a directory, one after the other,
// as simply as it can be done: each as "m<N>.tmp", written in one piece, flushed to the
// disk, closed and renamed to "m<N>.msg". No network and no parsing: what is left is
// what the file system (and Wine) cost.
//   spool_floor_bench.exe DIR SIZES_FILE [FIRST_NUMBER]
// SIZES_FILE holds one size in bytes per line; N counts up from FIRST_NUMBER (default 0).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "framework/files.h"
#include "framework/strings.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

bool WriteOne(const std::wstring& temp, const std::wstring& path, const std::string& bytes, size_t size) {
  HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written, nullptr) && written == size &&
                  ::FlushFileBuffers(file);
  ::CloseHandle(file);
  return ok && ::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: spool_floor_bench DIR SIZES_FILE [FIRST_NUMBER]\n");
    return 2;
  }
  const std::string dir = IncludeTrailingPathDelimiter(argv[1]);
  std::vector<size_t> sizes;
  std::ifstream list(argv[2]);
  for (size_t size; list >> size;) sizes.push_back(size);
  long long number = argc > 3 ? std::atoll(argv[3]) : 0;
  size_t largest = 0;
  for (size_t size : sizes) largest = size > largest ? size : largest;
  const std::string bytes(largest, 'x');
  const double start = Seconds();
  for (size_t size : sizes) {
    const std::string base = dir + "m" + std::to_string(number++);
    if (!WriteOne(ToWide(base + ".tmp"), ToWide(base + ".msg"), bytes, size)) {
      std::fprintf(stderr, "writing %s.msg failed: %lu\n", base.c_str(), ::GetLastError());
      return 1;
    }
  }
  std::printf("%zu files in %.3f s\n", sizes.size(), Seconds() - start);
  return 0;
}
