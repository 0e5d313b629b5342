// The notices the hide manager raises, shown under the chevron, and the Accessibility prompt
// of the declutter set-up.

#include "app/launch/AppDelegate.h"

#include "app/FolderPromptPopover.h"
#include "menu-bar/DodiRerCapture.h"
#include "menu-bar/DodiRerManagerController.h"
#include "menu-bar/HideNotice.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <string>

namespace {

bool onBar(const platform::StatusItem& item) { return item.button() && item.window() && item.window()->isVisible(); }

}  // namespace

void AppDelegate::presentDeclutterAXPrompt() { neighbourCallsForTesting.push_back("presentDeclutterAXPrompt"); }

void AppDelegate::presentHideNotice(const HideNotice& notice) {
  const std::string kind(notice.kindName());
  if (shownHideNoticeKinds.contains(kind)) return;
  // The notice hangs under the chevron; while the chevron is off the bar it cannot be shown,
  // and is not counted as shown.
  platform::StatusItem* chevron = dodiRerManager ? dodiRerManager->controlItem.get() : nullptr;
  if (!chevron || !onBar(*chevron)) return;
  shownHideNoticeKinds.insert(kind);

  const bool opensScreenRecording = hideNoticeAction(notice) == HideNoticeAction::openScreenRecordingSettings;
  FolderPromptPopover::Prompt prompt;
  prompt.title = hideNoticeTitle(notice);
  prompt.message = hideNoticeText(notice);
  prompt.editable = false;
  prompt.confirmTitle = hideNoticeConfirmButton(notice);
  prompt.cancelTitle = std::string(kHideNoticeLaterButton);
  // System Settings comes forward after the confirm, so the focus is not handed back then.
  prompt.confirmBringsAppForward = opensScreenRecording;
  if (opensScreenRecording) {
    prompt.confirmHandler = [] { DodiRerCapture::askThenOpenSettings(DodiRerCapture::kScreenRecordingPage); };
  }
  // Passive: the notice does not take the keyboard from the application in front.
  declutterPrompt().present(prompt, *chevron->button(), std::nullopt, true);
}
