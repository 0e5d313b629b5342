#pragma once

#include "mail/auth/OAuthError.h"
#include "mail/model/MailError.h"

namespace mail {

// A failed browser round trip as the MailError a provider's sign-in reports: `auth` whose
// text is "sign-in redirect: " and the case ("timeout", "stateMismatch", "noCode",
// "server <error>", "listener <description>").
MailError signInRedirectError(const OAuthError& error);

}  // namespace mail
