#pragma once

#include "launch/OwnStatusItem.h"
#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DodiRerManagerController;
class OwnIconRehome;
namespace platform {
class Timer;
}  // namespace platform

// The first arrangement of our icons right of everyone else's (on a new install, at the first
// Hide of a copy that never hid, or when new applications' icons sit right of ours), and the
// tidy hide the welcome owes, with its once-a-second watch before macOS 27. Made and owned by
// the application delegate, which passes in what the arrangement needs of it; main thread only.
class FirstArrange {
 public:
  struct Needs {
    // Our buttons standing on a bar, in a fixed order.
    std::function<std::vector<OwnButtonFrame>()> ownedButtonFrames;
    // Whether widening the separator would leave every own icon on the bar.
    std::function<bool()> safeToCollapse;
    // The hide manager, made first when there is none.
    std::function<DodiRerManagerController&()> ensureManager;
    // The re-home runs the arrangement and knows when the program launched.
    OwnIconRehome& rehome;
  };

  explicit FirstArrange(Needs needs);
  ~FirstArrange();
  FirstArrange(const FirstArrange&) = delete;
  FirstArrange& operator=(const FirstArrange&) = delete;

  // Before the first hide: arranges our icons instead, answering true when it did.
  bool arrangeBeforeFirstHideIfWanted(DodiRerManagerController& manager);
  void noteIconsWantingArrange(const std::vector<OwnIconRehomePlan::Icon>& icons, DodiRerManagerController& manager);
  bool startFirstArrangeIfWanted(const std::vector<OwnStatusItem>& items,
                                 const std::vector<OwnIconRehomePlan::Icon>& icons, DodiRerManagerController& manager);
  bool tidyAfterWelcomeIfDue(DodiRerManagerController& manager);
  void startTidyBelow27WatchIfDue();
  // Ends the tidy watch.
  void stopTidyWatch();
  // The arrangement's run ended: it no longer waits under the hide.
  void finished() { arrangeUnderHide_ = false; }

  [[nodiscard]] bool arrangeUnderHide() const { return arrangeUnderHide_; }
  // The first hide already became an arrangement in this run.
  [[nodiscard]] bool firstHideArrangedThisRun() const { return firstHideArrangedThisRun_; }
  // The tidy hide was carried out in this run.
  [[nodiscard]] bool tidyTriedThisRun() const { return tidyTriedThisRun_; }
  // The running applications at the last look, the looks still owed since new ones appeared,
  // how many of those agreed in a row, and the arrangements they started in this run.
  [[nodiscard]] const std::set<std::string>& arrangeOwnersSeen() const { return arrangeOwnersSeen_; }
  [[nodiscard]] int arrangeLooksLeft() const { return arrangeLooksLeft_; }
  [[nodiscard]] int arrangeLooksYes() const { return arrangeLooksYes_; }
  [[nodiscard]] int arrangesThisRun() const { return arrangesThisRun_; }
  // The once-a-second tidy watch before macOS 27, its looks and its safe looks in a row.
  [[nodiscard]] const std::shared_ptr<platform::Timer>& tidyBelow27Timer() const { return tidyBelow27Timer_; }
  [[nodiscard]] int tidyBelow27Looks() const { return tidyBelow27Looks_; }
  [[nodiscard]] int tidyBelow27SafeInARow() const { return tidyBelow27SafeInARow_; }

  // Seams for tests that start from an arrangement waiting under the hide, or one already made.
  void setArrangeUnderHideForTesting(bool under) { arrangeUnderHide_ = under; }
  void setArrangesThisRunForTesting(int arranges) { arrangesThisRun_ = arranges; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void tidyBelow27Look();

  Needs needs_;
  bool arrangeUnderHide_ = false;
  bool firstHideArrangedThisRun_ = false;
  bool tidyTriedThisRun_ = false;
  std::set<std::string> arrangeOwnersSeen_;
  int arrangeLooksLeft_ = 0;
  int arrangeLooksYes_ = 0;
  int arrangesThisRun_ = 0;
  std::shared_ptr<platform::Timer> tidyBelow27Timer_;
  int tidyBelow27Looks_ = 0;
  int tidyBelow27SafeInARow_ = 0;
  platform::Lifetime lifetime_;
};
