/*
 * Performs HTTP requests with a fresh libcurl handle for each one. A request first passes a check
 * of its URL scheme, then its settings are copied to the handle, and callbacks collect headers and
 * body into the response while the transfer blocks. The asynchronous form runs the same blocking
 * call on the background queue and hands the result to the main queue. The loopback switch and the
 * CA file are process-wide settings, read anew by the requests they concern.
 */
#include "platform/posix/HttpClient.h"

#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <cmath>

namespace posix {
namespace {

std::atomic<bool> gAllowsLoopbackHttp{false};

std::mutex& trustedCAMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string>& trustedCAFile() {
  static std::optional<std::string> path;
  return path;
}

// Returns a copy taken under the lock, so a running transfer keeps its path even if the setting
// changes meanwhile.
std::optional<std::string> currentTrustedCAFile() {
  const std::lock_guard held(trustedCAMutex());
  return trustedCAFile();
}

// Owns the handle and the header list together, so each early return in perform frees both. The
// list has to last until the transfer is over, as curl only keeps a pointer to it.
struct CurlHandle {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  ~CurlHandle() {
    curl_slist_free_all(headers);
    if (curl) curl_easy_cleanup(curl);
  }
};

std::string lowercase(std::string text) {
  for (auto& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// curl aborts the transfer when a write callback returns a different count than it was given, so
// the full count is returned.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Called once per header line. The status line and the closing blank line have no colon and are
// passed over; "Content-Type: text/html" is stored as "content-type" with "text/html". When a name
// repeats, the last value replaces the earlier ones.
size_t appendHeader(char* data, size_t size, size_t count, void* target) {
  std::string line(data, size * count);
  const auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.erase(value.begin());
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    (*static_cast<std::map<std::string, std::string>*>(target))[lowercase(line.substr(0, colon))] = value;
  }
  return size * count;
}

bool isLoopbackHttp(const std::string& url) {
  for (const char* prefix : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                             "http://[::1]:", "http://[::1]/"}) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

void ensureGlobalInit() {
  // A function-local static is initialised once, even when several threads send their first
  // request together.
  static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)initialised;
}

}  // namespace

void HttpClient::setAllowsLoopbackHttp(bool allowed) { gAllowsLoopbackHttp.store(allowed); }

void HttpClient::setTrustedCAFileForTesting(std::optional<std::string> pemPath) {
  const std::lock_guard held(trustedCAMutex());
  trustedCAFile() = std::move(pemPath);
}

std::expected<HttpResponse, HttpError> HttpClient::perform(const HttpRequest& request) {
  if (request.url.starts_with("http://")) {
    if (!isLoopbackHttp(request.url) || !gAllowsLoopbackHttp.load()) {
      return std::unexpected(HttpError{HttpError::Kind::refusedPlainHttp, "plain http is not allowed"});
    }
  } else if (!request.url.starts_with("https://")) {
    return std::unexpected(HttpError{HttpError::Kind::invalidURL, "not an http(s) URL"});
  }
  ensureGlobalInit();
  CurlHandle handle;
  if (!handle.curl) return std::unexpected(HttpError{HttpError::Kind::transport, "curl could not start"});
  HttpResponse response;
  CURL* curl = handle.curl;
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for its timeouts, which would be unsuitable in a program with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
  if (request.idleTimeoutSeconds) {
    // Connecting counts as idle time; afterwards a stall of whole seconds below one byte a second.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(*request.idleTimeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // curl counts this limit in whole seconds and takes 0 as no limit, hence the rounding up and
    // the floor of 1: 2.5 becomes 3.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(*request.idleTimeoutSeconds))));
  }
  const auto caFile = currentTrustedCAFile();
  if (caFile) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile->c_str());
    // Without this, curl could still look in its default certificate directory besides the given
    // file.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
    // curl does not copy the body; it reads from the request, which the caller keeps alive for the
    // length of this blocking call. POST, PUT and PATCH come here with an empty body too, so they
    // announce a length of zero.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  for (const auto& [name, value] : request.headers) {
    handle.headers = curl_slist_append(handle.headers, (name + ": " + value).c_str());
  }
  if (handle.headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle.headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);

  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OPERATION_TIMEDOUT) return std::unexpected(HttpError{HttpError::Kind::timedOut, curl_easy_strerror(code)});
  // Only transfer failures end here. An answer such as 404 is still CURLE_OK and comes back as a
  // response with that status.
  if (code != CURLE_OK) return std::unexpected(HttpError{HttpError::Kind::transport, curl_easy_strerror(code)});
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

void HttpClient::send(HttpRequest request, Completion completion) {
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                   [request = std::move(request), completion = std::move(completion)] {
                                     // Held by shared pointer so that copying the task does not
                                     // copy the body, and so the completion can be given the
                                     // result by move from a non-mutable lambda.
                                     auto result = std::make_shared<std::expected<HttpResponse, HttpError>>(perform(request));
                                     platform::MainQueue::async([result, completion] { completion(std::move(*result)); });
                                   });
}

}  // namespace posix
