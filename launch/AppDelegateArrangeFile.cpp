// Makes the diagnostic requests' family.

#include "launch/AppDelegate.h"

#include "launch/diagnostics/DiagnosticRequests.h"
#include "launch/own-icons/OwnIconLayoutMemory.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/manager/DodiRerManagerController.h"

// Gives DiagnosticRequests callbacks that look up the delegate's state at each call, so a manager
// or mail controller made later is still found; until then those two return null. The callbacks
// hold a bare this, so the delegate must outlive the result.
std::unique_ptr<DiagnosticRequests> AppDelegate::makeDiagnosticRequests() {
  DiagnosticRequests::Needs needs{
      .manager = [this] { return dodiRerManager_.get(); },
      .mail = [this] { return gmailController_.get(); },
      .rehomeRunning = [this] { return rehome_->running(); },
      .ownStatusItems = [this] { return ownStatusItemsForRehome(); },
      .currentFullLayout = [this]() -> std::optional<std::vector<std::string>> {
        const auto layout = layoutMemory_->currentFullLayout(rehomeIcons(ownStatusItemsForRehome()), 0);
        // Only the list inside the layout is passed on.
        return layout ? std::optional(layout->layout) : std::nullopt;
      },
  };
  return std::make_unique<DiagnosticRequests>(std::move(needs));
}

