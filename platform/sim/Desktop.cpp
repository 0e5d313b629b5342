#include "platform/sim/Desktop.h"

#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/ModalInput.h"

#include <algorithm>

namespace sim {

Desktop& Desktop::shared() {
  static Desktop* desktop = [] {
    auto* created = new Desktop();
    created->reset();
    return created;
  }();
  return *desktop;
}

void Desktop::reset() {
  // The input stream takes its own lock before this one, so it is reset outside it.
  InputWorld::shared().reset();
  // Sheets left hanging go with their windows, before the window list is cleared.
  ModalInput::reset();
  const auto held = lock();
  displays_ = {Display{1, platform::Rect::make(0, 0, 1440, 900), 2, "37D8832A-2D66-02CA-B9F7-8F30A301B230",
                       "Built-in Display", 24}};
  displays_.front().builtIn = true;
  // The computer's own panel shows Display P3; displays added later are sRGB.
  displays_.front().colorSpace = platform::ColorSpace::displayP3;
  processes_.clear();
  osVersion_ = {15, 0, 0};
  localeIdentifier_ = "en_US";
  frontmost_.reset();
  lastBarOwner_.reset();
  realProcesses_ = false;
  openAnswers_.clear();
  happenings_.clear();
  loginItem_ = {};
  nextPid_ = 50000;
  windows_.clear();
  nextWindowNumber_ = 100;
  shownAlerts_.clear();
  alertAnswers_.clear();
  translocationOriginals_.clear();
  recentsOptOut_ = {};
  currentEvent_.reset();
  pointer_ = {};
  pressedMouseButtons_ = 0;
  ui_ = {};
  capture_ = {};
  permissions_.clear();
  hotKeys_ = {};
  power_ = {};
  bar_.reset();
  ax_.reset();
}

namespace {

// Only an application with the regular policy has a menu bar of its own: an agent (which starts
// as an accessory) or an accessory coming forward leaves the bar with the one before.
bool mayOwnMenuBar(const std::vector<SimProcess>& processes, pid_t pid) {
  if (pid == platform::ProcessInfo::processIdentifier()) {
    return platform::SharedApplication::activationPolicy() == platform::ActivationPolicy::regular;
  }
  const auto found = std::ranges::find(processes, pid, &SimProcess::pid);
  return found != processes.end() && found->activationPolicy == platform::ActivationPolicy::regular;
}

}  // namespace

void Desktop::setFrontmostPid(std::optional<pid_t> pid) {
  if (!pid) {
    lastBarOwner_.reset();
  } else if (frontmost_ && mayOwnMenuBar(processes_, *frontmost_)) {
    lastBarOwner_ = frontmost_;
  }
  frontmost_ = pid;
  if (pid && mayOwnMenuBar(processes_, *pid)) lastBarOwner_ = pid;
}

std::optional<pid_t> Desktop::menuBarOwnerPid() const {
  if (!frontmost_) return std::nullopt;
  if (mayOwnMenuBar(processes_, *frontmost_)) return frontmost_;
  if (lastBarOwner_ && mayOwnMenuBar(processes_, *lastBarOwner_)) return lastBarOwner_;
  return std::nullopt;
}

std::optional<Desktop::AlertAnswer> Desktop::takeAlertAnswer() {
  if (alertAnswers_.empty()) return std::nullopt;
  AlertAnswer answer = std::move(alertAnswers_.front());
  alertAnswers_.pop_front();
  return answer;
}

std::optional<OpenAnswer> Desktop::takeOpenAnswer() {
  if (openAnswers_.empty()) return std::nullopt;
  OpenAnswer answer = std::move(openAnswers_.front());
  openAnswers_.pop_front();
  return answer;
}

}  // namespace sim
