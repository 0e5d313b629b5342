/*
 * Turns IMAP operations into command lines, runs them on one connection and reads the untagged
 * answers into typed results. Each command takes the client's mutex for its whole exchange and
 * runs inside a wrapper that turns exceptions into errors. A connection must be opened and then
 * logged in before mailbox commands; the accepted credentials are remembered so that IDLE sessions
 * can log in on connections of their own. A second mutex guards a queue of work for a lazily
 * started thread, separate from the connection's lock so that queueing never waits for a server.
 */
#include "platform/posix/ImapClient.h"

#include "platform/SystemLog.h"
#include "platform/posix/ImapConnection.h"
#include "platform/posix/ImapIdleSession.h"
#include "platform/posix/ImapParsing.h"

#include <algorithm>
#include <charconv>

namespace posix {
namespace {

// Builds a parenthesised list: \Seen and \Flagged give "(\Seen \Flagged)", and no flags give "()".
// A size above 1 means a flag already follows the opening parenthesis.
std::string flagList(const std::vector<std::string>& flags) {
  std::string text = "(";
  for (const auto& flag : flags) {
    if (text.size() > 1) text += " ";
    text += flag;
  }
  return text + ")";
}

ImapError notConnected() { return {ImapError::Kind::connection, "not connected"}; }

platform::SystemLog& imapLog() {
  static platform::SystemLog log(platform::kLogSubsystem, "imap");
  return log;
}

}  // namespace

// Expects mutex_ to be held by the caller, since it touches connection_. The call must return a
// std::expected with ImapError, because the caught failure is returned as its error. Errors that
// the call returns normally pass through and leave the connection as it is.
template <class Call>
auto ImapClient::contained(Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::exception& failure) {
    // After a throw, part of an answer may be unread or half understood, so the connection is not
    // kept for another command. The object stays in connection_ until connect or disconnect
    // replaces it.
    if (connection_) connection_->interrupt();
    return std::unexpected(ImapError::unreadable(failure));
  }
}

// Ranges include both ends: 3:5 and 9:9 count 3 + 1 = 4. The sum is done in 64 bits, as
// 0:4294967295 holds one more than 32 bits can express.
std::uint64_t ImapUIDSet::count() const {
  std::uint64_t total = 0;
  for (const auto& [first, last] : ranges) total += std::uint64_t{last} - first + 1;
  return total;
}

// Relies on the ranges being ascending and disjoint, as parse leaves them. It collects from the
// top down and then reverses: 1:3 and 7:8 with a limit of 3 collect 8, 7, 3 and return 3, 7, 8.
std::vector<std::uint32_t> ImapUIDSet::highest(std::size_t most) const {
  std::vector<std::uint32_t> result;
  for (auto range = ranges.rbegin(); range != ranges.rend() && result.size() < most; ++range) {
    for (std::uint64_t uid = range->second; uid >= range->first && result.size() < most; --uid) {
      result.push_back(static_cast<std::uint32_t>(uid));
      // Decrementing an unsigned 0 would wrap to a huge value and keep the loop going for a range
      // that starts at 0.
      if (uid == 0) break;
    }
  }
  std::ranges::reverse(result);
  return result;
}

// Writes the shortest run form of the set, whatever the order or duplicates of the input: 5, 3, 4,
// 9, 4 becomes "3:5,9". An empty input gives an empty string, which is no valid set in a command.
std::string ImapUIDSet::text(std::vector<std::uint32_t> uids) {
  std::ranges::sort(uids);
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  std::string text;
  for (std::size_t i = 0; i < uids.size();) {
    std::size_t j = i;
    while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1) ++j;
    if (!text.empty()) text += ",";
    text += std::to_string(uids[i]);
    if (j > i) text += ":" + std::to_string(uids[j]);
    i = j + 1;
  }
  return text;
}

// Reads a set into sorted, merged ranges: "5:3,6,9" becomes 3:6 and 9:9. Empty text is a valid
// empty set, while an item that is not a plain 32-bit number, "*" included, makes the whole result
// none.
std::optional<ImapUIDSet> ImapUIDSet::parse(std::string_view text) {
  ImapUIDSet set;
  if (text.empty()) return set;
  auto number = [](std::string_view digits) -> std::optional<std::uint32_t> {
    std::uint32_t value = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops quietly at the first character it cannot use, so the end pointer is
    // compared too; otherwise "12x" would pass as 12.
    if (digits.empty() || parsed.ec != std::errc{} || parsed.ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t colon = item.find(':');
    const auto first = number(item.substr(0, colon));
    const auto last = colon == std::string_view::npos ? first : number(item.substr(colon + 1));
    if (!first || !last) return std::nullopt;
    // IMAP allows the ends of a range in either order; the rest of this type counts on first being
    // the smaller.
    set.ranges.emplace_back(std::min(*first, *last), std::max(*first, *last));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  std::ranges::sort(set.ranges);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
  for (const auto& range : set.ranges) {
    // Adjacent ranges merge as well as overlapping ones, hence the + 1. It is computed in 64 bits
    // because a range ending at 4294967295 would otherwise wrap to 0.
    if (!merged.empty() && std::uint64_t{range.first} <= std::uint64_t{merged.back().second} + 1) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  set.ranges = std::move(merged);
  return set;
}

ImapClient::ImapClient(Config config) : config_(std::move(config)) {}

ImapClient::~ImapClient() {
  {
    // Setting the flag under the lock keeps the worker from missing the wake-up between testing
    // its condition and going to sleep.
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueReady_.notify_all();
  // The worker finishes all queued work before it ends, so destruction can take as long as those
  // commands do. The connection is closed only afterwards, since that work may still use it.
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(mutex_);
  if (connection_) connection_->close();
}

void ImapClient::perform(std::function<void()> work) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back(std::move(work));
  // The thread starts with the first piece of work; a client used only through direct calls never
  // has one.
  if (!worker_.joinable()) worker_ = std::thread([this] { this->work(); });
  queueReady_.notify_one();
}

void ImapClient::work() {
  for (;;) {
    std::function<void()> next;
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Stopping alone does not end the loop: work left in the queue still runs first.
      if (queue_.empty()) return;
      // Taken out of the queue so it can run without the lock, which lets the work itself call
      // perform.
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    // The calls contain their own failures; this keeps the thread, and the program, alive
    // should any other work let one through.
    try {
      next();
    } catch (const std::exception& failure) {
      imapLog().error(std::string("IMAP work failed: ") + failure.what());
    } catch (...) {
      imapLog().error("IMAP work failed");
    }
  }
}

// Opens the new connection before taking the lock, so other calls are not held up by a slow
// server. An existing connection stays in place if opening fails, and is closed and replaced if it
// succeeds. The new one still needs a login.
std::expected<void, ImapError> ImapClient::connect() {
  auto opened = [&]() -> std::expected<std::unique_ptr<ImapConnection>, ImapError> {
    // Has its own catch instead of using contained, which would need the lock and would interrupt
    // the existing connection for a failure that is not its own.
    try {
      return ImapConnection::open(config_.host, config_.port, config_.security, config_.timeouts);
    } catch (const std::exception& failure) {
      return std::unexpected(ImapError::unreadable(failure));
    }
  }();
  if (!opened) return std::unexpected(opened.error());
  std::lock_guard lock(mutex_);
  if (connection_) connection_->close();
  connection_ = std::move(*opened);
  return {};
}

std::expected<void, ImapError> ImapClient::login(const std::string& user, const std::string& password) {
  std::lock_guard lock(mutex_);
  if (!connection_) return std::unexpected(notConnected());
  return contained([&]() -> std::expected<void, ImapError> {
    if (auto done = connection_->login(user, password); !done) return std::unexpected(done.error());
    // Stored only after the server accepted them. A failed login leaves earlier credentials in
    // place, and idle uses whichever pair is stored.
    credentials_ = std::make_pair(user, password);
    return {};
  });
}

bool ImapClient::isConnected() const {
  // A client busy with a command is in use, hence up; the check never waits for it.
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return true;
  return connection_ && connection_->isOpen();
}

// Waits for a running command to release the lock, then takes the sessions and the connection out
// and ends them without holding it. The credentials remain, so idle can still start a session
// afterwards.
void ImapClient::disconnect() {
  std::vector<std::weak_ptr<ImapIdleSession>> sessions;
  std::unique_ptr<ImapConnection> connection;
  {
    std::lock_guard lock(mutex_);
    sessions.swap(sessions_);
    connection = std::move(connection_);
  }
  for (const auto& weak : sessions) {
    if (auto session = weak.lock()) session->end();
  }
  if (connection) connection->close();
}

bool ImapClient::hasCapability(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return connection_ && connection_->hasCapability(name);
}

// Call with mutex_ held, and use the pointer only while it is held: connect and disconnect replace
// the connection under that lock. Only the presence of a connection is checked here, not whether
// it is still open.
std::expected<ImapConnection*, ImapError> ImapClient::live() {
  if (!connection_) return std::unexpected(notConnected());
  return connection_.get();
}

std::expected<void, ImapError> ImapClient::select(const std::string& mailbox) {
  std::lock_guard lock(mutex_);
  return contained([&]() -> std::expected<void, ImapError> {
    auto connection = live();
    if (!connection) return std::unexpected(connection.error());
    auto done = (*connection)->run({{"SELECT "}, {mailbox, true}});
    if (!done) return std::unexpected(done.error());
    return {};
  });
}

std::expected<ImapSearchResult, ImapError> ImapClient::uidSearch(const std::string& criteria) {
  std::lock_guard lock(mutex_);
  return contained([&]() -> std::expected<ImapSearchResult, ImapError> {
    auto connection = live();
    if (!connection) return std::unexpected(connection.error());
    // With ESEARCH the server can send a count and compact ranges; the plain form lists each
    // match, and then only the result's all field is filled here.
    const bool extended = (*connection)->hasCapability("ESEARCH");
    auto done = (*connection)->run(extended ? "UID SEARCH RETURN (COUNT ALL) CHARSET UTF-8 " + criteria
                                            : "UID SEARCH CHARSET UTF-8 " + criteria);
    if (!done) return std::unexpected(done.error());
    ImapSearchResult result;
    // Both readers try each response, since unrelated untagged data may be mixed in. If neither
    // recognises anything, the default result is returned, not an error.
    for (const auto& response : done->untagged) {
      if (auto found = ImapParsing::esearch(response)) result = *found;
      if (auto found = ImapParsing::search(response)) result.all = *found;
    }
    return result;
  });
}

std::expected<std::vector<ImapMessageSummary>, ImapError> ImapClient::fetchSummaries(
    const std::vector<std::uint32_t>& uids, const std::string& items, const std::vector<std::string>& extraHeaders,
    bool fullHeader) {
  // An empty set would make a malformed UID FETCH, so this answers at once, even without a
  // connection.
  if (uids.empty()) return std::vector<ImapMessageSummary>{};
  std::string wanted = items;
  if (!extraHeaders.empty()) {
    // PEEK keeps the server from setting \Seen. The headers List-Id and To append "
    // BODY.PEEK[HEADER.FIELDS (List-Id To)]" to the items.
    wanted += " BODY.PEEK[HEADER.FIELDS (";
    for (std::size_t i = 0; i < extraHeaders.size(); ++i) wanted += (i ? " " : "") + extraHeaders[i];
    wanted += ")]";
  }
  if (fullHeader) wanted += " BODY.PEEK[HEADER]";
  std::lock_guard lock(mutex_);
  return contained([&]() -> std::expected<std::vector<ImapMessageSummary>, ImapError> {
    auto connection = live();
    if (!connection) return std::unexpected(connection.error());
    // The set is sorted and free of duplicates, and summaries come back in the order the server
    // answers, so callers should match them by UID and not by position in uids.
    auto done = (*connection)->run("UID FETCH " + ImapUIDSet::text(uids) + " (" + wanted + ")");
    if (!done) return std::unexpected(done.error());
    std::vector<ImapMessageSummary> summaries;
    for (const auto& response : done->untagged) {
      // A message whose answer cannot be read is that message's loss alone, as with any item
      // the readers leave out.
      std::optional<ImapMessageSummary> summary;
      try {
        summary = ImapParsing::fetchSummary(response);
      } catch (const std::exception& failure) {
        imapLog().error(std::string("IMAP message summary unreadable: ") + failure.what());
      }
      if (!summary) continue;
      // Unsolicited FETCHes (flag changes of other messages) carry no UID we asked for, or
      // no UID and nothing but flags.
      if (summary->uid && std::ranges::find(uids, *summary->uid) == uids.end()) continue;
      if (!summary->uid && summary->parts.empty() && !summary->subject && !summary->from && !summary->size) continue;
      summaries.push_back(std::move(*summary));
    }
    return summaries;
  });
}

// Asks for the UID along with the section so that the answer can be told from unsolicited FETCH
// data. Unlike in fetchSummaries, a response that throws while being read fails the whole call and
// interrupts the connection.
std::expected<std::optional<std::string>, ImapError> ImapClient::fetchSection(std::uint32_t uid,
                                                                             const std::string& section) {
  std::lock_guard lock(mutex_);
  return contained([&]() -> std::expected<std::optional<std::string>, ImapError> {
    auto connection = live();
    if (!connection) return std::unexpected(connection.error());
    auto done = (*connection)->run("UID FETCH " + std::to_string(uid) + " (UID BODY.PEEK[" + section + "])");
    if (!done) return std::unexpected(done.error());
    for (const auto& response : done->untagged) {
      auto summary = ImapParsing::fetchSummary(response);
      // An absent UID compares unequal to any number, so answers without one are skipped as well.
      if (!summary || summary->uid != uid) continue;
      if (auto bytes = ImapParsing::sectionBytes(response, section)) return std::optional<std::string>(*bytes);
    }
    return std::optional<std::string>();
  });
}

// Takes no lock itself: fetchSection locks mutex_, which is not recursive. Decoding therefore runs
// after the lock is released, and a decoding failure leaves the connection alone, as the answer
// had already been read in full.
std::expected<std::string, ImapError> ImapClient::fetchPart(std::uint32_t uid, const ImapBodyPart& part) {
  auto bytes = fetchSection(uid, part.section);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes) return std::unexpected(ImapError{ImapError::Kind::protocol, "no part " + part.section});
  try {
    return ImapParsing::decodeTransfer(**bytes, part.encoding);
  } catch (const std::exception& failure) {
    return std::unexpected(ImapError::unreadable(failure));
  }
}

std::expected<void, ImapError> ImapClient::storeFlags(std::uint32_t uid, FlagChange change,
                                                      const std::vector<std::string>& flags) {
  std::lock_guard lock(mutex_);
  return contained([&]() -> std::expected<void, ImapError> {
    auto connection = live();
    if (!connection) return std::unexpected(connection.error());
    // SILENT asks the server not to echo the new flags, which nothing here would read.
    const std::string operation = change == FlagChange::add ? " +FLAGS.SILENT " : " -FLAGS.SILENT ";
    auto done = (*connection)->run("UID STORE " + std::to_string(uid) + operation + flagList(flags));
    if (!done) return std::unexpected(done.error());
    return {};
  });
}

// Without MOVE the steps run copy, mark, expunge, and each must succeed before the next. A failed
// copy thus leaves the original unmarked, while a failure after the copy leaves the message in
// both mailboxes.
std::expected<void, ImapError> ImapClient::move(std::uint32_t uid, const std::string& mailbox) {
  std::lock_guard lock(mutex_);
  return contained([&]() -> std::expected<void, ImapError> {
    auto connection = live();
    if (!connection) return std::unexpected(connection.error());
    const std::string set = std::to_string(uid);
    if ((*connection)->hasCapability("MOVE")) {
      auto done = (*connection)->run({{"UID MOVE " + set + " "}, {mailbox, true}});
      if (!done) return std::unexpected(done.error());
      return {};
    }
    if (auto copied = (*connection)->run({{"UID COPY " + set + " "}, {mailbox, true}}); !copied) {
      return std::unexpected(copied.error());
    }
    if (auto stored = (*connection)->run("UID STORE " + set + " +FLAGS.SILENT (\\Deleted)"); !stored) {
      return std::unexpected(stored.error());
    }
    // UID EXPUNGE removes only this message; without UIDPLUS a plain EXPUNGE would take others
    // marked deleted too, so the copy is then left marked.
    if ((*connection)->hasCapability("UIDPLUS")) {
      if (auto expunged = (*connection)->run("UID EXPUNGE " + set); !expunged) return std::unexpected(expunged.error());
    }
    return {};
  });
}

// Besides returning the list, this fills the cache that the role lookup reads. A failed listing
// leaves the earlier cache as it was.
std::expected<std::vector<ImapMailbox>, ImapError> ImapClient::listMailboxes() {
  std::lock_guard lock(mutex_);
  return contained([&]() -> std::expected<std::vector<ImapMailbox>, ImapError> {
    auto connection = live();
    if (!connection) return std::unexpected(connection.error());
    auto done = (*connection)->run("LIST \"\" \"*\"");
    if (!done) return std::unexpected(done.error());
    std::vector<ImapMailbox> mailboxes;
    for (const auto& response : done->untagged) {
      if (auto entry = ImapParsing::listEntry(response)) mailboxes.push_back(std::move(*entry));
    }
    mailboxes_ = mailboxes;
    // Recorded together with the list, so a later role lookup judges those entries by what the
    // server announced at the time.
    specialUse_ = (*connection)->hasCapability("SPECIAL-USE");
    return mailboxes;
  });
}

// Answers from the cache without asking the server, so listMailboxes has to have succeeded first;
// until then the cache is empty.
std::expected<std::string, ImapError> ImapClient::mailbox(ImapMailboxRole role) const {
  // Indexed by the role's numeric value, so the names must stay in the order of the
  // ImapMailboxRole enumerators.
  static constexpr const char* kNames[] = {"sent", "trash", "junk", "archive", "drafts"};
  std::lock_guard lock(mutex_);
  if (auto name = ImapParsing::mailboxForRole(mailboxes_, role, specialUse_)) return *name;
  return std::unexpected(ImapError{ImapError::Kind::noMailbox, std::string("no ") + kNames[static_cast<int>(role)] +
                                                                   " mailbox"});
}

std::expected<void, ImapError> ImapClient::append(const std::string& mailbox, std::string bytes,
                                                  const std::vector<std::string>& flags) {
  std::lock_guard lock(mutex_);
  return contained([&]() -> std::expected<void, ImapError> {
    auto connection = live();
    if (!connection) return std::unexpected(connection.error());
    ImapConnection::Part message{std::move(bytes), true, true};
    // The order is fixed by the APPEND command: mailbox, flag list, then the message. The flag
    // list is sent even when empty, as "()".
    auto done = (*connection)->run({{"APPEND "}, {mailbox, true}, {" " + flagList(flags) + " "}, message});
    if (!done) return std::unexpected(done.error());
    return {};
  });
}

// Takes the lock twice, briefly: once to copy the credentials and once to register the session.
// Starting the session happens in between without it, so commands on the main connection can go on
// meanwhile. No command connection is needed, only an earlier successful login.
std::expected<std::shared_ptr<ImapIdleSession>, ImapError> ImapClient::idle(
    const std::string& mailbox, ImapIdleConfig config, std::function<void(const ImapIdleEvent&)> onEvent) {
  std::optional<std::pair<std::string, std::string>> credentials;
  {
    std::lock_guard lock(mutex_);
    credentials = credentials_;
  }
  if (!credentials) return std::unexpected(ImapError{ImapError::Kind::connection, "not logged in"});
  // The session may outlive this client, so it keeps its own copy of what it needs.
  const Config where = config_;
  // Captures copies and not this, and closes the connection itself when login or SELECT fails, so
  // the session receives only one that is ready for IDLE.
  auto open = [where, credentials, mailbox]() -> std::expected<std::unique_ptr<ImapConnection>, ImapError> {
    auto connection = ImapConnection::open(where.host, where.port, where.security, where.timeouts);
    if (!connection) return std::unexpected(connection.error());
    if (auto loggedIn = (*connection)->login(credentials->first, credentials->second); !loggedIn) {
      (*connection)->close();
      return std::unexpected(loggedIn.error());
    }
    if (auto selected = (*connection)->run({{"SELECT "}, {mailbox, true}}); !selected) {
      (*connection)->close();
      return std::unexpected(selected.error());
    }
    return connection;
  };
  auto session = ImapIdleSession::start(std::move(open), config, std::move(onEvent));
  if (!session) return std::unexpected(session.error());
  std::lock_guard lock(mutex_);
  // The client holds sessions weakly, just so that disconnect can end them; the caller's pointer
  // is the one to keep. Clearing out expired entries here stops the list from growing with each
  // restart of IDLE.
  std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
  sessions_.push_back(*session);
  return *session;
}

}  // namespace posix
