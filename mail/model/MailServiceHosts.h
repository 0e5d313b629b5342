#pragma once

#include "mail/model/MailProviderKind.h"

#include <optional>
#include <string>

namespace mail {

// The published server names and account pages of the mail services.
namespace MailServiceHosts {

struct ServiceHosts {
  std::string imap;
  std::string smtp;
};

// The IMAP and SMTP host names of a kind, or none for kinds without a service of their own.
std::optional<ServiceHosts> hosts(MailProviderKind kind);

// Google's OAuth 2 and Gmail REST origins (scheme and host, no trailing slash).
struct GoogleOrigins {
  std::string authorization;  // serves /o/oauth2/v2/auth
  std::string token;          // serves /token and /revoke
  std::string gmail;          // serves /gmail/v1/users/me/...
};

GoogleOrigins google();
// The scopes a Gmail sign-in asks for beside "openid" and "email".
inline constexpr const char* kGmailModifyScope = "https://www.googleapis.com/auth/gmail.modify";
inline constexpr const char* kGmailSendScope = "https://www.googleapis.com/auth/gmail.send";

// The Microsoft identity platform's and Microsoft Graph's https roots (no trailing slash).
struct MicrosoftRoots {
  std::string identity;  // serves /<tenant>/oauth2/v2.0/authorize and /token
  std::string graph;     // serves /v1.0/...; also the resource of the fully qualified scopes
};

MicrosoftRoots microsoft();

// The https origin (no trailing slash) of a kind's web mail; none for the generic IMAP kind.
std::optional<std::string> webMailOrigin(MailProviderKind kind);

}  // namespace MailServiceHosts
}  // namespace mail
