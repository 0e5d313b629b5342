/*
 * Speaks IMAP over a byte stream: it opens the connection in plain, TLS or STARTTLS form, sends
 * tagged commands and collects the parsed answers. Incoming bytes gather in buffered_, readLine()
 * cuts lines from it, readResponseText() joins lines and literals into one response, and parsed()
 * turns that text into values for run() or readResponse(). open() has to come first, since it
 * installs the stream and learns the capabilities that login() and run() consult. Where a size cap
 * or the deadline cuts an answer short, the stream is interrupted, because what remains can no
 * longer be matched to a response.
 */
#include "platform/posix/ImapConnection.h"

#include "platform/posix/TcpStream.h"
#include "platform/posix/TlsStream.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <map>
#include <mutex>

namespace posix {
namespace {

// Limits the TCP connect, each TLS handshake and the greeting separately, in seconds; the connect
// and the greeting use the caller's time-out instead when that is shorter.
constexpr double kConnectTimeout = 30;
// The cap is tested between reads, so a line without an end can fill the buffer past it by at most
// one 16384-byte chunk.
constexpr std::size_t kMostLineBytes = 1 << 20;
// LOGOUT is a courtesy: a server slow to say goodbye gets this long, then the socket closes.
constexpr double kGoodbyeSeconds = 5;

// std::to_string writes six decimals, so the trailing zeros go first and then a bare point: 30
// passes through "30.000000" and "30." to "30", while 0.5 ends as "0.5".
std::string seconds(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) text.pop_back();
  return text;
}

std::string upper(std::string text) {
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char holding an 8-bit byte may have.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

ImapError connectionError(const StreamError& error) { return {ImapError::Kind::connection, error.description}; }

// The size of a literal announced at the end of a line ("{12}" or "{12+}"), if any.
std::optional<std::size_t> trailingLiteral(std::string_view line) {
  if (line.empty() || line.back() != '}') return std::nullopt;
  const std::size_t open = line.rfind('{');
  if (open == std::string_view::npos) return std::nullopt;
  // For "{12+}" the length is 5 - 0 - 2 = 3, which gives "12+"; the plus then comes off and 12 is
  // parsed.
  std::string_view digits = line.substr(open + 1, line.size() - open - 2);
  if (!digits.empty() && digits.back() == '+') digits.remove_suffix(1);
  std::size_t size = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  // The number must fill the braces completely. "{}", "{12x}" and a value too large for size_t all
  // count as ordinary text at the end of a line, so no literal is read after them.
  if (digits.empty() || parsed.ec != std::errc{} || parsed.ptr != digits.data() + digits.size()) return std::nullopt;
  return size;
}

std::mutex& countsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, int>& commandCounts() {
  static std::map<std::string, int> counts;
  return counts;
}

// Counts by the first word in upper case, so the piece "LOGIN " and a whole command starting with
// "login" share one entry. Callers count before they write, so a command whose sending fails is
// counted too. The map serves all connections, which may run on different threads, hence the lock.
void countCommand(std::string_view command) {
  const std::string verb = upper(std::string(command.substr(0, command.find(' '))));
  std::lock_guard lock(countsMutex());
  ++commandCounts()[verb];
}

// What one command's answers may keep; tests lower it to try a flood without its gigabytes.
std::atomic<std::size_t>& untaggedBudget() {
  static std::atomic<std::size_t> budget{kImapMostUntaggedBytes};
  return budget;
}

std::atomic<std::size_t>& mostKept() {
  static std::atomic<std::size_t> most{0};
  return most;
}

}  // namespace

void ImapConnection::setUntaggedBudgetForTesting(std::optional<std::size_t> bytes) {
  // Budget and high-water mark are shared by the whole process. A run() already under way keeps
  // the budget it read when it began to collect answers.
  untaggedBudget() = bytes.value_or(kImapMostUntaggedBytes);
  mostKept() = 0;
}

std::size_t ImapConnection::mostKeptBytesForTesting() { return mostKept(); }

int ImapConnection::commandsSentForTesting(const std::string& verb) {
  std::lock_guard lock(countsMutex());
  const auto found = commandCounts().find(upper(verb));
  return found == commandCounts().end() ? 0 : found->second;
}

std::string ImapError::description() const {
  switch (kind) {
    case Kind::loginFailed: return "IMAP login failed: " + text;
    case Kind::authenticationFailed: return "IMAP authentication failed: " + text;
    case Kind::mechanismUnsupported: return "IMAP authentication mechanism not supported: " + text;
    case Kind::commandFailed: return "IMAP command failed: " + text;
    case Kind::protocol: return "IMAP protocol error: " + text;
    case Kind::noMailbox: return "IMAP mailbox not found: " + text;
    // Leaves the switch for the shared return below, which also gives a value outside the
    // enumeration a text.
    case Kind::connection: break;
  }
  return "IMAP connection error: " + text;
}

ImapError ImapError::unreadable(const std::exception& failure) {
  return {Kind::protocol, std::string("unreadable answer: ") + failure.what()};
}

std::optional<std::string> imapQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A raw CR or LF would end the command line in the middle of the argument, so such text is
    // refused here and run() sends it as a literal. Otherwise a"b becomes "a\"b", and empty text
    // becomes a pair of quotes.
    if (byte == '\r' || byte == '\n' || byte == 0 || byte >= 0x80) return std::nullopt;
    if (c == '\\' || c == '"') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

ImapConnection::DeadlineScope::DeadlineScope(ImapConnection& connection)
    : connection_(connection), previous_(connection.deadline_) {
  // A nested scope can only shorten the time. When open() calls run(), the deadline run() works
  // out is later than the one already set, so the outer one stays and the whole opening shares a
  // single allowance.
  const auto mine = ByteStream::deadlineAfter(connection.timeouts_.command);
  if (!previous_ || mine < *previous_) connection.setDeadline(mine);
}

// Puts back what was in force when the scope began, which is no deadline for the outermost one.
// Scopes must therefore end in the reverse order of their start, as local variables do.
ImapConnection::DeadlineScope::~DeadlineScope() { connection_.setDeadline(previous_); }

void ImapConnection::setDeadline(ByteStream::Deadline deadline) {
  deadline_ = deadline;
  // There may be no stream yet while open() is connecting, and there is none after a failed
  // STARTTLS handshake, yet a scope still restores its deadline then.
  if (stream_) stream_->setDeadline(deadline);
}

ImapError ImapConnection::streamFailure(const StreamError& error) {
  // A passed deadline is reported as such, whatever error the stream itself gave; other failures
  // keep the stream's own description.
  if (stream_ && stream_->deadlinePassed()) {
    interrupt();  // a half-read answer cannot be picked up again
    return {ImapError::Kind::connection, "no complete answer within " + seconds(timeouts_.command) + " s"};
  }
  return connectionError(error);
}

std::expected<std::unique_ptr<ImapConnection>, ImapError> ImapConnection::open(const std::string& host,
                                                                               std::uint16_t port,
                                                                               ImapSecurity security,
                                                                               ImapTimeouts timeouts) {
  if (security == ImapSecurity::plain && !TcpStream::isLoopbackHost(host)) {
    return std::unexpected(ImapError{ImapError::Kind::connection, "plain IMAP is allowed only to this computer"});
  }
  auto tcp = TcpStream::connect(host, port, std::min(kConnectTimeout, timeouts.command));
  if (!tcp) return std::unexpected(connectionError(tcp.error()));
  // The object is made before its stream so that the scope below has something to hold the
  // deadline. With no stream installed the scope only stores it, and the TCP stream is given it by
  // hand.
  std::unique_ptr<ImapConnection> connection(new ImapConnection(nullptr, timeouts));
  DeadlineScope connecting(*connection);
  (*tcp)->setDeadline(connection->deadline_);
  std::unique_ptr<ByteStream> stream;
  if (security == ImapSecurity::tls) {
    auto tls = TlsStream::handshake(std::move(*tcp), host, kConnectTimeout);
    if (!tls) return std::unexpected(connectionError(tls.error()));
    stream = std::move(*tls);
  } else {
    stream = std::move(*tcp);
  }
  connection->stream_ = std::move(stream);
  auto greeting = connection->readResponse(std::min(kConnectTimeout, timeouts.read));
  if (!greeting) return std::unexpected(greeting.error());
  // The status is the second value, after the "*". Only OK is accepted, so a greeting such as "*
  // PREAUTH" or "* BYE" ends the attempt.
  if (!greeting->isUntagged() || !(greeting->values.size() > 1 && greeting->values[1].isAtom("OK"))) {
    return std::unexpected(ImapError{ImapError::Kind::protocol, "unexpected greeting: " + greeting->line});
  }
  connection->takeCapabilities(*greeting);
  if (security == ImapSecurity::startTLS) {
    // The greeting may already have listed the capabilities; the extra round trip is made only
    // when it did not.
    if (connection->capabilities_.empty()) {
      if (auto read = connection->refreshCapabilities(nullptr); !read) return std::unexpected(read.error());
    }
    // Never fall back to plain text: no STARTTLS, no login.
    if (!connection->hasCapability("STARTTLS")) {
      return std::unexpected(ImapError{ImapError::Kind::connection, "server does not offer STARTTLS"});
    }
    if (auto upgraded = connection->run("STARTTLS"); !upgraded) return std::unexpected(upgraded.error());
    // Anything left in the buffer arrived in plain text after the answer to STARTTLS. Kept, it
    // would later be read as if it had come through TLS.
    if (!connection->buffered_.empty()) {
      return std::unexpected(ImapError{ImapError::Kind::protocol, "data sent before the TLS handshake"});
    }
    // The downcast holds because with startTLS the stream installed above is the TcpStream itself.
    // Ownership passes from the connection to the handshake, which leaves stream_ null until the
    // TLS stream replaces it.
    auto* plainStream = static_cast<TcpStream*>(connection->stream_.release());
    auto tls = TlsStream::handshake(std::unique_ptr<TcpStream>(plainStream), host, kConnectTimeout);
    if (!tls) return std::unexpected(connectionError(tls.error()));
    connection->stream_ = std::move(*tls);
    // The TLS stream is a new object, so it is given the deadline that the opening is already
    // running under.
    connection->stream_->setDeadline(connection->deadline_);
    // What the server claimed before encryption proves nothing, so the list is dropped and the
    // test below asks for it again over TLS.
    connection->capabilities_.clear();
  }
  if (connection->capabilities_.empty()) {
    if (auto read = connection->refreshCapabilities(nullptr); !read) return std::unexpected(read.error());
  }
  return connection;
}

std::expected<void, ImapError> ImapConnection::login(const std::string& user, const std::string& password) {
  // Checked before anything is sent, so the password does not travel to a server that has already
  // refused LOGIN.
  if (hasCapability("LOGINDISABLED")) {
    return std::unexpected(ImapError{ImapError::Kind::mechanismUnsupported, "LOGIN is disabled by the server"});
  }
  auto done = run({{"LOGIN "}, {user, true}, {" "}, {password, true}});
  if (!done) {
    // Only a refusal by the server becomes loginFailed. Time-outs, lost connections and protocol
    // errors keep their kind, so a caller can tell a wrong password from a broken network.
    if (done.error().kind == ImapError::Kind::commandFailed) {
      return std::unexpected(ImapError{ImapError::Kind::loginFailed, done.error().text});
    }
    return std::unexpected(done.error());
  }
  // A server may offer other capabilities after login. Clearing first matters because
  // refreshCapabilities() asks the server only when the set is empty; a list inside the tagged OK
  // saves that command.
  capabilities_.clear();
  return refreshCapabilities(&done->tagged);
}

std::expected<void, ImapError> ImapConnection::refreshCapabilities(const ImapResponse* tagged) {
  if (tagged) takeCapabilities(*tagged);
  if (!capabilities_.empty()) return {};
  auto done = run("CAPABILITY");
  if (!done) return std::unexpected(done.error());
  // The list comes as an untagged response, and takeCapabilities() ignores the others. If none
  // carries a list, the set stays empty and the call still succeeds.
  for (const auto& response : done->untagged) takeCapabilities(response);
  return {};
}

void ImapConnection::takeCapabilities(const ImapResponse& response) {
  const auto& values = response.values;
  // "* CAPABILITY a b" or a status response with "[CAPABILITY a b]".
  if (values.size() >= 2 && values[1].isAtom("CAPABILITY")) {
    capabilities_.clear();
    for (std::size_t i = 2; i < values.size(); ++i) {
      if (values[i].kind == ImapValue::Kind::atom) capabilities_.insert(upper(values[i].text));
    }
    return;
  }
  const std::size_t open = response.line.find("[CAPABILITY ");
  if (open == std::string::npos) return;
  const std::size_t close = response.line.find(']', open);
  if (close == std::string::npos) return;
  capabilities_.clear();
  // The prefix "[CAPABILITY " is 12 characters long. In "* OK [CAPABILITY IMAP4rev1 IDLE] ready"
  // it opens at 5 and the bracket closes at 31, so 31 - 5 - 12 = 14 characters remain: "IMAP4rev1
  // IDLE".
  std::string_view words = std::string_view(response.line).substr(open + 12, close - open - 12);
  while (!words.empty()) {
    const std::size_t space = words.find(' ');
    const std::string_view word = words.substr(0, space);
    if (!word.empty()) capabilities_.insert(upper(std::string(word)));
    if (space == std::string_view::npos) break;
    words.remove_prefix(space + 1);
  }
}

bool ImapConnection::hasCapability(const std::string& name) const { return capabilities_.contains(upper(name)); }

// Tags run a1, a2, a3 and are not reused within a connection, which is how run() tells its own
// completion from any other line.
std::string ImapConnection::nextTag() { return "a" + std::to_string(++tagCounter_); }

std::string ImapConnection::untaggedBytesError() {
  return "too many responses to one command: more than " + std::to_string(untaggedBudget().load()) + " bytes";
}

std::expected<std::string, ImapError> ImapConnection::readLine(double timeoutSeconds) {
  for (;;) {
    const std::size_t end = buffered_.find("\r\n");
    if (end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      // Removes the line and its CRLF but keeps what follows, as one read can bring several
      // responses or the start of a literal.
      buffered_.erase(0, end + 2);
      return line;
    }
    if (buffered_.size() > kMostLineBytes) {
      interrupt();  // the rest of the stream cannot be resynchronised
      return std::unexpected(ImapError{ImapError::Kind::protocol, "response line too long"});
    }
    char chunk[16384];
    auto got = stream_->readSome(chunk, sizeof chunk, timeoutSeconds);
    if (!got) return std::unexpected(streamFailure(got.error()));
    buffered_.append(chunk, *got);
  }
}

std::expected<std::string, ImapError> ImapConnection::readResponseText(double timeoutSeconds,
                                                                       std::optional<std::size_t> untaggedRoom) {
  std::string text;
  const auto tooLarge = [this](std::string what) {
    interrupt();  // the rest of the stream cannot be resynchronised
    return std::unexpected(ImapError{ImapError::Kind::protocol, std::move(what)});
  };
  // Each round adds one line and, if that line announces a literal, the literal's bytes; a line
  // without one ends the response. "* 1 FETCH (BODY[] {5}", then "hello" and ")", come back as one
  // text with the CRLFs in place.
  for (bool firstLine = true;; firstLine = false) {
    auto line = readLine(timeoutSeconds);
    if (!line) return std::unexpected(line.error());
    text += *line;
    text += "\r\n";
    if (text.size() > kImapMostResponseBytes) return tooLarge("response too large");
    // The first line is bounded by the line cap; what follows a literal counts against the room.
    if (untaggedRoom && !firstLine && text.size() > *untaggedRoom) return tooLarge(untaggedBytesError());
    const auto literal = trailingLiteral(*line);
    if (!literal) break;
    if (*literal > kImapMostLiteralBytes) return tooLarge("literal too large");
    // The text was found to be within the cap a few lines above, so the subtraction cannot wrap,
    // and comparing this way avoids a sum that could overflow.
    if (*literal > kImapMostResponseBytes - text.size()) return tooLarge("response too large");
    // Refused before a byte of it is read: the answers already held and this one stay within the cap.
    if (untaggedRoom && (text.size() > *untaggedRoom || *literal > *untaggedRoom - text.size())) {
      return tooLarge(untaggedBytesError());
    }
    // The literal goes straight into the text, never through the buffer: one copy in memory.
    const std::size_t ready = std::min(buffered_.size(), *literal);
    text.append(buffered_, 0, ready);
    buffered_.erase(0, ready);
    for (std::size_t missing = *literal - ready; missing > 0;) {
      char chunk[65536];
      // Asks for no more than is missing, so the bytes after the literal stay in the stream for
      // the next readLine().
      auto got = stream_->readSome(chunk, std::min(sizeof chunk, missing), timeoutSeconds);
      if (!got) return std::unexpected(streamFailure(got.error()));
      text.append(chunk, *got);
      missing -= *got;
    }
  }
  return text;
}

std::expected<ImapResponse, ImapError> ImapConnection::parsed(const std::string& text, std::size_t room) {
  auto parsed = parseImapResponse(text, room);
  if (!parsed) {
    // An ordinary parse error leaves the stream open: the text was read to its end, so the next
    // read starts at a new response.
    if (parsed.error() != kImapPastKeptBytes) return std::unexpected(ImapError{ImapError::Kind::protocol, parsed.error()});
    interrupt();  // the rest of the answer cannot be skipped safely
    return std::unexpected(ImapError{ImapError::Kind::protocol, untaggedBytesError()});
  }
  return std::move(*parsed);
}

std::expected<ImapResponse, ImapError> ImapConnection::readResponse(double timeoutSeconds) {
  const std::size_t budget = untaggedBudget();
  auto text = readResponseText(timeoutSeconds, budget);
  if (!text) return std::unexpected(text.error());
  return parsed(*text, budget);
}

std::expected<void, ImapError> ImapConnection::sendLine(const std::string& line) {
  if (auto written = stream_->writeAll(line + "\r\n"); !written) return std::unexpected(streamFailure(written.error()));
  return {};
}

// Returns as soon as the line is written and sets no deadline of its own. The caller reads the
// answers and compares their first value with the tag.
std::expected<std::string, ImapError> ImapConnection::sendTagged(const std::string& command) {
  std::string tag = nextTag();
  countCommand(command);
  if (auto sent = sendLine(tag + " " + command); !sent) return std::unexpected(sent.error());
  return tag;
}

std::expected<ImapConnection::Completion, ImapError> ImapConnection::run(const std::vector<Part>& parts) {
  const DeadlineScope deadline(*this);
  const std::string tag = nextTag();
  if (!parts.empty()) countCommand(parts.front().bytes);
  const bool literalPlus = hasCapability("LITERAL+");
  // Text gathers here until a literal forces a write. A three-byte password that cannot be quoted
  // goes out as a1 LOGIN "user" {3}, then its bytes, then the closing CRLF.
  std::string pending = tag + " ";
  for (const Part& part : parts) {
    if (!part.isString) {
      pending += part.bytes;
      continue;
    }
    const auto quoted = part.forceLiteral ? std::nullopt : imapQuoted(part.bytes);
    if (quoted) {
      pending += *quoted;
      continue;
    }
    const std::string size = std::to_string(part.bytes.size());
    // Without LITERAL+ the server must agree before the bytes are sent. With it the size is
    // written as "{3+}" and the bytes follow at once, which saves a round trip.
    pending += "{" + size + (literalPlus ? "+}\r\n" : "}\r\n");
    if (auto written = stream_->writeAll(pending); !written) return std::unexpected(streamFailure(written.error()));
    pending.clear();
    if (!literalPlus) {
      auto go = readResponse(timeouts_.read);
      if (!go) return std::unexpected(go.error());
      if (!go->isContinuation()) {
        return std::unexpected(ImapError{ImapError::Kind::commandFailed, go->statusText()});
      }
    }
    // The literal goes out as it is: a message is never copied into the command.
    if (auto written = stream_->writeAll(part.bytes); !written) return std::unexpected(streamFailure(written.error()));
  }
  pending += "\r\n";
  if (auto written = stream_->writeAll(pending); !written) return std::unexpected(streamFailure(written.error()));

  Completion completion;
  const std::size_t budget = untaggedBudget();
  // What the parsed answers kept so far, as they sit in memory: a line of one-letter atoms
  // keeps some 30 times its bytes, so the budget counts what is kept, not what was read.
  std::size_t kept = 0;
  for (;;) {
    // The room left bounds what the next answer may bring, before it is read and as it is parsed.
    const std::size_t room = budget - std::min(kept, budget);
    auto text = readResponseText(timeouts_.read, room);
    if (!text) return std::unexpected(text.error());
    auto response = parsed(*text, room);
    if (!response) return std::unexpected(response.error());
    if (response->isUntagged()) {
      kept += imapKeptBytes(*response);
      // Two separate limits apply, because many tiny responses can reach the count long before the
      // bytes. The test precedes the push, so exactly kImapMostUntaggedResponses can be held.
      if (completion.untagged.size() >= kImapMostUntaggedResponses || kept > budget) {
        interrupt();  // the rest of the answer cannot be skipped safely
        return std::unexpected(ImapError{ImapError::Kind::protocol, kept > budget
                                                                        ? untaggedBytesError()
                                                                        : std::string("too many responses to one command")});
      }
      // Raises the shared maximum without a lock. A failed exchange reloads seen, so the loop ends
      // once this value is stored or another thread has stored one at least as large.
      for (std::size_t seen = mostKept().load(); kept > seen && !mostKept().compare_exchange_weak(seen, kept);) {
      }
      // After BYE no tagged completion can be counted on, so the command fails now instead of
      // waiting for the time-out.
      if (response->values.size() > 1 && response->values[1].isAtom("BYE")) {
        interrupt();
        return std::unexpected(ImapError{ImapError::Kind::connection, "server closed the session: " +
                                                                          response->statusText()});
      }
      completion.untagged.push_back(std::move(*response));
      continue;
    }
    if (response->isContinuation()) continue;
    // A line that is neither untagged, a continuation nor marked with this tag is dropped, and
    // reading goes on.
    if (!response->values.empty() && response->values[0].isAtom(tag)) {
      const bool ok = response->values.size() > 1 && response->values[1].isAtom("OK");
      if (!ok) return std::unexpected(ImapError{ImapError::Kind::commandFailed, response->statusText()});
      completion.tagged = std::move(*response);
      return completion;
    }
  }
}

void ImapConnection::close() {
  if (!stream_) return;
  if (stream_->isOpen()) {
    // Replaces any deadline without a scope to restore it, since the stream is discarded at the
    // end.
    setDeadline(ByteStream::deadlineAfter(std::min(kGoodbyeSeconds, timeouts_.command)));
    // LOGOUT does not go through run(), which would report the expected BYE as a closed session.
    // It also skips countCommand(), so the test counts leave it out.
    const std::string tag = nextTag();
    if (stream_->writeAll(tag + " LOGOUT\r\n")) {
      // Wait briefly for the server's goodbye, so it logs a clean logout.
      for (int i = 0; i < 4; ++i) {
        auto response = readResponse(2);
        if (!response || (!response->values.empty() && response->values[0].isAtom(tag))) break;
      }
    }
  }
  stream_->interrupt();
  stream_.reset();
}

}  // namespace posix
