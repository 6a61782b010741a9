/*
 * Turns the two list files of a box into sorted name lists and turns the ticked groups back into
 * file text. Read must come first and Prepare after it, since Prepare cuts the raw lines down to
 * names and sorts them for the later lookups. The tree then collects each group's saved rest
 * through TakeSubscription, and Save writes what is ticked. The TNodeData objects live in data_
 * throughout; lists and tree hold bare pointers to them.
 */
#include "app/group_lists.h"

#include <algorithm>

#include "engine/global_config.h"
#include "framework/char_case.h"
#include "framework/file_replace.h"
#include "framework/files.h"
#include "framework/strings.h"

std::string GroupNameOf(std::string_view line) {
  size_t end = line.find(' ');
  if (end == std::string_view::npos) end = line.find('*');
  return std::string(line.substr(0, end));
}

int BranchLevel(std::string_view previous, std::string_view name) {
  // "de.comp.lang" and then "de.comp.os" differ at index 8, after two dots, so the level is 2.
  // With "de.comp" and then "de.comp.os" the comparison stops at length 7, after one dot, and the
  // level is 1.
  const size_t shorter = std::min(previous.size(), name.size());
  size_t differ = 0;
  while (differ < shorter && AnsiUpperChar(previous[differ]) == AnsiUpperChar(name[differ])) ++differ;
  int dots = 0;
  for (size_t i = 0; i < differ; ++i) {
    if (previous[i] == '.') ++dots;
  }
  return dots;
}

int GroupDepth(std::string_view name) {
  int dots = 0;
  for (char c : name) {
    if (c == '.') ++dots;
  }
  return dots;
}

void TGroupLists::Read() {
  AllGroups.Clear();
  Subscribed.Clear();
  // The objects in Subscribed point into data_, so that list is emptied first.
  data_.clear();
  LoadStringList(AllGroups, BLFile);
  if (FileExists(RCFile)) LoadStringList(Subscribed, RCFile);
}

void TGroupLists::Prepare() {
  Header.clear();
  if (AllGroups.Count() > 0 && !AllGroups[0].empty() && AllGroups[0][0] == '!') {
    Header = AllGroups[0];
    AllGroups.Delete(0);
  }
  {
    TStringList names;
    names.SetCapacity(AllGroups.Count());
    for (int i = 0; i < AllGroups.Count(); ++i) {
      std::string name = GroupNameOf(AllGroups[i]);
      if (!name.empty()) names.Add(name);
    }
    names.Sort();
    // Each group once (the session writes it so; a hand-edited file may not).
    AllGroups.Clear();
    AllGroups.SetCapacity(names.Count());
    for (int i = 0; i < names.Count(); ++i) {
      // After sorting, equal names are neighbours: "de.test" and "de.test*" both became "de.test"
      // and one stays.
      if (i == 0 || names[i] != names[i - 1]) AllGroups.Add(names[i]);
    }
  }
  // BlText looks names up with Find, which needs a sorted list.
  AllGroups.SetSorted(true);

  TStringList lines;
  lines.Assign(Subscribed);
  Subscribed.Clear();
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const size_t blank = line.find(' ');
    // An empty line or one that starts with a blank has no group name.
    if (line.empty() || blank == 0) continue;
    TNodeData* data = nullptr;
    if (blank != std::string::npos) {
      // Just the first blank splits: "de.test -20 HdrOnly" gives the name "de.test" and the rest
      // "-20 HdrOnly", which RcText later writes back unchanged. The pointer stays valid while
      // data_ grows, because the vector moves the unique_ptr and not the object.
      data_.push_back(std::make_unique<TNodeData>(line.substr(blank + 1)));
      data = data_.back().get();
    }
    Subscribed.AddObject(line.substr(0, blank), data);
  }
  Subscribed.Sort();
  Subscribed.SetSorted(true);
}

bool TGroupLists::TakeSubscription(const std::string& name, TNodeData*& data) {
  data = nullptr;
  int index = 0;
  if (!Subscribed.Find(name, index)) return false;
  data = static_cast<TNodeData*>(Subscribed.Objects(index));
  // The entry itself stays, so asking again for the same name still returns true, but with null
  // data.
  Subscribed.PutObject(index, nullptr);
  return true;
}

std::string TGroupLists::RcText(const std::vector<TTickedGroup>& ticked, int64_t new_articles,
                                bool header_only) const {
  const std::string suffix = header_only ? " HdrOnly" : "";
  std::string text;
  for (const TTickedGroup& group : ticked) {
    if (group.Data) {
      text += group.Name + " " + group.Data->Rest + "\r\n";
    } else {
      // With 20 new articles and headers only, a new group "de.test" gets the line "de.test -20
      // HdrOnly".
      text += group.Name + " -" + IntToStr(new_articles) + suffix + "\r\n";
    }
  }
  return text;
}

std::string TGroupLists::BlText(const std::vector<TTickedGroup>& ticked) const {
  std::vector<bool> marked(static_cast<size_t>(AllGroups.Count()), false);
  for (const TTickedGroup& group : ticked) {
    int index = 0;
    // Marks go by position in AllGroups, so the order of the ticked groups does not matter here
    // and a name that is not in the list is ignored.
    if (AllGroups.Find(group.Name, index)) marked[static_cast<size_t>(index)] = true;
  }
  std::string text;
  if (!Header.empty()) text += Header + "\r\n";
  for (int i = 0; i < AllGroups.Count(); ++i) {
    text += AllGroups[i];
    if (marked[static_cast<size_t>(i)]) text += '*';
    text += "\r\n";
  }
  return text;
}

void TGroupLists::Save(const std::vector<TTickedGroup>& ticked, int64_t new_articles, bool header_only) const {
  // With groups listed but none ticked, the ".rc" becomes empty. With no groups listed there was
  // nothing to tick, so an empty text would wipe the subscriptions.
  if (AllGroups.Count() > 0) ReplaceFileContents(RCFile, RcText(ticked, new_articles, header_only));
  ReplaceFileContents(BLFile, BlText(ticked));
}
