#pragma once

#include "platform/Time.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A time zone of the system's database, as the system's TimeZone is (ICU underneath).
class TimeZone {
 public:
  // The system's current zone, as the TZ variable or the system's setting names it now.
  static TimeZone current();
  // Greenwich Mean Time, offset 0.
  static TimeZone gmt();
  // The zone an identifier names ("Europe/Berlin", "UTC"); none for one the database lacks.
  static std::optional<TimeZone> named(std::string_view identifier);

  TimeZone(const TimeZone& other);
  TimeZone& operator=(const TimeZone& other);
  TimeZone(TimeZone&&) noexcept;
  TimeZone& operator=(TimeZone&&) noexcept;
  ~TimeZone();

  const std::string& identifier() const { return identifier_; }
  // The zone's offset from GMT at `date`, daylight saving time included, in seconds.
  int secondsFromGMT(Date date) const;
  // The next instant after `date` at which the zone's offset changes; none when it never does.
  std::optional<Date> nextDaylightSavingTimeTransition(Date after) const;

 private:
  struct Zone;
  explicit TimeZone(std::unique_ptr<Zone> zone);
  std::unique_ptr<Zone> zone_;
  std::string identifier_;
};

}  // namespace platform
