#include "platform/sim/Driver.h"

namespace sim {

std::vector<std::string> Driver::openedURLs() const {
  static constexpr std::string_view kOpened = "open url ";
  std::vector<std::string> urls;
  for (const std::string& happening : desktop_.happenings()) {
    if (happening.starts_with(kOpened)) urls.push_back(happening.substr(kOpened.size()));
  }
  return urls;
}

}  // namespace sim
