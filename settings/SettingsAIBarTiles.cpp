// The RU Raz pane's provider tiles: badge and visibility rows, metric switches, status lines.
#include "app/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/Value.h"
#include "app/ColorHex.h"
#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/PopUpButton.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "settings/BadgeChipView.h"
#include "settings/ClosureColorWell.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsDetailLayout.h"
#include "settings/SettingsInputField.h"
#include "usage/BadgeColorMode.h"
#include "usage/BadgeFormat.h"
#include "usage/CopilotBillingAPI.h"
#include "usage/HeadlineMetrics.h"
#include "usage/IconShape.h"
#include "usage/ProviderDisplayConfig.h"
#include "usage/UsageMetric.h"
#include "usage/UsageProviderKind.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

using usage::UsageProviderKind;

namespace {

constexpr const char* kFineGrainedPrefix = "github_pat_";
constexpr const char* kTokenSettingsAddress = "github.com/settings/personal-access-tokens";

const char* chipToken(UsageProviderKind kind) {
  switch (kind) {
    case UsageProviderKind::claude: return "C";
    case UsageProviderKind::codex: return "Cx";
    case UsageProviderKind::copilot: return "Co";
  }
  return "";
}

const char* tileTitle(UsageProviderKind kind) {
  switch (kind) {
    case UsageProviderKind::claude: return "Claude";
    case UsageProviderKind::codex: return "Codex";
    case UsageProviderKind::copilot: return "GitHub Copilot";
  }
  return "";
}

template <class E>
struct Option {
  E value;
  const char* title;
};

template <class E, std::size_t N>
std::vector<std::string> titlesOf(const std::array<Option<E>, N>& options) {
  std::vector<std::string> titles;
  for (const auto& option : options) titles.emplace_back(option.title);
  return titles;
}

template <class E, std::size_t N>
int indexOf(const std::array<Option<E>, N>& options, E value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (options[i].value == value) return static_cast<int>(i);
  }
  return 0;
}

template <class E, std::size_t N>
E pick(const std::array<Option<E>, N>& options, int index) {
  return options[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))].value;
}

constexpr std::array<Option<usage::ClaudeHeadlineMetric>, 5> kClaudeHeadlines{{
    {usage::ClaudeHeadlineMetric::session, "Session"},
    {usage::ClaudeHeadlineMetric::weekly, "Weekly (All)"},
    {usage::ClaudeHeadlineMetric::weeklySonnet, "Weekly (Sonnet)"},
    {usage::ClaudeHeadlineMetric::weeklyOpus, "Weekly (Opus)"},
    {usage::ClaudeHeadlineMetric::weeklyFable, "Weekly (Fable)"},
}};
constexpr std::array<Option<usage::CopilotHeadlineMetric>, 2> kCopilotHeadlines{{
    {usage::CopilotHeadlineMetric::quota, "Quota %"},
    {usage::CopilotHeadlineMetric::spend, "Spend $"},
}};
constexpr std::array<Option<usage::BadgeFormat>, 3> kFormats{{
    {usage::BadgeFormat::percent, "Percent"},
    {usage::BadgeFormat::percentTime, "Percent + Time"},
    {usage::BadgeFormat::timeLeft, "Time Left"},
}};
constexpr std::array<Option<usage::IconShape>, 6> kShapes{{
    {usage::IconShape::pill, "Boxed"},
    {usage::IconShape::percentOnly, "Percent Only"},
    {usage::IconShape::minimalDot, "Minimal Dot"},
    {usage::IconShape::progressBar, "Progress Bar"},
    {usage::IconShape::battery, "Battery"},
    {usage::IconShape::gaugeRing, "Gauge Ring"},
}};
constexpr std::array<Option<usage::IconShape>, 3> kCopilotShapes{{
    {usage::IconShape::pill, "Boxed"},
    {usage::IconShape::percentOnly, "Percent Only"},
    {usage::IconShape::minimalDot, "Minimal Dot"},
}};
constexpr std::array<Option<usage::BadgeColorMode>, 3> kModes{{
    {usage::BadgeColorMode::monochrome, "Monochrome"},
    {usage::BadgeColorMode::threshold, "By Usage"},
    {usage::BadgeColorMode::custom, "Custom"},
}};
constexpr std::array<Option<usage::BadgeColorMode>, 2> kCopilotModes{{
    {usage::BadgeColorMode::monochrome, "Monochrome"},
    {usage::BadgeColorMode::custom, "Custom"},
}};

constexpr const char* kClaudeFootnote =
    "Use Live Claude Data runs Claude Code's own usage check for exact numbers; with it off, Quorvel estimates from "
    "your Claude Code logs.  Usage Cap is the limit that estimate uses: leave it on Auto to let Quorvel learn it, or "
    "type your own.  Reset Learned forgets the learned limit.  The switches above choose which Claude cards appear in "
    "the dropdown.";
constexpr const char* kCodexFootnote =
    "Which Codex cards appear in the dropdown.  Codex usage and \u201CShow Resets Available\u201D are read live from "
    "ChatGPT using the Codex sign-in already on your Mac (read-only, the same check the Codex CLI makes).  Quorvel "
    "keeps no copy of it and sends it only to ChatGPT; turn off Codex tracking to stop.";

// A header that folds its tile on a click anywhere in it.
class TileHeaderView : public platform::StackView {
 public:
  explicit TileHeaderView(std::function<void(const platform::View&)> onClick)
      : platform::StackView(platform::Orientation::vertical), onClick_(std::move(onClick)) {}
  void mouseDown(const platform::Event&) override {
    if (onClick_) onClick_(*this);
  }

 private:
  std::function<void(const platform::View&)> onClick_;
};


// Spaces and tabs around it go; then a whole decimal number with an optional sign, else 0.
std::int64_t parseUsageCap(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  const auto last = text.find_last_not_of(" \t");
  std::string_view digits(text.data() + first, last - first + 1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return 0;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value < 1 ? 0 : value;
}

}  // namespace

std::string SettingsDetailController::providerSummary(UsageProviderKind kind,
                                                      const std::optional<usage::DodiRerPreview>& preview) const {
  const usage::ProviderDisplayConfig config = settings_.providerDisplayConfig(kind);
  if (!config.enabled) return "Off";
  const std::string id(rawValue(kind));
  const char* notLeading = config.showInDropdown ? "In Dropdown" : "Enabled \u00B7 Hidden";
  std::string headline = chipToken(kind);
  if (preview) {
    if (std::ranges::find(preview->leadIDs, id) == preview->leadIDs.end()) return notLeading;
    if (const auto found = preview->perHeadline.find(id); found != preview->perHeadline.end()) headline = found->second;
  } else if (!config.showInBar) {
    return notLeading;
  }
  return "Badge " + headline + (config.showInDropdown ? " \u00B7 In Dropdown" : " \u00B7 Bar-Only");
}

void SettingsDetailController::setShowInBar(UsageProviderKind kind, bool on, const std::function<void()>& revert) {
  if (on) {
    int leading = 0;
    for (const auto other : allCases<UsageProviderKind>()) {
      if (other != kind && settings_.providerDisplayConfig(other).showInBar) ++leading;
    }
    if (leading >= 2) {
      presentAIBarAlert("Menu Bar Is Full", "Only two providers can lead the menu bar badge at once.  Turn one off first.");
      if (revert) revert();
      return;
    }
  }
  settings_.setShowInBar(kind, on);
}

std::vector<std::unique_ptr<platform::View>> SettingsDetailController::metricRows(const std::vector<std::string>& metrics) {
  platform::WeakRef<SettingsDetailController> weak(this);
  std::vector<std::unique_ptr<platform::View>> rows;
  const auto enabled = settings_.enabledUsageMetrics();
  for (const auto& raw : metrics) {
    const auto metric = fromRawValue<usage::UsageMetric>(raw);
    if (!metric) continue;
    rows.push_back(cardRow(std::string(usage::displayName(*metric)) + ":",
                           makeSwitch(enabled.contains(raw), [weak, raw](bool on) {
                             auto* self = weak.get();
                             if (!self) return;
                             auto current = self->settings_.enabledUsageMetrics();
                             if (on) current.insert(raw);
                             else current.erase(raw);
                             self->settings_.setEnabledUsageMetrics(current);
                           })));
  }
  return rows;
}

std::vector<std::unique_ptr<platform::View>> SettingsDetailController::providerVisibilityRows(UsageProviderKind kind) {
  platform::WeakRef<SettingsDetailController> weak(this);
  const usage::ProviderDisplayConfig config = settings_.providerDisplayConfig(kind);
  const bool copilot = kind == UsageProviderKind::copilot;
  std::vector<std::unique_ptr<platform::View>> rows;
  auto dependents = std::make_shared<std::vector<std::function<void(bool)>>>();
  const auto addDependent = [&](const std::string& title, std::unique_ptr<platform::View> control) {
    auto [row, setEnabled] = dependentRow(title, std::move(control));
    dependents->push_back(std::move(setEnabled));
    rows.push_back(std::move(row));
  };

  auto barSwitch = makeSwitch(config.showInBar, nullptr);
  platform::WeakRef<platform::Switch> weakBar(barSwitch.get());
  boolActions_[barSwitch.get()] = [weak, kind, weakBar, dependents](bool on) {
    auto* self = weak.get();
    if (!self) return;
    self->setShowInBar(kind, on, [weakBar] {
      if (auto* control = weakBar.get()) control->setState(platform::ControlState::off);
    });
    const bool stored = self->settings_.providerDisplayConfig(kind).showInBar;
    for (const auto& setEnabled : *dependents) setEnabled(stored);
  };
  rows.push_back(cardRow("Show In Menu Bar:", std::move(barSwitch)));

  if (kind == UsageProviderKind::claude) {
    addDependent("Menu Bar Headline:",
                 popup(titlesOf(kClaudeHeadlines), indexOf(kClaudeHeadlines, settings_.claudeHeadlineMetric()),
                       [weak](int index) {
                         if (auto* self = weak.get()) self->settings_.setClaudeHeadlineMetric(pick(kClaudeHeadlines, index));
                       }));
  } else if (copilot) {
    addDependent("Menu Bar Headline:",
                 popup(titlesOf(kCopilotHeadlines), indexOf(kCopilotHeadlines, settings_.copilotHeadlineMetric()),
                       [weak](int index) {
                         auto* self = weak.get();
                         if (!self) return;
                         self->settings_.store().set("settings.copilotHeadlineMetric",
                                                     std::string(rawValue(pick(kCopilotHeadlines, index))));
                         if (self->settings_.onUsageChange) self->settings_.onUsageChange();
                       }));
  }
  // Codex leads with its weekly figure alone, so it has no headline choice.
  if (!copilot) {
    addDependent("Badge Format:", popup(titlesOf(kFormats), indexOf(kFormats, settings_.badgeFormat(kind)),
                                        [weak, kind](int index) {
                                          if (auto* self = weak.get()) self->settings_.setBadgeFormat(kind, pick(kFormats, index));
                                        }));
  }
  const auto shapeAction = [weak, kind, copilot](int index) {
    if (auto* self = weak.get()) self->settings_.setIconShape(kind, copilot ? pick(kCopilotShapes, index) : pick(kShapes, index));
  };
  addDependent("Icon Shape:", copilot ? popup(titlesOf(kCopilotShapes), indexOf(kCopilotShapes, settings_.iconShape(kind)), shapeAction)
                                      : popup(titlesOf(kShapes), indexOf(kShapes, settings_.iconShape(kind)), shapeAction));
  const auto modeAction = [weak, kind, copilot](int index) {
    if (auto* self = weak.get())
      self->settings_.setBadgeColorMode(kind, copilot ? pick(kCopilotModes, index) : pick(kModes, index));
  };
  addDependent("Color Mode:", copilot ? popup(titlesOf(kCopilotModes), indexOf(kCopilotModes, settings_.badgeColorMode(kind)), modeAction)
                                      : popup(titlesOf(kModes), indexOf(kModes, settings_.badgeColorMode(kind)), modeAction));

  auto well = std::make_unique<ClosureColorWell>([weak, kind](platform::Color color) {
    auto* self = weak.get();
    if (!self) return;
    if (const auto hex = hexFromRGB({color.red, color.green, color.blue})) self->settings_.setBadgeCustomColorHex(kind, *hex);
  });
  const auto rgb = rgbFromHex(settings_.badgeCustomColorHex(kind));
  well->setColor(rgb ? platform::DynamicColor(platform::Color{rgb->r, rgb->g, rgb->b, 1})
                     : platform::DynamicColor(platform::NamedColor::systemRed));
  well->setFrameSize({44, 22});
  addDependent("Custom Color:", std::move(well));

  rows.push_back(cardRow("Show Remaining Instead Of Used:", makeSwitch(settings_.showRemaining(kind), [weak, kind](bool on) {
                           if (auto* self = weak.get()) self->settings_.setShowRemaining(kind, on);
                         })));
  rows.push_back(cardRow("Show In Dropdown:", makeSwitch(config.showInDropdown, [weak, kind](bool on) {
                           if (auto* self = weak.get()) self->settings_.setShowInDropdown(kind, on);
                         })));
  for (const auto& setEnabled : *dependents) setEnabled(config.showInBar);
  return rows;
}

void SettingsDetailController::addProviderTile(UsageProviderKind kind, const usage::UsageProviderDescriptor& descriptor,
                                               platform::StackView& stack) {
  platform::WeakRef<SettingsDetailController> weak(this);
  std::optional<usage::DodiRerPreview> preview;
  if (arguments_.dodiRerPreview) preview = arguments_.dodiRerPreview();
  std::vector<std::unique_ptr<platform::View>> rows;
  std::string summary = providerSummary(kind, preview);
  std::optional<std::string> footnote;
  bool expanded = false;

  if (kind == UsageProviderKind::claude) {
    rows = providerVisibilityRows(kind);
    rows.push_back(cardRow("Use Live Claude Data:", makeSwitch(settings_.flag("settings.claudeLiveMode", true), [weak](bool on) {
                             auto* self = weak.get();
                             if (!self) return;
                             self->settings_.store().set("settings.claudeLiveMode", on);
                             if (self->settings_.onUsageChange) self->settings_.onUsageChange();
                           })));
    auto capField = std::make_unique<SettingsInputField>();
    capField->setPlaceholderString("Auto");
    capField->setTextColor(platform::NamedColor::text);
    const std::int64_t cap = settings_.usageCapOverride();
    capField->setStringValue(cap >= 1 ? std::to_string(cap) : "");
    capField->setFrameSize({90, SettingsInputField::kHeight});
    // Only Return stores: the field's action runs on Return alone.
    bindField(*capField, [weak](const std::string& text) {
      auto* self = weak.get();
      if (!self) return;
      self->settings_.store().set("settings.usageCapOverride", platform::Value(parseUsageCap(text)));
      if (self->settings_.onUsageChange) self->settings_.onUsageChange();
    });
    auto capRow = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
    capRow->setAlignment(platform::StackAlignment::center);
    capRow->setSpacing(8);
    capRow->addArrangedSubview(std::move(capField));
    capRow->addArrangedSubview(button("Reset Learned", true, [weak] {
      auto* self = weak.get();
      if (!self) return;
      self->settings_.store().set("settings.usageLearnedCap", platform::Value(std::int64_t{0}));
      if (self->settings_.onUsageChange) self->settings_.onUsageChange();
    }));
    rows.push_back(cardRow("Usage Cap:", std::move(capRow)));
    std::vector<std::string> metrics;
    for (const auto metric : allCases<usage::UsageMetric>()) {
      if (std::string(rawValue(metric)).starts_with("claude")) metrics.emplace_back(rawValue(metric));
    }
    for (auto& row : metricRows(metrics)) rows.push_back(std::move(row));
    footnote = kClaudeFootnote;
  } else if (kind == UsageProviderKind::codex) {
    rows = providerVisibilityRows(kind);
    rows.push_back(cardRow("Show Resets Available:",
                           makeSwitch(settings_.flag("settings.codexResetsIndicatorEnabled", false), [weak](bool on) {
                             auto* self = weak.get();
                             if (!self) return;
                             self->settings_.store().set("settings.codexResetsIndicatorEnabled", on);
                             if (self->settings_.onUsageChange) self->settings_.onUsageChange();
                           })));
    for (auto& row : metricRows({std::string(rawValue(usage::UsageMetric::codexWeekly))})) rows.push_back(std::move(row));
    footnote = kCodexFootnote;
  } else {
    const bool connected =
        usage::CopilotBillingAPI::hasStoredPAT(settings_.store().string("settings.copilotUsername").value_or(""));
    rows = copilotConnectRows();
    if (connected) {
      for (auto& row : providerVisibilityRows(kind)) rows.push_back(std::move(row));
    } else {
      summary = "Connect To Start Tracking";
    }
    expanded = !connected;
    footnote = std::string("Connect a fine-grained personal access token (") + kFineGrainedPrefix +
               "\u2026) with Account permissions \u2192 Plan: read-only to track your Copilot spend and premium-request "
               "usage.  Disconnect removes the token from this Mac but does not revoke it.  Revoke it at " +
               kTokenSettingsAddress + ".";
  }

  // Header: chip, the three lines, a spacer and the chevron, boxed.
  auto headerRow = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  headerRow->setAlignment(platform::StackAlignment::center);
  headerRow->setSpacing(10);
  headerRow->addArrangedSubview(std::make_unique<BadgeChipView>(chipToken(kind)));
  auto texts = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  texts->setAlignment(platform::StackAlignment::leading);
  texts->setSpacing(2);
  texts->addArrangedSubview(
      SettingsDetailLayout::label(tileTitle(kind), {15, platform::FontWeight::semibold}, platform::NamedColor::label));
  platform::TextField& subtitleLabel = texts->addArrangedSubview(
      SettingsDetailLayout::label(providerSubtitle(descriptor), {11, platform::FontWeight::regular},
                                  platform::NamedColor::tertiaryLabel));
  platform::TextField& summaryLabel = texts->addArrangedSubview(
      SettingsDetailLayout::label(summary, {12, platform::FontWeight::regular}, platform::NamedColor::secondaryLabel));
  texts->setHuggingPriority(251, platform::Orientation::horizontal);
  headerRow->addArrangedSubview(std::move(texts));
  headerRow->addArrangedSubview(SettingsDetailLayout::spacer());
  auto chevron = std::make_unique<platform::ImageView>(disclosureChevron(expanded));
  chevron->setAccessibilityLabel(disclosureChevronDescription(expanded));
  chevron->setContentTintColor(platform::DynamicColor(platform::NamedColor::tertiaryLabel));
  chevron->setFrameSize({14, 14});
  chevron->setHuggingPriority(1000, platform::Orientation::horizontal);
  platform::ImageView& chevronView = headerRow->addArrangedSubview(std::move(chevron));

  auto header = std::make_unique<TileHeaderView>([weak](const platform::View& sender) {
    if (auto* self = weak.get()) self->gestureFired(sender);
  });
  header->setAlignment(platform::StackAlignment::fill);
  header->addArrangedSubview(SettingsCard::boxed(std::move(headerRow), 12, 10));

  // Body, indented 16 pt under its header.
  auto body = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  body->setAlignment(platform::StackAlignment::fill);
  body->setSpacing(4);
  body->addArrangedSubview(std::make_unique<SettingsCard>(std::move(rows)));
  if (footnote) body->addArrangedSubview(caption(*footnote));
  auto container = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  container->setAlignment(platform::StackAlignment::fill);
  container->setEdgeInsets({0, 16, 0, 0});
  container->addArrangedSubview(std::move(body));
  container->setHidden(!expanded);

  platform::WeakRef<platform::View> weakContainer(container.get());
  platform::WeakRef<platform::ImageView> weakChevron(&chevronView);
  platform::View& headerView = stack.addArrangedSubview(std::move(header));
  stack.setCustomSpacing(0, headerView);
  platform::View& containerView = stack.addArrangedSubview(std::move(container));
  stack.setCustomSpacing(sectionGap, containerView);
  bindGesture(headerView, [weakContainer, weakChevron] {
    platform::View* shown = weakContainer.get();
    if (!shown) return;
    shown->setHidden(!shown->isHidden());
    if (auto* image = weakChevron.get()) {
      image->setImage(disclosureChevron(!shown->isHidden()));
      image->setAccessibilityLabel(disclosureChevronDescription(!shown->isHidden()));
    }
  });

  platform::WeakRef<platform::TextField> weakSubtitle(&subtitleLabel);
  platform::WeakRef<platform::TextField> weakSummary(&summaryLabel);
  aiBarLiveUpdates.push_back([weak, weakSubtitle, weakSummary, kind] {
    auto* self = weak.get();
    platform::TextField* subtitle = weakSubtitle.get();
    platform::TextField* summaryText = weakSummary.get();
    if (!self || !subtitle || !summaryText) return;
    if (self->arguments_.usageProviders) {
      const auto listed = self->arguments_.usageProviders();
      const std::string id(rawValue(kind));
      const auto match = std::ranges::find(listed, id, &usage::UsageProviderDescriptor::id);
      if (match != listed.end()) subtitle->setStringValue(providerSubtitle(*match));
    }
    if (kind == UsageProviderKind::copilot &&
        !usage::CopilotBillingAPI::hasStoredPAT(self->settings_.store().string("settings.copilotUsername").value_or(""))) {
      return;
    }
    std::optional<usage::DodiRerPreview> now;
    if (self->arguments_.dodiRerPreview) now = self->arguments_.dodiRerPreview();
    summaryText->setStringValue(self->providerSummary(kind, now));
  });
}
