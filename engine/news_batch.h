// rnews batches in a spool directory. A batch is written under "m<N>.tmp", flushed to the
// disk and renamed to "m<N>.msg", so a reader of the spool never sees half a batch. A batch
// written whole whose rename failed stays as ".tmp"; a later session adopts it.
#pragma once

#include <string>
#include <vector>

#include "framework/exceptions.h"

class TMessageContainer;

// The batch was written whole but could not take its spool name; it stays in the ".tmp"
// file the message names, and its articles are safe.
PARLOX_DECLARE_EXCEPTION(ENewsBatchKept, Exception);

// Writes the container's articles as one batch in dir under the next free spool name and
// returns its path. Raises ENewsBatchKept as above; any other error means nothing was
// written (no ".tmp" is left behind).
std::string SaveNewsBatch(const std::string& dir, const TMessageContainer& batch);

// True when the file holds whole rnews batch entries from its first byte to its last.
bool IsCompleteNewsBatch(const std::string& file_name);

// Gives every complete batch left as "m*.tmp" in dir the next free spool name. Returns the
// pairs (old path, new path) in the order they were taken; a file that cannot be renamed
// stays where it is.
std::vector<std::pair<std::string, std::string>> AdoptLeftoverBatches(const std::string& dir);
