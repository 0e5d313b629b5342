#pragma once

#include "expansion/TextExpansionFillIns.h"

#include <map>
#include <string>
#include <string_view>

namespace TextExpansion {

// The automatic values a snippet text needs, gathered at the moment of typing: the date and
// the time of one instant in the user's long date and short time formats, and the general
// pasteboard's plain text (empty when it holds none). Only what the text uses is read;
// `fields` is passed through unchanged.
FillValues liveValues(std::string_view text, const std::map<std::string, std::string>& fields);

}  // namespace TextExpansion
