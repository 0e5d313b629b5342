#pragma once

#include <string>
#include <vector>

namespace platform {

enum class LogLevel { debug, info, defaultLevel, error, fault };

// The unified-log stand-in: one logger per subsystem and category. Lines go to stderr in
// the executable; tests capture them instead. Secrets never reach it.
class SystemLog {
 public:
  struct Entry {
    std::string subsystem;
    std::string category;
    LogLevel level;
    std::string text;
  };

  SystemLog(std::string subsystem, std::string category)
      : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

  void log(LogLevel level, const std::string& text) const;
  void info(const std::string& text) const { log(LogLevel::info, text); }
  void notice(const std::string& text) const { log(LogLevel::defaultLevel, text); }
  void error(const std::string& text) const { log(LogLevel::error, text); }

  // Tests: keep lines in memory instead of writing them to stderr.
  static void startCaptureForTesting();
  static std::vector<Entry> capturedForTesting();
  static void stopCaptureForTesting();

 private:
  std::string subsystem_;
  std::string category_;
};

inline constexpr const char* kLogSubsystem = "com.ovtek.Quorvel";

}  // namespace platform
