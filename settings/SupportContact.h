#pragma once

#include <optional>
#include <string>

// What a support mail tells about this Mac, read when the user asks for help.
struct SupportDiagnostics {
  std::string appVersion;
  std::string build;
  std::string osVersion;
  std::string architecture;
  bool accessibility = false;
  bool screenRecording = false;
};

// The support mailbox and the texts of the support mails. Pure: nothing here touches the system.
namespace SupportContact {

using Diagnostics = SupportDiagnostics;

inline constexpr const char* supportAddress = "support@quorvel.example";
inline constexpr const char* websiteURL = "https://quorvel.example";

// The web site's host name, as the Website link and the update caption show it.
std::string websiteHost();
// "mailto:" with the percent-encoded subject and body; none when a text cannot be encoded.
std::optional<std::string> mailtoURL(const std::string& subject, const std::string& body);
// The five lines of diagnostics both support mails end with.
std::string diagnosticsBlock(const Diagnostics& diagnostics);
// The copy alert's informative text.
std::string copiedText(bool isReport, const std::optional<std::string>& mailApp);
const std::string& mailAppDidNotOpenText();
// The name of the processor architecture this program was compiled for.
const char* compiledArchitecture();

}  // namespace SupportContact
