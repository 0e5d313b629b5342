/*
 * Shows one reusable popover as a name prompt or a notice and tidies up after each showing.
 * present fills in the texts and handlers, then show closes any earlier showing, sizes and opens
 * the popover and arms the click monitor. A passive showing also tracks the frontmost other
 * application, so closeFromOwnButton can return focus to it. popoverDidClose ends the monitor and
 * the watch and drops the handlers, except while reshowing_ marks a close made only to show again.
 */
#include "app/FolderPromptPopover.h"

#include "platform/Button.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/TextField.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <cstdint>

FolderPromptPopover::FolderPromptPopover() {
  popover.setBehavior(platform::PopoverBehavior::transient);
  popover.setDelegate(this);
  popover.setContentViewController(&content);
  const platform::WeakRef<FolderPromptPopover> weak = this;
  content.onClose = [weak](bool confirmed) {
    if (FolderPromptPopover* self = weak.get()) self->closeFromOwnButton(confirmed);
  };
}

FolderPromptPopover::~FolderPromptPopover() {
  // The delegate is cleared first so that the popover, a member that outlives this body, cannot
  // report a close to an object being destroyed.
  popover.setDelegate(nullptr);
  removeMonitor();
  stopWatchingFrontApp();
}

void FolderPromptPopover::present(const Prompt& prompt, platform::View& button, std::optional<platform::Rect> rect,
                                  bool passive) {
  content.loadViewIfNeeded();
  // The popover is reused, so each text, handler, hidden state and the bezel colour is set anew;
  // anything skipped would carry over from the previous prompt.
  content.editable = prompt.editable;
  content.nameHandler = prompt.nameHandler;
  content.confirmHandler = prompt.confirmHandler;
  content.titleLabel->setStringValue(prompt.title);
  content.messageLabel->setStringValue(prompt.message);
  content.messageLabel->setHidden(prompt.message.empty());
  content.field->setStringValue(prompt.editable ? prompt.fieldText : "");
  content.field->setHidden(!prompt.editable);
  content.confirmButton->setTitle(prompt.confirmTitle);
  content.confirmButton->setBezelColor(std::nullopt);
  content.cancelButton->setTitle(prompt.cancelTitle);
  confirmBringsAppForward = prompt.confirmBringsAppForward;
  content.fitWidthToButtons();
  show(button, rect, passive);
}

void FolderPromptPopover::show(platform::View& button, std::optional<platform::Rect> rect, bool passive) {
  // The token is overwritten further down, so the earlier monitor has to go now while it can still
  // be removed.
  removeMonitor();
  if (popover.isShown()) {
    // The handlers the caller just set belong to this showing, not to the one closing now.
    reshowing_ = true;
    popover.close();
    reshowing_ = false;
  }
  watchFrontApp(passive);
  if (!button.window()) return;

  platform::View& view = content.view();
  view.layoutSubtreeIfNeeded();
  popover.setContentSize(view.fittingSize());
  popover.show(rect.value_or(button.bounds()), button, platform::RectEdge::minY);
  // The fitting size can change once the view sits in the popover, so it is measured again after
  // showing. Animation is off for the correction, so it does not appear as a second resize, and
  // then returns to its former setting.
  if (view.fittingSize() != popover.contentSize()) {
    const bool animates = popover.animates();
    popover.setAnimates(false);
    popover.setContentSize(view.fittingSize());
    popover.setAnimates(animates);
  }
  // A passive notice skips both steps, leaving keyboard focus with the application in front.
  if (!passive) {
    platform::SharedApplication::activateIgnoringOtherApps();
    content.takeFocus();
  }
  // Clicks in other applications close the prompt; clicks in this one do so through the
  // popover's transient behaviour.
  const platform::WeakRef<FolderPromptPopover> weak = this;
  monitor = platform::EventMonitor::addGlobal(
      platform::eventMask(platform::EventType::leftMouseDown) | platform::eventMask(platform::EventType::rightMouseDown),
      [weak](const platform::Event&) {
        if (FolderPromptPopover* self = weak.get()) self->popover.close();
      });
}

void FolderPromptPopover::closeFromOwnButton(bool confirmed) {
  // Read before closing: the close may stop the watch at once.
  const std::optional<pid_t> behind = frontPidBehindPassive;
  popover.close();
  // Empty after a non-passive showing, or when no other application was seen in front; then there
  // is nobody to hand focus to.
  if (!behind) return;
  // A confirmation that brings this program forward must keep the focus it is about to gain.
  if (confirmed && confirmBringsAppForward) return;
  const pid_t pid = *behind;
  // The block captures only the process id, so it can run even if the popover object is gone by
  // then.
  platform::MainQueue::asyncAfter(kFocusHandBackDelay, [pid] {
    const auto front = platform::Workspace::frontmostApplication();
    // Focus is handed back only if this program is still listed as frontmost yet is not active. If
    // the user has switched to a third application during the delay, the ids differ and nothing is
    // activated.
    const bool stillFrontmost = front && front->processIdentifier == platform::ProcessInfo::processIdentifier();
    if (!platform::SharedApplication::isActive() && stillFrontmost) platform::Workspace::activate(pid);
  });
}

void FolderPromptPopover::watchFrontApp(bool passive) {
  stopWatchingFrontApp();
  // Cleared for both kinds of showing, so an id from an earlier passive notice cannot redirect
  // focus after a later prompt.
  frontPidBehindPassive.reset();
  if (!passive) return;
  const pid_t own = platform::ProcessInfo::processIdentifier();
  if (const auto front = platform::Workspace::frontmostApplication(); front && front->processIdentifier != own) {
    frontPidBehindPassive = front->processIdentifier;
  }
  const platform::WeakRef<FolderPromptPopover> weak = this;
  frontWatch = platform::NotificationCenter::shared().addObserver(
      platform::Workspace::kDidActivateApplicationNotification, [weak, own](const platform::Notification& note) {
        FolderPromptPopover* self = weak.get();
        const auto found = note.userInfo.find("pid");
        if (!self || found == note.userInfo.end()) return;
        const auto pid = found->second.integerValue();
        // Activations of this program are ignored, so the id stays that of the last other
        // application: going from A to B to this program leaves B. The range test comes before the
        // cast, which could otherwise change the value.
        if (pid && *pid != own && *pid > 0 && *pid <= INT32_MAX) self->frontPidBehindPassive = static_cast<pid_t>(*pid);
      });
}

void FolderPromptPopover::stopWatchingFrontApp() {
  if (frontWatch) platform::NotificationCenter::shared().removeObserver(*frontWatch);
  frontWatch.reset();
}

void FolderPromptPopover::removeMonitor() {
  if (monitor) platform::EventMonitor::remove(*monitor);
  monitor.reset();
}

void FolderPromptPopover::popoverDidClose(platform::Popover&) {
  // A did-close that arrives after the prompt was shown again belongs to the earlier showing.
  if (reshowing_ || popover.isShown()) return;
  removeMonitor();
  stopWatchingFrontApp();
  // The popover is kept between showings, so clearing the handlers releases whatever they captured
  // instead of holding it until the next prompt.
  content.nameHandler = nullptr;
  content.confirmHandler = nullptr;
}
