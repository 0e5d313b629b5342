/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they must stay in the
 * namespace of the types they print; a missing display name prints as (no name).
 */
#pragma once

// Readable failure messages for the mail records.

#include "mail/EmailAddress.h"
#include "mail/Envelope.h"

#include <ostream>

namespace mail {

inline void PrintTo(const EmailAddress& address, std::ostream* os) {
  *os << "{" << (address.displayName ? "\"" + *address.displayName + "\"" : std::string("(no name)")) << ", "
      << address.address << "}";
}

inline void PrintTo(const Envelope& envelope, std::ostream* os) {
  *os << "{" << envelope.accountId << "/" << envelope.id << " from " << envelope.from << ": " << envelope.subject << "}";
}

}  // namespace mail
