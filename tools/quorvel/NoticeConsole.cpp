/*
 * Drives the hide notices by hand and reports what the user would see. One command starts the
 * set-up and looks at the prompt after a short delay; the other turns a word into a notice, passes
 * it on and looks at once. Both ask app for the delegate when they run, not when they are
 * registered, and both describe the outcome through promptState.
 */
#include "tools/quorvel/NoticeConsole.h"

#include "app/FolderPromptPopover.h"
#include "launch/AppDelegate.h"
#include "launch/notices/HideNotices.h"
#include "launch/panels/LaunchPanels.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideNotice.h"
#include "platform/MainQueue.h"
#include "platform/TextField.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Long enough for the set-up's own first steps (the manager is made, the chevron placed).
constexpr double kSettleSeconds = 0.3;

// The notice of that case name, with the refusal or gap the manager most often gives it.
std::optional<HideNotice> noticeNamed(const std::string& name) {
  // Names match exactly, case included. One that fits none gives nullopt, which the command
  // answers with its usage line. A name added here has to go into kNoticeUsage by hand, as nothing
  // ties the two lists together.
  if (name == "coverRefused") return HideNotice::coverRefused(CoverRefusal::barNotOnScreen());
  if (name == "tightRefused") return HideNotice::tightRefused(TightCoverGap::barNotOnScreen());
  if (name == "tightRefusedGrant") return HideNotice::tightRefused(TightCoverGap::notGranted());
  if (name == "tightOffKeptPacked") return HideNotice::tightOffKeptPacked(CoverRefusal::barNotOnScreen());
  if (name == "launchRestoreGaveUp") return HideNotice::launchRestoreGaveUp(6);
  if (name == "overflowShieldGaveUp") return HideNotice::overflowShieldGaveUp(3);
  if (name == "overflowShieldNeedsGrant") return HideNotice::overflowShieldNeedsGrant();
  if (name == "photoHideNeedsGrant") return HideNotice::photoHideNeedsGrant();
  return std::nullopt;
}

constexpr const char* kNoticeUsage =
    "usage: notice coverRefused|tightRefused|tightRefusedGrant|tightOffKeptPacked|launchRestoreGaveUp|"
    "overflowShieldGaveUp|overflowShieldNeedsGrant|photoHideNeedsGrant";

// What the prompt under the chevron shows now, or that a notice waits for the chevron.
std::string promptState(AppDelegate& app) {
  FolderPromptPopover& prompt = app.panels().declutterPrompt();
  // A shown prompt comes before a waiting notice: when both hold, the title is reported and the
  // pending notice goes unmentioned.
  if (prompt.popover.isShown()) return "showing \"" + prompt.content.titleLabel->stringValue() + "\"";
  if (app.hideNotices().pendingNotice()) return "held until the chevron settles in the bar";
  return "nothing showing";
}

}  // namespace

void addNoticeCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app) {
  console.addCommand("declutter", "declutter", "start hiding icons as the settings' set-up button does",
                     [output, app](const std::vector<std::string>&, Console::Done done) {
                       app().startDeclutterSetup();
                       // The closure runs after this handler has returned, so it holds output, app
                       // and done by value. Calling done inside it keeps the command from ending
                       // before the prompt's state is printed.
                       platform::MainQueue::asyncAfter(kSettleSeconds, [output, app, done = std::move(done)] {
                         output("declutter: " + promptState(app()));
                         done();
                       });
                     });
  console.addCommand("notice", "notice KIND", "hand the delegate a hide notice as the manager would",
                     [output, app](const std::vector<std::string>& args, Console::Done done) {
                       const auto notice = args.size() == 2 ? noticeNamed(args[1]) : std::nullopt;
                       if (!notice) {
                         output(kNoticeUsage);
                         done();
                         return;
                       }
                       AppDelegate& delegate = app();
                       DodiRerManagerController& manager = delegate.ensureDodiRerManager();
                       // The manager has to exist before its hook can be looked at, hence the
                       // ensure call above. With a hook set, the notice takes that route; without
                       // one it goes straight to the delegate, so the command works either way.
                       if (manager.hooks.onHideNotice) {
                         manager.hooks.onHideNotice(*notice);
                       } else {
                         delegate.presentHideNotice(*notice);
                       }
                       output("notice " + args[1] + ": " + promptState(delegate));
                       done();
                     });
}
