#include "mail/message/AddressRefusal.h"

namespace mail {

std::string userText(AddressRefusal refusal, std::string_view address) {
  // Whole, so that two long addresses that differ only at the end read differently.
  const std::string quoted = "\u201C" + std::string(address) + "\u201D";
  switch (refusal) {
    case AddressRefusal::malformed:
      return quoted + " isn\u2019t a valid email address. Fix the recipient and try again.";
    case AddressRefusal::tooLong:
      return quoted + " is too long for an email address. Fix the recipient and try again.";
  }
  return quoted;
}

}  // namespace mail
