// The folders of the user's temporary directory into which the message viewer writes the
// parts it opens, one fresh folder per part: "Parlox-<process id>-<tick>-<n>", made for
// this program alone. A folder goes when its viewer closes or, failing that, when the
// program ends; one whose file the opened program still holds stays and is removed at the
// next start, once the process that made it has ended. Nothing outside these folders is
// touched: links inside them are removed, never followed. GUI thread only.
#pragma once

#include <string>

// A new folder of this program's own; it is kept on the list of folders to remove.
std::string MakePartFolder();
// Removes a folder made by MakePartFolder with what is in it. A folder that cannot be
// removed yet (a file in it is held open) stays on the list; false then.
bool RemovePartFolder(const std::string& folder) noexcept;
// Removes every folder on the list (the program ends).
void RemovePartFolders() noexcept;
// Removes the folders that earlier runs of the program left behind (the program starts).
void RemoveLeftPartFolders() noexcept;
