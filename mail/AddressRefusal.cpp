#include "mail/AddressRefusal.h"

#include "app/UnicodeText.h"

namespace mail {
namespace {

constexpr std::size_t kShownCharacters = 40;

std::string quotedForUser(std::string_view address) {
  std::string shown = UnicodeText::characterPrefix(address, kShownCharacters);
  if (shown.size() < address.size()) shown += "\u2026";
  return "\u201C" + shown + "\u201D";
}

}  // namespace

std::string userText(AddressRefusal refusal, std::string_view address) {
  const std::string quoted = quotedForUser(address);
  switch (refusal) {
    case AddressRefusal::malformed:
      return quoted + " isn\u2019t a valid email address. Fix the recipient and try again.";
    case AddressRefusal::localPartTooLong:
      return quoted + " is too long for an email address: the part before the @ can have at most " +
             std::to_string(kMaxLocalPartOctets) + " characters. Fix the recipient and try again.";
    case AddressRefusal::domainTooLong:
      return quoted + " is too long for an email address: the part after the @ can have at most " +
             std::to_string(kMaxDomainOctets) + " characters. Fix the recipient and try again.";
  }
  return quoted;
}

}  // namespace mail
