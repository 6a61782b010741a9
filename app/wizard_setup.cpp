/*
 * Turns a mail account into the two files CrossPoint needs to run the program for a box.
 * RecognisePreset finds a provider by the address, WithPreset copies that provider's values into
 * the account, and WriteBoxSetup takes the finished account. It reads the box file to choose
 * between client and PPP mode, saves the configuration first and the changed box file last. The
 * preset list is the one thing the functions share, and it stays constant.
 */
#include "app/wizard_setup.h"

#include "engine/config.h"
#include "engine/config_file.h"
#include "engine/words.h"
#include "framework/files.h"
#include "framework/strings.h"

// Built on the first call and kept, so the reference stays valid. The order matters:
// RecognisePreset returns positions in this list.
const std::vector<TProviderPreset>& ProviderPresets() {
  static const std::vector<TProviderPreset> presets = {
      {"gmx.de", "pop.gmx.net", "mail.gmx.net", "", TProviderPreset::kWholeAddress},
      {"web.de", "pop3.web.de", "smtp.web.de", "", TProviderPreset::kLocalPart},
      {"t-online.de", "popmail.t-online.de", "mailto.t-online.de", "news.t-online.de", TProviderPreset::kNoUser},
  };
  return presets;
}

int RecognisePreset(const std::string& mail_address) {
  const size_t at = mail_address.find('@');
  if (at == std::string::npos) return -1;
  const std::string domain = LowerCase(mail_address.substr(at + 1));
  const auto& presets = ProviderPresets();
  for (size_t i = 0; i < presets.size(); ++i) {
    // The whole domain must match; a subdomain of a listed provider is not recognised.
    if (domain == presets[i].Domain) return static_cast<int>(i);
  }
  return -1;
}

std::string BoxDirectoryName(const std::string& mail_address) {
  std::string name;
  for (char c : mail_address) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') name += c;
  }
  // User_1 at web.de leaves User_1webde, 11 characters, of which the last 8 are r_1webde.
  return name.size() > 8 ? name.substr(name.size() - 8) : name;
}

TWizardAccount WithPreset(TWizardAccount account, const TProviderPreset& preset) {
  switch (preset.User) {
    case TProviderPreset::kWholeAddress:
      account.Pop3User = account.MailAddress;
      break;
    case TProviderPreset::kLocalPart:
      // Without an "@" find returns npos, and substr then yields the whole address.
      account.Pop3User = account.MailAddress.substr(0, account.MailAddress.find('@'));
      break;
    case TProviderPreset::kNoUser:
      account.Pop3User.clear();
      break;
  }
  account.Pop3Server = preset.Pop3Server;
  account.SmtpServer = preset.SmtpServer;
  // An empty preset value overwrites too, so a news server entered before is cleared.
  account.NntpServer = preset.NntpServer;
  return account;
}

namespace {

// Writes values into the box file in order, noting the keys it lacks.
class TBoxWriter {
 public:
  // Holds references, so the box file and the key list must outlive the writer.
  TBoxWriter(TConfigFile& box, std::vector<std::string>& missing) : box_(box), missing_(missing) {}
  void operator()(const std::string& key, const std::string& value) {
    if (!box_.WriteValue(key, value)) missing_.push_back(key);
  }

 private:
  TConfigFile& box_;
  std::vector<std::string>& missing_;
};

}  // namespace

TWizardResult WriteBoxSetup(const TWizardAccount& account) {
  TWizardResult result;
  TConfigFile box(account.BoxFile);
  const std::string xp = IncludeTrailingPathDelimiter(account.CrosspointDir);
  // Decided before anything is written, because client mode sets this very key further down.
  result.ClientMode = !box.ReadValue("client-mode").empty();

  result.Spool = UpperCase(xp + BoxDirectoryName(account.MailAddress) + "\\");
  // A spool directory already named by a client box wins over the derived one, so mail waiting
  // there is still found.
  if (result.ClientMode && !box.ReadValue("client-spool").empty()) result.Spool = box.ReadValue("client-spool");

  TParloxConfig config;
  config.Pop3Pass = account.Password;
  config.Pop3User = account.Pop3User;
  config.Pop3Server = account.Pop3Server;
  config.SmtpServer = account.SmtpServer;
  config.NntpServer = account.NntpServer;
  // The configuration names the spool too, so that it runs the same without the box file.
  config.GlobalSpool = result.Spool;

  const std::string program_dir = xp + "Parlox\\";
  // The directory has to be there before the configuration is saved into it.
  if (result.ClientMode) ForceDirectories(program_dir);
  result.ConfigFile = (result.ClientMode ? program_dir : xp) + ChangeFileExt(ExtractFileName(account.BoxFile), ".cfg");
  config.SaveToFile(result.ConfigFile);

  TBoxWriter write(box, result.MissingKeys);
  const std::string& address = account.MailAddress;
  if (result.ClientMode) {
    write("Client-Mode", "J");
    write("Client-Path", "PARLOX\\");
    write("Client-Exec", "$CLPATH+PARLOX $CONFIG");
    if (box.ReadValue("client-spool").empty()) write("Client-Spool", result.Spool);
    write("Client-MailInServer", config.Pop3Server);
    write("Client-MailInUser", config.Pop3User);
    write("Client-MailInPassword", config.Pop3Pass);
    write("Client-MailInPort", "110");
    write("Client-MailOutServer", config.SmtpServer);
    write("Client-MailOutPort", "25");
    write("Client-NewsServer", config.NntpServer);
    write("Client-NewsPort", "119");
    write("SysopInFile", "");
    write("SysopOutFile", "");
    const std::string domain_part = ExtractWord(2, address, "@");
    // For mail.example.de the Domain is ".example.de", with its dot, and the Pointname "mail".
    // Without a dot the Domain is empty and the Pointname is the whole text.
    const size_t dot = domain_part.find('.');
    write("Username", ExtractWord(1, address, "@"));
    write("Domain", dot == std::string::npos ? std::string() : domain_part.substr(dot));
    write("Pointname", domain_part.substr(0, dot));
    write("FQDN", "");
  } else {
    write("PPP_Dialer", "");
    write("PPP_HangUp", "");
    write("PPP_Mail", "");
    write("PPP_News", "START /W PARLOX $CONFIG");
    write("PPP_UUZ_Spool", result.Spool);
    write("Pop3Server", config.Pop3Server);
    write("Pop3User", config.Pop3User);
    write("Pop3Pass", config.Pop3Pass);
    write("Pop3Spool", "");
    write("SmtpServer", config.SmtpServer);
    write("SmtpSpool", "");
  }
  // The spool directory the box names must exist for the first run to write into it.
  if (!ForceDirectories(ExcludeTrailingPathDelimiter(result.Spool))) {
    // Not fatal: the message goes into the result and the box file is still saved. The error code
    // is read at once, before another system call can replace it.
    result.SpoolError = SysErrorMessage(::GetLastError());
  }
  box.Save();
  return result;
}
