#pragma once

#include <unicode/locid.h>

// The language names are ordered and matched in: the user's. Under the POSIX locale capitals
// and small letters would differ at every strength (every capital before every small letter);
// the root order stands in for it.
icu::Locale nameCollationLocale();
