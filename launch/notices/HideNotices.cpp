/*
 * Takes a notice about hiding from the moment it is raised to the moment it goes out of date.
 * presentHideNotice drops repeats of a kind, shows the notice if the chevron is settled, and
 * otherwise passes it to holdHideNotice, whose delayed retry feeds it back into presentHideNotice.
 * Flags record what the shared prompt holds, so the two closeStale methods can take a notice down
 * once a hide or a packing has overtaken it. The placement warning and the Accessibility prompt
 * use the same popover but are not held for a retry.
 */
#include "launch/notices/HideNotices.h"

#include "app/DodiRerDiag.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/FolderPromptPopover.h"
#include "launch/notices/HideNoticeLogic.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/manager/HideNotice.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/Window.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace {

// A fresh read of the chevron soon after a notice: a refused hide often means it was moved.
constexpr platform::TimeInterval kNoticeRehomeDelay = 0.2;

// A callback that runs `body` on the notices while they live.
template <class Body>
auto weakly(HideNotices& notices, Body body) {
  // The weak reference is tested at each call, so a retry that fires after the notices are gone
  // does nothing.
  return [weak = platform::WeakRef<HideNotices>(&notices), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

// Fills the one prompt and shows it under the chevron as drawn; either button closes it.
void showUnderChevron(FolderPromptPopover& prompt, platform::StatusButton& chevron, std::string title,
                      std::string message, std::string confirmTitle, std::function<void()> confirm,
                      bool confirmBringsAppForward, bool passive) {
  FolderPromptPopover::Prompt filled;
  filled.title = std::move(title);
  filled.message = std::move(message);
  filled.editable = false;
  filled.confirmTitle = std::move(confirmTitle);
  filled.cancelTitle = std::string(kHideNoticeLaterButton);
  filled.confirmBringsAppForward = confirmBringsAppForward;
  filled.confirmHandler = std::move(confirm);
  const DodiRerDrawnAnchor::PopoverAnchor anchor = DodiRerDrawnAnchor::popoverAnchor(chevron);
  // Without a view there is nothing to hang the popover on, so the filled prompt is dropped.
  if (!anchor.view) return;
  prompt.present(filled, *anchor.view, anchor.rect, passive);
}

void closeIfShown(FolderPromptPopover& prompt) {
  if (prompt.popover.isShown()) prompt.popover.close();
}

}  // namespace

HideNotices::HideNotices(Needs needs) : needs_(std::move(needs)) {}

HideNotices::~HideNotices() = default;

bool HideNotices::anchorFrameSettled(const platform::StatusButton& button) {
  const platform::Window* window = button.window();
  if (!window) return false;
  // A window that reports no screen is measured against the main screen.
  const auto screen = window->screen() ? window->screen() : platform::Screens::main();
  if (!screen) return false;
  return HideNoticeLogic::frameSettled(button.convertToScreen(button.bounds()), screen->frame);
}

void HideNotices::presentHideNotice(const HideNotice& notice) {
  // This comes before the early returns, so repeated kinds and retries of a held notice ask for
  // the look too.
  needs_.scheduleRehomeCheck(kNoticeRehomeDelay, true);
  const std::string kind(notice.kindName());
  if (shownKinds_.contains(kind)) return;
  // This kind is skipped without being entered in shownKinds_, so it may still show after
  // hidePressed clears the flag.
  if (notice.kind == HideNotice::Kind::overflowShieldNeedsGrant && screenRecordingNoticeShown_) {
    DodiRerDiag::line("NOTICE overflowShieldNeedsGrant not shown - Screen Recording was already asked for");
    return;
  }
  platform::StatusButton* chevron = needs_.chevron();
  if (!chevron || !anchorFrameSettled(*chevron)) {
    holdHideNotice(notice);
    return;
  }

  shownKinds_.insert(kind);
  const std::string title = hideNoticeTitle(notice);
  // Judged by title, not kind: any notice under this title is one that a later hide makes untrue.
  visibleNoticeUp_ = title == HideNoticeLogic::kStayedVisibleTitle;
  packingNoticeUp_ = notice.kind == HideNotice::Kind::tightRefused;
  // Showing one notice discards whatever was held and gives the next hold its full number of
  // retries.
  pending_.reset();
  retries_ = 0;
  const bool screenRecording = HideNoticeLogic::opensScreenRecording(notice);
  if (screenRecording) screenRecordingNoticeShown_ = true;

  std::function<void()> confirm;
  if (screenRecording) {
    confirm = [] { DodiRerCapture::askThenOpenSettings(DodiRerCapture::kScreenRecordingPage); };
  }
  // Passive: the notice leaves the keyboard with the application in front. System Settings
  // comes forward after a Screen Recording confirm, so the front is not handed back then.
  showUnderChevron(needs_.prompt(), *chevron, title, hideNoticeText(notice), hideNoticeConfirmButton(notice),
                   std::move(confirm), screenRecording, true);
}

void HideNotices::holdHideNotice(const HideNotice& notice) {
  // At a limit of 20, the twentieth retry raises retries_ to 20 and empties pending_. If the
  // chevron is still unsettled, the call ends here and the notice is dropped.
  if (retries_ >= HideNoticeLogic::kMaxRetries) return;
  // An equal rank does not replace the held notice, so the earlier of two equals stays.
  if (!pending_ || HideNoticeLogic::holdRank(notice) > HideNoticeLogic::holdRank(*pending_)) {
    pending_ = std::make_shared<const HideNotice>(notice);
  }
  // One timer serves whichever notice is held. A higher-ranked newcomer takes the slot and goes
  // out with the retry already scheduled.
  if (retryScheduled_) return;
  retryScheduled_ = true;
  platform::MainQueue::asyncAfter(HideNoticeLogic::kRetryInterval, weakly(*this, [](HideNotices& self) {
                                    // Cleared before presenting, because presentHideNotice may
                                    // hold the notice again and must then be able to schedule the
                                    // next retry.
                                    self.retryScheduled_ = false;
                                    self.retries_ += 1;
                                    if (!self.pending_) return;
                                    // Copied out and the slot emptied first: presentHideNotice
                                    // resets pending_, so a reference into it would dangle.
                                    const HideNotice held = *std::exchange(self.pending_, nullptr);
                                    self.presentHideNotice(held);
                                  }));
}

void HideNotices::hidePressed() {
  shownKinds_.clear();
  screenRecordingNoticeShown_ = false;
}

void HideNotices::closeStaleVisibleNotice() {
  if (!visibleNoticeUp_) return;
  visibleNoticeUp_ = false;
  closeIfShown(needs_.prompt());
  // Forgetting these kinds lets them show again before the user next chooses Hide.
  shownKinds_.erase("coverRefused");
  shownKinds_.erase("launchRestoreGaveUp");
  DodiRerDiag::line("NOTICE closed - the bar is hidden again");
}

void HideNotices::closeStalePackingNotice() {
  // The held refusal goes even when none is on screen. A retry already scheduled then finds the
  // slot empty and stops.
  if (pending_ && pending_->kind == HideNotice::Kind::tightRefused) pending_.reset();
  if (!packingNoticeUp_) return;
  packingNoticeUp_ = false;
  closeIfShown(needs_.prompt());
  shownKinds_.erase("tightRefused");
  DodiRerDiag::line("NOTICE closed - the icons are packed again");
}

void HideNotices::warnDeclutterStayedRevealed() { warnDeclutterStayedRevealed(needs_.ownIconsLeftOfSeparator()); }

void HideNotices::warnDeclutterStayedRevealed(const std::vector<std::string>& labelsLeftOfSeparator) {
  // Not cleared by hidePressed, unlike the kinds of hide notice.
  if (didWarnPlacementUnsafe_) return;
  // An unsettled chevron leaves the warning free for a later call: nothing is held here.
  platform::StatusButton* chevron = needs_.chevron();
  if (!chevron || !anchorFrameSettled(*chevron)) return;
  didWarnPlacementUnsafe_ = true;
  // A later hide does not make this warning stale.
  visibleNoticeUp_ = false;
  showUnderChevron(needs_.prompt(), *chevron, std::string(HideNoticeLogic::kStayedVisibleTitle),
                   HideNoticeLogic::placementWarningText(labelsLeftOfSeparator),
                   std::string(HideNoticeLogic::kOkButton), {}, false, true);
}

void HideNotices::presentDeclutterAXPrompt() {
  platform::StatusButton* chevron = needs_.ensuredChevron();
  if (!chevron) return;
  visibleNoticeUp_ = false;
  // Not passive: the user is asked to act now, so the program comes forward with the prompt.
  showUnderChevron(needs_.prompt(), *chevron, std::string(HideNoticeLogic::kAccessibilityTitle),
                   std::string(HideNoticeLogic::kAccessibilityText), std::string(HideNoticeLogic::kAccessibilityButton),
                   [] { DodiRerCapture::openSettingsPage(DodiRerCapture::kAccessibilityPage); }, false, false);
}
