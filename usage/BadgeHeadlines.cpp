/*
 * Turns one BadgeInputs into the badge's bar text, coloured segments, tooltip, preview and gauge.
 * leadProviders picks which providers appear, headline sends each identifier to its provider's
 * function, and the returned HeadlineParts feed the text, the fill and the colour. The number of
 * leads decides the form: with more than one, barText and segments ask for short headlines. No
 * state is kept between calls, and the current time is taken from in.now, so the results for one
 * BadgeInputs refer to the same moment.
 */
#include "usage/BadgeHeadlines.h"

#include "app/ColorHex.h"
#include "usage/ClaudeResetMath.h"
#include "usage/CodexMath.h"
#include "usage/CopilotCardMath.h"
#include "usage/ProviderDisplayMigration.h"
#include "usage/UsageNumberFormat.h"

#include <algorithm>
#include <variant>

namespace usage {

namespace BadgeHeadlines {

namespace {

// Five hours. The Claude session and the Codex five-hour headline both subtract the time left from
// it when they show what remains.
constexpr double kSessionSeconds = 18'000;
constexpr const char* kEnDash = "\u2013";
constexpr const char* kEllipsis = "\u2026";

// A provider without an entry gets the default look: percent used with time, a pill, monochrome.
// The map is const, so it is searched with find, not operator[], which would insert.
ProviderBadgeLook lookOf(const BadgeInputs& in, UsageProviderKind kind) {
  const auto found = in.looks.find(kind);
  return found == in.looks.end() ? ProviderBadgeLook{} : found->second;
}

// The number shown: what remains (never below 0) or what is used.
int shownPercent(int used, bool showRemaining) { return showRemaining ? std::max(100 - used, 0) : used; }

std::string percentText(int shown) { return std::to_string(shown) + "%"; }

// An identifier that names no known kind takes Claude's look.
UsageProviderKind kindOf(const std::string& id) {
  return fromRawValue<UsageProviderKind>(id).value_or(UsageProviderKind::claude);
}

}  // namespace

// The reset wording is resolved against the time the view was captured, or now when that is
// unknown, but the distance is counted from now. A reset at exactly now counts as past.
std::optional<double> claudeWeeklyTimeLeft(const ClaudeView& view, platform::Date now) {
  if (!view.weeklyResets) return std::nullopt;
  const auto reset = ClaudeResetMath::claudeWeeklyResetDate(*view.weeklyResets, view.capturedAt.value_or(now));
  if (!reset || *reset - now <= 0) return std::nullopt;
  return *reset - now;
}

// The three early returns carry text alone. With percent and severity empty, the segment gets no
// fill and no threshold band, and gauge returns nothing.
HeadlineParts claude(const BadgeInputs& in, bool isShort) {
  if (!in.snapshot || !in.snapshot->claude) return {isShort ? std::string("C ") + kEnDash : "AI", {}, {}};
  const ClaudeView& view = *in.snapshot->claude;
  // All three conditions must hold to hide the figure behind an ellipsis; a weekly metric, or live
  // mode being off, lets an estimate through.
  if (view.source == ClaudeSource::estimated && in.claudeMetric == ClaudeHeadlineMetric::session && in.claudeLiveMode) {
    return {isShort ? std::string("C ") + kEllipsis : std::string("Claude ") + kEllipsis, {}, {}};
  }
  const ClaudeFigure figure = claudeFigure(in.claudeMetric, view);
  if (!figure.percent) return {isShort ? std::string("C ") + kEnDash : kEllipsis, {}, {}};

  const ProviderBadgeLook look = lookOf(in, UsageProviderKind::claude);
  const int used = *figure.percent;
  const int shown = shownPercent(used, look.showRemaining);
  std::optional<std::string> time;
  // Tests the metric that came back with the figure, not the one asked for, so the time belongs to
  // the number shown.
  if (figure.metric == ClaudeHeadlineMetric::session) {
    if (view.sessionResetAt) {
      const double s = *view.sessionResetAt - in.now;
      if (s > 0) time = formatBadgeHours(look.showRemaining ? kSessionSeconds - s : s);
    }
  } else if (const auto left = claudeWeeklyTimeLeft(view, in.now)) {
    time = formatBadgeHours(*left);
  }
  const std::string text = body(look.format, percentText(shown), time, isShort);
  // With 30 used and showRemaining on, the text says 70% while severity stays 30, so the colour
  // still follows usage.
  return {isShort ? "C " + text : text, shown, used};
}

HeadlineParts codex(const BadgeInputs& in, bool isShort) {
  if (!in.snapshot || !in.snapshot->codex) {
    return {std::string(isShort ? "X " : "Cx ") + kEnDash, {}, {}};
  }
  const CodexView& view = *in.snapshot->codex;
  const ProviderBadgeLook look = lookOf(in, UsageProviderKind::codex);
  const int used = percent(in.codexMetric, view, in.now);
  const int shown = shownPercent(used, look.showRemaining);
  std::optional<std::string> time;
  // Without a reset date the time stays empty and body falls back to the percent.
  if (const auto reset = resetAt(in.codexMetric, view)) {
    const double s = *reset - in.now;
    if (in.codexMetric == CodexHeadlineMetric::weekly) {
      if (s > 0) time = formatBadgeHours(s);
    } else {
      // A reset already past counts as zero seconds left. When the used percent is shown, a time
      // appears only if something has been used and the window is still open.
      const double left = std::max(s, 0.0);
      if (look.showRemaining) {
        time = formatBadgeHours(kSessionSeconds - left);
      } else if (used > 0 && left > 0) {
        time = formatBadgeHours(left);
      }
    }
  }
  return {(isShort ? "X " : "Cx ") + body(look.format, percentText(shown), time, isShort), shown, used};
}

// Takes no isShort, since the prefix is the same in both forms and no time is joined. Severity is
// never set, so under threshold colouring the band is none.
HeadlineParts copilot(const BadgeInputs& in) {
  if (!in.snapshot || !in.snapshot->copilot) return {std::string("Co ") + kEnDash, {}, {}};
  const auto& kind = in.snapshot->copilot->kind;
  if (const auto* usage = std::get_if<ApiBillingCardState::Usage>(&kind)) {
    const auto allowance = usage->allowance ? std::optional<std::int64_t>(*usage->allowance) : std::nullopt;
    const auto usedPercent = usage->usedPercent ? std::optional<std::int64_t>(*usage->usedPercent) : std::nullopt;
    const auto p = quotaBadgePercent(in.copilotMetric, allowance, usedPercent,
                                     lookOf(in, UsageProviderKind::copilot).showRemaining);
    if (p) {
      // Clamping while the value is still 64 bits wide keeps the narrowing to int in range.
      const int shown = static_cast<int>(std::clamp<std::int64_t>(*p, -1'000'000, 1'000'000));
      return {"Co " + percentText(shown), shown, {}};
    }
    // Without a quota percent the amount spent takes its place, and the segment has no fill.
    return {"Co $" + CopilotCardMath::apiBillingGrouped(usage->spendUSD, 2), {}, {}};
  }
  if (std::holds_alternative<ApiBillingCardState::AuthFailure>(kind)) return {"Co \u26A0", {}, {}};
  if (std::holds_alternative<ApiBillingCardState::RateLimited>(kind) ||
      std::holds_alternative<ApiBillingCardState::NoDataYet>(kind)) {
    return {std::string("Co ") + kEllipsis, {}, {}};
  }
  return {std::string("Co ") + kEnDash, {}, {}};
}

// An unknown identifier gives blank text and no percent.
HeadlineParts headline(const BadgeInputs& in, const std::string& providerID, bool isShort) {
  if (providerID == "claude") return claude(in, isShort);
  if (providerID == "codex") return codex(in, isShort);
  if (providerID == "copilot") return copilot(in);
  return {};
}

// Only Claude and Codex can enter the map, and only when their figure is known. The values are
// percents used, so showRemaining does not affect the choice of leads.
std::vector<std::string> leadProviders(const BadgeInputs& in) {
  std::map<std::string, int> severity;
  if (in.snapshot && in.snapshot->claude) {
    if (const auto figure = claudeFigure(in.claudeMetric, *in.snapshot->claude).percent) severity["claude"] = *figure;
  }
  if (in.snapshot && in.snapshot->codex) severity["codex"] = percent(in.codexMetric, *in.snapshot->codex, in.now);
  return ProviderDisplayMigration::dodiRerPicks(in.configs, severity);
}

std::string barText(const BadgeInputs& in) {
  const auto leads = leadProviders(in);
  if (leads.empty()) return "AI";
  std::string out;
  for (const std::string& id : leads) {
    if (!out.empty()) out += kSeparator;
    out += headline(in, id, leads.size() > 1).text;
  }
  return out;
}

// Each bound belongs to the higher band: 74 is yellow, 75 is orange.
ThresholdBand band(std::optional<int> severity) {
  if (!severity || *severity < 60) return ThresholdBand::none;
  if (*severity < 75) return ThresholdBand::yellow;
  if (*severity < 90) return ThresholdBand::orange;
  return ThresholdBand::red;
}

// Returns nothing without a snapshot, whereas barText still shows each lead's placeholder.
std::vector<BadgeSegment> segments(const BadgeInputs& in) {
  if (!in.snapshot) return {};
  const auto leads = leadProviders(in);
  std::vector<BadgeSegment> out;
  for (const std::string& id : leads) {
    const HeadlineParts parts = headline(in, id, leads.size() > 1);
    const ProviderBadgeLook look = lookOf(in, kindOf(id));
    BadgeSegment segment;
    segment.shape = look.shape;
    // Only the fill is limited to 0...1: a shown 130 fills 1.0 while the text keeps 130%.
    if (parts.percent) segment.fill = std::clamp(*parts.percent, 0, 100) / 100.0;
    segment.text = parts.text;
    switch (look.colorMode) {
      case BadgeColorMode::monochrome: break;
      case BadgeColorMode::threshold: segment.color.value = BadgeColorSpec::Threshold{band(parts.severity)}; break;
      case BadgeColorMode::custom:
        // A hex string that does not parse leaves the segment's default colour in place.
        if (const auto rgb = rgbFromHex(look.customColorHex)) segment.color.value = BadgeColorSpec::Custom{rgb->r, rgb->g, rgb->b};
        break;
    }
    out.push_back(std::move(segment));
  }
  return out;
}

std::string tooltip(const BadgeInputs& in) {
  std::vector<std::string> lines;
  // Estimated Claude figures are left out; the session percent is preferred, and the weekly one is
  // used only when that is absent.
  if (in.snapshot && in.snapshot->claude && in.snapshot->claude->source == ClaudeSource::live) {
    const ClaudeView& view = *in.snapshot->claude;
    if (view.headlinePercent) {
      lines.push_back("Claude session: " + std::to_string(*view.headlinePercent) + "% used");
    } else if (view.weeklyAllPercent) {
      lines.push_back("Claude weekly: " + std::to_string(*view.weeklyAllPercent) + "% used");
    }
  }
  if (in.snapshot && in.snapshot->codex) {
    const auto windows = in.snapshot->codex->windows();
    std::string line;
    for (const CodexWindow& window : CodexMath::codexPresentWindows({windows.begin(), windows.end()})) {
      const std::string label = window.windowMinutes == 300     ? "5h"
                                : window.windowMinutes == 10080 ? "week"
                                                                : std::to_string(window.windowMinutes) + "m";
      // Once the reset time has come, the stored percent describes a window that has ended, so 0
      // is shown.
      const int shown = window.resetAt && *window.resetAt <= in.now ? 0 : window.percent;
      line += (line.empty() ? "" : kSeparator) + label + ": " + std::to_string(shown) + "%";
    }
    if (!line.empty()) lines.push_back("Codex " + line);
  }
  if (lines.empty()) return kDefaultTooltip;
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

// The per-provider texts are always the short form, while badgeText follows the number of leads
// and can show the long one.
DodiRerPreview preview(const BadgeInputs& in) {
  DodiRerPreview out;
  out.perHeadline["claude"] = claude(in, true).text;
  out.perHeadline["codex"] = codex(in, true).text;
  out.perHeadline["copilot"] = copilot(in).text;
  out.badgeText = barText(in);
  out.leadIDs = leadProviders(in);
  return out;
}

std::optional<UsageGauge> gauge(const BadgeInputs& in) {
  const auto leads = leadProviders(in);
  if (leads.empty()) return std::nullopt;
  const HeadlineParts first = headline(in, leads.front(), true);
  if (!first.percent) return std::nullopt;
  // One clamped value feeds both the fraction and the centre text, so they agree; pillText comes
  // from barText and is not clamped.
  const int p = std::clamp(*first.percent, 0, 100);
  return UsageGauge{p / 100.0, std::to_string(p) + "%", barText(in)};
}

}  // namespace BadgeHeadlines

}  // namespace usage
