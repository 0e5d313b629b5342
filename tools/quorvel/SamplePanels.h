#pragma once

#include <string>

// The console's sample panels: a rows panel under a status item of its own, to look at.
namespace SamplePanels {
// Opens (or leaves open) the sample rows panel under the sample status item; answers what it
// did, one line.
std::string openRows();
}  // namespace SamplePanels
