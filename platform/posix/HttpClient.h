#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace posix {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The whole transfer, connecting included.
  double timeoutSeconds = 30;
  // Longest wait for the connection or the next bytes; none leaves only the whole-transfer limit.
  std::optional<double> idleTimeoutSeconds;
};

struct HttpResponse {
  long status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpError {
  enum class Kind { invalidURL, refusedPlainHttp, transport, timedOut };
  Kind kind = Kind::transport;
  std::string message;
};

// HTTPS through libcurl. Certificates are always verified. Plain http is refused unless
// the host is loopback and loopback http was allowed (tests point services at local stubs).
class HttpClient {
 public:
  using Completion = std::function<void(std::expected<HttpResponse, HttpError>)>;

  static void setAllowsLoopbackHttp(bool allowed);
  // Trusts only the certificates of this PEM file instead of the system's (a test CA); none
  // goes back to the system's. Peer and host are verified either way.
  static void setTrustedCAFileForTesting(std::optional<std::string> pemPath);

  // Blocks the calling (background) thread.
  static std::expected<HttpResponse, HttpError> perform(const HttpRequest& request);
  // Runs on the background queue; the completion hops to the main queue.
  static void send(HttpRequest request, Completion completion);
};

}  // namespace posix
