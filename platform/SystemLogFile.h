#pragma once

#include <string>

namespace platform {

// Sends every system log line to the end of `path` instead of stderr, so an interactive console
// keeps its terminal for the prompt. False, with stderr kept, when the file cannot be opened.
bool writeSystemLogToFile(const std::string& path);

}  // namespace platform
