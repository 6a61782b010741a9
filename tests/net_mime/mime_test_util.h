// Building and reading messages in the MIME tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/streams.h"
#include "net/message.h"

namespace test {

// A string list written in place: StringListOf{"a", "b"}.
class StringListOf : public TStringList {
 public:
  StringListOf(std::initializer_list<const char*> lines) {
    for (const char* line : lines) Add(line);
  }
};

inline std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> v;
  for (int i = 0; i < list.Count(); ++i) v.push_back(list[i]);
  return v;
}

// Puts Text into the message stream and decodes it (decoding errors propagate).
inline void Decode(TIpMessage& msg, std::string_view text) {
  msg.ClearMessage();
  msg.MessageStream().WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  msg.DecodeMessage();
}

// The message stream's bytes.
inline std::string StreamText(TIpMessage& msg) {
  TIpAnsiTextStream& s = msg.MessageStream();
  int64_t keep = s.Position();
  s.Seek(0, TSeekOrigin::soBeginning);
  std::string text(static_cast<size_t>(s.Size()), '\0');
  if (!text.empty()) s.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  s.Seek(keep, TSeekOrigin::soBeginning);
  return text;
}

inline std::string Encoded(TIpMessage& msg) {
  msg.EncodeMessage();
  return StreamText(msg);
}

inline std::string Canonical(TIpMessage& msg) {
  TStringStream out;
  msg.EncodeCanonical(out);
  return out.DataString();
}

inline std::string BodyText(TIpMimeEntity& entity) { return std::string(entity.BodyBytes()); }

inline std::string Decoded(TIpMimeEntity& entity) {
  TStringStream out;
  entity.DecodeBodyStream(out);
  return out.DataString();
}

}  // namespace test
