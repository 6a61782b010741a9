// MIME benchmark program: decodes and re-encodes a message, decodes its base64
// attachment and takes its MD5, timing each step.
//   mime_bench.exe MESSAGE RESULTS ATTACHMENT-FILE
// RESULTS receives "name value" lines: the seconds of each step, the peak memory in
// bytes and checks of the results (re-encoding identical, attachment size and MD5).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "framework/streams.h"
#include "net/ip_utils.h"
#include "net/message.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

TIpMimeEntity* FindBase64(TIpMimeEntity& e) {
  if (e.ContentTransferEncoding == emBase64 && e.Parts().Count() == 0) return &e;
  for (int i = 0; i < e.Parts().Count(); ++i)
    if (TIpMimeEntity* found = FindBase64(*e.Parts()[i])) return found;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: mime_bench MESSAGE RESULTS ATTACHMENT-FILE\n");
    return 2;
  }
  std::string results;
  auto put = [&results](const char* name, const std::string& value) {
    results += std::string(name) + " " + value + "\n";
  };
  try {
    PROCESS_MEMORY_COUNTERS before{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &before, sizeof(before));

    TIpMailMessage msg;
    {
      TFileStream file(argv[1], fmOpenRead | fmShareDenyWrite);
      msg.MessageStream().CopyFrom(file, 0);
    }
    std::string original_md5;
    {
      // MD5 of the message as md5sum takes it of the file.
      TIpAnsiTextStream& stream = msg.MessageStream();
      stream.Seek(0, TSeekOrigin::soBeginning);
      double t0 = Seconds();
      TIpMD5Digest digest;
      IpUtils::MD5OfStream(stream, digest);
      put("md5_seconds", std::to_string(Seconds() - t0));
      original_md5 = IpUtils::MD5DigestToHex(digest);
      put("message_md5", original_md5);
      put("message_bytes", std::to_string(stream.Size()));
    }

    double t0 = Seconds();
    msg.DecodeMessage();
    double t1 = Seconds();
    msg.EncodeMessage();
    double t2 = Seconds();
    put("decode_seconds", std::to_string(t1 - t0));
    put("encode_seconds", std::to_string(t2 - t1));
    put("parse_encode_seconds", std::to_string(t2 - t0));

    TIpAnsiTextStream& encoded = msg.MessageStream();
    encoded.Seek(0, TSeekOrigin::soBeginning);
    TIpMD5Digest again;
    IpUtils::MD5OfStream(encoded, again);
    put("reencoded_identical", IpUtils::MD5DigestToHex(again) == original_md5 ? "yes" : "no");

    // A changed header: the whole text is written anew.
    msg.Subject = "changed";
    double t5 = Seconds();
    msg.EncodeMessage();
    put("encode_changed_seconds", std::to_string(Seconds() - t5));
    put("changed_bytes", std::to_string(msg.GetSize()));

    TIpMimeEntity* attachment = FindBase64(msg);
    if (attachment == nullptr) throw Exception("no base64 attachment");
    // Into a file, as attachment extraction does; then into memory.
    double tf = Seconds();
    attachment->DecodeBodyFile(argv[3]);
    put("base64_decode_file_seconds", std::to_string(Seconds() - tf));
    TMemoryStream data;
    double t3 = Seconds();
    attachment->DecodeBodyStream(data);
    double t4 = Seconds();
    put("base64_decode_seconds", std::to_string(t4 - t3));
    put("attachment_bytes", std::to_string(data.Size()));
    data.SetPosition(0);
    TIpMD5Digest attachment_digest;
    IpUtils::MD5OfStream(data, attachment_digest);
    put("attachment_md5", IpUtils::MD5DigestToHex(attachment_digest));

    PROCESS_MEMORY_COUNTERS after{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &after, sizeof(after));
    put("peak_working_set_bytes", std::to_string(after.PeakWorkingSetSize));
    put("baseline_working_set_bytes", std::to_string(before.WorkingSetSize));
    put("peak_pagefile_bytes", std::to_string(after.PeakPagefileUsage));
    put("baseline_pagefile_bytes", std::to_string(before.PagefileUsage));

    TFileStream out(argv[2], fmCreate);
    out.WriteString(results);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mime_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
