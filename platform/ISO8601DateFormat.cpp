#include "platform/ISO8601DateFormat.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace platform {
namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  bool take(char c) {
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }
  bool takeEither(char a, char b) { return take(a) || take(b); }

  // Exactly `count` decimal digits.
  bool digits(int count, int& value) {
    if (text_.size() - pos_ < static_cast<std::size_t>(count)) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
      const char c = text_[pos_ + static_cast<std::size_t>(i)];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    pos_ += static_cast<std::size_t>(count);
    return true;
  }

  // One or more digits after the decimal point, as a fraction of a second.
  bool fraction(double& value) {
    value = 0;
    const std::size_t start = pos_;
    double scale = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      scale = nextScale(pos_ - start, scale);
      value += (text_[pos_] - '0') * scale;
      ++pos_;
    }
    return pos_ > start;
  }

  // The date and time before any fraction or zone, "YYYY-MM-DDTHH:MM:SS", read at fixed places
  // as the digits and separators one by one would read it: every timestamp of every log line
  // comes through here.
  bool dateAndTime(int& year, int& month, int& day, int& hour, int& minute, int& second) {
    constexpr std::size_t kLength = 19;
    if (text_.size() - pos_ < kLength) return false;
    const char* t = text_.data() + pos_;
    if (t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != 't') || t[13] != ':' || t[16] != ':') return false;
    static constexpr std::size_t kDigitPlaces[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    int d[std::size(kDigitPlaces)];
    for (std::size_t i = 0; i < std::size(kDigitPlaces); ++i) {
      d[i] = t[kDigitPlaces[i]] - '0';
      if (d[i] < 0 || d[i] > 9) return false;
    }
    year = ((d[0] * 10 + d[1]) * 10 + d[2]) * 10 + d[3];
    month = d[4] * 10 + d[5];
    day = d[6] * 10 + d[7];
    hour = d[8] * 10 + d[9];
    minute = d[10] * 10 + d[11];
    second = d[12] * 10 + d[13];
    pos_ += kLength;
    return true;
  }

 private:
  // 0.1, 0.01, ... for the digits of a fraction, each the one before divided by ten, so the
  // sum is the same double as dividing as one goes; a table spares the division per digit.
  // Past the table each digit divides the one before once, so a long fraction costs its length.
  static double nextScale(std::size_t index, double previous) {
    static constexpr std::size_t kTabled = 24;
    static constexpr auto kScales = [] {
      std::array<double, kTabled> scales{};
      double scale = 0.1;
      for (double& entry : scales) {
        entry = scale;
        scale /= 10;
      }
      return scales;
    }();
    return index < kTabled ? kScales[index] : previous / 10;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

std::optional<Date> readForm(std::string_view text, bool fractional) {
  Cursor in(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!in.dateAndTime(year, month, day, hour, minute, second)) return std::nullopt;
  double fraction = 0;
  if (fractional && !(in.take('.') && in.fraction(fraction))) return std::nullopt;

  int offsetSeconds = 0;
  if (!in.takeEither('Z', 'z')) {
    const bool ahead = in.peek('+');
    if (!in.takeEither('+', '-')) return std::nullopt;
    int offsetHours = 0, offsetMinutes = 0;
    if (!in.digits(2, offsetHours) || !in.take(':') || !in.digits(2, offsetMinutes)) return std::nullopt;
    if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
    offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (ahead ? 1 : -1);
  }
  if (!in.atEnd()) return std::nullopt;

  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

  const std::int64_t unixSeconds =
      daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
  return dateFromUnixTime(static_cast<double>(unixSeconds)) + fraction;
}

}  // namespace

std::optional<Date> ISO8601DateFormat::date(std::string_view text) const {
  return readForm(text, seconds_ == Seconds::fractional);
}

}  // namespace platform
