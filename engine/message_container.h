// A batch of news articles for one spool file, optionally sorted by subject and written
// as an rnews batch: per article the line "#! rnews <bytes>" (LF only), then exactly that
// many bytes of the article's message stream, unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/classes.h"

class TIpMessage;
class TStream;

class TMessageContainer : public TObject {
 public:
  TMessageContainer();
  ~TMessageContainer() override;

  // Appends a copy of the article (a new TIpMessage assigned from it); returns its index.
  int Add(TIpMessage& article);
  // Appends a copy of the article's text and subject only, not decoded again: all that a
  // batch needs (the bytes it writes and the subject it sorts by); returns its index. The
  // entry becomes a whole message when Items or Sort asks for one.
  int AddText(TIpMessage& article);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError for an index out of range.
  TIpMessage& Items(int index) const;
  // An entry's subject and the size of its bytes, without making a message of a text
  // entry; EListError for an index out of range.
  const std::string& Subject(int index) const;
  int64_t Size(int index) const;

  // Negative, 0 or positive, as a sorts before, with or after b.
  using TCompare = std::function<int(TIpMessage& a, TIpMessage& b)>;
  void Sort(const TCompare& compare);
  // Sort with CompareBySubject, without making messages of the text entries.
  void SortBySubject();
  // The subject keys compared without regard to case, in the locale's order.
  static int CompareBySubject(TIpMessage& a, TIpMessage& b);
  // Subject trimmed; one reply or forward prefix of up to three characters and its colon
  // ("Re:", "AW:", "WG:") removed and the rest trimmed again.
  static std::string SubjectKey(const std::string& subject);

  // Writes the batch under file_name with the extension ".tmp" (replacing such a file),
  // then renames it to file_name, which must not exist yet. An empty container writes
  // nothing. Raises on file errors; the ".tmp" file then stays, the target is never
  // half-written.
  void SaveToFile(const std::string& file_name);
  // Writes the batch (every article with its "#! rnews" line) to the stream.
  void WriteTo(TStream& target) const;
  // The bytes of the articles' message streams.
  int64_t Bytes() const;

 private:
  struct TEntry {
    std::unique_ptr<TIpMessage> message;  // none for a text entry
    std::string text;                     // a text entry's bytes
    std::string subject;                  // a text entry's subject
  };
  TIpMessage& Message(TEntry& entry) const;
  static const std::string& SubjectOf(const TEntry& entry);
  mutable std::vector<TEntry> items_;
};
