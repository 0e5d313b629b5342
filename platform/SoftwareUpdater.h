#pragma once

namespace platform {

// The software-update framework's standard updater controller: one per process, created at
// launch. Main thread only.
class SoftwareUpdater {
 public:
  // With `startingUpdater` the updater starts at once.
  explicit SoftwareUpdater(bool startingUpdater);
  ~SoftwareUpdater();
  SoftwareUpdater(const SoftwareUpdater&) = delete;
  SoftwareUpdater& operator=(const SoftwareUpdater&) = delete;

  void startUpdater();
  bool isStarted() const { return started_; }

  // Whether the updater looks for updates on its own schedule.
  bool automaticallyChecksForUpdates() const;
  void setAutomaticallyChecksForUpdates(bool on);

  // Looks for an update now, as the "Check for Updates" command does.
  void checkForUpdates();

 private:
  bool started_ = false;
};

}  // namespace platform
