#pragma once

#include <string_view>

namespace mail {

// Whether two texts are the same bytes. Texts of equal length are compared over their whole
// length, so the time taken says nothing about where they differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace mail
