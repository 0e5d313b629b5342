#pragma once

#include "platform/Uuid.h"

#include <string>

// A read-only view of one clipboard history entry, as it leaves the clipboard feature.
struct ClipboardEntrySummary {
  platform::Uuid id;
  std::string text;
};
