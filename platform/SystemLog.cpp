#include "platform/SystemLog.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

struct Capture {
  std::mutex mutex;
  bool active = false;
  std::vector<SystemLog::Entry> entries;
};

Capture& capture() {
  static Capture* state = new Capture();
  return *state;
}

}  // namespace

void SystemLog::log(LogLevel level, const std::string& text) const {
  Capture& state = capture();
  std::lock_guard lock(state.mutex);
  if (state.active) {
    state.entries.push_back(Entry{subsystem_, category_, level, text});
    return;
  }
  // The plain logging call has neither subsystem nor category: the line alone.
  if (subsystem_.empty() && category_.empty()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  std::fprintf(stderr, "[%s:%s] %s\n", subsystem_.c_str(), category_.c_str(), text.c_str());
}

void SystemLog::startCaptureForTesting() {
  Capture& state = capture();
  std::lock_guard lock(state.mutex);
  state.active = true;
  state.entries.clear();
}

std::vector<SystemLog::Entry> SystemLog::capturedForTesting() {
  Capture& state = capture();
  std::lock_guard lock(state.mutex);
  return state.entries;
}

void SystemLog::stopCaptureForTesting() {
  Capture& state = capture();
  std::lock_guard lock(state.mutex);
  state.active = false;
  state.entries.clear();
}

}  // namespace platform
