#include "mail/windows/reader/ReaderDateFormat.h"

#include "platform/DateFormat.h"

namespace mail {

std::string ReaderDateFormat::string(platform::Date date) {
  return platform::DateFormat::localizedString(date, platform::DateFormat::Style::medium,
                                               platform::DateFormat::Style::shortStyle);
}

}  // namespace mail
