// What the set-up wizard writes for a CrossPoint box: the program's configuration
// "<box>.cfg" and the box file's client or PPP settings, so that CrossPoint calls the
// program for the box.
#pragma once

#include <string>
#include <vector>

// A mail provider the wizard knows by the domain of the mail address.
struct TProviderPreset {
  const char* Domain;
  const char* Pop3Server;
  const char* SmtpServer;
  const char* NntpServer;  // empty: not set
  enum TUserRule { kWholeAddress, kLocalPart, kNoUser } User;
};

// The three presets, by index.
const std::vector<TProviderPreset>& ProviderPresets();
// The index of the preset whose domain is the text after the first "@" of the address
// (compared in lower case); -1 when none is.
int RecognisePreset(const std::string& mail_address);

// The name of the box's spool directory: the digits, letters A-Z, a-z and "_" of the
// mail address, in order, and of these the last 8.
std::string BoxDirectoryName(const std::string& mail_address);

// The account a box is set up for.
struct TWizardAccount {
  std::string CrosspointDir;  // CrossPoint's directory
  std::string MailAddress;
  std::string Password;
  std::string BoxFile;  // the box file chosen, full path
  std::string Pop3User;
  std::string Pop3Server;
  std::string SmtpServer;
  std::string NntpServer;
};

// The account with the values of a preset for its address.
TWizardAccount WithPreset(TWizardAccount account, const TProviderPreset& preset);

struct TWizardResult {
  std::string ConfigFile;  // the configuration written
  bool ClientMode = false;
  std::string Spool;  // the box's spool directory
  // Keys the box file lacks: a box file is only changed in place, so these were not set.
  std::vector<std::string> MissingKeys;
  // Why the spool directory could not be made; empty when it exists.
  std::string SpoolError;
};

// Writes "<box>.cfg" (in CrossPoint's "Parlox\" directory for a box in client mode, else
// in CrossPoint's directory) and updates the box file: in client mode Client-Mode,
// Client-Path, Client-Exec, the mail and news servers, Username, Domain, Pointname and
// more; in PPP mode the PPP_* keys and the servers. Creates the program and spool
// directories. Every other line of the box file stays as it was; both files are
// replaced whole or not at all. Raises when a file cannot be read or written.
TWizardResult WriteBoxSetup(const TWizardAccount& account);
