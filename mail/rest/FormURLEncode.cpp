#include "mail/rest/FormURLEncode.h"

#include "mail/rest/RestURLs.h"

namespace mail {

std::string formURLEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  return RestURLs::encodedPairs(fields, "");
}

}  // namespace mail
