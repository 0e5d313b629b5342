/*
 * Runs a small TLS server inside the test process, with keys and certificates made afresh for each
 * stub. The constructor prepares everything and starts serve(), which accepts connections and
 * gives each one to a handle() thread; that thread reads the request, gets its reply from
 * answerFor() and writes it back. One mutex guards the scripted answers, the recorded requests and
 * the stall state, which test threads and connection threads share. The destructor wakes the
 * accept loop and the stalled threads, then joins them before it closes the listening socket.
 */
#include "tests/support/HttpsStub.h"

#include <openssl/bio.h>
#include <openssl/ec_key.h>
#include <openssl/evp.h>
#include <openssl/nid.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace testsupport {

// Defined here so that the header needs no OpenSSL types. Connections share this one context, and
// each makes its own SSL object from it.
struct HttpsStub::Tls {
  bssl::UniquePtr<SSL_CTX> context;
};

namespace {

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("HttpsStub: ") + what);
}

bssl::UniquePtr<EVP_PKEY> makeKey() {
  bssl::UniquePtr<EC_KEY> ec(EC_KEY_new_by_curve_name(NID_X9_62_prime256v1));
  require(ec && EC_KEY_generate_key(ec.get()), "key");
  bssl::UniquePtr<EVP_PKEY> key(EVP_PKEY_new());
  // On success the EVP_PKEY owns the EC key, hence release(); when `key` is null the && stops
  // first and `ec` still frees it.
  require(key && EVP_PKEY_assign_EC_KEY(key.get(), ec.release()), "key");
  return key;
}

// Builds the extension from OpenSSL's text syntax. The context supplies the two certificates that
// "hash" and "keyid" values are computed from. X509_add_ext stores a copy, so the local one is
// freed here.
void addExtension(X509* subject, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
  bssl::UniquePtr<X509_EXTENSION> extension(X509V3_EXT_nconf_nid(nullptr, &context, nid, value));
  require(extension && X509_add_ext(subject, extension.get(), -1), "extension");
}

// A certificate valid from an hour ago for a day, signed by `issuerKey` (self-signed without
// an issuer).
bssl::UniquePtr<X509> makeCertificate(const char* commonName, long serial, EVP_PKEY* key, X509* issuer,
                                      EVP_PKEY* issuerKey, bool authority, const std::string& subjectAltNames = {}) {
  bssl::UniquePtr<X509> cert(X509_new());
  require(cert && X509_set_version(cert.get(), X509_VERSION_3), "certificate");
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  bssl::UniquePtr<X509_NAME> name(X509_NAME_new());
  X509_NAME_add_entry_by_txt(name.get(), "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509_set_subject_name(cert.get(), name.get());
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name.get());
  // The key must be in place before the extensions, because the subject key identifier "hash" is
  // computed from it.
  X509_set_pubkey(cert.get(), key);
  // Without an issuer the certificate stands as its own, so its authority key identifier is taken
  // from the subject key identifier added just before; keep those two in this order.
  X509* signer = issuer ? issuer : cert.get();
  addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  if (authority) {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), signer, NID_subject_alt_name, subjectAltNames.c_str());
  }
  // Signing comes last because the signature covers all the fields and extensions set above.
  require(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signature");
  return cert;
}

std::string pem(X509* cert) {
  bssl::UniquePtr<BIO> bio(BIO_new(BIO_s_mem()));
  require(bio && PEM_write_bio_X509(bio.get(), cert), "pem");
  const uint8_t* data = nullptr;
  size_t length = 0;
  // `data` points into the BIO's own memory, so the text is copied out before the BIO is freed.
  BIO_mem_contents(bio.get(), &data, &length);
  return std::string(reinterpret_cast<const char*>(data), length);
}

std::string lowercase(std::string text) {
  // The cast matters: tolower is undefined for negative char values other than EOF.
  for (auto& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // For " 12 " the first kept index is 1 and the last is 2, so substr(1, 2) gives "12".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Reads until the end of the head, then the body its Content-Length names; false when the
// client went away first.
bool readRequest(SSL* ssl, HttpsStub::Request& request) {
  std::string data;
  char buffer[4096];
  std::size_t headEnd = std::string::npos;
  // One read may end in the middle of the head or run on into the body, so the search is repeated
  // over all the data gathered so far.
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    const int got = SSL_read(ssl, buffer, sizeof buffer);
    if (got <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string head = data.substr(0, headEnd);
  // Skips the four bytes of the blank-line marker; what follows is body that came with the head.
  std::string body = data.substr(headEnd + 4);
  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const auto firstSpace = requestLine.find(' ');
  const auto lastSpace = requestLine.rfind(' ');
  // Without two separate spaces there is no target to cut out. For "GET /a?b=1 HTTP/1.1" the
  // spaces are at 3 and 10, so the target is the 6 characters from index 4.
  if (firstSpace == std::string::npos || lastSpace == firstSpace) return false;
  request.method = requestLine.substr(0, firstSpace);
  request.target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  std::size_t contentLength = 0;
  // `lineEnd` moves on before the line is examined, so skipping a line without a colon still makes
  // progress. It is npos at once when the head is only a request line.
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Splitting at the first colon keeps later ones in the value, such as the port in a Host
    // header.
    request.headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
    if (lowercase(line.substr(0, colon)) == "content-length") contentLength = std::strtoul(request.headers.back().second.c_str(), nullptr, 10);
  }
  while (body.size() < contentLength) {
    const int got = SSL_read(ssl, buffer, sizeof buffer);
    if (got <= 0) return false;
    body.append(buffer, static_cast<std::size_t>(got));
  }
  request.body = std::move(body);
  return true;
}

}  // namespace

std::optional<std::string> HttpsStub::Request::header(const std::string& name) const {
  const std::string wanted = lowercase(name);
  for (const auto& [key, value] : headers) {
    if (lowercase(key) == wanted) return value;
  }
  return std::nullopt;
}

std::vector<std::string> HttpsStub::Request::ownHeaderNames() const {
  std::vector<std::string> names;
  for (const auto& [key, value] : headers) {
    if (lowercase(key) != "host") names.push_back(key);
  }
  return names;
}

// Without a "?" find gives npos, and substr then returns the whole target.
std::string HttpsStub::Request::path() const { return target.substr(0, target.find('?')); }

HttpsStub::Answer HttpsStub::json(int status, std::string body, Headers headers) {
  headers.emplace_back("Content-Type", "application/json");
  return Answer{status, std::move(headers), std::move(body), false};
}

HttpsStub::HttpsStub(const std::string& subjectAltNames) : tls_(std::make_unique<Tls>()) {
  auto caKey = makeKey();
  auto ca = makeCertificate("Quorvel Test CA", 1, caKey.get(), nullptr, caKey.get(), true);
  auto leafKey = makeKey();
  auto leaf = makeCertificate("127.0.0.1", 2, leafKey.get(), ca.get(), caKey.get(), false, subjectAltNames);

  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-https-stub-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the string's writable buffer, and
  // `pattern` then holds the real folder name.
  require(::mkdtemp(pattern.data()) != nullptr, "folder");
  folder_ = pattern;
  caFile_ = folder_ + "/ca.pem";
  const std::string caPem = pem(ca.get());
  FILE* file = std::fopen(caFile_.c_str(), "w");
  require(file != nullptr, "ca file");
  std::fwrite(caPem.data(), 1, caPem.size(), file);
  std::fclose(file);

  tls_->context.reset(SSL_CTX_new(TLS_server_method()));
  require(tls_->context && SSL_CTX_use_certificate(tls_->context.get(), leaf.get()) &&
              SSL_CTX_use_PrivateKey(tls_->context.get(), leafKey.get()),
          "context");

  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  require(listenFd_ >= 0, "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  require(::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listenFd_, 16) == 0,
          "listen");
  // The port was left at zero for the bind, which lets the system choose a free one; getsockname
  // reads back its choice.
  socklen_t length = sizeof address;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  require(::pipe2(wakePipe_, O_CLOEXEC) == 0, "pipe");
  // Started last, since serve() uses the context, the socket and the pipe set up above.
  thread_ = std::thread([this] { serve(); });
}

HttpsStub::~HttpsStub() {
  {
    // Setting the flag under the mutex means a stalled thread cannot check it, miss the
    // notification and then sleep on.
    const std::lock_guard held(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  (void)!::write(wakePipe_[1], "x", 1);
  // The accept thread is joined first because it adds to `connections_`; after that the list can
  // be walked without a lock.
  if (thread_.joinable()) thread_.join();
  for (auto& connection : connections_) connection.join();
  ::close(listenFd_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string HttpsStub::origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

void HttpsStub::enqueue(Answer answer) {
  const std::lock_guard held(mutex_);
  queue_.push_back(std::move(answer));
}

void HttpsStub::script(std::string method, std::string path, Answer answer) {
  const std::lock_guard held(mutex_);
  const auto route = std::pair(std::move(method), std::move(path));
  for (auto& [key, answers] : scripted_) {
    if (key == route) {
      answers.push_back(std::move(answer));
      return;
    }
  }
  // A route's deque starts with one answer and answerFor() never removes the last, so its front()
  // is always valid.
  scripted_.push_back({route, std::deque<Answer>{std::move(answer)}});
}

void HttpsStub::setResponder(Responder responder) {
  const std::lock_guard held(mutex_);
  responder_ = std::move(responder);
}

void HttpsStub::releaseStalled() {
  {
    const std::lock_guard held(mutex_);
    // A counter rather than a flag: one release frees the threads waiting now, while a later stall
    // takes the new count as its start and waits for the next release.
    ++releaseCount_;
  }
  released_.notify_all();
}

void HttpsStub::reset() {
  const std::lock_guard held(mutex_);
  queue_.clear();
  scripted_.clear();
  responder_ = nullptr;
  requests_.clear();
}

std::vector<HttpsStub::Request> HttpsStub::requests() const {
  const std::lock_guard held(mutex_);
  return requests_;
}

HttpsStub::Answer HttpsStub::answerFor(const Request& request) {
  const std::lock_guard held(mutex_);
  // Recorded before an answer is chosen, so a request that ends up stalled or unanswered still
  // shows in requests().
  requests_.push_back(request);
  if (!queue_.empty()) {
    Answer answer = std::move(queue_.front());
    queue_.pop_front();
    return answer;
  }
  for (auto& [key, answers] : scripted_) {
    if (key.first != request.method || key.second != request.path()) continue;
    Answer answer = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return answer;
  }
  // The responder runs with the mutex held, so it must not call the stub's locking methods, such
  // as enqueue() or requests().
  if (responder_) return responder_(request);
  return Answer{404, {}, "", false};
}

void HttpsStub::serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // Checked before the listening socket, so stopping wins over a waiting client. The byte in the
    // pipe is not read.
    if (fds[1].revents) return;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // One thread per connection, so a stalled answer holds up no other request.
    connections_.emplace_back([this, fd] {
      handle(fd);
      ::close(fd);
    });
  }
}

void HttpsStub::handle(int fd) {
  // A client that stops talking must not hold the stub for ever.
  timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  bssl::UniquePtr<SSL> ssl(SSL_new(tls_->context.get()));
  if (!ssl || !SSL_set_fd(ssl.get(), fd) || SSL_accept(ssl.get()) != 1) return;
  Request request;
  // A timeout or an early close makes this fail, and such a request is not recorded.
  if (!readRequest(ssl.get(), request)) return;
  const Answer answer = answerFor(request);
  if (answer.stall) {
    std::unique_lock held(mutex_);
    const std::uint64_t seen = releaseCount_;
    // The predicate also covers spurious wakeups. Returning sends no response; the caller then
    // closes the socket.
    released_.wait(held, [&] { return stopping_ || releaseCount_ != seen; });
    return;
  }
  std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
  for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
  std::size_t sent = 0;
  while (sent < out.size()) {
    const int wrote = SSL_write(ssl.get(), out.data() + sent, static_cast<int>(out.size() - sent));
    if (wrote <= 0) return;
    sent += static_cast<std::size_t>(wrote);
  }
  // Sends the TLS close notice, which lets the client tell a finished response from a cut-off one.
  SSL_shutdown(ssl.get());
}

}  // namespace testsupport
