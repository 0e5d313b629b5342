#pragma once

#include "platform/Time.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace posix {

enum class ImapSecurity { tls, startTLS, plain };

// How long an IMAP connection waits for its server (seconds).
struct ImapTimeouts {
  double read = 60;  // for each read: a quiet server is a lost connection
  // For a whole command, first byte sent to completion (and for connecting): a server that
  // trickles bytes, each within the read time-out, must not hold the account's connection.
  // A few reads' worth, far beyond what a working server needs even for a large message.
  double command = 300;
};

// A failure of the IMAP client. Login refusals carry the server's words apart, so that a
// caller can tell a wrong password from a broken connection.
struct ImapError {
  enum class Kind {
    connection,             // socket, TLS or certificate failure, connection lost
    loginFailed,            // LOGIN answered NO
    authenticationFailed,   // AUTHENTICATE answered NO
    mechanismUnsupported,   // the server offers no login we may use
    commandFailed,          // NO or BAD to another command
    protocol,               // an answer that cannot be understood
    noMailbox,              // no mailbox serves the asked role
  };
  Kind kind = Kind::connection;
  std::string text;

  bool isLoginRefusal() const {
    return kind == Kind::loginFailed || kind == Kind::authenticationFailed || kind == Kind::mechanismUnsupported;
  }
  std::string description() const;
  // An exception thrown while reading an answer, as the failure of the call that read it.
  static ImapError unreadable(const std::exception& failure);
};

// A set of UIDs as ascending, non-overlapping ranges (first, last), both included.
struct ImapUIDSet {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;

  std::uint64_t count() const;
  // The highest `most` UIDs, ascending.
  std::vector<std::uint32_t> highest(std::size_t most) const;
  // "1:3,7" text; sorts and merges what it is given.
  static std::string text(std::vector<std::uint32_t> uids);
  // Parses "1:3,7"; "*" and broken text give none.
  static std::optional<ImapUIDSet> parse(std::string_view text);
};

struct ImapSearchResult {
  std::optional<std::uint64_t> count;
  std::optional<ImapUIDSet> all;
};

// One leaf of a message's body structure.
struct ImapBodyPart {
  std::string section;      // "1", "1.2"
  std::string contentType;  // "text/plain", lower case
  std::optional<std::string> charset;
  std::string encoding;     // lower case: "7bit", "base64", "quoted-printable", ...
  std::optional<std::string> disposition;  // lower case
  std::optional<std::string> filename;
  std::optional<std::string> contentID;
  std::uint64_t size = 0;

  friend bool operator==(const ImapBodyPart&, const ImapBodyPart&) = default;
};

struct ImapMessageSummary {
  std::uint32_t sequence = 0;
  std::optional<std::uint32_t> uid;
  std::optional<std::string> subject;
  std::optional<std::string> from;  // "Name <a@b>" or "a@b"
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::optional<platform::Date> dateHeader;
  std::optional<platform::Date> internalDate;
  std::optional<std::string> messageID;
  std::optional<std::string> references;  // the raw header value, when asked for and present
  std::vector<std::string> flags;
  std::vector<ImapBodyPart> parts;
  std::optional<std::uint64_t> size;
  std::optional<std::string> header;  // the full header block, when asked for
};

struct ImapMailbox {
  std::string name;  // exactly as listed (modified UTF-7)
  std::vector<std::string> attributes;
  char delimiter = 0;
};

enum class ImapMailboxRole { sent, trash, junk, archive, drafts };

// The server events an IDLE session reports.
struct ImapIdleEvent {
  enum class Kind { exists, expunge, vanished, recent, fetch, uidFetch, flags, alert, capability, bye };
  Kind kind;
  std::uint32_t number = 0;
};

}  // namespace posix
