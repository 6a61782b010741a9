/*
 * Reads and writes the box configuration as "key=value" lines. Load resets the object, finds the
 * .cfg and optionally the .bfg file, and passes each existing one to Parse, which sends its lines
 * to ApplyLine and then settles the spool directories. ApplyLine looks the key up in kKeys, whose
 * entries tie a key to a field through a member pointer, so both file types share one reader.
 * SaveToFile writes only the program's own keys, in mixed case, which the reader lowers again. A
 * key added to one side must be added to the other to survive a save and load.
 */
#include "engine/config.h"

#include <windows.h>

#include <array>
#include <string_view>
#include <utility>

#include "engine/program_dir.h"
#include "engine/words.h"
#include "framework/application.h"
#include "framework/checked.h"
#include "framework/file_replace.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/strings.h"

namespace {

using StringField = std::string TParloxConfig::*;
using IntField = int32_t TParloxConfig::*;
using UIntField = uint32_t TParloxConfig::*;
using BoolField = bool TParloxConfig::*;

enum class Kind { kString, kInt, kUInt, kBool };

// One row of kKeys. kind tells which of the four member pointers is set; the others stay null, so
// a pointer may be used only after kind was checked.
struct KeyEntry {
  std::string_view key;  // lower case, as it is compared
  Kind kind;
  StringField text = nullptr;
  IntField number = nullptr;
  UIntField unsigned_number = nullptr;
  BoolField flag = nullptr;
  int32_t fallback = 0;  // for numbers that are not numbers
};

constexpr KeyEntry Text(std::string_view key, StringField f) { return {key, Kind::kString, f}; }
// The fallback is given per key because it replaces unreadable text: "Pop3Port=abc" gives 110,
// "NntpSort=abc" gives 0.
constexpr KeyEntry Number(std::string_view key, IntField f, int32_t fallback) {
  return {key, Kind::kInt, nullptr, f, nullptr, nullptr, fallback};
}
constexpr KeyEntry Unsigned(std::string_view key, UIntField f) {
  return {key, Kind::kUInt, nullptr, nullptr, f, nullptr, 0};
}
constexpr KeyEntry Flag(std::string_view key, BoolField f) {
  return {key, Kind::kBool, nullptr, nullptr, nullptr, f, 0};
}

using C = TParloxConfig;

// The keys of both files, in the order they are tested. The "client-..." and
// "ppp_uuz_spool" keys are CrossPoint's names in its box file.
const std::array<KeyEntry, 58> kKeys = {{
    Text("globalspool", &C::GlobalSpool),
    Text("pop3server", &C::Pop3Server),
    Number("pop3port", &C::Pop3Port, 110),
    Text("pop3user", &C::Pop3User),
    Text("pop3pass", &C::Pop3Pass),
    Text("pop3spool", &C::Pop3Spool),
    Flag("pop3auth", &C::Pop3Auth),
    Text("pop3envelope", &C::Pop3Envelope),
    Number("pop3timeout", &C::Pop3Timeout, 30),
    Flag("pop3keep", &C::Pop3Keep),
    Number("pop3maxlen", &C::Pop3MaxLen, 0),
    Flag("pop3onlynew", &C::Pop3OnlyNew),
    Text("smtpserver", &C::SmtpServer),
    Number("smtpport", &C::SmtpPort, 25),
    Text("smtpuser", &C::SmtpUser),
    Text("smtppass", &C::SmtpPass),
    Text("smtpenvelope", &C::SmtpEnvelope),
    Text("smtpspool", &C::SmtpSpool),
    Number("smpttimeout", &C::SmtpTimeout, 30),  // spelled so in every existing file
    Flag("smtpafterpop", &C::SmtpAfterPop),
    Text("nntpserver", &C::NntpServer),
    Number("nntpport", &C::NntpPort, 119),
    Text("nntpuser", &C::NntpUser),
    Text("nntppass", &C::NntpPass),
    Text("nntpspool", &C::NntpSpool),
    Number("nntpdupesize", &C::NntpDupeSize, 0),
    Text("nntpdupetype", &C::NntpDupeType),
    Number("nntptimeout", &C::NntpTimeout, 30),
    Flag("nntpposting", &C::NntpPosting),
    Unsigned("nntpnewmax", &C::NntpNewMax),
    Number("nntpartclanz", &C::NntpArtClAnz, 20),
    Number("nntpsort", &C::NntpSort, 0),
    Number("nntpmaxthreads", &C::NntpMaxThreads, 15),
    Flag("dialonstart", &C::DialOnStart),
    Flag("dialaskbefore", &C::DialAskBefore),
    Flag("dialuseconnection", &C::DialUseConnection),
    Text("dialname", &C::DialName),
    Flag("hanguponexit", &C::HangupOnExit),
    Flag("hangupaskbefore", &C::HangupAskBefore),
    Flag("extractattach", &C::ExtractAttach),
    Text("extractpath", &C::ExtractPath),
    Text("ppp_uuz_spool", &C::GlobalSpool),
    Text("client-spool", &C::GlobalSpool),
    Text("client-dialup", &C::DialName),
    Text("client-mailinserver", &C::Pop3Server),
    Text("client-mailinenv", &C::Pop3Envelope),
    Text("client-mailinuser", &C::Pop3User),
    Text("client-mailinpassword", &C::Pop3Pass),
    Number("client-mailinport", &C::Pop3Port, 110),
    Text("client-mailoutserver", &C::SmtpServer),
    Text("client-mailoutenvelope", &C::SmtpEnvelope),
    Text("client-mailoutuser", &C::SmtpUser),
    Text("client-mailoutpassword", &C::SmtpPass),
    Number("client-mailoutport", &C::SmtpPort, 25),
    Text("client-newsserver", &C::NntpServer),
    Text("client-newsuser", &C::NntpUser),
    Text("client-newspassword", &C::NntpPass),
    Number("client-newsport", &C::NntpPort, 119),
}};

// The match is exact and case-sensitive, so "Enabled" and "1" read as false, just like "disabled".
bool ParseFlag(const std::string& value) { return value == "enabled" || value == "j" || value == "y"; }

// A decimal number (an optional sign and digits, blanks around them) that fits 32 bits;
// "$1F" and "0x1F" are no numbers here.
bool ReadDecimal(const std::string& value, int32_t& number) {
  const std::string text = Trim(value);
  // Index of the first digit: 1 after a sign, otherwise 0. When it equals the length, the text was
  // empty or a lone sign.
  const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (digits == text.size()) return false;
  for (size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // The scan above accepts any number of digits, so the range is decided here; a number that is
  // too large makes the caller use its fallback.
  return TryStrToInt(text, number);
}

void ApplyLine(TParloxConfig& config, const std::string& line) {
  // Only the first "=" separates, so a value may contain more of them: "Pop3Pass=a=b" stores
  // "a=b".
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return;  // the header line and other text
  // The key is lowered but not trimmed, so "Pop3Port =110" matches no entry.
  const std::string key = LowerCase(std::string_view(line).substr(0, equals));
  const std::string value = line.substr(equals + 1);
  // The first matching entry ends the search; a key without an entry is ignored, so lines unknown
  // to the table do no harm to the load.
  for (const KeyEntry& entry : kKeys) {
    if (entry.key != key) continue;
    switch (entry.kind) {
      case Kind::kString:
        config.*entry.text = value;
        break;
      case Kind::kBool:
        config.*entry.flag = ParseFlag(value);
        break;
      case Kind::kInt: {
        int32_t number = 0;
        // Unreadable text does not fail the load; it overwrites the field with the fallback, even
        // if an earlier line had set it.
        config.*entry.number = ReadDecimal(value, number) ? number : entry.fallback;
        break;
      }
      case Kind::kUInt: {
        int32_t number = 0;
        // A negative value does not fit the field: the range error ends the load.
        config.*entry.unsigned_number = ReadDecimal(value, number) ? checked::Cast<uint32_t>(number) : 0;
        break;
      }
    }
    return;
  }
}

// Everything of the program directory before its last word: the CrossPoint directory.
std::string FallbackDirectory() {
  const std::string dir = ProgramDir();
  int position = 0;
  // For "C:\XP\PARLOX\" the last word is "PARLOX", starting at position 7 counted from 1, so the
  // first 6 characters, "C:\XP\", remain. The kept backslash lets LookUp append a file name
  // directly.
  if (!FindWordPosition(CountWords(dir, "\\"), dir, "\\", position)) return dir;
  return CopyMid(dir, 1, position - 1);
}

// file_name when it exists, else the fallback directory + its name part.
std::string LookUp(const std::string& file_name, const std::string& fallback_dir) {
  if (FileExists(file_name)) return file_name;
  // This path is returned without a test that it exists, so Load checks with FileExists before
  // parsing.
  return fallback_dir + ExtractFileName(file_name);
}

void ShowConfigError(const std::string& text) {
  // Application may still be null when a configuration is loaded, hence the fixed caption.
  const std::string caption = Application ? Application->Title : std::string("Parlox");
  ::MessageBoxW(nullptr, ToWide(text).c_str(), ToWide(caption).c_str(), MB_OK | MB_ICONERROR);
}

// Holds the handler in a function-local static, built on first use. Returning a reference lets
// SetConfigErrorHandler exchange it in place.
TConfigErrorHandler& ErrorHandler() {
  static TConfigErrorHandler handler = ShowConfigError;
  return handler;
}

// ParseFlag must be able to read these words back; it knows "enabled" and takes "disabled" as
// false like other text.
const char* BoolText(bool value) { return value ? "enabled" : "disabled"; }

}  // namespace

std::string FindBoxFile(const std::string& name, const std::string& ext) {
  return LookUp(ChangeFileExt(name, ext), FallbackDirectory());
}

TConfigErrorHandler SetConfigErrorHandler(TConfigErrorHandler handler) {
  // Returns the previous handler so that a caller can put it back later; an empty one restores the
  // message box.
  return std::exchange(ErrorHandler(), handler ? std::move(handler) : TConfigErrorHandler(ShowConfigError));
}

// Assigning a new object resets the file name as well as the settings, so Load must set FileName
// after this call.
void TParloxConfig::Clear() { *this = TParloxConfig(); }

bool TParloxConfig::Load(const std::string& name, bool also_bfg) {
  // Without the reset, keys absent from the new files would keep the values of the box loaded
  // before. Missing files are no error: the defaults stay and the result is true.
  Clear();
  try {
    FileName = FindBoxFile(name, ".cfg");
    if (FileExists(FileName)) Parse(FileName);
    // The box file is read second, so its "client-..." keys override what the .cfg file set for
    // the same fields.
    if (also_bfg) {
      const std::string box_file = FindBoxFile(name, ".bfg");
      if (FileExists(box_file)) Parse(box_file);
    }
    return true;
  } catch (const std::exception& e) {
    // The fields set before the error keep their values, so after false the object may be half
    // loaded.
    ErrorHandler()(std::string("Fehler beim Lesen der Konfiguration: ") + e.what());
    return false;
  }
}

void TParloxConfig::Parse(const std::string& file_name) {
  TStringList lines;
  lines.LoadFromFile(file_name);
  // Lines are applied in file order, so the last of several lines for one field wins.
  for (int i = 0; i < lines.Count(); ++i) ApplyLine(*this, lines[i]);
  if (NntpMaxThreads < 1) NntpMaxThreads = 1;  // 0 would keep every slice of the box queued

  // The comparison is case-sensitive and relies on Load passing the lower-case ".cfg" to
  // FindBoxFile.
  if (ExtractFileExt(file_name) == ".cfg") {
    if (Pop3Spool.empty()) Pop3Spool = GlobalSpool;
    if (SmtpSpool.empty()) SmtpSpool = GlobalSpool;
    if (NntpSpool.empty()) NntpSpool = GlobalSpool;
  } else {  // CrossPoint's box file: its spool directory is the one for everything
    // If the .cfg file set GlobalSpool to A and Pop3Spool to B, Pop3Spool is B after it. A box
    // file with "client-spool=C" then makes all three C; without a spool key it makes them A.
    Pop3Spool = GlobalSpool;
    SmtpSpool = GlobalSpool;
    NntpSpool = GlobalSpool;
  }
}

// Builds the whole text in memory first and replaces the file in one call at the end.
void TParloxConfig::SaveToFile(const std::string& file_name) {
  FileName = file_name;
  std::string text;
  auto line = [&text](std::string_view key, std::string_view value) {
    text.append(key).append("=").append(value).append("\r\n");
  };
  text.append(kConfigFileHeader).append("\r\n");
  line("GlobalSpool", GlobalSpool);
  line("Pop3Server", Pop3Server);
  line("Pop3Port", IntToStr(Pop3Port));
  line("Pop3User", Pop3User);
  line("Pop3Pass", Pop3Pass);
  // Parse has filled an empty spool from GlobalSpool, so after a load the inherited directory is
  // written as a value of its own. Changing only GlobalSpool in the saved file then no longer
  // moves it.
  line("Pop3Spool", Pop3Spool);
  line("Pop3Auth", BoolText(Pop3Auth));
  line("Pop3Envelope", Pop3Envelope);
  line("Pop3Timeout", IntToStr(Pop3Timeout));
  line("Pop3Keep", BoolText(Pop3Keep));
  line("Pop3MaxLen", IntToStr(Pop3MaxLen));
  line("Pop3OnlyNew", BoolText(Pop3OnlyNew));
  line("SmtpServer", SmtpServer);
  line("SmtpPort", IntToStr(SmtpPort));
  line("SmtpUser", SmtpUser);
  line("SmtpPass", SmtpPass);
  line("SmtpEnvelope", SmtpEnvelope);
  line("SmtpSpool", SmtpSpool);
  line("SmptTimeout", IntToStr(SmtpTimeout));  // the spelling the reader knows
  line("SmtpAfterPop", BoolText(SmtpAfterPop));
  line("NntpServer", NntpServer);
  line("NntpPort", IntToStr(NntpPort));
  line("NntpUser", NntpUser);
  line("NntpPass", NntpPass);
  line("NntpSpool", NntpSpool);
  line("NntpDupeSize", IntToStr(NntpDupeSize));
  line("NntpDupeType", NntpDupeType);
  line("NntpTimeout", IntToStr(NntpTimeout));
  line("NntpPosting", BoolText(NntpPosting));
  line("NntpNewMax", UIntToStr(NntpNewMax));
  line("NntpArtClAnz", IntToStr(NntpArtClAnz));
  line("NntpSort", IntToStr(NntpSort));
  line("NntpMaxThreads", IntToStr(NntpThreadLimit()));
  line("DialOnStart", BoolText(DialOnStart));
  line("DialAskBefore", BoolText(DialAskBefore));
  line("DialUseConnection", BoolText(DialUseConnection));
  line("DialName", DialName);
  line("HangupOnExit", BoolText(HangupOnExit));
  line("HangupAskBefore", BoolText(HangupAskBefore));
  line("ExtractAttach", BoolText(ExtractAttach));
  line("ExtractPath", ExtractPath);
  ReplaceFileContents(file_name, text);
  // Cleared only after the replacement has returned, so an exception there leaves the changes
  // marked as unsaved.
  Modified = false;
}
