#pragma once

#include "usage/LiveReaderTimeouts.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace posix {
struct HttpError;
struct HttpResponse;
}  // namespace posix

namespace usage {

// What the Codex and Copilot readers share of HTTP: https-only origins, header values that
// cannot split a header, one GET with the readers' limits, and their plain log lines.
namespace LiveReaderHttp {

// The origin without trailing slashes when it is https with a host and nothing after it.
[[nodiscard]] std::optional<std::string> httpsOrigin(std::string_view origin);

// False for text holding a control character (CR, LF, NUL, DEL …): it never goes in a header.
[[nodiscard]] bool fitsInHeader(std::string_view value);

// One GET with the given headers in order; the whole transfer is bounded by the smaller of
// the readers' limit and the request's own 60 s.
[[nodiscard]] std::expected<posix::HttpResponse, posix::HttpError> get(
    const std::string& url, std::vector<std::pair<std::string, std::string>> headers, const LiveReaderTimeouts& timeouts);

// The system log's plain call: no subsystem, no category.
void log(const std::string& line);

}  // namespace LiveReaderHttp
}  // namespace usage
