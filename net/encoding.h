// The transfer-encoding coders. Encoders read the source from its position (BinHex
// from its start) and append text lines to the entity's Body; decoders read the Body
// from its start and append the bytes to the target. Each reports progress through
// the entity's DoProgress and stops early, without error, when the handler aborts.
// Damaged input raises EIpBaseException with the coder's message; the target then
// holds what was decoded before the fault.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/streams.h"
#include "net/mime_entity.h"

namespace IpMsg {

// Text lines copied as they are, each written with CR LF.
void EncodeCopy(TIpMimeEntity& entity, TStream& source);
void DecodeCopy(TIpMimeEntity& entity, TStream& target);
// The body's bytes unchanged.
void DecodeBinary(TIpMimeEntity& entity, TStream& target);

// Base64 (RFC 2045): lines of 76 characters. Decoding ignores characters outside the
// alphabet, takes lines of any length and groups that run across line ends, and
// stops at a "--" line, an "end" line or after padding.
void EncodeBase64(TIpMimeEntity& entity, TStream& source);
void DecodeBase64(TIpMimeEntity& entity, TStream& target);

// Quoted-printable (RFC 2045) for text whose line breaks are CR LF (a lone CR or LF is
// taken as a line break too). Decoding keeps every byte it cannot interpret.
void EncodeQuoted(TIpMimeEntity& entity, TStream& source);
void DecodeQuoted(TIpMimeEntity& entity, TStream& target);

// uuencode with "begin 600 <name>", 45-byte lines, "`" and "end".
void EncodeUU(TIpMimeEntity& entity, TStream& source, const std::string& file_name);
void DecodeUU(TIpMimeEntity& entity, TStream& target);

// BinHex 4.0 with its run-length step and CRCs (data fork only).
void EncodeBinHex(TIpMimeEntity& entity, TStream& source, const std::string& file_name);
void DecodeBinHex(TIpMimeEntity& entity, TStream& target);

// Three bytes to four characters of Alphabet, lines of 76 characters; Delim (when not
// '\0') opens and closes the output, Pad (when not '\0') fills a last short group.
void Encode6Bit(TIpMimeEntity& entity, TStream& source, TIpAnsiTextStream& target, char delim, char pad,
                std::string_view alphabet);
// The BinHex CRC (CCITT $1021, start 0) of the stream's bytes From up to (not
// including) To. Raises "Invalid stream offset" when either lies beyond the size.
uint16_t BinHexCRC(TStream& stream, int64_t from, int64_t to);
uint16_t BinHexCRC(const void* data, size_t length, uint16_t crc = 0);
uint32_t SwapBytes32(uint32_t value);
// S base64-encoded on one line, "=" padded.
std::string Base64EncodeString(std::string_view s);

extern const char kBase64Alphabet[];
extern const char kBinHexAlphabet[];

}  // namespace IpMsg
