#pragma once

#include "launch/OwnStatusItem.h"
#include "platform/Geometry.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DodiRerManagerController;
namespace mail {
class GmailController;
}  // namespace mail
namespace platform {
class Timer;
}  // namespace platform

// Requests a tester leaves in the diagnostics folder while diagnostics are on: a look at the
// bars, a mail count for the icon, and test drags of named items. Made and owned by the
// application delegate, which passes in what the requests need of it; main thread only.
class DiagnosticRequests {
 public:
  struct Needs {
    // The hide manager, when it was made.
    std::function<DodiRerManagerController*()> manager;
    // The mail controller while mail is on.
    std::function<mail::GmailController*()> mail;
    // A re-home run is moving our items.
    std::function<bool()> rehomeRunning;
    // Our visible items, in a fixed order, the chevron first.
    std::function<std::vector<OwnStatusItem>()> ownStatusItems;
    // The layout right of the chevron, read afresh; none without the chevron.
    std::function<std::optional<std::vector<std::string>>()> currentFullLayout;
  };

  explicit DiagnosticRequests(Needs needs);
  ~DiagnosticRequests();
  DiagnosticRequests(const DiagnosticRequests&) = delete;
  DiagnosticRequests& operator=(const DiagnosticRequests&) = delete;

  // Starts the 2 s watch of the request files once, while diagnostics are on.
  void startWatching();
  // One look at the diagnostics folder's request files.
  void checkArrangeFile();
  // A named item's frame on the bar: one of ours by its autosave name, or "app:" and another
  // application's bundle identifier; only its x values are used.
  std::optional<platform::Rect> arrangeFrame(const std::string& name);

  // The watch of the request files, none before it started.
  [[nodiscard]] const std::shared_ptr<platform::Timer>& watchTimer() const { return watchTimer_; }
  // Test drags are running.
  [[nodiscard]] bool arranging() const { return arranging_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void checkMailCountRequest(const std::string& folder);
  void checkDragRequest(const std::string& folder);
  // Drags the first of the (moving, anchor) pairs just left of its anchor, then the rest,
  // 1.2 s apart; logs the order reached once none is left.
  void arrangeNext(std::vector<std::pair<std::string, std::string>> pairs);
  void finishArrange();

  Needs needs_;
  std::shared_ptr<platform::Timer> watchTimer_;
  bool arranging_ = false;
  platform::Lifetime lifetime_;
};
