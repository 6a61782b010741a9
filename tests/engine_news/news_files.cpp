/*
 * Turns spool files and text files into strings and lists that tests can compare, and builds
 * request records byte for byte. SpoolArticles takes its names from SpoolFilesByNumber, reads each
 * file and lets BatchArticles cut it into articles; ShortIds then gets at the Message-IDs through
 * HeaderOf. Nothing is kept between calls.
 */
#include "news_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/msgid_requests.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/strings.h"
#include "tests/engine_support/scratch.h"

std::vector<std::string> BatchArticles(const std::string& batch) {
  std::vector<std::string> articles;
  size_t pos = 0;
  while (pos < batch.size()) {
    const size_t end = batch.find('\n', pos);
    if (batch.compare(pos, 9, "#! rnews ") != 0 || end == std::string::npos) {
      ADD_FAILURE() << "not an rnews line at " << pos;
      return articles;
    }
    // The size counts the bytes after the line feed: after "#! rnews 120\n" the next entry starts
    // 120 bytes on. The article itself is not searched, so its body may hold a line that looks
    // like the start of an entry.
    const size_t size = std::stoul(batch.substr(pos + 9, end - pos - 9));
    if (end + 1 + size > batch.size()) {
      ADD_FAILURE() << "a batch entry runs past the end";
      return articles;
    }
    articles.push_back(batch.substr(end + 1, size));
    pos = end + 1 + size;
  }
  return articles;
}

std::string HeaderOf(const std::string& article, const std::string& name) {
  // Without an empty line find gives npos, and the whole text counts as the head.
  const std::string head = article.substr(0, article.find("\r\n\r\n"));
  const std::string wanted = LowerCase(name) + ":";
  size_t pos = 0;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(pos, end - pos);
    // The colon is part of the comparison, so "Date" does not match a "Date-Local:" line; the
    // first match wins.
    if (LowerCase(line.substr(0, wanted.size())) == wanted) return Trim(line.substr(wanted.size()));
    pos = end + 2;
  }
  return {};
}

std::string BodyOf(const std::string& article) {
  const size_t blank = article.find("\r\n\r\n");
  return blank == std::string::npos ? std::string() : article.substr(blank + 4);
}

std::vector<std::string> SpoolFilesByNumber(const std::string& dir) {
  std::vector<std::pair<int, std::string>> numbered;
  for (const TSearchRec& f : FindFiles(dir + "m*.msg")) {
    // "m12.msg" has 7 characters, so the 2 from index 1 on are the number. Sorted as numbers m9
    // comes before m10; sorted as names it would come after.
    numbered.emplace_back(StrToInt(f.Name.substr(1, f.Name.size() - 5)), f.Name);
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> names;
  for (auto& [n, name] : numbered) names.push_back(name);
  return names;
}

std::vector<std::string> SpoolArticles(const std::string& dir) {
  std::vector<std::string> all;
  for (const std::string& name : SpoolFilesByNumber(dir)) {
    const std::string bytes = ReadBytes(dir + name);
    if (bytes.compare(0, 9, "#! rnews ") != 0) continue;
    for (std::string& a : BatchArticles(bytes)) all.push_back(std::move(a));
  }
  return all;
}

std::vector<std::string> ShortIds(const std::vector<std::string>& articles) {
  std::vector<std::string> ids;
  for (const std::string& a : articles) {
    std::string id = HeaderOf(a, "Message-ID");
    // An article without the header adds an empty string, so the result has one entry for each
    // article.
    if (id.size() > 2) id = id.substr(1, id.find('@') - 1);
    ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> FileLines(const std::string& file) {
  TStringList list;
  list.LoadFromFile(file);
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

std::string RequestRecord(uint8_t active, uint8_t counter, const std::string& box, const std::string& id) {
  // The braces zero the record, so the bytes behind a shorter name or ID are 0. Both texts are
  // stored with a length and no terminator, and must fit their arrays.
  TMsgIDRequestRecord record{};
  record.Active = active;
  record.Counter = counter;
  record.BoxNameLength = static_cast<uint8_t>(box.size());
  std::memcpy(record.BoxName, box.data(), box.size());
  record.MsgIDLength = static_cast<uint8_t>(id.size());
  std::memcpy(record.MsgID, id.data(), id.size());
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
