#pragma once

#include "platform/posix/ImapIdleConfig.h"
#include "platform/posix/ImapTypes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace posix {

class ImapConnection;
class ImapIdleSession;

// An IMAP client for one account: a command connection and any IDLE sessions it started.
// Calls block the calling thread and are serialised, so several callers may share one
// client; `perform` runs work on the client's own thread, so one slow server never holds up
// another account. Certificates are always verified; `plain` is allowed only to loopback.
// Whatever a server answers, a call ends with a value or an error, never an exception.
// The command connection closes when the client goes; IDLE sessions live on until ended.
class ImapClient {
 public:
  struct Config {
    std::string host;
    std::uint16_t port = 993;
    ImapSecurity security = ImapSecurity::tls;
    ImapTimeouts timeouts{};
  };
  enum class FlagChange { add, remove };

  explicit ImapClient(Config config);
  ~ImapClient();
  ImapClient(const ImapClient&) = delete;
  ImapClient& operator=(const ImapClient&) = delete;

  // Runs `work` on the client's own thread, after the work given before. The client must not
  // be destroyed on that thread.
  void perform(std::function<void()> work);

  [[nodiscard]] std::expected<void, ImapError> connect();
  [[nodiscard]] std::expected<void, ImapError> login(const std::string& user, const std::string& password);
  // Never blocks: a client in the middle of a command counts as connected.
  bool isConnected() const;
  // Closes the command connection and ends every IDLE session of this client.
  void disconnect();

  [[nodiscard]] std::expected<void, ImapError> select(const std::string& mailbox);
  // UID SEARCH RETURN (COUNT ALL) CHARSET UTF-8 <criteria>; plain SEARCH without ESEARCH.
  [[nodiscard]] std::expected<ImapSearchResult, ImapError> uidSearch(const std::string& criteria);
  // One UID FETCH of `items` (e.g. "UID ENVELOPE FLAGS"); `extraHeaders` adds a peek at those
  // header fields, `fullHeader` one at the whole header.
  [[nodiscard]] std::expected<std::vector<ImapMessageSummary>, ImapError> fetchSummaries(
      const std::vector<std::uint32_t>& uids, const std::string& items, const std::vector<std::string>& extraHeaders = {},
      bool fullHeader = false);
  // BODY.PEEK[section] of one message, as the server sends it; none when it has no such
  // message.
  [[nodiscard]] std::expected<std::optional<std::string>, ImapError> fetchSection(std::uint32_t uid,
                                                                                 const std::string& section);
  // The part's section with its transfer encoding undone.
  [[nodiscard]] std::expected<std::string, ImapError> fetchPart(std::uint32_t uid, const ImapBodyPart& part);
  [[nodiscard]] std::expected<void, ImapError> storeFlags(std::uint32_t uid, FlagChange change,
                                                          const std::vector<std::string>& flags);
  // UID MOVE, or UID COPY + \Deleted + UID EXPUNGE on servers without MOVE.
  [[nodiscard]] std::expected<void, ImapError> move(std::uint32_t uid, const std::string& mailbox);
  [[nodiscard]] std::expected<std::vector<ImapMailbox>, ImapError> listMailboxes();
  // The role's mailbox from the last listing; ImapError::noMailbox when none serves.
  [[nodiscard]] std::expected<std::string, ImapError> mailbox(ImapMailboxRole role) const;
  // APPEND of the exact bytes, as a literal, with flags and no internal date.
  [[nodiscard]] std::expected<void, ImapError> append(const std::string& mailbox, std::string bytes,
                                                      const std::vector<std::string>& flags);
  // IDLE on a connection of its own, logged in like this one. `onEvent` runs on the
  // session's thread.
  [[nodiscard]] std::expected<std::shared_ptr<ImapIdleSession>, ImapError> idle(
      const std::string& mailbox, ImapIdleConfig config, std::function<void(const ImapIdleEvent&)> onEvent);

  bool hasCapability(const std::string& name) const;

 private:
  [[nodiscard]] std::expected<ImapConnection*, ImapError> live();
  // Runs one call with the client's lock held; an exception thrown on the way (an answer
  // no reader foresaw, memory running out) drops the connection and becomes the call's error.
  template <class Call>
  auto contained(Call&& call) -> decltype(call());
  void work();

  const Config config_;
  mutable std::mutex mutex_;
  std::unique_ptr<ImapConnection> connection_;
  std::optional<std::pair<std::string, std::string>> credentials_;  // kept in memory only, for IDLE
  std::vector<ImapMailbox> mailboxes_;
  bool specialUse_ = false;
  std::vector<std::weak_ptr<ImapIdleSession>> sessions_;

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace posix
