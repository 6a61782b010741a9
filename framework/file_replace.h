// Replacing a file's contents so that a failure never leaves it half-written: the bytes go
// to a sibling temporary file first, which then takes the file's place in one rename.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Writes bytes to file_name + ".new" and renames it over file_name. With durable set the
// new bytes are flushed to the disk before the rename (a power failure then leaves the old
// or the new file, never an empty one); caches that are cheap to lose may skip that.
// Raises EFCreateError / EWriteError / EOSError naming the file; the old file stays as it
// was when anything fails.
void ReplaceFileContents(const std::string& file_name, std::string_view bytes, bool durable = true);

class TStream;
// The same with the bytes written by write(stream); the stream buffers small writes.
// before_rename runs after the new file is complete and closed (a caller that holds the
// old file open lets go of it there).
void ReplaceFileWith(const std::string& file_name, const std::function<void(TStream& stream)>& write,
                     bool durable = true, const std::function<void()>& before_rename = {});
