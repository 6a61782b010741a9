// The newsgroup lists of one box as the newsgroup manager reads and writes them: the
// server's groups "<box>.bl" (written by the news session, its first line the header
// "!new_groups:<date> <time>") and the subscribed groups "<box>.rc" (one line per group:
// the name, a blank and the engine's bookkeeping, such as the last article number).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/classes.h"
#include "framework/lists.h"

// What the ".rc" file held for a group that was subscribed when the lists were loaded:
// the rest of its line after the first blank.
class TNodeData : public TObject {
 public:
  explicit TNodeData(std::string rest) : Rest(std::move(rest)) {}
  std::string Rest;
};

// The group name of a ".bl" line: up to the first blank, or in a line without a blank,
// up to the first "*".
std::string GroupNameOf(std::string_view line);
// The tree depth at which `name` branches off the group before it in sorted order: the
// number of dots in `previous` before the first position where the two differ (letters
// compared without regard to case); for a prefix, before the shorter length.
int BranchLevel(std::string_view previous, std::string_view name);
// Dots in a group name: its depth in the tree.
int GroupDepth(std::string_view name);

// A group ticked in the manager, with the data it was loaded with (nullptr for a group
// subscribed anew).
struct TTickedGroup {
  std::string Name;
  const TNodeData* Data = nullptr;
};

class TGroupLists {
 public:
  TGroupLists() = default;
  TGroupLists(const TGroupLists&) = delete;
  TGroupLists& operator=(const TGroupLists&) = delete;

  std::string BLFile;
  std::string RCFile;
  // The ".bl" header line, written back as it was; empty when the file had none.
  std::string Header;
  // The group names, sorted without regard to case, each once.
  TStringList AllGroups;
  // The subscribed group names, sorted, each line's object its TNodeData (owned here
  // until TakeSubscription hands it on).
  TStringList Subscribed;

  // Reads ".bl" and, when it exists, ".rc" (raises when a file cannot be read).
  void Read();
  // Takes the header line off, cuts the lines to group names, sorts; splits the ".rc"
  // lines into name and rest.
  void Prepare();
  // Whether the group is subscribed; `data` is its data, taken out of Subscribed (nullptr
  // for a ".rc" line without a rest). The data stays owned by these lists.
  bool TakeSubscription(const std::string& name, TNodeData*& data);
  // Forgets the subscribed lines (the tree holds what is subscribed now).
  void ClearSubscribed() { Subscribed.Clear(); }

  // The files' new contents for the groups ticked now, in the order given: ".rc" gets
  // name + " " + rest for a group with data, name + " -" + new_articles (+ " HdrOnly")
  // for one subscribed anew; ".bl" keeps its header and marks the ticked groups with "*".
  std::string RcText(const std::vector<TTickedGroup>& ticked, int64_t new_articles, bool header_only) const;
  std::string BlText(const std::vector<TTickedGroup>& ticked) const;
  // Writes both files, each replaced whole or not at all (".rc" first). A box without
  // any group keeps its ".rc" as it is. Raises when a file cannot be written.
  void Save(const std::vector<TTickedGroup>& ticked, int64_t new_articles, bool header_only) const;

 private:
  std::vector<std::unique_ptr<TNodeData>> data_;
};
