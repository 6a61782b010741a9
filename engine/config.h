// One box's settings: the program's own "<box>.cfg" and CrossPoint's box file "<box>.bfg".
//
// Load reads "<box>.cfg" and then "<box>.bfg" (whose values win), each looked up beside
// the given name first and then in the parent of the program directory (the CrossPoint
// directory). SaveToFile writes the ".cfg" form. Both files are lines "key=value"; keys are
// compared in lower case and exactly (no blanks around them), values are kept as they
// stand. See config.cpp for the key table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TParloxConfig {
 public:
  TParloxConfig() = default;

  std::string FileName;   // full path of the ".cfg" file; set by Load and SaveToFile
  bool Modified = false;  // set by the editor; cleared by a successful SaveToFile

  std::string GlobalSpool;

  std::string Pop3Server;  // empty: no POP3 task
  int32_t Pop3Port = 110;
  std::string Pop3User;
  std::string Pop3Pass;
  std::string Pop3Spool;
  bool Pop3Auth = false;  // APOP
  std::string Pop3Envelope;
  int32_t Pop3Timeout = 30;  // seconds
  bool Pop3Keep = false;
  int32_t Pop3MaxLen = 0;  // 0 = no limit
  bool Pop3OnlyNew = false;

  std::string SmtpServer;  // empty: no SMTP task
  int32_t SmtpPort = 25;
  std::string SmtpUser;
  std::string SmtpPass;
  std::string SmtpEnvelope;
  std::string SmtpSpool;
  int32_t SmtpTimeout = 30;  // seconds; key "smpttimeout"
  bool SmtpAfterPop = false;

  std::string NntpServer;  // empty: no NNTP task
  int32_t NntpPort = 119;
  std::string NntpUser;
  std::string NntpPass;
  std::string NntpSpool;
  int32_t NntpDupeSize = 0;           // capacity asked of the run's duplicate database; 0 = no check
  std::string NntpDupeType = "CRC";   // "CRC", "MD5" or "MsgID"
  int32_t NntpTimeout = 30;           // seconds
  bool NntpPosting = true;
  uint32_t NntpNewMax = 2500;
  int32_t NntpArtClAnz = 20;
  int32_t NntpSort = 0;  // 1 = sort news batches by subject
  // At least 1 after Load; use NntpThreadLimit() where a value set in memory may be lower.
  int32_t NntpMaxThreads = 15;

  bool DialOnStart = false;
  bool DialAskBefore = false;
  bool DialUseConnection = false;
  std::string DialName;
  bool HangupOnExit = false;
  bool HangupAskBefore = false;

  bool ExtractAttach = false;
  std::string ExtractPath;

  int32_t RunningNntpSessions = 0;  // kept by the NNTP sessions; never stored

  // Every field to its default (FileName and Modified included).
  void Clear();

  // Clear, then read "<name>.cfg" and, when also_bfg, "<name>.bfg". Never raises: a failure
  // is reported through the config error handler with "Fehler beim Lesen der Konfiguration: "
  // + message, and the fields keep what was read until then. Returns false after a failure.
  bool Load(const std::string& name, bool also_bfg);

  // Reads one file of either kind into the fields (later lines win, unknown keys ignored),
  // then applies the spool rule by the file's extension. Raises on failure (unreadable file,
  // a negative "nntpnewmax").
  void Parse(const std::string& file_name);

  // Writes the ".cfg" form (header line, then key=value lines, CR LF), replacing the file
  // safely; sets FileName, and clears Modified only after the write succeeded. Raises when
  // the file cannot be written.
  void SaveToFile(const std::string& file_name);
  void Save() { SaveToFile(FileName); }

  // The NNTP session limit the run may use: NntpMaxThreads, but never below 1.
  int32_t NntpThreadLimit() const { return NntpMaxThreads < 1 ? 1 : NntpMaxThreads; }
};

// Where Load looks for a box's file: `name` with the extension `ext` (".cfg" or ".bfg") when
// that file exists, else the same file name in the parent of the program directory (the
// CrossPoint directory).
std::string FindBoxFile(const std::string& name, const std::string& ext);

// The text of the header line of a ".cfg" file.
inline constexpr const char* kConfigFileHeader = "### Parlox Configuration File ###";

// Receives the load error text of TParloxConfig::Load. The default shows a message box;
// batch runs and tests install their own. Returns the handler it replaces.
using TConfigErrorHandler = std::function<void(const std::string& text)>;
TConfigErrorHandler SetConfigErrorHandler(TConfigErrorHandler handler);
