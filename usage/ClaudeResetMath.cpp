#include "usage/ClaudeResetMath.h"

#include "app/TextCase.h"
#include "usage/TextPattern.h"

#include <cmath>
#include <memory>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace usage {
namespace {

constexpr double kDay = 86400;
// Far beyond any reset date and well inside what ICU handles.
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

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The zone an identifier names, or none when it names no known zone.
std::unique_ptr<icu::TimeZone> knownZone(std::string_view identifier) {
  if (identifier.empty() || identifier.size() > 200) return nullptr;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(identifier)));
  icu::UnicodeString id;
  if (!zone || zone->getID(id) == icu::UnicodeString("Etc/Unknown")) return nullptr;
  return zone;
}

std::unique_ptr<icu::TimeZone> currentZone() { return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone()); }

bool placeable(platform::Date date) { return std::isfinite(date) && std::fabs(platform::unixTimeFromDate(date)) < kLargestUnixSeconds; }

UDate millis(platform::Date date) { return platform::unixTimeFromDate(date) * 1000.0; }
platform::Date fromMillis(UDate value) { return platform::dateFromUnixTime(value / 1000.0); }

std::unique_ptr<icu::Calendar> gregorian(const icu::TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone, status);
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}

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
  int month = 0;  // ICU's, from 0
  int day = 1;
  int hour = 0;
  int minute = 0;
};

// A leap year, so that a pattern without a year still reads 29 February; only the month, day,
// hour and minute are taken from the result.
constexpr int kFieldsYear = 2000;

// The whole of `text` read with `pattern`, strictly. The fields are read on a UTC calendar:
// the zone matters only when they are formed into a date, and a wall time that does not exist
// on some default day must not change them.
std::optional<Parsed> parse(std::string_view text, const char* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(icu::UnicodeString(pattern), icu::Locale("en_US_POSIX"), status);
  if (U_FAILURE(status)) return std::nullopt;
  std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC")));
  format.setTimeZone(*utc);
  format.setLenient(false);
  auto calendar = gregorian(*utc);
  if (!calendar) return std::nullopt;
  calendar->setLenient(false);
  calendar->clear();
  calendar->set(UCAL_YEAR, kFieldsYear);
  const icu::UnicodeString subject = unicode(text);
  icu::ParsePosition position(0);
  format.parse(subject, *calendar, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != subject.length()) return std::nullopt;
  Parsed out{calendar->get(UCAL_MONTH, status), calendar->get(UCAL_DATE, status), calendar->get(UCAL_HOUR_OF_DAY, status),
             calendar->get(UCAL_MINUTE, status)};
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

std::optional<platform::Date> clockTime(std::string_view text, platform::Date now) {
  std::unique_ptr<icu::TimeZone> zone;
  if (const auto inside = parenthesised().firstMatch(text)) zone = knownZone(*inside->groups[1]);
  if (!zone) zone = currentZone();
  if (!zone) return std::nullopt;
  const std::string clock = body(text);
  for (const char* pattern : {"h:mma", "ha"}) {
    const auto parsed = parse(clock, pattern);
    if (!parsed) continue;
    auto calendar = gregorian(*zone);
    if (!calendar) continue;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(millis(now), status);
    calendar->set(UCAL_HOUR_OF_DAY, parsed->hour);
    calendar->set(UCAL_MINUTE, parsed->minute);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    const UDate today = calendar->getTime(status);
    if (U_FAILURE(status)) continue;
    if (fromMillis(today) > now) return fromMillis(today);
    calendar->add(UCAL_DATE, 1, status);
    const UDate tomorrow = calendar->getTime(status);
    if (U_FAILURE(status)) continue;
    return fromMillis(tomorrow);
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
  std::unique_ptr<icu::TimeZone> zone = currentZone();
  for (const auto& inside : parenthesised().allMatches(text)) {
    if (auto named = knownZone(*inside.groups[1])) zone = std::move(named);
  }
  if (!zone) return std::nullopt;
  const std::string day = body(text);
  auto calendar = gregorian(*zone);
  if (!calendar) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(millis(now), status);
  const int year = calendar->get(UCAL_YEAR, status);
  if (U_FAILURE(status)) return std::nullopt;
  static constexpr const char* kFormats[] = {"MMM d 'at' h:mma", "MMMM d 'at' h:mma", "MMM d 'at' h:mm a",
                                             "MMMM d 'at' h:mm a", "MMM d 'at' ha",      "MMMM d 'at' ha",
                                             "MMM d h:mma",        "MMMM d h:mma"};
  for (const char* pattern : kFormats) {
    const auto parsed = parse(day, pattern);
    if (!parsed) continue;
    for (int candidate : {year, year + 1, year - 1}) {
      status = U_ZERO_ERROR;
      // 29 February of a common year is no date, not 1 March; a wall time the clocks skip
      // still forms, as the calendar moves it.
      calendar->clear();
      calendar->set(candidate, parsed->month, 1);
      const int days = calendar->getActualMaximum(UCAL_DATE, status);
      if (U_FAILURE(status) || parsed->day > days) continue;
      calendar->clear();
      calendar->set(candidate, parsed->month, parsed->day, parsed->hour, parsed->minute, 0);
      const UDate formed = calendar->getTime(status);
      if (U_FAILURE(status)) continue;
      const platform::Date date = fromMillis(formed);
      if (date >= now - kWeeklyLookBack && date <= now + kWeeklyLookAhead) return date;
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
