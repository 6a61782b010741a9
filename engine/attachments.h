// Attachment extraction: every part of a received mail or article that carries a file
// name is written into the box's extraction directory and its body replaced, inside the
// message, by a two-line German notice naming the file and the directory.
#pragma once

#include <string>
#include <string_view>

class TIpMimeEntity;
class TIpMessage;
class TParloxConfig;

// Extracts every attachment of a MIME message that has parts, when config.ExtractAttach
// is set; otherwise leaves the message untouched. An ExtractPath that is not an existing
// directory becomes the program directory (in memory only). A part whose body cannot be
// decoded stays in the message as it is. True when a part was replaced by its notice:
// only then does the message need encoding again. Raises on file errors; the part being
// extracted then stays as it was (parts before it may have been replaced).
bool ExtractAttachments(TIpMessage& message, TParloxConfig& config);

// Extracts one entity when it has a file name, then its child parts; true when a part was
// replaced.
bool ExtractPart(TIpMimeEntity& entity, TParloxConfig& config);

// True when the file holds exactly the entity's decoded body; a file that cannot be
// opened counts as different.
bool SameFileContent(const std::string& file_name, TIpMimeEntity& entity);

// The name an attachment is stored under: the file-name part only (no directory or drive),
// the characters <>:"|?* and control characters replaced by "_", trailing dots and blanks
// dropped, device names (CON, NUL, COM1, ...) prefixed with "_", and cut to a length that
// fits the directory. "", "." and ".." become "Anhang". Never leaves the directory.
std::string SafeAttachmentName(std::string_view name);
