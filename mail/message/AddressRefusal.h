#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mail {

// Why an address cannot be sent to.
enum class AddressRefusal {
  malformed,  // not one "@" between a local part and a dotted domain
  tooLong,    // more than kMaxAddressOctets: it could not go on any header line
};

// An address cannot be folded inside, so on a continuation line of its own it still needs the
// folding space, its angle brackets and the comma before the next one: 4 octets of the 998 a
// header line may hold. Anything shorter is written, whatever servers later make of it.
inline constexpr std::size_t kMaxAddressOctets = 998 - 4;

// The words the compose window shows for a refused recipient, the address quoted whole.
std::string userText(AddressRefusal refusal, std::string_view address);

}  // namespace mail
