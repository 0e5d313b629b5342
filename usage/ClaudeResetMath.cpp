#include "usage/ClaudeResetMath.h"

#include "app/TextCase.h"
#include "platform/Calendar.h"
#include "platform/DateFormat.h"
#include "platform/TimeZone.h"
#include "usage/TextPattern.h"

#include <cmath>

namespace usage {
namespace {

constexpr double kDay = 86400;
// Far beyond any reset date and well inside what the calendar handles.
constexpr double kLargestUnixSeconds = 1.0e13;
// A relative figure larger than this is no reset time anyone prints.
constexpr double kLargestFigure = 1.0e9;
constexpr double kWeeklyLookBack = 86400;
constexpr double kWeeklyLookAhead = 691200;
constexpr double kSteadyTolerance = 120;

const TextPattern& parenthesised() {
  static const TextPattern pattern("\\(([^)]*)\\)");
  return pattern;
}

const TextPattern& trailingParentheses() {
  static const TextPattern pattern("\\s*\\([^)]+\\)\\s*$");
  return pattern;
}

const TextPattern& resetsWord() {
  static const TextPattern pattern("resets", TextPattern::Case::insensitive);
  return pattern;
}

bool placeable(platform::Date date) { return std::isfinite(date) && std::fabs(platform::unixTimeFromDate(date)) < kLargestUnixSeconds; }

// Seconds named by "2d", "3h", "30m" (not "30ms"); zero when none.
double relativeSeconds(std::string_view lowered) {
  static const TextPattern days("([0-9]+)\\s*d");
  static const TextPattern hours("([0-9]+)\\s*h");
  static const TextPattern minutes("([0-9]+)\\s*m(?!s)");
  auto figure = [&](const TextPattern& pattern) {
    const auto match = pattern.firstMatch(lowered);
    if (!match) return 0.0;
    double value = 0;
    for (char c : *match->groups[1]) {
      value = value * 10 + (c - '0');
      if (value > kLargestFigure) return kLargestFigure;
    }
    return value;
  };
  return figure(days) * kDay + figure(hours) * 3600 + figure(minutes) * 60;
}

// The text after the last "resets", without a parenthesised tail, spaces and tabs trimmed.
std::string body(std::string_view text) {
  std::string out(text);
  const auto words = resetsWord().allMatches(out);
  if (!words.empty()) out = out.substr(words.back().end);
  if (const auto tail = trailingParentheses().firstMatch(out)) out.erase(tail->begin);
  const auto first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = out.find_last_not_of(" \t");
  return out.substr(first, last - first + 1);
}

struct Parsed {
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
};

// The whole of `text` read with `pattern` in en_US_POSIX, strictly. The fields are read in UTC
// (a pattern without a year reads in 2000, a leap year, so 29 February is read): the zone
// matters only when they are formed into a date, and a wall time that does not exist on some
// default day must not change them.
std::optional<Parsed> parse(std::string_view text, const char* pattern) {
  const platform::DateFormat format(pattern, "UTC", "en_US_POSIX");
  const auto read = format.date(text);
  if (!read) return std::nullopt;
  const auto fields = platform::Calendar("UTC").components(*read);
  if (!fields) return std::nullopt;
  return Parsed{*fields->month, *fields->day, *fields->hour, *fields->minute};
}

std::optional<platform::Date> clockTime(std::string_view text, platform::Date now) {
  std::optional<platform::TimeZone> zone;
  if (const auto inside = parenthesised().firstMatch(text)) zone = platform::TimeZone::named(*inside->groups[1]);
  if (!zone) zone = platform::TimeZone::current();
  const platform::Calendar calendar(zone->identifier());
  const std::string clock = body(text);
  for (const char* pattern : {"h:mma", "ha"}) {
    const auto parsed = parse(clock, pattern);
    if (!parsed) continue;
    const auto today = calendar.settingTime(now, parsed->hour, parsed->minute);
    if (!today) continue;
    if (*today > now) return today;
    const auto tomorrow = calendar.addingDays(*today, 1);
    if (!tomorrow) continue;
    return tomorrow;
  }
  return std::nullopt;
}

}  // namespace

std::optional<platform::Date> ClaudeResetMath::claudeResetDate(std::string_view text, platform::Date now) {
  if (!placeable(now)) return std::nullopt;
  const double seconds = relativeSeconds(TextCase::lower(text));
  if (seconds > 0) return now + seconds;
  return clockTime(text, now);
}

std::optional<platform::Date> ClaudeResetMath::claudeWeeklyResetDate(std::string_view text, platform::Date now) {
  if (!placeable(now)) return std::nullopt;
  platform::TimeZone zone = platform::TimeZone::current();
  for (const auto& inside : parenthesised().allMatches(text)) {
    if (auto named = platform::TimeZone::named(*inside.groups[1])) zone = std::move(*named);
  }
  const std::string day = body(text);
  const platform::Calendar calendar(zone.identifier());
  const auto today = calendar.components(now);
  if (!today) return std::nullopt;
  const int year = *today->year;
  static constexpr const char* kFormats[] = {"MMM d 'at' h:mma", "MMMM d 'at' h:mma", "MMM d 'at' h:mm a",
                                             "MMMM d 'at' h:mm a", "MMM d 'at' ha",      "MMMM d 'at' ha",
                                             "MMM d h:mma",        "MMMM d h:mma"};
  for (const char* pattern : kFormats) {
    const auto parsed = parse(day, pattern);
    if (!parsed) continue;
    for (int candidate : {year, year + 1, year - 1}) {
      // 29 February of a common year is no date, not 1 March; a wall time the clocks skip
      // still forms, as the calendar moves it.
      if (!calendar.isValidDate({.year = candidate, .month = parsed->month, .day = parsed->day})) continue;
      const auto date = calendar.date({.year = candidate,
                                       .month = parsed->month,
                                       .day = parsed->day,
                                       .hour = parsed->hour,
                                       .minute = parsed->minute,
                                       .second = 0});
      if (date && *date >= now - kWeeklyLookBack && *date <= now + kWeeklyLookAhead) return date;
    }
  }
  const double seconds = relativeSeconds(TextCase::lower(day));
  if (seconds > 0) return now + seconds;
  return std::nullopt;
}

ClaudeView ClaudeResetMath::steadyClaudeWeekly(ClaudeView current, const std::optional<ClaudeView>& previous,
                                               platform::Date now) {
  if (!previous || !previous->weeklyResets) return current;
  const auto before = claudeWeeklyResetDate(*previous->weeklyResets, previous->capturedAt.value_or(now));
  if (!before || *before <= now) return current;
  if (current.weeklyResets) {
    const auto after = claudeWeeklyResetDate(*current.weeklyResets, current.capturedAt.value_or(now));
    if (!after || std::fabs(*after - *before) > kSteadyTolerance) return current;
  }
  current.weeklyResets = previous->weeklyResets;
  if (!current.weeklyAllPercent) {
    current.weeklyAllPercent = previous->weeklyAllPercent;
    if (!current.weeklyOpusPercent) current.weeklyOpusPercent = previous->weeklyOpusPercent;
    if (!current.weeklySonnetPercent) current.weeklySonnetPercent = previous->weeklySonnetPercent;
    if (!current.weeklyFablePercent) current.weeklyFablePercent = previous->weeklyFablePercent;
  }
  return current;
}

}  // namespace usage
