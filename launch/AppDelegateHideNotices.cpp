// The notices the hide manager raises, shown under the chevron; the warning that a classic
// hide would cover our own icons; and the Accessibility prompt of the declutter set-up.

#include "launch/AppDelegate.h"

#include "app/DodiRerDiag.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/FolderPromptPopover.h"
#include "launch/HideNoticeLogic.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideNotice.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace {

// A fresh read of the chevron soon after a notice: a refused hide often means it was moved.
constexpr platform::TimeInterval kNoticeRehomeDelay = 0.2;

platform::StatusButton* chevronButton(const AppDelegate& app) {
  if (!app.dodiRerManager || !app.dodiRerManager->controlItem) return nullptr;
  return app.dodiRerManager->controlItem->button();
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
  if (!anchor.view) return;
  prompt.present(filled, *anchor.view, anchor.rect, passive);
}

void closeIfShown(FolderPromptPopover& prompt) {
  if (prompt.popover.isShown()) prompt.popover.close();
}

}  // namespace

bool AppDelegate::anchorFrameSettled(const platform::StatusButton& button) {
  const platform::Window* window = button.window();
  if (!window) return false;
  const auto screen = window->screen() ? window->screen() : platform::Screens::main();
  if (!screen) return false;
  return HideNoticeLogic::frameSettled(button.convertToScreen(button.bounds()), screen->frame);
}

void AppDelegate::presentHideNotice(const HideNotice& notice) {
  scheduleRehomeCheck(kNoticeRehomeDelay, true);
  const std::string kind(notice.kindName());
  if (shownHideNoticeKinds.contains(kind)) return;
  if (notice.kind == HideNotice::Kind::overflowShieldNeedsGrant && screenRecordingNoticeShown) {
    DodiRerDiag::line("NOTICE overflowShieldNeedsGrant not shown - Screen Recording was already asked for");
    return;
  }
  platform::StatusButton* chevron = chevronButton(*this);
  if (!chevron || !anchorFrameSettled(*chevron)) {
    holdHideNotice(notice);
    return;
  }

  shownHideNoticeKinds.insert(kind);
  const std::string title = hideNoticeTitle(notice);
  visibleNoticeUp = title == HideNoticeLogic::kStayedVisibleTitle;
  packingNoticeUp = notice.kind == HideNotice::Kind::tightRefused;
  pendingHideNotice.reset();
  hideNoticeRetries = 0;
  const bool screenRecording = HideNoticeLogic::opensScreenRecording(notice);
  if (screenRecording) screenRecordingNoticeShown = true;

  std::function<void()> confirm;
  if (screenRecording) {
    confirm = [] { DodiRerCapture::askThenOpenSettings(DodiRerCapture::kScreenRecordingPage); };
  }
  // Passive: the notice leaves the keyboard with the application in front. System Settings
  // comes forward after a Screen Recording confirm, so the front is not handed back then.
  showUnderChevron(declutterPrompt(), *chevron, title, hideNoticeText(notice), hideNoticeConfirmButton(notice),
                   std::move(confirm), screenRecording, true);
}

void AppDelegate::holdHideNotice(const HideNotice& notice) {
  if (hideNoticeRetries >= HideNoticeLogic::kMaxRetries) return;
  if (!pendingHideNotice || HideNoticeLogic::holdRank(notice) > HideNoticeLogic::holdRank(*pendingHideNotice)) {
    pendingHideNotice = std::make_shared<const HideNotice>(notice);
  }
  if (hideNoticeRetryScheduled) return;
  hideNoticeRetryScheduled = true;
  platform::MainQueue::asyncAfter(HideNoticeLogic::kRetryInterval, weakly([](AppDelegate& self) {
                                    self.hideNoticeRetryScheduled = false;
                                    self.hideNoticeRetries += 1;
                                    if (!self.pendingHideNotice) return;
                                    const HideNotice held = *std::exchange(self.pendingHideNotice, nullptr);
                                    self.presentHideNotice(held);
                                  }));
}

void AppDelegate::closeStaleVisibleNotice() {
  if (!visibleNoticeUp) return;
  visibleNoticeUp = false;
  closeIfShown(declutterPrompt());
  shownHideNoticeKinds.erase("coverRefused");
  shownHideNoticeKinds.erase("launchRestoreGaveUp");
  DodiRerDiag::line("NOTICE closed - the bar is hidden again");
}

void AppDelegate::closeStalePackingNotice() {
  if (pendingHideNotice && pendingHideNotice->kind == HideNotice::Kind::tightRefused) pendingHideNotice.reset();
  if (!packingNoticeUp) return;
  packingNoticeUp = false;
  closeIfShown(declutterPrompt());
  shownHideNoticeKinds.erase("tightRefused");
  DodiRerDiag::line("NOTICE closed - the icons are packed again");
}

void AppDelegate::warnDeclutterStayedRevealed() { warnDeclutterStayedRevealed(ownIconsLeftOfSeparator()); }

void AppDelegate::warnDeclutterStayedRevealed(const std::vector<std::string>& labelsLeftOfSeparator) {
  if (didWarnPlacementUnsafe) return;
  // An unsettled chevron leaves the warning free for a later call: nothing is held here.
  platform::StatusButton* chevron = chevronButton(*this);
  if (!chevron || !anchorFrameSettled(*chevron)) return;
  didWarnPlacementUnsafe = true;
  // A later hide does not make this warning stale.
  visibleNoticeUp = false;
  showUnderChevron(declutterPrompt(), *chevron, std::string(HideNoticeLogic::kStayedVisibleTitle),
                   HideNoticeLogic::placementWarningText(labelsLeftOfSeparator),
                   std::string(HideNoticeLogic::kOkButton), {}, false, true);
}

void AppDelegate::presentDeclutterAXPrompt() {
  DodiRerManagerController& manager = ensureDodiRerManager();
  platform::StatusButton* chevron = manager.controlItem ? manager.controlItem->button() : nullptr;
  if (!chevron) return;
  visibleNoticeUp = false;
  // Not passive: the user is asked to act now, so the program comes forward with the prompt.
  showUnderChevron(declutterPrompt(), *chevron, std::string(HideNoticeLogic::kAccessibilityTitle),
                   std::string(HideNoticeLogic::kAccessibilityText), std::string(HideNoticeLogic::kAccessibilityButton),
                   [] { DodiRerCapture::openSettingsPage(DodiRerCapture::kAccessibilityPage); }, false, false);
}
