// Opening an item hidden in the system's overflow: the look-and-press loop, making room by
// shrinking our own icons, giving it back, and closing the overflow afterwards.
// Least form: an item is looked for once and pressed where it is.

#include "menu-bar/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerResolution.h"
#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"

#include <cmath>

bool DodiRerManagerController::closeApplePileIfOpen(const std::string&) { return false; }

void DodiRerManagerController::noteOpenedUnderChevron(const std::string&) {}

void DodiRerManagerController::pressWhenOnScreen(const std::string& bundleID, const std::optional<std::string>& detail,
                                                 const std::optional<std::string>& identifier,
                                                 std::optional<double> recordedMinX, int attempt) {
  if (attempt == 0) {
    pileOpenedForItem = false;
    roomTriedForItem = false;
  }
  std::size_t ownerItems = 0;
  for (const auto& item : cache) ownerItems += item.bundleID == bundleID ? 1 : 0;
  const auto found = resolveDodiRerItem(bundleID, detail, identifier, recordedMinX, isMac27(), 1.0, ownerItems > 1, ownPID);
  const std::string detailText = detail ? *detail : "no detail";
  if (!found || found->frame.width() < 1) {
    DodiRerDiag::line("OPEN " + bundleID + " " + detailText + " not found - nothing pressed");
    pileOpening.reset();
    return;
  }
  const auto whole = [](double x) { return std::to_string(static_cast<long long>(std::trunc(x))); };
  DodiRerDiag::line("OPEN " + bundleID + " " + detailText + " pressed at " + whole(found->frame.minX()) + ".." +
                    whole(found->frame.maxX()) + " look " + std::to_string(attempt) + ", matched by " + found->how);
  if (isMac27()) {
    // The owner may answer a press slowly; the main thread must not wait for it.
    platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                     [element = found->element, action = found->action] { (void)element.perform(action); });
  } else {
    (void)found->element.perform(found->action);
  }
  pileOpening.reset();
}

void DodiRerManagerController::openItem(const std::string& bundleID, const std::optional<std::string>& detail,
                                        const std::optional<std::string>& identifier,
                                        std::optional<double> recordedMinX, bool /*fromPileBar*/) {
  openPickedItem(bundleID, detail, identifier, recordedMinX.value_or(0));
}

bool DodiRerManagerController::makeRoom(bool /*uncovered*/) { return false; }
void DodiRerManagerController::giveBackRoom(const std::string& /*why*/) {}
void DodiRerManagerController::armRecollapse() {}
void DodiRerManagerController::armPileClose() {}
