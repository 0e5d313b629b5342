#pragma once

#include <string>

namespace platform {

// The user's current locale, as the system's preferences give it.
namespace Locale {
// Its ICU name ("en_US", "de_DE", "th_TH", "ja_JP@calendar=japanese").
std::string currentIdentifier();
// Posted on the default notification centre when the user changes the locale while the
// program runs; what keeps a locale's formats reads them again.
inline constexpr const char* kCurrentLocaleDidChangeNotification = "NSCurrentLocaleDidChangeNotification";
}  // namespace Locale

}  // namespace platform
