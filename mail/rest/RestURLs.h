#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mail {

// The escaping of the REST providers' addresses. Ids go in as exactly one path segment: every
// byte outside the unreserved set is escaped, so "/", "?", "#" and "%" cannot change the path,
// and an id that is empty, "." or ".." forms no address. Text travels only as query values.
namespace RestURLs {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// Name and value escaped, pairs joined with "&": every byte outside A-Z a-z 0-9 "-._~" and
// `alsoKept` becomes "%" and two upper-case hex digits.
std::string encodedPairs(const QueryItems& items, std::string_view alsoKept);
// Name and value escaped as query components ("a b" -> "a%20b"; ":", "/", "?" and "@" stay),
// pairs joined with "&".
std::string query(const QueryItems& items);
// Every byte outside A-Z a-z 0-9 "-._~" escaped; none for "", "." and "..".
std::optional<std::string> segment(std::string_view id);

}  // namespace RestURLs
}  // namespace mail
