#pragma once

#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FolderPromptPopover;
struct HideNotice;
namespace platform {
class StatusButton;
}  // namespace platform

// The notices the hide manager raises, shown under the chevron in the one declutter prompt (a
// new one replaces the one on screen); the warning that a classic hide would cover our own
// icons; the Accessibility prompt of the declutter set-up. Made and owned by the application
// delegate, which passes in what the notices need of it; main thread only.
class HideNotices {
 public:
  struct Needs {
    // The prompt every notice hangs in, made on first need.
    std::function<FolderPromptPopover&()> prompt;
    // The chevron's button while the manager and its chevron exist.
    std::function<platform::StatusButton*()> chevron;
    // The chevron's button, making the manager first when there is none.
    std::function<platform::StatusButton*()> ensuredChevron;
    // A look for stacked own icons `after` seconds from now, reading the chevron afresh or not.
    std::function<void(platform::TimeInterval after, bool readChevron)> scheduleRehomeCheck;
    // The labels of our buttons left of the separator, leftmost first.
    std::function<std::vector<std::string>()> ownIconsLeftOfSeparator;
  };

  explicit HideNotices(Needs needs);
  ~HideNotices();
  HideNotices(const HideNotices&) = delete;
  HideNotices& operator=(const HideNotices&) = delete;

  // Asks for Accessibility before a hide (macOS 27 and later, not trusted); shown even while
  // the chevron is still moving into the bar.
  void presentDeclutterAXPrompt();
  // Shows a notice the manager raised, once per kind until the user chooses Hide again; holds
  // it while the chevron is not settled in the bar.
  void presentHideNotice(const HideNotice& notice);
  // Keeps one notice (the higher-ranked) and retries it every second, at most 20 times.
  void holdHideNotice(const HideNotice& notice);
  // The user chose Hide: every kind of notice may show again.
  void hidePressed();
  // A hide took effect: an "Icons Stayed Visible" notice on screen is out of date.
  void closeStaleVisibleNotice();
  // Packing took effect: a packing refusal, shown or held, is out of date.
  void closeStalePackingNotice();
  // A classic hide would cover our own icons: says so once per run, naming those left of the
  // separator.
  void warnDeclutterStayedRevealed();
  void warnDeclutterStayedRevealed(const std::vector<std::string>& labelsLeftOfSeparator);
  // Whether a status button stands in its screen's menu bar (not still moving into it).
  [[nodiscard]] static bool anchorFrameSettled(const platform::StatusButton& button);

  // Kinds of hide notice shown since the user last chose Hide.
  [[nodiscard]] const std::set<std::string>& shownKinds() const { return shownKinds_; }
  // A notice offering the Screen Recording settings was shown since the user last chose Hide.
  [[nodiscard]] bool screenRecordingNoticeShown() const { return screenRecordingNoticeShown_; }
  // The one notice held until the chevron settles.
  [[nodiscard]] const std::shared_ptr<const HideNotice>& pendingNotice() const { return pending_; }
  [[nodiscard]] bool retryScheduled() const { return retryScheduled_; }
  // Retries made since a notice was last shown.
  [[nodiscard]] int retries() const { return retries_; }
  // The prompt shows a notice that a hide taking effect closes.
  [[nodiscard]] bool visibleNoticeUp() const { return visibleNoticeUp_; }
  // The prompt shows the packing refusal, which packing taking effect closes.
  [[nodiscard]] bool packingNoticeUp() const { return packingNoticeUp_; }
  [[nodiscard]] bool didWarnPlacementUnsafe() const { return didWarnPlacementUnsafe_; }

  // Seams for tests that start from notices already shown.
  void setShownKindsForTesting(std::set<std::string> kinds) { shownKinds_ = std::move(kinds); }
  void setScreenRecordingNoticeShownForTesting(bool shown) { screenRecordingNoticeShown_ = shown; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  std::set<std::string> shownKinds_;
  bool screenRecordingNoticeShown_ = false;
  // A pointer so this header needs no more than the notice's name.
  std::shared_ptr<const HideNotice> pending_;
  bool retryScheduled_ = false;
  int retries_ = 0;
  bool visibleNoticeUp_ = false;
  bool packingNoticeUp_ = false;
  bool didWarnPlacementUnsafe_ = false;
  platform::Lifetime lifetime_;
};
