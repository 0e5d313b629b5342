#pragma once

#include <optional>
#include <string>

namespace mail {

namespace ReaderHeader {

// The value on one line: runs of white space and line breaks (folded header lines too)
// become one space, the ends are trimmed; nothing left gives absent.
std::optional<std::string> clean(const std::optional<std::string>& value);

}  // namespace ReaderHeader
}  // namespace mail
