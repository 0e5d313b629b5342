#include "usage/UsageBreakdownMath.h"

#include "platform/Calendar.h"
#include "usage/CountMath.h"
#include "usage/UsageNumberFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <utility>
#include <vector>

namespace usage::UsageBreakdownMath {
namespace {

// Enough bars for a month of days or 400 hours; a calendar that stops moving can't run away.
constexpr std::size_t kMaxBars = 400;

struct Family {
  std::string_view word;
  std::string_view label;
};
constexpr std::array<Family, 4> kFamilies = {{{"opus", "Opus"}, {"sonnet", "Sonnet"}, {"haiku", "Haiku"}, {"fable", "Fable"}}};

std::int64_t sum(const TokenBreakdown& t) {
  return CountMath::add(CountMath::add(t.input, t.output), CountMath::add(t.cacheCreation, t.cacheRead));
}

std::int64_t cache(const TokenBreakdown& t) { return CountMath::add(t.cacheCreation, t.cacheRead); }

double share(std::int64_t part, std::int64_t whole) { return static_cast<double>(part) / static_cast<double>(whole); }

std::string lowerCased(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits at `at`.
std::size_t digitsAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - at;
}

// The numbers of the leftmost "family-N-M" (`parts` 3) or "family-N" (`parts` 2) in `text`.
std::optional<std::pair<std::string, std::string>> versionMatch(std::string_view text, int parts) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (const Family& family : kFamilies) {
      if (text.substr(at, family.word.size()) != family.word) continue;
      std::size_t cursor = at + family.word.size();
      if (cursor >= text.size() || text[cursor] != '-') continue;
      const std::size_t major = digitsAt(text, ++cursor);
      if (major == 0) continue;
      std::string first(text.substr(cursor, major));
      cursor += major;
      if (parts == 2) return std::pair{std::move(first), std::string()};
      if (cursor >= text.size() || text[cursor] != '-') continue;
      const std::size_t minor = digitsAt(text, ++cursor);
      if (minor == 0) continue;
      return std::pair{std::move(first), std::string(text.substr(cursor, minor))};
    }
  }
  return std::nullopt;
}

platform::Date bucketStart(platform::Date date, UsageBucket bucket, const platform::Calendar& calendar) {
  if (bucket.kind == UsageBucket::Kind::calendarDay) return calendar.startOfDay(date).value_or(date);
  const platform::Date hourStart = calendar.startOfHour(date).value_or(date);
  if (bucket.hourCount <= 1) return hourStart;
  const auto hour = calendar.hourOfDay(hourStart);
  if (!hour) return hourStart;
  return calendar.addingHours(hourStart, -(*hour % bucket.hourCount)).value_or(hourStart);
}

std::optional<platform::Date> nextBucket(platform::Date cursor, UsageBucket bucket, const platform::Calendar& calendar) {
  if (bucket.kind == UsageBucket::Kind::calendarDay) return calendar.addingDays(cursor, 1);
  return calendar.addingHours(cursor, bucket.hourCount);
}

// The calendar reads a date as this many milliseconds since 1970; cells are cut on the same scale.
double calendarMillis(platform::Date date) { return platform::unixTimeFromDate(date) * 1000.0; }

// Beyond this many cells a range is bucketed entry by entry instead.
constexpr std::size_t kMaxCells = 100'000;

// The range cut where the local hour (or, for days, the local date) may change: at every local
// hour or midnight mark and at every change of the zone's offset. A bucket start depends only on
// the local date, hour and offset, so it is the same for every instant of a cell. Cell starts are
// in calendar milliseconds, the first one at `fromMs`; none past the cell cap.
std::optional<std::vector<double>> cellStarts(const platform::TimeZone& zone, double fromMs, double toMs, double stepMs) {
  const auto dateAt = [](double ms) { return platform::dateFromUnixTime(ms / 1000.0); };
  std::vector<double> starts{fromMs};
  double at = fromMs;
  while (true) {
    const double offset = zone.secondsFromGMT(dateAt(at)) * 1000.0;
    const auto transition = zone.nextDaylightSavingTimeTransition(dateAt(at));
    const double stretchEnd = transition ? calendarMillis(*transition) : std::numeric_limits<double>::infinity();
    for (double mark = (std::floor((at + offset) / stepMs) + 1) * stepMs - offset; mark < stretchEnd && mark <= toMs;
         mark += stepMs) {
      if (starts.size() >= kMaxCells) return std::nullopt;
      starts.push_back(mark);
    }
    if (!(stretchEnd <= toMs)) return starts;
    if (starts.back() < stretchEnd) starts.push_back(stretchEnd);
    at = stretchEnd;
  }
}

// The first date the calendar reads at or after `ms`.
platform::Date dateAtOrAfter(double ms) {
  platform::Date date = platform::dateFromUnixTime(ms / 1000.0);
  while (calendarMillis(date) < ms) date = std::nextafter(date, std::numeric_limits<double>::infinity());
  return date;
}

// Where each in-range entry's bucket start is found without asking the calendar per entry.
class BucketFinder {
 public:
  BucketFinder(platform::Date start, platform::Date now, UsageBucket bucket, const platform::Calendar& calendar)
      : bucket_(bucket), calendar_(calendar) {
    const bool placeable = std::isfinite(start) && std::isfinite(now) && start <= now &&
                           calendar.startOfHour(start).has_value() && calendar.startOfHour(now).has_value();
    if (!placeable) return;
    const double step = bucket.kind == UsageBucket::Kind::calendarDay ? 86'400'000.0 : 3'600'000.0;
    auto starts = cellStarts(calendar.timeZone(), calendarMillis(start), calendarMillis(now), step);
    if (!starts) return;
    starts_ = std::move(*starts);
    values_.reserve(starts_.size());
    for (const double cellStart : starts_) values_.push_back(bucketStart(dateAtOrAfter(cellStart), bucket, calendar));
  }

  // Both dates are in one cell, and so is every date between them: they share a bucket.
  bool sameCell(platform::Date a, platform::Date b) const {
    if (starts_.empty()) return false;
    const auto cell = [&](platform::Date date) {
      return std::upper_bound(starts_.begin(), starts_.end(), calendarMillis(date)) - starts_.begin();
    };
    return cell(a) == cell(b);
  }

  // The bucket start of an entry stamped inside the range.
  platform::Date bucketOf(platform::Date date) {
    if (starts_.empty()) return bucketStart(date, bucket_, calendar_);
    const double ms = calendarMillis(date);
    // Log entries come mostly in time order, so the last entry's cell or the next one nearly
    // always holds this one.
    if (!holds(hint_, ms)) {
      if (holds(hint_ + 1, ms)) {
        ++hint_;
      } else {
        hint_ = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), ms) - starts_.begin()) - 1;
      }
    }
    return values_[hint_];
  }

 private:
  bool holds(std::size_t cell, double ms) const {
    return cell < starts_.size() && starts_[cell] <= ms && (cell + 1 == starts_.size() || ms < starts_[cell + 1]);
  }

  UsageBucket bucket_;
  const platform::Calendar& calendar_;
  std::vector<double> starts_;
  std::vector<platform::Date> values_;
  std::size_t hint_ = 0;
};

// Model ids to label slots. Ids are compared as text, so any string-like model type works; a
// month holds few ids and many lines, so the last id is checked before the table.
class LabelTable {
 public:
  std::size_t slotOf(std::optional<std::string_view> model) {
    if (last_ && model.has_value() == last_->first.has_value() && (!model || *model == *last_->first)) {
      return last_->second;
    }
    std::size_t slot = 0;
    if (!model) {
      if (!noModel_) noModel_ = labelSlot(claudeModelLabel(std::nullopt));
      slot = *noModel_;
    } else {
      auto found = byModel_.find(*model);
      if (found == byModel_.end()) {
        found = byModel_.emplace(std::string(*model), labelSlot(claudeModelLabel(std::string(*model)))).first;
      }
      slot = found->second;
      model = std::string_view(found->first);
    }
    last_.emplace(model, slot);
    return slot;
  }

  TokenBreakdown& totals(std::size_t slot) { return totals_[slot]; }

  // One total per label, ordered by label.
  std::vector<UsageModelTotal> byLabel() const {
    std::vector<UsageModelTotal> out;
    out.reserve(slots_.size());
    for (const auto& [label, slot] : slots_) out.push_back({label, totals_[slot]});
    return out;
  }

 private:
  std::size_t labelSlot(const std::string& label) {
    const auto [found, added] = slots_.emplace(label, totals_.size());
    if (added) totals_.emplace_back();
    return found->second;
  }

  std::map<std::string, std::size_t, std::less<>> byModel_;
  std::map<std::string, std::size_t> slots_;
  std::vector<TokenBreakdown> totals_;
  std::optional<std::size_t> noModel_;
  // The last id seen (pointing into `byModel_`) and its slot.
  std::optional<std::pair<std::optional<std::string_view>, std::size_t>> last_;
};

}  // namespace

UsageBreakdown usageBreakdown(UsageEntryRange entries, platform::Date now, double window,
                              UsageBucket bucket, const platform::Calendar& calendar) {
  UsageBreakdown out;
  const platform::Date start = now - window;
  out.rangeStart = start;
  out.rangeEnd = now;

  BucketFinder finder(start, now, bucket, calendar);
  LabelTable labels;
  // Consecutive entries mostly share a bucket; the map is searched only when it changes.
  std::map<platform::Date, TokenBreakdown> byBucket;
  std::optional<std::pair<platform::Date, TokenBreakdown*>> lastBucket;
  // Model names are interned, one copy per name, so the few a range holds are told apart by
  // address before any text is compared.
  constexpr std::size_t kKnownModels = 16;
  std::vector<std::pair<ModelName, std::size_t>> knownModels;
  const auto slotOf = [&](ModelName name) {
    for (const auto& [model, slot] : knownModels) {
      if (model == name) return slot;
    }
    const std::size_t slot = labels.slotOf(name ? std::optional<std::string_view>(*name) : std::nullopt);
    if (knownModels.size() < kKnownModels) knownModels.emplace_back(name, slot);
    return slot;
  };
  const auto addToBucket = [&](platform::Date bucketAt, const TokenBreakdown& tokens) {
    if (!lastBucket || lastBucket->first != bucketAt) lastBucket.emplace(bucketAt, &byBucket[bucketAt]);
    *lastBucket->second += tokens;
  };
  const auto take = [&](const UsageEntry& entry) {
    if (!(entry.timestamp >= start && entry.timestamp <= now)) return;
    out.messageCount = CountMath::add(out.messageCount, entry.lines);
    out.total += entry.tokens;
    labels.totals(slotOf(entry.model)) += entry.tokens;
    addToBucket(finder.bucketOf(entry.timestamp), entry.tokens);
  };
  const SharedUsageEntries* walk = entries.packed();
  const SharedUsageEntries::Summary* summary = walk != nullptr ? walk->summary() : nullptr;
  if (summary != nullptr && summary->groupable && walk->inTimeOrder()) {
    // A walk in time order is taken a run at a time: a run wholly inside the range and one
    // bucket adds its sums at once, any other is walked entry by entry.
    for (const SharedUsageEntries::Run& run : summary->runs) {
      if (run.last < start || run.first > now) continue;
      if (run.first >= start && run.last <= now && finder.sameCell(run.first, run.last)) {
        out.messageCount = CountMath::add(out.messageCount, run.lines);
        out.total += run.tokens;
        for (const auto& [model, tokens] : run.byModel) labels.totals(slotOf(model)) += tokens;
        addToBucket(finder.bucketOf(run.first), run.tokens);
        continue;
      }
      PackedUsageEntries::Reader reader = run.start;
      PackedUsageEntries::Item item;
      for (std::size_t i = 0; i < run.count && reader.next(item); ++i) take(SharedUsageEntries::entryOf(item));
    }
  } else {
    for (const UsageEntry& entry : entries) take(entry);
  }

  out.byModel = labels.byLabel();
  // Handed over by label, so a stable sort by total keeps equal totals in label order.
  std::stable_sort(out.byModel.begin(), out.byModel.end(),
                   [](const UsageModelTotal& a, const UsageModelTotal& b) { return sum(a.tokens) > sum(b.tokens); });

  const platform::Date last = bucketStart(now, bucket, calendar);
  std::optional<platform::Date> cursor = bucketStart(start, bucket, calendar);
  while (cursor && *cursor <= last && out.byDay.size() < kMaxBars) {
    const auto found = byBucket.find(*cursor);
    out.byDay.push_back(UsageDayTotal{*cursor, found == byBucket.end() ? TokenBreakdown{} : found->second});
    cursor = nextBucket(*cursor, bucket, calendar);
  }
  return out;
}

UsageBreakdownDisplay breakdownDisplay(const UsageBreakdown& breakdown, UsageRange range,
                                       const std::function<std::string(platform::Date)>& dayLabel) {
  UsageBreakdownDisplay out;
  std::int64_t largestModel = 0;
  for (const auto& model : breakdown.byModel) largestModel = std::max(largestModel, sum(model.tokens));
  for (const auto& model : breakdown.byModel) {
    const std::int64_t total = sum(model.tokens);
    out.models.push_back({model.label, formatTokens(total), largestModel < 1 ? 0.0 : share(total, largestModel)});
  }

  std::int64_t largestBar = 0;
  for (const auto& day : breakdown.byDay) largestBar = std::max(largestBar, sum(day.tokens));
  for (const auto& day : breakdown.byDay) {
    const std::int64_t total = sum(day.tokens);
    out.days.push_back({dayLabel(day.dayStart), formatTokens(total), largestBar < 1 ? 0.0 : share(total, largestBar),
                        day.tokens == TokenBreakdown{}});
  }

  const TokenBreakdown& total = breakdown.total;
  out.rangeLabel = std::string(rangeLabel(range));
  out.selectedIndex = rawValue(range);
  out.totalText = formatTokens(sum(total)) + " Tokens";
  out.isEmpty = total == TokenBreakdown{};
  out.inputText = formatTokens(total.input);
  out.outputText = formatTokens(total.output);
  out.cacheText = formatTokens(cache(total));
  out.ring = usageRingModel(total);
  return out;
}

UsageRingModel usageRingModel(const TokenBreakdown& tokens) {
  UsageRingModel ring;
  const std::int64_t cached = cache(tokens);
  const std::int64_t whole = CountMath::add(CountMath::add(tokens.input, tokens.output), cached);
  if (whole > 0) {
    ring.inputFraction = share(tokens.input, whole);
    ring.outputFraction = share(tokens.output, whole);
    ring.cacheFraction = share(cached, whole);
  }
  ring.inputText = formatTokens(tokens.input);
  ring.outputText = formatTokens(tokens.output);
  ring.cacheText = formatTokens(cached);
  ring.isEmpty = whole == 0;
  return ring;
}

std::string claudeModelLabel(const std::optional<std::string>& model) {
  if (!model) return "Other";
  // Only spaces and tabs count as blank here; a line break is kept as text.
  if (model->find_first_not_of(" \t") == std::string::npos) return "Other";
  const std::string lower = lowerCased(*model);
  const Family* family = nullptr;
  for (const Family& candidate : kFamilies) {
    if (lower.find(candidate.word) != std::string::npos) {
      family = &candidate;
      break;
    }
  }
  if (!family) return *model;
  const std::string name(family->label);
  if (auto version = versionMatch(lower, 3)) return name + " " + version->first + "." + version->second;
  if (auto version = versionMatch(lower, 2)) return name + " " + version->first;
  return name;
}

}  // namespace usage::UsageBreakdownMath
