#pragma once

#include "platform/TextField.h"

#include <cstdint>

// One line that says whether Full Disk Access is granted, kept current: when made, when it
// joins a window, and whenever the program becomes active (the user may have just granted it).
class FullDiskAccessStatusLabel : public platform::TextField {
 public:
  FullDiskAccessStatusLabel();
  ~FullDiskAccessStatusLabel() override;

  // Runs the probe again and shows its answer.
  void refresh();

 protected:
  void viewDidMoveToWindow() override;

 private:
  std::uint64_t activeObserver_ = 0;
};
