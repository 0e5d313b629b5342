/*
 * Checks origins and header text with plain string tests, and turns a URL, headers and limits into
 * one GET whose response or error goes back to the caller unchanged. get() sends its URL and
 * headers as given, so the checks belong before the call.
 */
#include "usage/LiveReaderHttp.h"

#include "platform/SystemLog.h"
#include "platform/posix/HttpClient.h"

#include <algorithm>

namespace usage {

namespace {
constexpr double kRequestTimeout = 60;
}

std::optional<std::string> LiveReaderHttp::httpsOrigin(std::string_view origin) {
  constexpr std::string_view kScheme = "https://";
  while (origin.ends_with('/')) origin.remove_suffix(1);
  if (!origin.starts_with(kScheme)) return std::nullopt;
  const std::string_view authority = origin.substr(kScheme.size());
  const bool plainAuthority = !authority.empty() && authority.find_first_of("/?#@ \\") == std::string_view::npos;
  if (!plainAuthority || !fitsInHeader(authority)) return std::nullopt;
  return std::string(origin);
}

bool LiveReaderHttp::fitsInHeader(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char ch) {
    // The cast keeps bytes of 0x80 and up from comparing as negative, so UTF-8 text passes.
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::expected<posix::HttpResponse, posix::HttpError> LiveReaderHttp::get(
    const std::string& url, std::vector<std::pair<std::string, std::string>> headers, const LiveReaderTimeouts& timeouts) {
  posix::HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.headers = std::move(headers);
  request.timeoutSeconds = std::min(timeouts.totalSeconds, kRequestTimeout);
  request.idleTimeoutSeconds = timeouts.idleSeconds;
  return posix::HttpClient::perform(request);
}

void LiveReaderHttp::log(const std::string& line) { platform::SystemLog("", "").notice(line); }

}  // namespace usage
