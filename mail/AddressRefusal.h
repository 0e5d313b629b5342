#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mail {

// Why an address cannot be sent to.
enum class AddressRefusal {
  malformed,         // not one "@" between a local part and a dotted domain
  localPartTooLong,  // more than kMaxLocalPartOctets before the "@"
  domainTooLong,     // more than kMaxDomainOctets after it
};

// The standard limits of an address (RFC 5321): servers refuse longer ones, and within them
// every address fits on one header line.
inline constexpr std::size_t kMaxLocalPartOctets = 64;
inline constexpr std::size_t kMaxDomainOctets = 255;

// The words the compose window shows for a refused recipient; a very long address is shown
// by its start.
std::string userText(AddressRefusal refusal, std::string_view address);

}  // namespace mail
