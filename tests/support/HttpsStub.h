#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// A loopback HTTPS server for tests of network readers. At creation it makes a test CA and a
// certificate for 127.0.0.1, ::1 and localhost signed by it, writes the CA to a PEM file
// (`caFile()`, for the client's trust) and listens on a free port. Each connection carries one
// request, served on a thread of its own, answered from the script (queued answers first, then
// the answers scripted for its method and path, then the responder, else 404) and recorded as
// it arrived: method, raw target, headers in their order and body. HTTP/1.1 only.
class HttpsStub {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  struct Request {
    std::string method;
    std::string target;  // as sent, percent escapes untouched
    Headers headers;     // in arrival order, names as sent
    std::string body;
    // The first header of that name, ignoring case.
    [[nodiscard]] std::optional<std::string> header(const std::string& name) const;
    // The header names in order, leaving out those the client adds itself (Host).
    [[nodiscard]] std::vector<std::string> ownHeaderNames() const;
    // The target up to any "?", escapes untouched.
    [[nodiscard]] std::string path() const;
  };

  struct Answer {
    int status = 200;
    Headers headers;
    std::string body;
    // Holds the connection without answering until `releaseStalled()` or the stub ends.
    bool stall = false;
  };
  using Responder = std::function<Answer(const Request&)>;

  static constexpr const char* kLoopbackNames = "IP:127.0.0.1,IP:::1,DNS:localhost";
  // `subjectAltNames`: the names the certificate carries, in the form "IP:…,DNS:…".
  explicit HttpsStub(const std::string& subjectAltNames = kLoopbackNames);
  ~HttpsStub();
  HttpsStub(const HttpsStub&) = delete;
  HttpsStub& operator=(const HttpsStub&) = delete;

  // "https://127.0.0.1:<port>".
  [[nodiscard]] std::string origin() const;
  [[nodiscard]] const std::string& caFile() const { return caFile_; }

  void enqueue(Answer answer);
  // Answers for requests with this method and path (the target without its query, escapes
  // untouched), used in order; the last one stays for every further such request.
  void script(std::string method, std::string path, Answer answer);
  void setResponder(Responder responder);
  void releaseStalled();
  // Forgets the script and the requests seen so far.
  void reset();
  [[nodiscard]] std::vector<Request> requests() const;

  static Answer json(int status, std::string body, Headers headers = {});

 private:
  struct Tls;
  void serve();
  void handle(int fd);
  Answer answerFor(const Request& request);

  std::unique_ptr<Tls> tls_;
  std::string folder_;
  std::string caFile_;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  std::uint64_t releaseCount_ = 0;
  std::deque<Answer> queue_;
  std::vector<std::pair<std::pair<std::string, std::string>, std::deque<Answer>>> scripted_;
  Responder responder_;
  std::vector<Request> requests_;
  std::thread thread_;
  std::vector<std::thread> connections_;  // only the serving thread adds to it
};

}  // namespace testsupport
