// Spool files: the names "m<N>.msg", the writer of incoming mail in envelope form and the
// reader of outgoing mail files "M*.OUT".
//
// Incoming mail (one file per message):
//   HELO <host>
//   RCPT TO:<<envelope>>
//   DATA
//   <the message as its message stream holds it, CR LF line ends, no final "." line>
//
// A spool file is written under ".tmp", flushed to the disk and only then renamed to its
// ".msg" name: a reader never sees a half-written file, and a mail that is deleted on the
// server afterwards is on stable storage first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/exceptions.h"

class TIpMessage;
class TStream;

// A malformed outgoing mail file (the file is kept).
PARLOX_DECLARE_EXCEPTION(EOutgoingFileError, Exception);

// The next candidate number of spool names; 0 at program start, never reset.
extern int32_t SpoolFileCounter;

// dir + name, with a "\" between them when dir does not end in one; an empty dir leaves
// the name relative to the current directory (never the root of a drive).
std::string SpoolPath(const std::string& dir, const std::string& name);

// The name (without directory) of the first free "m<N>.msg" in dir at or above
// SpoolFileCounter; the counter then points past it.
std::string NextSpoolFileName(const std::string& dir);

// The next candidate spool path in dir, dir + "m<SpoolFileCounter>.msg", not looked up;
// the counter moves past it.
std::string TakeSpoolPath(const std::string& dir);
// Whether a rename failed with this error because its target name exists.
bool RenameRefusedAsTaken(unsigned long error);
// Renames the file temp to path or, when that name is taken, to the next free candidate
// (TakeSpoolPath); returns the name given. Raises on any other failure (temp is left).
std::string MoveToSpoolName(const std::string& dir, const std::string& temp, std::string path);
// Deletes a file, silently when that fails.
void RemoveQuietly(const std::string& file_name) noexcept;

// The spool files this program is writing under a name of their own (".tmp", ".part"),
// whatever the spelling of their path; cleaning up after earlier runs leaves them alone.
// GUI thread only.
void MarkBeingWritten(const std::string& path);
void UnmarkBeingWritten(const std::string& path) noexcept;
bool BeingWritten(const std::string& path);

// Writes a spool file in dir: `write` fills the stream of "<name>.tmp", which is then
// flushed to the disk, closed and renamed to the first free "m<N>.msg" at or above
// SpoolFileCounter (a name that is taken, also one taken meanwhile, is skipped). Returns the full path written. On failure the
// ".tmp" file is removed and the error raised; no ".msg" file is left half-written.
std::string SaveSpoolFile(const std::string& dir, const std::function<void(TStream&)>& write);

// The three envelope lines of an incoming-mail spool file.
std::string EnvelopeHeader(const std::string& helo_host, const std::string& envelope);
// Encodes the message and writes it as an incoming-mail spool file to the stream.
void WriteEnvelope(TIpMessage& message, TStream& target, const std::string& helo_host,
                   const std::string& envelope);
// A writing to run later, on any thread, of a received message as an incoming-mail spool
// file: its message stream as it stands (the bytes the server sent; encode the message
// first when it was changed). It holds the text it writes (shared with the message, not
// copied) and nothing else of the message. bytes: its size.
std::function<void(TStream&)> EnvelopeWriter(TIpMessage& message, const std::string& helo_host,
                                             const std::string& envelope, size_t& bytes);
// The same into a file of that name (created or truncated), flushed to the disk.
void WriteEnvelopeFile(TIpMessage& message, const std::string& file_name, const std::string& helo_host,
                       const std::string& envelope);

// An outgoing file ("M*.OUT", "N*.OUT") that could not be deleted once the server took it
// would go out again with every run: the error text, naming the file and why, that keeps
// it unsent; empty when it can be deleted.
std::string UndeletableOutgoingFile(const std::string& file_name);

// Loads an outgoing mail file into message. A first line beginning "from " (any case)
// means the message starts at line 1 and recipient and HELO argument are empty; otherwise
// the HELO argument follows the first blank of line 0, the recipient the first ":" of
// line 2, and the message starts at line 4. The last two lines of the file are never part
// of the message. Raises EOutgoingFileError for a file too short for its form; decoding
// errors of the message are swallowed.
void ReadOutgoingFile(TIpMessage& message, const std::string& file_name, std::string& recipient,
                      std::string& helo_argument);
