#pragma once

#include "platform/Time.h"
#include "usage/BadgeColorMode.h"
#include "usage/BadgeFormat.h"
#include "usage/BadgeSegment.h"
#include "usage/DodiRerPreview.h"
#include "usage/HeadlineMetrics.h"
#include "usage/IconShape.h"
#include "usage/ProviderDisplayConfig.h"
#include "usage/UsageProviderKind.h"
#include "usage/UsageSnapshot.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace usage {

// One provider's headline in the badge.
struct HeadlineParts {
  std::string text;
  // The number shown: used, or what remains when the provider shows that.
  std::optional<int> percent;
  // The percent used, whatever is shown; drives the threshold colours.
  std::optional<int> severity;

  friend bool operator==(const HeadlineParts&, const HeadlineParts&) = default;
};

// How one provider's segment looks.
struct ProviderBadgeLook {
  bool showRemaining = false;
  BadgeFormat format = BadgeFormat::percentTime;
  IconShape shape = IconShape::pill;
  BadgeColorMode colorMode = BadgeColorMode::monochrome;
  std::string customColorHex = "#FF3B30";
};

// Everything a badge is made from, read afresh for every render.
struct BadgeInputs {
  std::optional<UsageSnapshot> snapshot;
  platform::Date now = 0;
  ClaudeHeadlineMetric claudeMetric = ClaudeHeadlineMetric::session;
  CodexHeadlineMetric codexMetric = CodexHeadlineMetric::fiveHour;
  CopilotHeadlineMetric copilotMetric = CopilotHeadlineMetric::quota;
  // While Claude Code's own screen is read, an estimate of the session does not lead.
  bool claudeLiveMode = true;
  std::map<UsageProviderKind, ProviderBadgeLook> looks;
  std::map<UsageProviderKind, ProviderDisplayConfig> configs;
};

// What the first lead provider shows in the welcome walk-through.
struct UsageGauge {
  double fraction = 0;
  std::string centerText;
  std::string pillText;

  friend bool operator==(const UsageGauge&, const UsageGauge&) = default;
};

// The badge's texts, segments and tooltip from one set of inputs. Pure.
namespace BadgeHeadlines {

inline constexpr const char* kSeparator = " \u00B7 ";
inline constexpr const char* kDefaultTooltip = "Claude + Codex usage";

// The identifiers that lead the badge, in order.
std::vector<std::string> leadProviders(const BadgeInputs& in);
// `isShort` headlines carry a provider prefix and, joining percent and time, no time.
HeadlineParts headline(const BadgeInputs& in, const std::string& providerID, bool isShort);
HeadlineParts claude(const BadgeInputs& in, bool isShort);
HeadlineParts codex(const BadgeInputs& in, bool isShort);
HeadlineParts copilot(const BadgeInputs& in);
// Seconds until Claude's weekly reset, read from its wording; none when unknown or past.
std::optional<double> claudeWeeklyTimeLeft(const ClaudeView& view, platform::Date now);

std::string barText(const BadgeInputs& in);
std::vector<BadgeSegment> segments(const BadgeInputs& in);
// Percents used, whatever the display settings; never Copilot.
std::string tooltip(const BadgeInputs& in);
// The colour band of a percent used: from 60 yellow, from 75 orange, from 90 red.
ThresholdBand band(std::optional<int> severity);

DodiRerPreview preview(const BadgeInputs& in);
std::optional<UsageGauge> gauge(const BadgeInputs& in);

}  // namespace BadgeHeadlines

}  // namespace usage
