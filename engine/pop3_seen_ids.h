// The unique ids (UIDL) of the messages a box kept on its POP3 server and already fetched,
// for servers that refuse LAST: "<box>.uidl" beside the box's ".cfg", one id per line.
// Ids no longer on the server are dropped when the file is written.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

class TPop3SeenIds {
 public:
  // The file of a configuration file name.
  static std::string FileFor(const std::string& config_file_name);

  // Reads the file; a missing file is an empty set. Raises when it cannot be read.
  void Load(const std::string& file_name);
  bool Contains(const std::string& id) const { return seen_.count(id) != 0; }
  void Add(const std::string& id);
  bool Changed() const { return changed_; }
  // Writes the ids among server_ids that were seen, in the server's order, replacing the
  // file safely. Raises when it cannot be written.
  void Save(const std::string& file_name, const std::vector<std::string>& server_ids);

 private:
  std::unordered_set<std::string> seen_;
  bool changed_ = false;
};
