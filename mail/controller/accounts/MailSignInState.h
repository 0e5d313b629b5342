#pragma once

namespace mail {

// Whether the mail feature has a usable account.
enum class MailSignInState { signedOut, signedIn };

}  // namespace mail
