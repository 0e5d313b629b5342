#include "platform/SystemLog.h"
#include "platform/SystemLogFile.h"

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

struct Capture {
  std::mutex mutex;
  bool active = false;
  std::vector<SystemLog::Entry> entries;
  std::FILE* destination = nullptr;  // none: stderr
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
  std::FILE* out = state.destination ? state.destination : stderr;
  // The plain logging call has neither subsystem nor category: the line alone.
  if (subsystem_.empty() && category_.empty()) {
    std::fprintf(out, "%s\n", text.c_str());
  } else {
    std::fprintf(out, "[%s:%s] %s\n", subsystem_.c_str(), category_.c_str(), text.c_str());
  }
  if (state.destination) std::fflush(out);
}

bool writeSystemLogToFile(const std::string& path) {
  // Never through a link, and private to the user like the rest of the logs.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  std::FILE* file = ::fdopen(descriptor, "a");
  if (!file) {
    ::close(descriptor);
    return false;
  }
  Capture& state = capture();
  std::lock_guard lock(state.mutex);
  if (state.destination) std::fclose(state.destination);
  state.destination = file;
  return true;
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
