#pragma once

#include <optional>
#include <string>

// The simulated system's table of default URL handlers, and whether opening a URL fails.
namespace sim::URLHandlers {

// The application that opens URLs of `scheme` ("mailto"); none removes it.
void setHandler(const std::string& scheme, std::optional<std::string> applicationPath);
// While set, the workspace refuses every URL it is asked to open.
void setOpensFail(bool fail);
bool opensFailNow();
void resetForTesting();

}  // namespace sim::URLHandlers
