#pragma once

#include "platform/Time.h"

#include <string>

namespace mail {

// The reader's Date row: medium date and short time, in the user's locale and time zone.
namespace ReaderDateFormat {
std::string string(platform::Date date);
}  // namespace ReaderDateFormat

}  // namespace mail
