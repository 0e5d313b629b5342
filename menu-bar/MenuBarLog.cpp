#include "menu-bar/MenuBarLog.h"

#include "platform/SystemLog.h"

const platform::SystemLog& menuBarLog() {
  // Never destroyed: lines may still be written while statics go away at exit.
  static const platform::SystemLog* shared = new platform::SystemLog(platform::kLogSubsystem, "menubar");
  return *shared;
}
