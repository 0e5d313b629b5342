/*
 * Submits mail over SMTP: connect opens the stream and learns the server's extensions, login picks
 * a mechanism from them, send passes the envelope and the message, and disconnect says goodbye.
 * These first three run inside contained, which turns exceptions into errors. Commands go through
 * command, which writes a line and lets readReply collect the answer. They share stream_, null
 * while unconnected, and buffered_, which holds received bytes not yet parsed. The deadline set in
 * connect stays on the stream and so also limits login and send.
 */
#include "platform/posix/SmtpClient.h"

#include "platform/Base64.h"
#include "platform/posix/TcpStream.h"
#include "platform/posix/TlsStream.h"

#include <algorithm>
#include <cctype>

namespace posix {
namespace {

// Seconds, applied separately to the TCP connect and to the TLS handshake.
constexpr double kConnectTimeout = 30;
// One line of a reply; the standard's own limit is 512 octets.
constexpr std::size_t kMostReplyLineBytes = 65536;
// One reply, however many lines it is spread over: an EHLO answer runs to a few dozen lines,
// and a server (or anyone on the path before STARTTLS) that never ends a reply must not fill
// the memory.
constexpr std::size_t kMostReplyLines = 1000;
constexpr std::size_t kMostReplyBytes = 256 * 1024;

// The unsigned char parameter matters: toupper is undefined for negative char values, which bytes
// above 127 can be.
std::string upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

SmtpError connectionError(const StreamError& error) { return {SmtpError::Kind::connection, error.description}; }

// Doubles a "." at the start of every line and ends the data with CRLF "." CRLF, written in
// pieces of a megabyte or so: a large message is never copied whole.
std::expected<void, StreamError> writeDotStuffed(ByteStream& stream, const std::string& bytes) {
  constexpr std::size_t kPiece = 1u << 20;
  std::string out;
  // The spare room holds one added dot per 32 bytes, so ordinary text does not make the buffer
  // grow.
  out.reserve(kPiece + kPiece / 32 + 8);
  // Kept across pieces, so a dot that opens one piece is still doubled when the previous piece
  // ended in a newline. It starts true because the first byte of the message begins a line.
  bool lineStart = true;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    out.clear();
    for (const char c : std::string_view(bytes).substr(at, kPiece)) {
      // A message line holding only "." would end the data early; it goes out as "..", and the
      // receiver strips the extra dot.
      if (lineStart && c == '.') out.push_back('.');
      out.push_back(c);
      lineStart = c == '\n';
    }
    if (auto written = stream.writeAll(out); !written) return written;
  }
  out.clear();
  // The closing dot must stand on a line of its own, so a message without a final CRLF, an empty
  // one included, gets one first.
  if (!bytes.ends_with("\r\n")) out += "\r\n";
  out += ".\r\n";
  return stream.writeAll(out);
}

}  // namespace

std::string SmtpError::description() const {
  switch (kind) {
    case Kind::authenticationFailed: return "SMTP authentication failed: " + text;
    case Kind::mechanismUnsupported: return "SMTP authentication mechanism not supported: " + text;
    case Kind::rejected: return "SMTP server refused: " + text;
    case Kind::protocol: return "SMTP protocol error: " + text;
    case Kind::badAddress: return "SMTP bad address: " + text;
    case Kind::connection: break;
  }
  return "SMTP connection error: " + text;
}

// Code 550 with the lines "no" and "user" gives "550 no user".
std::string SmtpClient::Reply::text() const {
  std::string joined = std::to_string(code);
  for (const auto& line : lines) joined += " " + line;
  return joined;
}

SmtpClient::SmtpClient(Config config) : config_(std::move(config)) {}

// May block for a few seconds while the server answers QUIT.
SmtpClient::~SmtpClient() { disconnect(); }

bool SmtpClient::isSafeAddress(const std::string& address) {
  // The length 5 is needed because the set ends in NUL, which a plain C string would lose. A line
  // break would start a new command, and a bracket would end the address early.
  return !address.empty() && address.find_first_of(std::string("\r\n<>\0", 5)) == std::string::npos;
}

// Asks about the deadline first, so a stream error seen after it has passed is reported as the
// time limit, whatever the stream itself said.
SmtpError SmtpClient::streamFailure(const StreamError& error) {
  if (stream_ && stream_->deadlinePassed()) {
    stream_->interrupt();  // a half-read reply cannot be picked up again
    const auto limit = static_cast<long long>(config_.transactionDeadline);
    return {SmtpError::Kind::connection, "the send did not finish within " + std::to_string(limit) + " s"};
  }
  return connectionError(error);
}

// Gathers lines until one has no "-" after its code: "250-SIZE" continues, "250 OK" or a bare
// "250" ends the reply. Bytes past the last line stay in buffered_ for the next call. The code
// returned is that of the last line.
std::expected<SmtpClient::Reply, SmtpError> SmtpClient::readReply() {
  Reply reply;
  std::size_t replyBytes = 0;
  const auto tooLong = [this](const std::string& what) {
    stream_->interrupt();  // the rest of the reply cannot be skipped safely
    return std::unexpected(SmtpError{SmtpError::Kind::protocol, what});
  };
  for (;;) {
    std::size_t end = buffered_.find("\r\n");
    while (end == std::string::npos) {
      if (buffered_.size() > kMostReplyLineBytes) return tooLong("reply line too long");
      char chunk[4096];
      // readTimeout starts afresh with each read, so only the stream's deadline limits a reply
      // that trickles in.
      auto got = stream_->readSome(chunk, sizeof chunk, config_.readTimeout);
      if (!got) return std::unexpected(streamFailure(got.error()));
      buffered_.append(chunk, *got);
      end = buffered_.find("\r\n");
    }
    const std::string line = buffered_.substr(0, end);
    buffered_.erase(0, end + 2);
    const bool coded = line.size() >= 3 && std::all_of(line.begin(), line.begin() + 3, [](unsigned char c) {
      return std::isdigit(c);
    });
    if (!coded) return std::unexpected(SmtpError{SmtpError::Kind::protocol, "bad reply: " + line.substr(0, 80)});
    // "354" becomes 300 + 50 + 4; the digit check above keeps this within 0 to 999.
    reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    replyBytes += line.size();
    // Checked before the line is stored, so a reply of exactly 1000 lines passes and the next line
    // fails.
    if (reply.lines.size() >= kMostReplyLines || replyBytes > kMostReplyBytes) return tooLong("reply too long");
    // Drops the code and its separator: "250-SIZE 1000" is stored as "SIZE 1000", and a line with
    // nothing after them as an empty string.
    reply.lines.push_back(line.size() > 4 ? line.substr(4) : "");
    if (line.size() < 4 || line[3] != '-') return reply;
  }
}

std::expected<SmtpClient::Reply, SmtpError> SmtpClient::command(const std::string& line, int expectedClass) {
  if (!stream_) return std::unexpected(SmtpError{SmtpError::Kind::connection, "not connected"});
  if (auto written = stream_->writeAll(line + "\r\n"); !written) return std::unexpected(streamFailure(written.error()));
  auto reply = readReply();
  if (!reply) return reply;
  // Only the first digit counts: 250 and 235 both satisfy class 2, 334 and 354 class 3. A refusal
  // leaves the connection open.
  if (reply->code / 100 != expectedClass) return std::unexpected(SmtpError{SmtpError::Kind::rejected, reply->text()});
  return reply;
}

std::expected<void, SmtpError> SmtpClient::hello() {
  auto reply = command("EHLO localhost", 2);
  if (!reply) return std::unexpected(reply.error());
  // The list is replaced, not extended, so what was announced before STARTTLS does not outlive the
  // second EHLO.
  extensions_.clear();
  // Starts at 1 because the first line of an EHLO reply is the server's greeting, not an
  // extension. Upper case lets later comparisons be exact.
  for (std::size_t i = 1; i < reply->lines.size(); ++i) extensions_.push_back(upper(reply->lines[i]));
  return {};
}

template <class Call>
std::expected<void, SmtpError> SmtpClient::contained(Call&& call) {
  try {
    return call();
  } catch (const std::exception& failure) {
    // stream_ is still null when the exception came before a connection was made.
    if (stream_) stream_->interrupt();
    return std::unexpected(SmtpError{SmtpError::Kind::protocol, std::string("unreadable reply: ") + failure.what()});
  }
}

std::expected<void, SmtpError> SmtpClient::connect() {
  return contained([&] { return connectUncontained(); });
}

std::expected<void, SmtpError> SmtpClient::login(const std::string& user, const std::string& password) {
  return contained([&] { return loginUncontained(user, password); });
}

std::expected<void, SmtpError> SmtpClient::send(const std::string& from, const std::vector<std::string>& to,
                                                const std::string& bytes) {
  return contained([&] { return sendUncontained(from, to, bytes); });
}

std::expected<void, SmtpError> SmtpClient::connectUncontained() {
  // Refused before a socket is opened, so neither password nor message can leave the computer
  // unencrypted this way.
  if (config_.security == ImapSecurity::plain && !TcpStream::isLoopbackHost(config_.host)) {
    return std::unexpected(SmtpError{SmtpError::Kind::connection, "plain SMTP is allowed only to this computer"});
  }
  // Taken before the TCP connect so that its time counts too: with 300 s allowed, a connect of 10
  // s leaves 290 s.
  const auto deadline = ByteStream::deadlineAfter(config_.transactionDeadline);
  auto tcp = TcpStream::connect(config_.host, config_.port, std::min(kConnectTimeout, config_.transactionDeadline));
  if (!tcp) return std::unexpected(connectionError(tcp.error()));
  // One deadline for the whole transaction: the handshakes, the commands and the message.
  (*tcp)->setDeadline(deadline);
  // In this mode TLS comes before the greeting; with STARTTLS the greeting and first EHLO are read
  // in the clear.
  if (config_.security == ImapSecurity::tls) {
    auto tls = TlsStream::handshake(std::move(*tcp), config_.host, kConnectTimeout);
    if (!tls) return std::unexpected(connectionError(tls.error()));
    stream_ = std::move(*tls);
  } else {
    stream_ = std::move(*tcp);
  }
  auto greeting = readReply();
  if (!greeting) return std::unexpected(greeting.error());
  if (greeting->code != 220) return std::unexpected(SmtpError{SmtpError::Kind::rejected, greeting->text()});
  if (auto greeted = hello(); !greeted) return greeted;
  if (config_.security != ImapSecurity::startTLS) return {};
  // Never fall back to plain text: no STARTTLS, no login.
  const bool offered = std::ranges::any_of(extensions_, [](const auto& line) { return line == "STARTTLS"; });
  if (!offered) return std::unexpected(SmtpError{SmtpError::Kind::connection, "server does not offer STARTTLS"});
  if (auto started = command("STARTTLS", 2); !started) return std::unexpected(started.error());
  // Bytes left here arrived unencrypted. If kept, readReply would later take them for answers from
  // inside the TLS session.
  if (!buffered_.empty()) return std::unexpected(SmtpError{SmtpError::Kind::protocol, "data sent before TLS"});
  // The cast holds because the branch above stored a TcpStream for this mode. Ownership moves to
  // the handshake, so if that fails stream_ is null and later calls answer "not connected".
  auto* plain = static_cast<TcpStream*>(stream_.release());
  auto tls = TlsStream::handshake(std::unique_ptr<TcpStream>(plain), config_.host, kConnectTimeout);
  if (!tls) return std::unexpected(connectionError(tls.error()));
  stream_ = std::move(*tls);
  // The server may announce different extensions under TLS, often AUTH among them, and login
  // relies on this newer list.
  return hello();
}

// Needs the extensions_ filled by connect. PLAIN is preferred, as it takes a single exchange;
// LOGIN is used only when PLAIN is absent.
std::expected<void, SmtpError> SmtpClient::loginUncontained(const std::string& user, const std::string& password) {
  std::vector<std::string> mechanisms;
  for (const auto& line : extensions_) {
    // "AUTH PLAIN LOGIN" yields PLAIN and LOGIN; both prefixes are five characters long, so one
    // substr serves them.
    if (line.starts_with("AUTH ") || line.starts_with("AUTH=")) {
      std::string rest = line.substr(5);
      std::size_t at = 0;
      while (at < rest.size()) {
        const std::size_t space = rest.find(' ', at);
        // For the last name space is npos, and the resulting huge count is clamped by substr to
        // the end of the string.
        mechanisms.push_back(rest.substr(at, space - at));
        if (space == std::string::npos) break;
        at = space + 1;
      }
    }
  }
  auto has = [&](const char* name) { return std::ranges::find(mechanisms, name) != mechanisms.end(); };
  // Only a server's refusal becomes a failed authentication; a lost connection or a garbled reply
  // keeps its own kind, so callers can tell them apart.
  auto refused = [](const SmtpError& error) {
    if (error.kind != SmtpError::Kind::rejected) return error;
    return SmtpError{SmtpError::Kind::authenticationFailed, error.text};
  };
  if (has("PLAIN")) {
    // The token is NUL, user, NUL, password, with an empty authorization identity in front. User
    // "a" and password "b" give "AGEAYg==".
    const std::string token = platform::base64Encode(std::string(1, '\0') + user + std::string(1, '\0') + password);
    if (auto done = command("AUTH PLAIN " + token, 2); !done) return std::unexpected(refused(done.error()));
    return {};
  }
  if (has("LOGIN")) {
    if (auto asked = command("AUTH LOGIN", 3); !asked) return std::unexpected(refused(asked.error()));
    // The text of the server's prompts is not examined; a reply of class 3 is enough to send the
    // user name, then the password.
    if (auto asked = command(platform::base64Encode(user), 3); !asked) return std::unexpected(refused(asked.error()));
    if (auto done = command(platform::base64Encode(password), 2); !done) return std::unexpected(refused(done.error()));
    return {};
  }
  return std::unexpected(SmtpError{SmtpError::Kind::mechanismUnsupported, "no PLAIN or LOGIN offered"});
}

std::expected<void, SmtpError> SmtpClient::sendUncontained(const std::string& from,
                                                           const std::vector<std::string>& to,
                                                           const std::string& bytes) {
  if (!stream_) return std::unexpected(SmtpError{SmtpError::Kind::connection, "not connected"});
  // All addresses are checked before MAIL FROM, so a bad one leaves no half-begun transaction on
  // the server.
  if (!isSafeAddress(from)) return std::unexpected(SmtpError{SmtpError::Kind::badAddress, "sender"});
  for (const auto& address : to) {
    if (!isSafeAddress(address)) return std::unexpected(SmtpError{SmtpError::Kind::badAddress, "recipient"});
  }
  if (auto done = command("MAIL FROM:<" + from + ">", 2); !done) return std::unexpected(done.error());
  for (const auto& address : to) {
    // One refused recipient ends the send before DATA, so the message goes to none of them.
    if (auto done = command("RCPT TO:<" + address + ">", 2); !done) return std::unexpected(done.error());
  }
  if (auto ready = command("DATA", 3); !ready) return std::unexpected(ready.error());
  if (auto written = writeDotStuffed(*stream_, bytes); !written) {
    return std::unexpected(streamFailure(written.error()));
  }
  // The server's verdict on the message itself comes only now; a written message without a 2xx
  // reply does not count as sent.
  auto accepted = readReply();
  if (!accepted) return std::unexpected(accepted.error());
  if (accepted->code / 100 != 2) return std::unexpected(SmtpError{SmtpError::Kind::rejected, accepted->text()});
  return {};
}

void SmtpClient::disconnect() {
  // A second call, such as the destructor's after an explicit disconnect, does nothing.
  if (!stream_) return;
  if (stream_->isOpen()) {
    // QUIT is a courtesy: a server slow to answer it gets a few seconds, not the read time-out.
    constexpr double kGoodbyeSeconds = 5;
    const auto goodbye = ByteStream::deadlineAfter(kGoodbyeSeconds);
    // The goodbye may shorten the time left but not extend it: with 2 s remaining, QUIT gets 2 s
    // and not 5.
    if (!stream_->deadline() || goodbye < *stream_->deadline()) stream_->setDeadline(goodbye);
    try {
      (void)command("QUIT", 2);
    } catch (const std::exception&) {
      // The message is already sent or failed; a garbled goodbye changes nothing.
    }
  }
  stream_->interrupt();
  stream_.reset();
}

}  // namespace posix
