#include "usage/UsageBreakdownMath.h"

#include "platform/Calendar.h"
#include "usage/CountMath.h"
#include "usage/UsageNumberFormat.h"

#include <algorithm>
#include <array>
#include <map>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <utility>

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

}  // namespace

UsageBreakdown usageBreakdown(std::span<const UsageEntry> entries, platform::Date now, double window,
                              UsageBucket bucket, const platform::Calendar& calendar) {
  UsageBreakdown out;
  const platform::Date start = now - window;
  out.rangeStart = start;
  out.rangeEnd = now;

  std::map<std::string, TokenBreakdown> byLabel;
  std::map<platform::Date, TokenBreakdown> byBucket;
  // Labels are worked out once per distinct model id; a month holds few ids and many lines.
  std::map<std::optional<std::string>, std::string> labels;
  for (const UsageEntry& entry : entries) {
    if (!(entry.timestamp >= start && entry.timestamp <= now)) continue;
    ++out.messageCount;
    out.total += entry.tokens;
    auto label = labels.find(entry.model);
    if (label == labels.end()) label = labels.emplace(entry.model, claudeModelLabel(entry.model)).first;
    byLabel[label->second] += entry.tokens;
    byBucket[bucketStart(entry.timestamp, bucket, calendar)] += entry.tokens;
  }

  for (auto& [label, tokens] : byLabel) out.byModel.push_back(UsageModelTotal{label, tokens});
  // The map hands them over by label, so a stable sort by total keeps equal totals in label order.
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
