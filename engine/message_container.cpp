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
  items_.push_back(std::move(copy));
  return Count() - 1;
}

void TMessageContainer::Clear() { items_.clear(); }

TIpMessage& TMessageContainer::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  return *items_[static_cast<size_t>(index)];
}

void TMessageContainer::Sort(const TCompare& compare) {
  std::stable_sort(items_.begin(), items_.end(),
                   [&compare](const std::unique_ptr<TIpMessage>& a, const std::unique_ptr<TIpMessage>& b) {
                     return compare(*a, *b) < 0;
                   });
}

std::string TMessageContainer::SubjectKey(const std::string& subject) {
  std::string key = Trim(subject);
  const size_t colon = key.find(':');
  if (colon != std::string::npos && colon <= 2) key = Trim(std::string_view(key).substr(colon + 1));
  return key;
}

int TMessageContainer::CompareBySubject(TIpMessage& a, TIpMessage& b) {
  return AnsiCompareText(SubjectKey(a.Subject), SubjectKey(b.Subject));
}

void TMessageContainer::WriteTo(TStream& target) const {
  for (const auto& item : items_) {
    const int64_t size = item->GetSize();
    target.WriteString("#! rnews " + IntToStr(size) + "\n");
    item->SetPosition(0);
    if (size > 0 && target.CopyFrom(item->MessageStream(), size) != size) {
      throw EWriteError("Writing the news batch failed");
    }
  }
}

int64_t TMessageContainer::Bytes() const {
  int64_t total = 0;
  for (const auto& item : items_) total += item->GetSize();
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
      throw EWriteError("Writing \"" + temp_name + "\" failed");
    }
  }
  if (!RenameFile(temp_name, file_name)) RaiseLastOSError("Renaming \"" + temp_name + "\" to \"" + file_name + "\"");
}
