#pragma once

#include "mail/model/MailProviderKind.h"

#include <string>
#include <string_view>

namespace mail {

// The words of the app-password form and of its failure alert.
namespace IMAPFormText {

// "Add your <label> account".
std::string title(MailProviderKind kind);
std::string informative(MailProviderKind kind);
// What to check after the server refused the login, with the server's reason as
// `ServerText::shown` gives it.
std::string refused(MailProviderKind kind, std::size_t typedCharacters, std::string_view serverReason);
std::string unreachable(MailProviderKind kind);
// The log line of a sign-in that failed for another reason than the password: the client's
// own description (an untrusted certificate, say), which the alert leaves out. Any trace of
// the typed password in it is blanked.
std::string failureLogLine(MailProviderKind kind, std::string_view description, std::string_view typedPassword);
// The password without any white space: app passwords are shown in groups.
std::string compactPassword(std::string_view typed);

}  // namespace IMAPFormText
}  // namespace mail
