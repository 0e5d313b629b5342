#pragma once

#include "platform/Uuid.h"

#include <optional>
#include <string>

// A read-only view of one clipboard snippet, as it leaves the clipboard feature.
struct ClipboardSnippetSummary {
  platform::Uuid id;
  std::string text;
  std::optional<std::string> keyword;
};
