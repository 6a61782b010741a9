#include "framework/file_replace.h"

#include <windows.h>

#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "framework/streams.h"

void ReplaceFileContents(const std::string& file_name, std::string_view bytes, bool durable) {
  const std::string temp_name = file_name + ".new";
  try {
    TFileStream file(temp_name, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    if (durable) file.Flush();
  } catch (...) {
    DeleteFile(temp_name);
    throw;
  }
  if (!::MoveFileExW(ToWide(temp_name).c_str(), ToWide(file_name).c_str(),
                     MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0))) {
    const DWORD error = ::GetLastError();
    DeleteFile(temp_name);
    RaiseOSError("Replacing \"" + file_name + "\"", error);
  }
}
