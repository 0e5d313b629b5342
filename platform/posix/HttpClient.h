#pragma once

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace posix {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeoutSeconds = 30;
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

  // Blocks the calling (background) thread.
  static std::expected<HttpResponse, HttpError> perform(const HttpRequest& request);
  // Runs on the background queue; the completion hops to the main queue.
  static void send(HttpRequest request, Completion completion);
};

}  // namespace posix
