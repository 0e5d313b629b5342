// The menu-bar badge: headlines of the lead providers drawn as one picture, the item's width
// that only grows, the tooltip, and the notes to the rest of the program when it changed.
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "usage/BadgeDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace usage {

namespace {

// Lower bound for the item's width. initialItemLength() and applyBadge() both take the larger of
// this and the stored width, so a first run with nothing stored starts at 60.
constexpr double kMinimumItemLength = 60;
constexpr const char* kReservedWidthKey = "usage.badge.reservedWidth";
constexpr const char* kOwnIconLayoutChanged = "QuorvelOwnIconLayoutChanged";
constexpr const char* kOwnIconPixelsChanged = "QuorvelOwnIconPixelsChanged";

// A stored width that is not a finite, non-negative number would size the item for ever.
double storedReservedWidth() {
  const double stored = platform::Defaults::standard().real(kReservedWidthKey).value_or(0);
  // Zero works as "nothing stored": both callers take the maximum with kMinimumItemLength, so a
  // missing, negative or NaN value ends up as 60.
  return std::isfinite(stored) && stored > 0 ? stored : 0;
}

// The badge draws itself whenever the bar draws it, at that display's scale.
BadgePicture drawn(const BadgePlan& plan) { return {BadgeDrawing::picture(plan), plan.size}; }

// What the change test compares: the size and the pixels.
std::optional<std::vector<std::uint8_t>> pictureBytes(const BadgePicture& picture) {
  // No picture gives nullopt, and two nullopts compare equal in applyBadge(), so going from no
  // picture to no picture counts as unchanged.
  if (!picture.image || picture.image->isEmpty()) return std::nullopt;
  const platform::Image& image = *picture.image;
  const std::size_t length = image.bytesPerRow() * static_cast<std::size_t>(image.height());
  // Width and height go in front of the pixels, because two pictures of different shape, say 10 by
  // 20 and 20 by 10, can have the same number of bytes.
  std::vector<std::uint8_t> bytes(2 * sizeof(int) + length);
  const int size[2] = {image.width(), image.height()};
  std::memcpy(bytes.data(), size, sizeof size);
  std::memcpy(bytes.data() + sizeof size, image.data(), length);
  return bytes;
}

}  // namespace

// Uses the same formula as applyBadge(), so the first badge changes the length only when its
// picture is wider than what was reserved before.
double UsageTrackerController::initialItemLength() { return std::max(storedReservedWidth(), kMinimumItemLength); }

BadgePicture UsageTrackerController::usageBadge(const std::vector<BadgeSegment>& segments, bool dark) {
  return drawn(BadgeDrawing::plan(segments, dark));
}

BadgePicture UsageTrackerController::usageBadge(std::string_view text, bool dark) {
  return drawn(BadgeDrawing::pillPlan(text, dark));
}

BadgePicture UsageTrackerController::usageBadgeShaped(const std::vector<BadgeSegment>& segments, bool dark) {
  return drawn(BadgeDrawing::shapedPlan(segments, dark));
}

platform::Color UsageTrackerController::badgeColor(const BadgeColorSpec& spec, bool dark) {
  return BadgeDrawing::color(spec, dark);
}

// Asks the button itself and reduces its appearance to the nearer of the two names; whatever does
// not come out as darkAqua counts as light.
bool UsageTrackerController::isDark(const platform::StatusButton& button) {
  return platform::Appearance::bestMatch(button.effectiveAppearance(),
                                         {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua}) ==
         platform::AppearanceName::darkAqua;
}

// Gathers the snapshot, the time and the settings into one value for BadgeHeadlines. The callers
// below build a new one on each call, so no copy of the settings is kept here that could go stale.
BadgeInputs UsageTrackerController::badgeInputs(const std::optional<UsageSnapshot>& snapshot, platform::Date now) {
  const AppSettings& settings = AppSettings::shared();
  BadgeInputs in;
  in.snapshot = snapshot;
  in.now = now;
  in.claudeMetric = settings.claudeHeadlineMetric();
  in.codexMetric = settings.codexHeadlineMetric();
  in.copilotMetric = settings.copilotHeadlineMetric();
  in.claudeLiveMode = settings.flag("settings.claudeLiveMode", true);
  // Each provider kind gets an entry, switched off or not; nothing is filtered at this point.
  for (const UsageProviderKind kind : allCases<UsageProviderKind>()) {
    in.configs[kind] = settings.providerDisplayConfig(kind);
    in.looks[kind] = ProviderBadgeLook{settings.showRemaining(kind), settings.badgeFormat(kind), settings.iconShape(kind),
                                       settings.badgeColorMode(kind), settings.badgeCustomColorHex(kind)};
  }
  return in;
}

std::vector<std::string> UsageTrackerController::resolvedDodiRerProviders() const {
  return BadgeHeadlines::leadProviders(badgeInputs(snapshot_, platform::Clock::now()));
}

std::vector<BadgeSegment> UsageTrackerController::badgeSegments() const {
  return BadgeHeadlines::segments(badgeInputs(snapshot_, platform::Clock::now()));
}

std::string UsageTrackerController::barText() const {
  return BadgeHeadlines::barText(badgeInputs(snapshot_, platform::Clock::now()));
}

std::string UsageTrackerController::barTooltip() const {
  return BadgeHeadlines::tooltip(badgeInputs(snapshot_, platform::Clock::now()));
}

HeadlineParts UsageTrackerController::headlineParts(const std::string& providerID, bool isShort) const {
  return BadgeHeadlines::headline(badgeInputs(snapshot_, platform::Clock::now()), providerID, isShort);
}

std::optional<double> UsageTrackerController::claudeWeeklyTimeLeft(const ClaudeView& view) {
  return BadgeHeadlines::claudeWeeklyTimeLeft(view, platform::Clock::now());
}

DodiRerPreview UsageTrackerController::dodiRerPreview() const {
  return BadgeHeadlines::preview(badgeInputs(snapshot_, platform::Clock::now()));
}

std::optional<UsageTrackerController::Gauge> UsageTrackerController::onboardingUsageGauge() const {
  return BadgeHeadlines::gauge(badgeInputs(snapshot_, platform::Clock::now()));
}

// Brings the badge, the tooltip, an open popover and the history window up to date in one pass.
// Without a button it returns before any of them, so the popover and the window are not refreshed
// either. The line argument only ends up in the diagnostic text.
void UsageTrackerController::render(int line) {
  platform::StatusButton* button = statusItem_ ? statusItem_->button() : nullptr;
  if (!button) return;
  const bool dark = isDark(*button);
  // Remembered so that the observer set up in observeAppearance() can tell a real switch between
  // light and dark from a callback that changes nothing.
  lastRenderedDark_ = dark;
  button->setTitle("");
  // One set of inputs feeds both the picture and the tooltip, so the two agree on the time and the
  // settings.
  const BadgeInputs in = badgeInputs(snapshot_, platform::Clock::now());
  const std::vector<BadgeSegment> segments = BadgeHeadlines::segments(in);
  std::string why = "[";
  // Quotes the texts and puts commas between them: segments 42% and 7% give ["42%", "7%"] once the
  // bracket is closed below.
  for (std::size_t i = 0; i < segments.size(); ++i) why += (i ? ", \"" : "\"") + segments[i].text + "\"";
  why += std::string("] dark ") + (dark ? "true" : "false") + " render from line " + std::to_string(line);
  applyBadge(usageBadge(segments, dark), *button, why);
  button->setToolTip(BadgeHeadlines::tooltip(in));
  renderPopoverIfShown();
  pushHistoryWindowModel();
}

// Sets the width and the image every time, but tells the rest of the program only when the length
// or the pixels differ from the last call.
void UsageTrackerController::applyBadge(const BadgePicture& picture, platform::StatusButton& button,
                                        const std::string& why) {
  double width = std::max(storedReservedWidth(), kMinimumItemLength);
  const double pictureWidth = std::ceil(picture.size.width);
  // The width grows and never shrinks: with 65 reserved, a picture 71.2 wide rounds up to 72 and
  // sets 72, while with 80 reserved it stays 80. A picture width that is not finite is ignored, so
  // it never reaches the stored value.
  if (std::isfinite(pictureWidth) && !(width > pictureWidth)) width = pictureWidth;
  platform::Defaults::standard().set(kReservedWidthKey, platform::Value(width));

  platform::StatusItem* item = button.statusItem();
  // Without an item the old length is taken to equal the new one, so no width change is reported.
  const double oldLength = item ? item->length() : width;
  if (item) item->setLength(width);
  button.setImage(platform::Icon{picture.image, false, {}});

  auto bytes = pictureBytes(picture);
  const bool pixelsUnchanged = bytes == lastBadgeData_;
  // Stored before the early return, so the next call compares with the picture just set. The
  // comparison above has to come first because this line moves the bytes away.
  lastBadgeData_ = std::move(bytes);
  const bool lengthChanged = oldLength != width;
  if (!lengthChanged && pixelsUnchanged) return;

  auto& center = platform::NotificationCenter::shared();
  center.post(kUsageBadgeChanged);
  DodiRerDiag::line(std::string("BADGE ") + (lengthChanged ? "width" : "pixels") + " changed - " + why);
  // After this turn, so the saved picture shows the new image in place.
  platform::WeakRef<platform::View> weakButton(&button);
  // The button is held weakly, since it may be gone when the queued block runs; then no picture is
  // saved.
  platform::MainQueue::async([weakButton] {
    if (platform::View* shown = weakButton.get()) DodiRerDiag::saveOwnRender(*shown, "badge");
  });
  // One of the two notes goes out, not both: a width change takes precedence even when the pixels
  // changed as well.
  center.post(lengthChanged ? kOwnIconLayoutChanged : kOwnIconPixelsChanged);
}

// Draws the badge alone. Unlike render(), it leaves the tooltip, the popover, the history window
// and lastRenderedDark_ untouched.
void UsageTrackerController::applySetupBadge(platform::StatusButton& button) {
  applyBadge(usageBadge(badgeSegments(), isDark(button)), button, "setup");
}

void UsageTrackerController::observeAppearance() {
  platform::StatusButton* button = statusItem_ ? statusItem_->button() : nullptr;
  if (!button) return;
  // Set before the observer is installed, so its first callback already has a value to compare
  // with.
  lastRenderedDark_ = isDark(*button);
  platform::WeakRef<UsageTrackerController> weak(this);
  appearanceObservation_ = button->observeEffectiveAppearance([weak](platform::AppearanceName) {
    auto* self = weak.get();
    if (!self) return;
    platform::StatusButton* current = self->statusItem_ ? self->statusItem_->button() : nullptr;
    if (!current) return;
    // The appearance passed to the callback is ignored and the current button is asked again. A
    // redraw follows only if dark or light really flipped, or if nothing was remembered yet.
    if (!self->lastRenderedDark_ || *self->lastRenderedDark_ != isDark(*current)) self->render(__LINE__);
  });
}

}  // namespace usage
