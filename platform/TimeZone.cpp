#include "platform/TimeZone.h"

#include <cmath>
#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

namespace platform {

struct TimeZone::Zone {
  std::unique_ptr<icu::TimeZone> icu;
};

namespace {

// Far beyond any date a person meets, and well inside what ICU handles.
constexpr double kLargestSeconds = 1.0e13;
// Identifiers are short; a longer text names no zone.
constexpr std::size_t kLongestIdentifier = 200;

bool placeable(Date date) { return std::isfinite(date) && std::fabs(unixTimeFromDate(date)) < kLargestSeconds; }

std::string idOf(const icu::TimeZone& zone) {
  icu::UnicodeString id;
  zone.getID(id);
  std::string out;
  id.toUTF8String(out);
  return out;
}

}  // namespace

TimeZone::TimeZone(std::unique_ptr<Zone> zone) : zone_(std::move(zone)), identifier_(idOf(*zone_->icu)) {}

TimeZone::TimeZone(const TimeZone& other)
    : zone_(std::make_unique<Zone>(Zone{std::unique_ptr<icu::TimeZone>(other.zone_->icu->clone())})),
      identifier_(other.identifier_) {}

TimeZone& TimeZone::operator=(const TimeZone& other) {
  if (this != &other) *this = TimeZone(other);
  return *this;
}

TimeZone::TimeZone(TimeZone&&) noexcept = default;
TimeZone& TimeZone::operator=(TimeZone&&) noexcept = default;
TimeZone::~TimeZone() = default;

TimeZone TimeZone::current() {
  // detectHostTimeZone reads TZ afresh; ICU's default zone is fixed at its first use.
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  if (!zone) return gmt();
  return TimeZone(std::make_unique<Zone>(Zone{std::move(zone)}));
}

TimeZone TimeZone::gmt() { return TimeZone(std::make_unique<Zone>(Zone{std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone())})); }

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
  if (identifier.empty() || identifier.size() > kLongestIdentifier) return std::nullopt;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
      icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())))));
  if (!zone || idOf(*zone) == "Etc/Unknown") return std::nullopt;
  return TimeZone(std::make_unique<Zone>(Zone{std::move(zone)}));
}

int TimeZone::secondsFromGMT(Date date) const {
  if (!placeable(date)) return 0;
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0;
  std::int32_t dst = 0;
  zone_->icu->getOffset(unixTimeFromDate(date) * 1000.0, false, raw, dst, status);
  if (U_FAILURE(status)) return 0;
  return static_cast<int>(std::lround((static_cast<double>(raw) + dst) / 1000.0));
}

std::optional<Date> TimeZone::nextDaylightSavingTimeTransition(Date after) const {
  const auto* rules = dynamic_cast<const icu::BasicTimeZone*>(zone_->icu.get());
  if (!rules || !placeable(after)) return std::nullopt;
  icu::TimeZoneTransition transition;
  if (!rules->getNextTransition(unixTimeFromDate(after) * 1000.0, false, transition)) return std::nullopt;
  return dateFromUnixTime(transition.getTime() / 1000.0);
}

}  // namespace platform
