#pragma once

#include "mail/MailProviderKind.h"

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

// Tests: other host names for a kind; none restores the published ones.
void setForTesting(MailProviderKind kind, std::optional<ServiceHosts> hosts);

}  // namespace MailServiceHosts
}  // namespace mail
