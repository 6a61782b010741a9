// The fingerprints of an article: the duplicate databases' link to the MIME model.
#include "engine/dupecheck.h"

#include "framework/streams.h"
#include "net/md5.h"
#include "net/message.h"

namespace {

// The article's canonical text, as the databases fingerprint it.
std::string CanonicalText(TIpMessage& article) {
  TMemoryStream text;
  article.EncodeCanonical(text);
  return text.DataString();
}

}  // namespace

bool TCRCDupecheck::IsDupe(TIpMessage& article) {
  if (MaxEntries <= 0) return false;
  return IsDupeFingerprint(Fingerprint(CanonicalText(article)));
}

TMD5Digest TMD5Dupecheck::Fingerprint(std::string_view canonical_text) {
  TIpMD5Context context;
  IpUtils::MD5Init(context);
  IpUtils::MD5Update(context, canonical_text.data(), static_cast<int64_t>(canonical_text.size()));
  TIpMD5Digest digest;
  IpUtils::MD5Final(digest, context);
  return digest;
}

bool TMD5Dupecheck::IsDupe(TIpMessage& article) {
  if (MaxEntries <= 0) return false;
  return IsDupeFingerprint(Fingerprint(CanonicalText(article)));
}

bool TMIDDupecheck::IsDupe(TIpMessage& article) { return IsDupeMessageID(article.MessageID); }
