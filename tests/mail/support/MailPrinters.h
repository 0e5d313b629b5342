#pragma once

// Readable failure messages for the mail records.

#include "mail/model/EmailAddress.h"
#include "mail/model/Envelope.h"
#include "mail/model/MailError.h"

#include <ostream>

namespace mail {

inline void PrintTo(const EmailAddress& address, std::ostream* os) {
  *os << "{" << (address.displayName ? "\"" + *address.displayName + "\"" : std::string("(no name)")) << ", "
      << address.address << "}";
}

inline void PrintTo(const Envelope& envelope, std::ostream* os) {
  *os << "{" << envelope.accountId << "/" << envelope.id << " from " << envelope.from << ": " << envelope.subject << "}";
}

inline void PrintTo(const MailError& error, std::ostream* os) {
  static constexpr const char* kKinds[] = {"http", "auth", "decode", "notSignedIn", "insufficientScope"};
  *os << kKinds[static_cast<int>(error.kind)] << "(" << error.status << ", \"" << error.text << "\")";
}

}  // namespace mail
