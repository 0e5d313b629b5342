/*
 * Runs a TLS client session with OpenSSL over an already connected TcpStream. handshake builds a
 * context with the trusted certificates, ties the session to the expected host and drives
 * SSL_connect until it succeeds or fails. Since the socket is non-blocking, handshake, readSome
 * and writeAll share one pattern: call OpenSSL, ask SSL_get_error what it lacks, wait on the
 * TcpStream and call again. The deadline is kept in both streams, because this one checks it
 * between calls and the TcpStream applies it to its waits.
 */
#include "platform/posix/TlsStream.h"

#include <arpa/inet.h>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace posix {
namespace {

constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
constexpr const char* kSystemCertificateFolder = "/etc/ssl/certs";

std::mutex& trustMutex() {
  static std::mutex mutex;
  return mutex;
}
// Shared by the whole process; hold trustMutex while using the reference.
std::optional<std::string>& trustAnchor() {
  static std::optional<std::string> file;
  return file;
}

std::string lastTlsError(const char* fallback) {
  const unsigned long code = ERR_get_error();
  // Only the oldest error is reported. The rest are dropped, since entries left in the thread's
  // queue would mislead a later SSL_get_error.
  ERR_clear_error();
  if (code == 0) return fallback;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

bool isIPAddress(const std::string& host) {
  in_addr v4{};
  in6_addr v6{};
  return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

struct ContextDeleter {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

std::unique_ptr<SSL_CTX, ContextDeleter> makeContext(std::string& failure) {
  std::unique_ptr<SSL_CTX, ContextDeleter> context(SSL_CTX_new(TLS_method()));
  if (!context) {
    failure = lastTlsError("cannot create a TLS context");
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
  // With this flag a client handshake fails when the server's certificate does not verify, the
  // host check set in handshake included.
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
  std::optional<std::string> anchor;
  {
    // Copies the path out, so that the lock is not held while certificate files are read.
    std::lock_guard lock(trustMutex());
    anchor = trustAnchor();
  }
  // An anchor replaces the system's certificates instead of adding to them.
  const bool loaded = anchor ? SSL_CTX_load_verify_locations(context.get(), anchor->c_str(), nullptr) == 1
                             : SSL_CTX_load_verify_locations(context.get(), kSystemBundle, kSystemCertificateFolder) == 1;
  if (!loaded) {
    failure = lastTlsError("cannot load the trusted certificates");
    return nullptr;
  }
  return context;
}

}  // namespace

// Affects later handshakes only, as each builds its own context; std::nullopt brings the system's
// certificates back. The file is not opened here, so a bad path shows up as a failed handshake.
void TlsStream::setTrustAnchorForTesting(std::optional<std::string> pemFile) {
  std::lock_guard lock(trustMutex());
  trustAnchor() = std::move(pemFile);
}

std::expected<std::unique_ptr<TlsStream>, StreamError> TlsStream::handshake(std::unique_ptr<TcpStream> tcp,
                                                                           const std::string& host,
                                                                           double timeoutSeconds) {
  std::string failure;
  auto context = makeContext(failure);
  if (!context) return std::unexpected(StreamError{StreamError::Kind::tls, failure});
  // The session takes its own reference to the context, so the local owner may let go when this
  // function returns.
  SSL* ssl = SSL_new(context.get());
  if (!ssl) return std::unexpected(StreamError{StreamError::Kind::tls, lastTlsError("cannot create a TLS session")});
  // From here on the stream owns the session, and its destructor frees it on every early return.
  std::unique_ptr<TlsStream> stream(new TlsStream(std::move(tcp), ssl));
  stream->ByteStream::setDeadline(stream->tcp_->deadline());  // a deadline set before the handshake holds on

  // inet_pton does not accept brackets, so "[::1]" has to become "::1" before the address test.
  std::string bareHost = host;
  if (bareHost.size() > 2 && bareHost.front() == '[' && bareHost.back() == ']') {
    bareHost = bareHost.substr(1, bareHost.size() - 2);
  }
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  // An address is matched against the certificate's IP entries and sent without a server name,
  // which TLS allows only for host names. Both settings must be in place before SSL_connect.
  const bool named = isIPAddress(bareHost) ? X509_VERIFY_PARAM_set1_ip_asc(param, bareHost.c_str()) == 1
                                           : (SSL_set_tlsext_host_name(ssl, bareHost.c_str()) == 1 &&
                                              X509_VERIFY_PARAM_set1_host(param, bareHost.data(), bareHost.size()) == 1);
  if (!named) return std::unexpected(StreamError{StreamError::Kind::tls, "cannot set the expected host " + host});
  // Lends the descriptor only: OpenSSL does not close it, the TcpStream does.
  SSL_set_fd(ssl, stream->tcp_->fd());

  for (;;) {
    const int shaken = SSL_connect(ssl);
    if (shaken == 1) break;
    const int reason = SSL_get_error(ssl, shaken);
    if (reason == SSL_ERROR_WANT_READ) {
      // The time-out covers a single wait, so a handshake of several round trips may take longer
      // in all.
      if (stream->tcp_->waitReadable(-1, timeoutSeconds) != Wait::readable) {
        return std::unexpected(StreamError{StreamError::Kind::timedOut, "TLS handshake timed out"});
      }
      continue;
    }
    if (reason == SSL_ERROR_WANT_WRITE) {
      if (!stream->tcp_->waitWritable(timeoutSeconds)) {
        return std::unexpected(StreamError{StreamError::Kind::timedOut, "TLS handshake timed out"});
      }
      continue;
    }
    // Tells a rejected certificate from other failures. The result is also X509_V_OK when no
    // certificate has arrived yet, and such a failure is reported as a general TLS error.
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK) {
      ERR_clear_error();
      return std::unexpected(StreamError{StreamError::Kind::certificate,
                                         std::string("certificate of ") + host +
                                             " not trusted: " + X509_verify_cert_error_string(verified)});
    }
    return std::unexpected(StreamError{StreamError::Kind::tls, "TLS handshake with " + host + " failed: " +
                                                                   lastTlsError("connection closed")});
  }
  return stream;
}

TlsStream::~TlsStream() {
  if (!ssl_) return;
  // Sends the closing notice without waiting for the peer's, and skips it on a dead connection.
  // This runs before the tcp_ member is destroyed, so the socket is still there.
  if (tcp_->isOpen()) (void)SSL_shutdown(ssl_);
  SSL_free(ssl_);
}

std::expected<std::size_t, StreamError> TlsStream::readSome(char* buffer, std::size_t capacity, double timeoutSeconds) {
  for (;;) {
    if (deadlinePassed()) return std::unexpected(deadlineError());
    const int got = SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(capacity, 1 << 20)));
    if (got > 0) return static_cast<std::size_t>(got);
    // Must come before ERR_clear_error, because SSL_get_error looks at the error queue to find its
    // answer.
    const int reason = SSL_get_error(ssl_, got);
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
      if (tcp_->waitReadable(-1, timeoutSeconds) == Wait::timedOut) {
        if (deadlinePassed()) return std::unexpected(deadlineError());
        return std::unexpected(StreamError{StreamError::Kind::timedOut, "read timed out"});
      }
      continue;
    }
    ERR_clear_error();
    // The server ended the session with a proper TLS closing notice; any other end is reported as
    // a lost connection.
    if (reason == SSL_ERROR_ZERO_RETURN) {
      return std::unexpected(StreamError{StreamError::Kind::closed, "connection closed by the server"});
    }
    return std::unexpected(StreamError{StreamError::Kind::closed, "connection lost"});
  }
}

std::expected<void, StreamError> TlsStream::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    if (deadlinePassed()) return std::unexpected(deadlineError());
    // The cap keeps the length within int: 2500000 bytes go out as 1048576, 1048576 and 402848.
    // After a wait, bytes is unchanged, so the retry passes the same data, as OpenSSL requires.
    const int sent = SSL_write(ssl_, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    const int reason = SSL_get_error(ssl_, sent);
    if (reason == SSL_ERROR_WANT_WRITE || reason == SSL_ERROR_WANT_READ) {
      const bool ready = reason == SSL_ERROR_WANT_WRITE
                             ? tcp_->waitWritable(TcpStream::kWriteTimeout)
                             : tcp_->waitReadable(-1, TcpStream::kWriteTimeout) == Wait::readable;
      if (!ready && deadlinePassed()) return std::unexpected(deadlineError());
      if (!ready) return std::unexpected(StreamError{StreamError::Kind::timedOut, "write timed out"});
      continue;
    }
    ERR_clear_error();
    return std::unexpected(StreamError{StreamError::Kind::closed, "connection lost while writing"});
  }
  return {};
}

ByteStream::Wait TlsStream::waitReadable(int wakeFd, double timeoutSeconds) {
  // OpenSSL may hold decrypted bytes while the socket is silent: reading 40 bytes of a 100-byte
  // record leaves 60 here, and poll would not see them.
  if (SSL_pending(ssl_) > 0) return Wait::readable;
  return tcp_->waitReadable(wakeFd, timeoutSeconds);
}

// Leaves ssl_ alone, as another thread may be inside it; the shut socket makes that thread's call
// fail.
void TlsStream::interrupt() { tcp_->interrupt(); }

void TlsStream::setDeadline(Deadline deadline) {
  // The qualified call sets this stream's own copy; an unqualified one would call this override
  // again without end.
  ByteStream::setDeadline(deadline);
  tcp_->setDeadline(deadline);
}

bool TlsStream::isOpen() const { return tcp_->isOpen(); }

}  // namespace posix
