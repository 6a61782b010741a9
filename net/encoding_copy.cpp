/*
 * Moves text or raw bytes between a stream and an entity's body without a transfer encoding. The
 * text coders work line by line, report progress as they go and stop when the handler aborts; the
 * binary one writes the body in one piece.
 */
#include "net/encoding.h"

#include <cstring>
#include <vector>

#include "net/mime_internal.h"

namespace IpMsg {

void EncodeCopy(TIpMimeEntity& entity, TStream& source) {
  TIpAnsiTextStream& body = entity.Body();
  const int64_t size = source.Size();
  std::vector<char> chunk(64 * 1024);
  std::string line;
  bool abort = false;
  // Lines end at LF; a CR before the LF belongs to the line end, a lone CR is text.
  for (;;) {
    int64_t got = source.Read(chunk.data(), static_cast<int64_t>(chunk.size()));
    if (got <= 0) break;
    const char* p = chunk.data();
    const char* end = p + got;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (lf == nullptr) {
        // The line goes on in the next piece. A CR left last here is still removed when that piece
        // opens with LF.
        line.append(p, end);
        break;
      }
      line.append(p, lf);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      body.WriteLine(line);
      line.clear();
      p = lf + 1;
      entity.DoProgress(source.Position() - (end - p), size, abort);
      if (abort) return;
    }
  }
  // A last line without LF still gets a line end; a source ending in LF adds no empty line.
  if (!line.empty()) body.WriteLine(line);
  entity.DoProgress(size, size, abort);
}

void DecodeCopy(TIpMimeEntity& entity, TStream& target) {
  std::string_view text = entity.BodyBytes();
  IpMsgInternal::MimeSink sink(&target);
  bool abort = false;
  size_t pos = 0;
  while (pos < text.size() && !abort) {
    size_t lf = text.find('\n', pos);
    size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
    sink.CanonicalLines(text.substr(pos, next - pos));
    pos = next;
    entity.DoProgress(static_cast<int64_t>(pos), static_cast<int64_t>(text.size()), abort);
  }
  entity.Body().Seek(0, TSeekOrigin::soBeginning);
}

void DecodeBinary(TIpMimeEntity& entity, TStream& target) {
  std::string_view bytes = entity.BodyBytes();
  if (!bytes.empty()) target.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  bool abort = false;
  // Nothing is left to stop, so the abort answer is not used.
  entity.DoProgress(static_cast<int64_t>(bytes.size()), static_cast<int64_t>(bytes.size()), abort);
}

}  // namespace IpMsg
