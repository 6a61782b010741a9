#include "html/png_inflate.h"

#include <zlib.h>

#include "framework/checked.h"

namespace {

class InflateStream {
 public:
  InflateStream() {
    int result = inflateInit(&stream_);
    if (result != Z_OK) Raise(result);
  }
  ~InflateStream() { inflateEnd(&stream_); }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;

  z_stream& get() { return stream_; }
  [[noreturn]] void Raise(int result) const { throw EZDecompressionError(stream_.msg ? stream_.msg : zError(result)); }

 private:
  z_stream stream_{};
};

}  // namespace

size_t InflateAtOnce(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size) {
  InflateStream inflater;
  z_stream& z = inflater.get();
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = checked::Cast<uInt>(in_size);
  z.next_out = out;
  z.avail_out = checked::Cast<uInt>(out_size);
  int result = inflate(&z, Z_FINISH);
  // A full output buffer ends the work: what would follow is not needed.
  if (result == Z_STREAM_END || ((result == Z_OK || result == Z_BUF_ERROR) && z.avail_out == 0))
    return out_size - z.avail_out;
  inflater.Raise(result);
}
