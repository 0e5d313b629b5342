#pragma once

namespace platform {
class SystemLog;
}

// The system log of the menu-bar features ("menubar" category), shared by every file that writes to it.
const platform::SystemLog& menuBarLog();
