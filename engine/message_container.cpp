/*
 * Keeps a batch of articles in memory and writes it out in rnews form. An entry begins either as a
 * whole message or as bare text with a subject, and a text entry turns into a message the first
 * time Items or Sort needs one. Subject, size and writing work on both forms without converting.
 * The entries are mutable, so even Items on a const container can change one. Saving writes a
 * temporary file first and renames it at the end.
 */
#include "engine/message_container.h"

#include <algorithm>
#include <numeric>

#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "net/message.h"

TMessageContainer::TMessageContainer() = default;
TMessageContainer::~TMessageContainer() = default;

int TMessageContainer::Add(TIpMessage& article) {
  auto copy = std::make_unique<TIpMessage>();
  copy->Assign(article);
  items_.push_back(TEntry{std::move(copy), {}, {}});
  return Count() - 1;
}

int TMessageContainer::AddText(TIpMessage& article) {
  TEntry entry;
  TIpAnsiTextStream& source = article.MessageStream();
  // An article without a stream becomes an entry with empty text and size 0.
  if (source.Stream() != nullptr) {
    source.Flush();
    entry.text.resize(static_cast<size_t>(source.Size()));
    source.Seek(0, TSeekOrigin::soBeginning);
    if (!entry.text.empty()) source.ReadBuffer(entry.text.data(), static_cast<int64_t>(entry.text.size()));
  }
  entry.subject = article.Subject;
  items_.push_back(std::move(entry));
  return Count() - 1;
}

// A text entry becomes a whole message: its text, decoded (faults swallowed, as Assign does).
TIpMessage& TMessageContainer::Message(TEntry& entry) const {
  if (!entry.message) {
    // Built in a local, so that the entry still has its text if writing the bytes raises.
    auto message = std::make_unique<TIpMessage>();
    message->NewMessageStream();
    message->MessageStream().WriteBuffer(entry.text.data(), static_cast<int64_t>(entry.text.size()));
    message->MessageStream().Flush();
    message->SetPosition(0);
    try {
      message->DecodeMessage();
    } catch (const Exception&) {
    }
    // From here on the message alone speaks for the entry, and its text is given up so that the
    // bytes are not held twice.
    entry.message = std::move(message);
    entry.text.clear();
    entry.text.shrink_to_fit();
  }
  return *entry.message;
}

const std::string& TMessageContainer::SubjectOf(const TEntry& entry) {
  // Before conversion this is the subject AddText copied, afterwards the one decoded from the
  // text.
  return entry.message ? entry.message->Subject : entry.subject;
}

void TMessageContainer::Clear() { items_.clear(); }

TIpMessage& TMessageContainer::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  return Message(items_[static_cast<size_t>(index)]);
}

const std::string& TMessageContainer::Subject(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  return SubjectOf(items_[static_cast<size_t>(index)]);
}

int64_t TMessageContainer::Size(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  const TEntry& entry = items_[static_cast<size_t>(index)];
  return entry.message ? entry.message->GetSize() : static_cast<int64_t>(entry.text.size());
}

void TMessageContainer::Sort(const TCompare& compare) {
  // The comparison dereferences both messages, so every text entry has to be converted first.
  for (TEntry& entry : items_) Message(entry);
  std::stable_sort(items_.begin(), items_.end(), [&compare](const TEntry& a, const TEntry& b) {
    return compare(*a.message, *b.message) < 0;
  });
}

// Computes each key once and sorts indices instead of entries, then moves the entries into that
// order: keys "b", "a", "c" give the order 1, 0, 2. The sort is stable, so articles with equal
// keys stay in the order they were added.
void TMessageContainer::SortBySubject() {
  std::vector<std::string> keys;
  std::vector<size_t> order(items_.size());
  keys.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    keys.push_back(SubjectKey(SubjectOf(items_[i])));
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&keys](size_t a, size_t b) { return AnsiCompareText(keys[a], keys[b]) < 0; });
  std::vector<TEntry> sorted;
  sorted.reserve(items_.size());
  for (size_t i : order) sorted.push_back(std::move(items_[i]));
  items_ = std::move(sorted);
}

std::string TMessageContainer::SubjectKey(const std::string& subject) {
  std::string key = Trim(subject);
  const size_t colon = key.find(':');
  // A colon at index 0 to 2 ends a prefix. "Re: Hello" has it at 2 and gives "Hello"; "Fwd: Hello"
  // has it at 3 and stays whole. Only one prefix goes, so "Re: Re: x" gives "Re: x".
  if (colon != std::string::npos && colon <= 2) key = Trim(std::string_view(key).substr(colon + 1));
  return key;
}

int TMessageContainer::CompareBySubject(TIpMessage& a, TIpMessage& b) {
  return AnsiCompareText(SubjectKey(a.Subject), SubjectKey(b.Subject));
}

void TMessageContainer::WriteTo(TStream& target) const {
  for (TEntry& entry : items_) {
    if (!entry.message) {
      // The count covers the article's bytes without this line: the text "abc" becomes "#! rnews
      // 3", a line feed and "abc", with nothing added after it.
      target.WriteString("#! rnews " + IntToStr(static_cast<int64_t>(entry.text.size())) + "\n");
      target.WriteBuffer(entry.text.data(), static_cast<int64_t>(entry.text.size()));
      continue;
    }
    TIpMessage& item = *entry.message;
    const int64_t size = item.GetSize();
    target.WriteString("#! rnews " + IntToStr(size) + "\n");
    // Earlier reading may have left the position anywhere. A short copy raises, because a reader
    // trusting the announced size would miss the next header.
    item.SetPosition(0);
    if (size > 0 && target.CopyFrom(item.MessageStream(), size) != size) {
      throw EWriteError("Writing the news batch failed");
    }
  }
}

// Leaves out the "#! rnews" lines, so a batch with articles takes more room on disk than this sum.
int64_t TMessageContainer::Bytes() const {
  int64_t total = 0;
  for (TEntry& entry : items_) {
    total += entry.message ? entry.message->GetSize() : static_cast<int64_t>(entry.text.size());
  }
  return total;
}

void TMessageContainer::SaveToFile(const std::string& file_name) {
  if (items_.empty()) return;
  const std::string temp_name = ChangeFileExt(file_name, ".tmp");
  {
    TFileStream file(temp_name, fmCreate);
    try {
      WriteTo(file);
    } catch (const EWriteError&) {
      // Raised again with the file name, which WriteTo cannot give because it knows only a stream.
      throw EWriteError("Writing \"" + temp_name + "\" failed");
    }
  }
  // The stream's block has ended, so the file is closed before it is renamed.
  if (!RenameFile(temp_name, file_name)) RaiseLastOSError("Renaming \"" + temp_name + "\" to \"" + file_name + "\"");
}
