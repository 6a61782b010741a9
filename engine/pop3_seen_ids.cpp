/*
 * Holds ids in a hash set that Load refills from disk, Add extends and Save cuts down to the
 * server's list, rewriting the file only when an id was added or dropped.
 */
#include "engine/pop3_seen_ids.h"

#include "framework/file_replace.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/strings.h"

std::string TPop3SeenIds::FileFor(const std::string& config_file_name) {
  return ChangeFileExt(config_file_name, ".uidl");
}

void TPop3SeenIds::Load(const std::string& file_name) {
  seen_.clear();
  changed_ = false;
  if (!FileExists(file_name)) return;
  TStringList lines;
  lines.LoadFromFile(file_name);
  for (int i = 0; i < lines.Count(); ++i) {
    std::string id = Trim(lines[i]);
    if (!id.empty()) seen_.insert(id);
  }
}

void TPop3SeenIds::Add(const std::string& id) {
  if (seen_.insert(id).second) changed_ = true;
}

void TPop3SeenIds::Save(const std::string& file_name, const std::vector<std::string>& server_ids) {
  std::string text;
  std::unordered_set<std::string> kept;
  for (const std::string& id : server_ids) {
    // An id the server lists twice is kept once, so the sizes compared below match.
    if (!Contains(id) || !kept.insert(id).second) continue;
    text += id + "\r\n";
  }
  if (kept.size() == seen_.size() && !changed_) return;  // nothing to drop or add
  ReplaceFileContents(file_name, text, true);
  // Reached only after the write succeeded: if it raises, set and flag stay for another try.
  seen_ = std::move(kept);
  changed_ = false;
}
