#pragma once

#include "launchers/AppLaunchStat.h"
#include "platform/Time.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The frecency of an installed application in quick search: its launch count weighted by how
// long ago it was last launched (100 within a day, then 70, 50, 30 and 10 beyond ninety days).
// `stats` is keyed by the lower-cased name; an application without launches scores 0.
std::int64_t quickSearchLaunchScore(const std::map<std::string, AppLaunchStat>& stats, std::string_view name,
                                    platform::Date now);
