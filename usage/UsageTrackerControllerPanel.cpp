// The popover's model: the tracker's state turned into grouped cards, the status pill and the
// header fields; and the popover drawn from it.
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "app/TextTrim.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "usage/ClaudeResetMath.h"
#include "usage/CodexMath.h"
#include "usage/CopilotCardMath.h"
#include "usage/ManualSubscriptionStorage.h"
#include "usage/UsageNumberFormat.h"
#include "usage/UsagePanelLogic.h"
#include "usage/UsagePanelModel.h"
#include "usage/UsagePopoverViewController.h"

#include <algorithm>
#include <cctype>

namespace usage {

namespace {

// Ties a card's texts to one counter through a pointer to member, so a single loop can fill the
// token cards from any TokenBreakdown.
struct TokenCardSpec {
  const char* label;
  const char* symbol;
  std::int64_t TokenBreakdown::*count;
  const char* tooltip;
};

// The order here is the order in which claudeCards() adds the cards. A counter added here also
// takes part in its check for any tokens at all.
const TokenCardSpec kTokenCards[] = {
    {"INPUT", "arrow.down.circle", &TokenBreakdown::input,
     "Input tokens - the prompt and context you send to the model (your messages, attached files, and conversation "
     "history)."},
    {"OUTPUT", "arrow.up.circle", &TokenBreakdown::output, "Output tokens - the text the model generates back to you."},
    {"CACHE WRITE", "plus.square.on.square", &TokenBreakdown::cacheCreation,
     "Cache-write tokens - context stored in the prompt cache so it can be reused on later turns. Written once, "
     "slightly pricier than input."},
    {"CACHE READ", "arrow.clockwise.circle", &TokenBreakdown::cacheRead,
     "Cache-read tokens - cached context re-read on later turns instead of re-sent. Much cheaper than input (about "
     "10% of the cost)."},
};

constexpr const char* kResetsTooltip =
    "Banked usage-limit resets on your ChatGPT plan - spent automatically when you hit the weekly limit, or manually "
    "from Codex\u2019s /usage. Fetched from ChatGPT using your local Codex sign-in.";

// A provider has to be both switched on and chosen for the dropdown; panelModel() leaves out its
// cards and its severities otherwise.
bool takesPart(UsageProviderKind kind) {
  const ProviderDisplayConfig config = AppSettings::shared().providerDisplayConfig(kind);
  return config.enabled && config.showInDropdown;
}

// The percent is the share used. The remaining flag reaches only the displayed parts; health and
// severity take the used share either way, so switching the display does not change the colour or
// the ranking.
UsageCardModel percentCard(const char* symbol, const char* label, int percent, bool remaining,
                           std::optional<std::string> resetText, std::optional<SourceBadge> badge) {
  const auto parts = UsagePanelLogic::percentParts(percent, remaining);
  UsageCardModel card;
  card.symbol = symbol;
  card.label = label;
  card.bigNumber = parts.bigNumber;
  card.caption = parts.caption;
  card.fraction = parts.fraction;
  card.health = UsagePanelLogic::health(percent);
  card.resetText = std::move(resetText);
  card.badge = badge;
  card.severityPercent = percent;
  return card;
}

bool blank(const std::string& text) { return TextTrim::whitespaceAndNewlines(text).empty(); }

// Claude's cards: none without a reading; the severities of every percent read go to `severities`.
std::vector<UsageCardModel> claudeCards(const ClaudeView& v, platform::Date now, std::vector<int>& severities) {
  AppSettings& settings = AppSettings::shared();
  const bool remaining = settings.showRemaining(UsageProviderKind::claude);
  const SourceBadge badge = v.source == ClaudeSource::estimated ? SourceBadge::estimate : SourceBadge::live;
  std::vector<UsageCardModel> cards;
  // While live mode waits for its first reading, a placeholder stands where the session percentage
  // would be. It adds no severity, so the estimated session figure does not affect the status
  // pill.
  if (v.source == ClaudeSource::estimated && settings.flag("settings.claudeLiveMode", true)) {
    UsageCardModel waiting;
    waiting.symbol = "bolt.fill";
    waiting.label = "SESSION";
    waiting.bigNumber = "\u2026";
    waiting.caption = "Waiting For Live";
    waiting.badge = SourceBadge::estimate;
    cards.push_back(std::move(waiting));
  } else if (v.headlinePercent) {
    std::optional<std::string> reset;
    // A reset time that has passed gives no text, rather than a zero or negative duration.
    if (v.sessionResetAt && *v.sessionResetAt > now) {
      reset = "Resets In " + UsagePanelLogic::formatDuration(*v.sessionResetAt - now);
    }
    cards.push_back(percentCard("bolt.fill", "SESSION", *v.headlinePercent, remaining, std::move(reset), badge));
    severities.push_back(*v.headlinePercent);
  }

  std::optional<std::string> weeklyReset;
  if (v.weeklyResets) {
    // The text is read relative to the moment it was captured, since a later "now" could resolve
    // it to a different week. The current time stands in only if no capture time is known.
    if (const auto date = ClaudeResetMath::claudeWeeklyResetDate(*v.weeklyResets, v.capturedAt.value_or(now))) {
      weeklyReset = UsagePanelLogic::weeklyResetText(*date);
    }
  }
  const std::pair<const char*, const char*> weeklyKinds[] = {
      {"WEEKLY", "calendar"}, {"SONNET", "cpu"}, {"OPUS", "brain"}, {"FABLE", "sparkles"}};
  // Runs parallel to weeklyKinds, entry by entry, so a new kind has to be added at the same place
  // in both arrays.
  const std::optional<int> weeklyPercents[] = {v.weeklyAllPercent, v.weeklySonnetPercent, v.weeklyOpusPercent,
                                               v.weeklyFablePercent};
  for (std::size_t i = 0; i < std::size(weeklyKinds); ++i) {
    // Only an absent percentage is skipped; a reading of 0 still gets its card.
    if (!weeklyPercents[i]) continue;
    // The same reset text is given to each weekly card, so it is copied here and not moved.
    cards.push_back(percentCard(weeklyKinds[i].second, weeklyKinds[i].first, *weeklyPercents[i], remaining, weeklyReset, badge));
    severities.push_back(*weeklyPercents[i]);
  }

  if (v.sessionTokens) {
    const TokenBreakdown& tokens = *v.sessionTokens;
    // With every counter at zero no token card is shown. As soon as one is above zero all of them
    // appear, the zero ones included, so the set does not change shape during a session.
    const bool any = std::any_of(std::begin(kTokenCards), std::end(kTokenCards),
                                 [&tokens](const TokenCardSpec& spec) { return tokens.*spec.count != 0; });
    for (const TokenCardSpec& spec : kTokenCards) {
      if (!any) break;
      UsageCardModel card;
      card.symbol = spec.symbol;
      card.label = spec.label;
      card.bigNumber = formatTokens(tokens.*spec.count);
      card.caption = "Tokens";
      card.tooltip = spec.tooltip;
      cards.push_back(std::move(card));
    }
  }
  return cards;
}

// Makes one card per present window, plus one for banked resets. The result is never empty: a
// reading with nothing to show gives a status card.
std::vector<UsageCardModel> codexCards(const CodexView& v, std::optional<std::int64_t> resetsAvailable, platform::Date now,
                                       std::vector<int>& severities) {
  const bool remaining = AppSettings::shared().showRemaining(UsageProviderKind::codex);
  std::vector<UsageCardModel> cards;
  const auto windows = v.windows();
  for (const CodexWindow& window : CodexMath::codexPresentWindows({windows.begin(), windows.end()})) {
    // A window whose reset time has come counts as unused until a newer reading arrives: 85
    // percent with a reset one minute ago shows 0, adds a severity of 0 and carries no reset text.
    const bool alreadyReset = window.resetAt && *window.resetAt <= now;
    const int used = alreadyReset ? 0 : window.percent;
    severities.push_back(used);
    std::optional<std::string> reset;
    if (window.resetAt && *window.resetAt > now) {
      reset = CodexMath::compactDaysHours(*window.resetAt - now) + " \u00B7 " + UsagePanelLogic::resetClockText(*window.resetAt);
    }
    const auto label = CodexMath::codexCardLabel(window.windowMinutes);
    // Symbol and label are left empty here and filled in just below from the window's length.
    UsageCardModel card = percentCard("", "", used, remaining, std::move(reset), std::nullopt);
    card.symbol = label.symbol;
    card.label = label.label;
    card.group = UsageProviderKind::codex;
    cards.push_back(std::move(card));
  }
  // No card for an unknown count or for zero. This card adds no severity, as it is not a limit
  // that fills up.
  if (resetsAvailable && *resetsAvailable >= 1) {
    UsageCardModel card;
    card.symbol = "arrow.clockwise.circle";
    card.label = "USAGE-LIMIT RESETS";
    card.bigNumber = std::to_string(*resetsAvailable);
    card.group = UsageProviderKind::codex;
    card.tooltip = kResetsTooltip;
    cards.push_back(std::move(card));
  }
  if (cards.empty()) cards.push_back(providerStatusCard(UsageProviderKind::codex, false));
  return cards;
}

// Only a usage state can carry a reset text, and only while that time lies ahead; for the other
// states the cards are made without one.
std::vector<UsageCardModel> copilotCards(const ApiBillingCardState& state, platform::Date now) {
  std::optional<std::string> reset;
  if (const auto* usage = std::get_if<ApiBillingCardState::Usage>(&state.kind)) {
    if (usage->resetAt && *usage->resetAt > now) reset = "Resets In " + UsagePanelLogic::formatDuration(*usage->resetAt - now);
  }
  return CopilotCardMath::apiBillingCards(UsageProviderKind::copilot, state, reset);
}

}  // namespace

// Builds the whole popover model afresh from the snapshot, the settings and the clock, and changes
// nothing in the tracker. Provider cards come first, then the metric filter, then manual
// subscriptions, and at last the grouping. The order of these steps decides what can be hidden and
// when the panel counts as empty.
UsagePanelModel UsageTrackerController::panelModel() const {
  AppSettings& settings = AppSettings::shared();
  const platform::Date now = platform::Clock::now();
  const bool claudeShown = takesPart(UsageProviderKind::claude);
  const ClaudeView* claude = snapshot_ && snapshot_->claude ? &*snapshot_->claude : nullptr;
  std::vector<int> severities;
  std::vector<UsageCardModel> cards;

  bool claudeHasOwnCards = false;
  if (claudeShown) {
    auto own = claude ? claudeCards(*claude, now, severities) : std::vector<UsageCardModel>{};
    claudeHasOwnCards = !own.empty();
    // The second argument tells "no snapshot so far" from "a snapshot without a Claude reading".
    if (own.empty()) own.push_back(providerStatusCard(UsageProviderKind::claude, !snapshot_));
    cards.insert(cards.end(), own.begin(), own.end());
  }
  if (takesPart(UsageProviderKind::codex)) {
    const CodexView* codex = snapshot_ && snapshot_->codex ? &*snapshot_->codex : nullptr;
    auto own = codex ? codexCards(*codex, codexResetsAvailable(), now, severities)
                     : std::vector<UsageCardModel>{providerStatusCard(UsageProviderKind::codex, !snapshot_)};
    cards.insert(cards.end(), own.begin(), own.end());
  }
  if (takesPart(UsageProviderKind::copilot)) {
    // The fetch keeps its answer in the snapshot; the tracker's own copy stands in until then.
    ApiBillingCardState state;
    // With no snapshot at all the state keeps its default, even if the tracker has a copy of its
    // own.
    if (snapshot_ && snapshot_->copilot) state = *snapshot_->copilot;
    else if (snapshot_ && copilotCardState()) state = *copilotCardState();
    auto own = copilotCards(state, now);
    cards.insert(cards.end(), own.begin(), own.end());
  }
  // Taken before the filter, so hiding every metric does not bring up the message that there are
  // no providers.
  const bool providerCards = !cards.empty();
  // Runs before the manual subscriptions are added, so the choice of metrics does not hide those.
  // The severities are already collected, so a hidden card still counts in the status pill.
  cards = UsagePanelLogic::filterMetrics(std::move(cards), UsageMetricCatalog::metrics(settings.enabledUsageMetrics()));

  std::size_t manualCount = 0;
  if (const auto data = settings.store().data("settings.aiManualSubscriptions")) {
    const platform::Calendar calendar = platform::Calendar::current();
    for (const ManualSubscription& subscription : decodeManualSubscriptions(std::string(data->begin(), data->end()))) {
      // An entry without a provider name gets no card and is not counted, so a list of only such
      // entries still leads to the empty message.
      if (blank(subscription.providerName)) continue;
      cards.push_back(manualSubscriptionCard(subscription, now, calendar));
      ++manualCount;
    }
  }

  UsagePanelModel model;
  model.cards = UsagePanelLogic::sectionOrder(cards);
  const auto pill = UsagePanelLogic::status(severities);
  model.statusText = pill.text;
  model.statusHealth = pill.health;
  if (claudeShown && claude) model.planLabel = claude->planLabel;
  if (lastScan_) model.updatedText = "Updated " + platform::DateFormat::localizedString(*lastScan_, platform::DateFormat::Style::none, platform::DateFormat::Style::shortStyle);
  if (claude) model.note = claude->note;
  if (!providerCards && manualCount == 0) model.emptyMessage = "No Providers In The Dropdown";
  // The popover lists up to 6 sessions, fewer than the history window with kWindowSessionLimit,
  // and has its own range, so choosing one there does not alter this one.
  if (claudeHasOwnCards) model.history = historyModel(historyExpanded_, usageRange_, 6);
  model.showExplainer = !settings.flag("settings.usageNoticeDismissed", false);
  return model;
}

// A closed popover is skipped, since openPopover() draws it anew before showing it.
void UsageTrackerController::renderPopoverIfShown() {
  if (popover_->isShown()) popoverVC_->render(panelModel());
}

// Connects the popover's controls to the tracker's state. The handlers hold the tracker weakly and
// do nothing once it is gone; those that change state redraw the popover straight away.
void UsageTrackerController::wirePopoverModel() {
  platform::WeakRef<UsageTrackerController> weak(this);
  popoverVC_->onToggleHistory = [weak] {
    auto* self = weak.get();
    if (!self) return;
    self->historyExpanded_ = !self->historyExpanded_;
    self->renderPopoverIfShown();
  };
  popoverVC_->onSelectRange = [weak](int raw) {
    auto* self = weak.get();
    if (!self) return;
    // A raw value that matches no range falls back to the week.
    self->usageRange_ = usageRange(raw).value_or(UsageRange::week);
    self->renderPopoverIfShown();
  };
  popoverVC_->onDismissExplainer = [weak] {
    auto* self = weak.get();
    if (!self) return;
    // Stored in the settings, which panelModel() reads back in the redraw below, so the notice
    // stays away in later sessions too.
    AppSettings::shared().store().set("settings.usageNoticeDismissed", platform::Value(true));
    self->renderPopoverIfShown();
  };
  popoverVC_->onOpenHistoryWindow = [weak] {
    auto* self = weak.get();
    if (!self) return;
    // The popover is closed first, so it does not stay open over the window that comes up next.
    self->popover_->performClose();
    self->openHistoryWindow();
  };
}

// Sets the values without a redraw. panelModel() uses this Copilot state only if there is a
// snapshot that has none of its own.
void UsageTrackerController::setLiveReadingsForTesting(std::optional<ApiBillingCardState> copilot,
                                                       std::optional<std::int64_t> codexResets) {
  copilotCardState_ = std::move(copilot);
  codexResetsAvailable_ = codexResets;
}

}  // namespace usage
