#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mail {

// The body of an application/x-www-form-urlencoded request, fields in the order given. Only
// ASCII letters, digits and "-._~" stay as they are; every other byte of the UTF-8 text
// becomes "%" and two upper-case hex digits. Letters outside ASCII are escaped too: a form
// body left with raw non-ASCII bytes is not valid application/x-www-form-urlencoded.
std::string formURLEncode(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace mail
