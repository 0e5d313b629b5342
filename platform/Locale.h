#pragma once

#include <string>

namespace platform {

// The user's current locale, as the system's preferences give it.
namespace Locale {
// Its ICU name ("en_US", "de_DE", "th_TH", "ja_JP@calendar=japanese").
std::string currentIdentifier();
}  // namespace Locale

}  // namespace platform
