/*
 * Serves one IMAP and SMTP mail account through callbacks. Reading and changing messages goes
 * through serverOperation, which gets the shared connection from connectedServer, runs the steps
 * through the client's perform and brings the result back to the main queue; uidOperation adds
 * parsing the id and selecting the inbox. Sending opens its own SMTP connection, and the Sent copy
 * is appended over IMAP afterwards. The connection, the cached password and the folder names are
 * fields used without a lock, so they belong to the main thread and workers get copies. Client
 * errors become MailError values through mapError.
 */
#include "mail/imap/IMAPMailProvider.h"

#include "mail/auth/TokenStore.h"
#include "mail/message/AddressList.h"
#include "mail/message/Base64URL.h"
#include "mail/message/InlineImageRewriter.h"
#include "mail/message/MailBodyText.h"
#include "platform/BackgroundQueue.h"
#include "platform/Base64.h"
#include "platform/posix/ImapClient.h"
#include "platform/posix/ImapIdleSession.h"
#include "platform/posix/SmtpClient.h"
#include "platform/SystemLog.h"
#include "platform/TypeRegistry.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>

namespace mail {
namespace {

namespace BackgroundQueue = platform::BackgroundQueue;
using platform::QualityOfService;

// Limits in bytes for one inline image and for all inline images of a message. fetchFullMessage
// charges the raw size; base64 then makes the embedded text about a third larger.
constexpr std::size_t kImageLimit = 5'000'000;
constexpr std::size_t kImageBudget = 10'000'000;
constexpr std::uint64_t kReplyToSourceLimit = 262'144;
constexpr const char* kInbox = "INBOX";
constexpr const char* kListItems = "UID ENVELOPE INTERNALDATE FLAGS RFC822.SIZE BODYSTRUCTURE";

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

posix::ImapSecurity transport(MailTransportSecurity security) {
  switch (security) {
    case MailTransportSecurity::tls: return posix::ImapSecurity::tls;
    case MailTransportSecurity::startTLS: return posix::ImapSecurity::startTLS;
    case MailTransportSecurity::plain: return posix::ImapSecurity::plain;
  }
  return posix::ImapSecurity::tls;
}

// A port outside 1 to 65535 becomes 0 instead of wrapping: a plain cast would turn 66529 into 993
// and lead to a port nobody configured.
std::uint16_t portNumber(std::int64_t port) {
  return port > 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

posix::ImapMailboxRole clientRole(MailFolderRole role) {
  switch (role) {
    case MailFolderRole::sent: return posix::ImapMailboxRole::sent;
    case MailFolderRole::trash: return posix::ImapMailboxRole::trash;
    case MailFolderRole::junk: return posix::ImapMailboxRole::junk;
    case MailFolderRole::archive: return posix::ImapMailboxRole::archive;
    case MailFolderRole::drafts: return posix::ImapMailboxRole::drafts;
  }
  return posix::ImapMailboxRole::sent;
}

MailError notFound(const std::string& id) { return MailError::decode("imap: message " + id + " not found"); }

bool hasSeenFlag(const std::vector<std::string>& flags) {
  return std::ranges::any_of(flags, [](const std::string& flag) { return lower(flag) == "\\seen"; });
}

// Gives a part a name to save it under. The sender's name wins, minus path separators and other
// reserved characters. A part without a name is called after its section, so section 1.2 of a type
// with no known extension gives part_1_2.dat.
std::string suggestedFilename(const posix::ImapBodyPart& part) {
  if (part.filename && !part.filename->empty()) {
    std::string name = *part.filename;
    std::erase_if(name, [](char c) { return std::string_view(":/\\?%*|\"<>").find(c) != std::string_view::npos; });
    return name;
  }
  std::string section = part.section;
  std::ranges::replace(section, '.', '_');
  const auto extension = platform::TypeRegistry::preferredExtension(part.contentType);
  return "part_" + section + "." + extension.value_or("dat");
}

// Keeps the bracketed ids and drops whatever lies between them, joining the ids with single
// spaces. An opening bracket without a closing one ends the scan. A header without ids gives an
// empty string, whereas a missing header gives nullopt.
std::optional<std::string> referenceIds(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string ids;
  std::size_t at = 0;
  while ((at = header->find('<', at)) != std::string::npos) {
    const std::size_t end = header->find('>', at);
    if (end == std::string::npos) break;
    if (!ids.empty()) ids += " ";
    ids += header->substr(at, end - at + 1);
    at = end + 1;
  }
  return ids;
}

platform::SystemLog& mailLog() {
  static platform::SystemLog log(platform::kLogSubsystem, "mail");
  return log;
}

// The words our clients use when the secure channel itself is refused: an untrusted or
// misnamed certificate, a failed handshake, a server that will not upgrade, plain text off
// this computer. Trying again meets the same certificate, so these stay refusals; every other
// connection failure (refused, reset, unreachable, timed out) may pass.
bool isSecureChannelRefusal(std::string_view text) {
  // These are pieces of our clients' own messages, so a change of wording there must be repeated
  // here, or mapError would report such a refusal as temporary.
  constexpr std::string_view kRefusals[] = {
      "certificate of ",  "TLS handshake with ",     "cannot load the trusted certificates",
      "cannot create a TLS session", "cannot set the expected host", "does not offer STARTTLS",
      "is allowed only to this computer",
  };
  return std::ranges::any_of(kRefusals, [&](std::string_view refusal) { return text.find(refusal) != text.npos; });
}

// An SMTP reply of class 4 ("421 ...", "451 4.3.0 ..."): the server asks to be tried later.
bool isTemporarySmtpReply(std::string_view text) {
  return text.size() >= 3 && text[0] == '4' && std::isdigit(static_cast<unsigned char>(text[1])) &&
         std::isdigit(static_cast<unsigned char>(text[2]));
}

// A failure that `classify` treats as passing: status -1, as a transport failure of the
// other providers. The text stays the client's.
MailError temporary(std::string description) { return MailError::http(-1, std::move(description)); }

// The text of the exception being handled; only inside a catch block.
std::string thrownText() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown exception";
  }
}

// A worker thread must never end the program: whatever escapes an operation's steps (a
// parser's out-of-range on a broken answer, say) becomes that operation's failure.
template <class Result, class Work>
Result guarded(Work&& work, const std::function<Result(std::string)>& failure) {
  try {
    return work();
  } catch (...) {
    // The handler has to run inside the catch block, because thrownText needs an exception in
    // flight. It must not throw itself, since nothing here would catch that.
    return failure(thrownText());
  }
}

template <class T, class Work>
MailResult<T> guardedMail(Work&& work) {
  return guarded<MailResult<T>>(std::forward<Work>(work), [](std::string what) -> MailResult<T> {
    return std::unexpected(MailError::http(0, "imap: unexpected failure: " + what));
  });
}

template <class Work>
std::expected<void, posix::ImapError> guardedImap(Work&& work) {
  return guarded<std::expected<void, posix::ImapError>>(
      std::forward<Work>(work), [](std::string what) -> std::expected<void, posix::ImapError> {
        return std::unexpected(posix::ImapError{posix::ImapError::Kind::protocol, "unexpected failure: " + what});
      });
}

// Closing after a failure; nothing it throws matters any more.
void ignoringFailure(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
  }
}

}  // namespace

// Decides which parts are listed as attachments. Calendar parts and an explicit attachment
// disposition count whatever else is set. Otherwise a part needs a file name, must have no
// Content-ID and must not be an inline image, since those usually belong to the HTML. So an
// unnamed text/plain is not listed, while a named application/pdf marked inline is.
bool isAttachmentPart(const posix::ImapBodyPart& part) {
  const std::string type = lower(part.contentType);
  const std::string disposition = lower(part.disposition.value_or(""));
  if (type.starts_with("text/calendar")) return true;
  if (disposition == "attachment") return true;
  const bool named = part.filename && !part.filename->empty();
  const bool hasContentID = part.contentID.has_value();
  const bool inlineImage = disposition == "inline" && type.starts_with("image/");
  return named && !hasContentID && !inlineImage;
}

// Null when the kind has no server preset, so callers must test the result. The operations use
// weak_from_this and shared_from_this, which need the provider to be owned by a shared_ptr.
std::shared_ptr<IMAPMailProvider> IMAPMailProvider::make(MailProviderKind kind, std::string email,
                                                         std::optional<std::string> password) {
  auto settings = ServerPreset::settings(kind);
  if (!settings) return nullptr;
  return std::make_shared<IMAPMailProvider>(kind, std::move(*settings), std::move(email), std::move(password));
}

IMAPMailProvider::IMAPMailProvider(MailProviderKind kind, MailServerSettings settings, std::string email,
                                   std::optional<std::string> password)
    : kind_(kind),
      settings_(std::move(settings)),
      email_(std::move(email)),
      idPrefix_(rawValue(kind)),
      cachedPassword_(std::move(password)) {}

IMAPMailProvider::~IMAPMailProvider() = default;

// Also the key under which the password is stored. signIn, signOut and password all build it here;
// a new format would no longer find passwords stored under the old one.
std::string IMAPMailProvider::accountId() const { return idPrefix_ + ":" + email_; }

// Accepts a decimal number that fits 32 bits, with one optional plus sign, which from_chars itself
// would refuse. "+42" gives 42; an empty text, "12a" and "-1" fail the digit test, and
// "4294967296" fails because from_chars reports it as out of range.
MailResult<std::uint32_t> IMAPMailProvider::parseUID(const std::string& id) {
  std::string_view digits = id;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  const bool allDigits = !digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
  std::uint32_t uid = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), uid);
  if (!allDigits || parsed.ec != std::errc{} || parsed.ptr != digits.data() + digits.size()) {
    return std::unexpected(MailError::decode("imap: bad message id " + id));
  }
  return uid;
}

// Sorts failures into three groups: auth for a refused password, status -1 for a failure that may
// pass, and status 0 for the rest. A timeout gives -1, while an untrusted certificate gives 0,
// though both are connection errors.
MailError IMAPMailProvider::mapError(const posix::ImapError& error) {
  // "NO [UNAVAILABLE]" to a login: the server's sign-in service is down, the password was
  // not judged.
  const bool serviceDown = error.text.find("[UNAVAILABLE]") != std::string::npos;
  if (error.isLoginRefusal() && !serviceDown) return MailError::auth(error.text);
  const bool passing = serviceDown || (error.kind == posix::ImapError::Kind::connection &&
                                       !isSecureChannelRefusal(error.text));
  if (passing) return temporary(error.description());
  return MailError::http(0, error.description());
}

// The same three groups for SMTP, with the reply class deciding first. A login answered with 454
// is temporary and leaves the password unjudged, a login answered with 535 is auth, and a message
// refused with 550 ends as status 0.
MailError IMAPMailProvider::mapError(const posix::SmtpError& error) {
  using Kind = posix::SmtpError::Kind;
  const bool tryLater = (error.kind == Kind::rejected || error.kind == Kind::authenticationFailed) &&
                        isTemporarySmtpReply(error.text);
  if (error.kind == Kind::authenticationFailed && !tryLater) return MailError::auth(error.text);
  const bool passing = tryLater || (error.kind == Kind::connection && !isSecureChannelRefusal(error.text));
  if (passing) return temporary(error.description());
  return MailError::http(0, error.description());
}

// Asks the store until a password is found and then keeps it. A miss is not remembered, so a
// password stored later is picked up by the next call.
std::optional<std::string> IMAPMailProvider::password() {
  if (cachedPassword_) return cachedPassword_;
  cachedPassword_ = TokenStore::get(kCredentialService, accountId());
  return cachedPassword_;
}

IMAPMailProvider::Client IMAPMailProvider::makeClient() const {
  auto* client = new posix::ImapClient({settings_.imapHost, portNumber(settings_.imapPort),
                                        transport(settings_.imapSecurity)});
  // Closing says goodbye to the server, so it never happens on the main thread.
  return Client(client, [](posix::ImapClient* done) {
    BackgroundQueue::async(QualityOfService::utility, [done] { delete done; });
  });
}

// ---- The shared connection --------------------------------------------------------------

void IMAPMailProvider::connectedServer(std::function<void(MailResult<Client>)> done) {
  if (server_ && server_->isConnected()) {
    done(server_);
    return;
  }
  if (connecting_) {
    connectWaiters_.push_back(std::move(done));
    return;
  }
  const auto secret = password();
  if (!secret || secret->empty()) {
    done(std::unexpected(MailError::notSignedIn()));
    return;
  }
  connecting_ = true;
  connectWaiters_.push_back(std::move(done));
  Client client = makeClient();
  const std::string user = settings_.imapUsername(email_);
  std::weak_ptr<IMAPMailProvider> weak = weak_from_this();
  client->perform([weak, client, user, secret = *secret]() mutable {
    const auto outcome = guardedImap([&]() -> std::expected<void, posix::ImapError> {
      if (auto connected = client->connect(); !connected) return connected;
      return client->login(user, secret);
    });
    // Closes a half-open connection, for instance one that connected but was refused at login.
    if (!outcome) ignoringFailure([&] { client->disconnect(); });
    platform::MainQueue::async([weak, client, outcome] {
      auto self = weak.lock();
      if (!self) return;
      // State is settled before any waiter runs: a waiter may call connectedServer again and must
      // find server_ set or, after a failure, be free to start a new attempt. Moving the list out
      // keeps such a call from changing it during the loop.
      self->connecting_ = false;
      auto waiters = std::move(self->connectWaiters_);
      self->connectWaiters_.clear();
      MailResult<Client> result = outcome ? MailResult<Client>(client) : std::unexpected(mapError(outcome.error()));
      if (result) self->server_ = client;
      for (auto& waiter : waiters) waiter(result);
    });
  });
}

// Runs body on the shared connection and passes its result to done on the main queue. body itself
// runs in the client's perform, so it must work with the client and captured copies and leave the
// provider's changing fields alone.
template <class T>
void IMAPMailProvider::serverOperation(Body<T> body, MailCompletion<T> done) {
  std::weak_ptr<IMAPMailProvider> weak = weak_from_this();
  connectedServer([weak, body = std::move(body), done = std::move(done)](MailResult<Client> client) mutable {
    if (!client) {
      deliver(std::move(done), std::unexpected(client.error()));
      return;
    }
    Client used = *client;
    used->perform([weak, body = std::move(body), done = std::move(done), used]() mutable {
      MailResult<T> result = guardedMail<T>([&] { return body(*used); });
      platform::MainQueue::async([weak, used, done = std::move(done), result = std::move(result)]() mutable {
        // After a failure the state of the connection is in doubt, so it is dropped and the next
        // operation logs in afresh. The comparison protects a newer connection: signIn may have
        // replaced server_ while this operation was running.
        if (auto self = weak.lock(); self && !result && self->server_ == used) self->server_.reset();
        if (done) done(std::move(result));
      });
    });
  });
}

// For operations on one inbox message. A bad id is refused before any connection is made. INBOX is
// selected each time because other operations share the connection, and a UID has meaning only
// within its mailbox.
template <class T>
void IMAPMailProvider::uidOperation(const std::string& id,
                                    std::function<MailResult<T>(posix::ImapClient&, std::uint32_t)> body,
                                    MailCompletion<T> done) {
  const auto uid = parseUID(id);
  if (!uid) {
    deliver(std::move(done), std::unexpected(uid.error()));
    return;
  }
  serverOperation<T>(
      [body = std::move(body), uid = *uid](posix::ImapClient& client) -> MailResult<T> {
        if (auto selected = client.select(kInbox); !selected) return std::unexpected(mapError(selected.error()));
        return body(client, uid);
      },
      std::move(done));
}

// ---- Sign-in, sign-out, closing ---------------------------------------------------------

void IMAPMailProvider::signIn(MailCompletion<SignInResult> done) {
  const auto secret = password();
  if (!secret || secret->empty()) {
    deliver(std::move(done), std::unexpected(MailError::notSignedIn()));
    return;
  }
  Client client = makeClient();
  const std::string user = settings_.imapUsername(email_);
  std::weak_ptr<IMAPMailProvider> weak = weak_from_this();
  client->perform([weak, client, user, secret = *secret, done = std::move(done)]() mutable {
    const auto outcome = guardedImap([&]() -> std::expected<void, posix::ImapError> {
      if (auto connected = client->connect(); !connected) return connected;
      if (auto loggedIn = client->login(user, secret); !loggedIn) return loggedIn;
      return client->select(kInbox);
    });
    if (!outcome) ignoringFailure([&] { client->disconnect(); });
    platform::MainQueue::async([weak, client, outcome, secret, done = std::move(done)] {
      auto self = weak.lock();
      if (!outcome) {
        if (done) done(std::unexpected(mapError(outcome.error())));
        return;
      }
      if (!self) return;
      self->server_ = client;
      (void)TokenStore::set(secret, kCredentialService, self->accountId());
      if (done) done(SignInResult{self->email_, self->email_});
    });
  });
}

// Says goodbye first and forgets afterwards: the connection, the cached password and the stored
// password are dropped on the main queue once the disconnect has ended, even if it threw. Without
// a connection the same cleanup is queued directly. done runs even when the provider is gone by
// then.
void IMAPMailProvider::signOut(Done done) {
  Client client = server_;
  std::weak_ptr<IMAPMailProvider> weak = weak_from_this();
  auto finish = [weak, done = std::move(done)] {
    if (auto self = weak.lock()) {
      self->server_.reset();
      self->cachedPassword_.reset();
      TokenStore::deleteItem(kCredentialService, self->accountId());
    }
    if (done) done();
  };
  if (!client) {
    platform::MainQueue::async(std::move(finish));
    return;
  }
  BackgroundQueue::async(QualityOfService::userInitiated, [client, finish = std::move(finish)]() mutable {
    ignoringFailure([&] { client->disconnect(); });
    platform::MainQueue::async(std::move(finish));
  });
}

// Takes server_ out before the disconnect starts, so an operation that begins meanwhile opens a
// new connection instead of using one that is closing. The cached password stays, so that
// connection can log in without asking again.
void IMAPMailProvider::closeIdleConnection(Done done) {
  Client client = std::move(server_);
  server_.reset();
  if (!client) {
    deliver(std::move(done));
    return;
  }
  BackgroundQueue::async(QualityOfService::utility, [client, done = std::move(done)]() mutable {
    ignoringFailure([&] { client->disconnect(); });
    deliver(std::move(done));
  });
}

void IMAPMailProvider::getProfile(MailCompletion<GmailProfile> done) {
  deliver(std::move(done), GmailProfile{email_, std::nullopt, std::nullopt});
}

void IMAPMailProvider::search(std::string, std::int64_t, MailCompletion<std::vector<Envelope>> done) {
  deliver(std::move(done), std::unexpected(MailError::notSignedIn()));
}

void IMAPMailProvider::listLabels(MailCompletion<std::vector<GmailLabel>> done) {
  deliver(std::move(done), std::unexpected(MailError::notSignedIn()));
}

// ---- Listing ----------------------------------------------------------------------------

Envelope IMAPMailProvider::envelope(const posix::ImapMessageSummary& summary) const {
  Envelope envelope;
  envelope.accountId = accountId();
  envelope.accountEmail = email_;
  envelope.id = std::to_string(summary.uid.value_or(summary.sequence));
  envelope.threadId = envelope.id;
  const std::string from = summary.from.value_or("");
  envelope.from = IMAPMap::displayName(from);
  envelope.subject = summary.subject.value_or("(no subject)");
  // The server's arrival time is preferred to the Date header, which the sender sets. With
  // neither, the distant past puts the message at the end of a newest-first list.
  envelope.date = summary.internalDate.value_or(summary.dateHeader.value_or(platform::kDistantPast));
  envelope.messageIDHeader = summary.messageID;
  envelope.isUnread = !hasSeenFlag(summary.flags);
  envelope.hasAttachments = std::ranges::any_of(summary.parts, isAttachmentPart);
  if (const auto mailboxes = AddressList::parse(from); !mailboxes.empty()) envelope.fromAddress = mailboxes[0].address;
  return envelope;
}

void IMAPMailProvider::inboxUnreadCount(MailCompletion<std::int64_t> done) {
  serverOperation<std::int64_t>(
      [](posix::ImapClient& client) -> MailResult<std::int64_t> {
        if (auto selected = client.select(kInbox); !selected) return std::unexpected(mapError(selected.error()));
        auto found = client.uidSearch("UNSEEN");
        if (!found) return std::unexpected(mapError(found.error()));
        // The search may answer with a count, with a set of UIDs or with neither. A ready count is
        // used first, the set is counted otherwise, and neither means 0.
        if (found->count) return static_cast<std::int64_t>(*found->count);
        if (found->all) return static_cast<std::int64_t>(found->all->count());
        return 0;
      },
      std::move(done));
}

void IMAPMailProvider::listUnread(std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  list("UNSEEN", max, std::move(done));
}

void IMAPMailProvider::listInbox(std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  list("ALL", max, std::move(done));
}

// Searches for UIDs first and fetches summaries just for the highest max of them, so the fetch
// stays bounded however large the inbox is. UIDs grow as messages arrive, hence the highest are
// the latest arrivals. A max of 0 or less gives an empty list without a fetch.
void IMAPMailProvider::list(const std::string& criteria, std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  auto self = shared_from_this();
  serverOperation<std::vector<Envelope>>(
      [self, criteria, max](posix::ImapClient& client) -> MailResult<std::vector<Envelope>> {
        if (auto selected = client.select(kInbox); !selected) return std::unexpected(mapError(selected.error()));
        auto found = client.uidSearch(criteria);
        if (!found) return std::unexpected(mapError(found.error()));
        const auto uids = found->all ? found->all->highest(static_cast<std::size_t>(std::max<std::int64_t>(max, 0)))
                                     : std::vector<std::uint32_t>{};
        if (uids.empty()) return std::vector<Envelope>{};
        auto summaries = client.fetchSummaries(uids, kListItems);
        if (!summaries) return std::unexpected(mapError(summaries.error()));
        std::vector<Envelope> envelopes;
        for (const auto& summary : *summaries) envelopes.push_back(self->envelope(summary));
        // UID order can differ from the dates, for instance after an old message was moved into
        // the inbox. The sort is stable, so equal dates keep the order of the answer.
        std::ranges::stable_sort(envelopes, [](const Envelope& a, const Envelope& b) { return a.date > b.date; });
        return envelopes;
      },
      std::move(done));
}

// ---- Flags and moves --------------------------------------------------------------------

void IMAPMailProvider::markRead(std::string id, MailCompletion<void> done) { setSeen(id, true, std::move(done)); }

void IMAPMailProvider::markUnread(std::string id, MailCompletion<void> done) { setSeen(id, false, std::move(done)); }

void IMAPMailProvider::archive(std::string id, MailCompletion<void> done) {
  moveToRole(id, MailFolderRole::archive, std::move(done));
}

void IMAPMailProvider::reportSpam(std::string id, MailCompletion<void> done) {
  moveToRole(id, MailFolderRole::junk, std::move(done));
}

void IMAPMailProvider::trash(std::string id, MailCompletion<void> done) {
  moveToRole(id, MailFolderRole::trash, std::move(done));
}

void IMAPMailProvider::setSeen(const std::string& id, bool seen, MailCompletion<void> done) {
  uidOperation<void>(
      id,
      [seen](posix::ImapClient& client, std::uint32_t uid) -> MailResult<void> {
        const auto change = seen ? posix::ImapClient::FlagChange::add : posix::ImapClient::FlagChange::remove;
        if (auto stored = client.storeFlags(uid, change, {"\\Seen"}); !stored) {
          return std::unexpected(mapError(stored.error()));
        }
        return {};
      },
      std::move(done));
}

// Moves a message from the inbox to the folder that plays a role, whose name differs between
// servers. The name is looked up once and kept in roleFolderNames_, which saves listing the
// folders on the next move of that kind.
void IMAPMailProvider::moveToRole(const std::string& id, MailFolderRole role, MailCompletion<void> done) {
  std::optional<std::string> known;
  if (const auto found = roleFolderNames_.find(role); found != roleFolderNames_.end()) known = found->second;
  // The name found on the server comes back to the main thread to be kept.
  auto found = std::make_shared<std::optional<std::string>>();
  std::weak_ptr<IMAPMailProvider> weak = weak_from_this();
  uidOperation<void>(
      id,
      [known, role, found](posix::ImapClient& client, std::uint32_t uid) -> MailResult<void> {
        std::string target;
        if (known) {
          target = *known;
        } else {
          if (auto listed = client.listMailboxes(); !listed) return std::unexpected(mapError(listed.error()));
          auto name = client.mailbox(clientRole(role));
          if (!name) return std::unexpected(mapError(name.error()));
          target = *name;
          *found = target;
        }
        if (auto moved = client.move(uid, target); !moved) return std::unexpected(mapError(moved.error()));
        return {};
      },
      [weak, role, found, done = std::move(done)](MailResult<void> result) {
        // The worker filled found, but it is read only after that step has ended, so no lock is
        // needed. try_emplace keeps a name that another move has stored in the meantime.
        if (auto self = weak.lock(); self && *found) self->roleFolderNames_.try_emplace(role, **found);
        if (done) done(std::move(result));
      });
}

// ---- Sending ----------------------------------------------------------------------------

void IMAPMailProvider::sendMessage(std::string raw, std::optional<std::string> threadId,
                                   MailCompletion<SendResult> done) {
  std::weak_ptr<IMAPMailProvider> weak = weak_from_this();
  submitMessage(raw, std::move(threadId), nullptr,
                [weak, raw, done = std::move(done)](MailResult<SendResult> result) mutable {
                  auto self = weak.lock();
                  if (!result || !self) {
                    if (result) result->sentCopyToStore = false;
                    if (done) done(std::move(result));
                    return;
                  }
                  // False tells the caller to file no copy of its own through storeSentCopy, as
                  // the copy is attempted here.
                  result->sentCopyToStore = false;
                  // The result is used without a test: submitMessage has already decoded the same
                  // text, or it would have reported an error.
                  auto bytes = Base64URL::decode(raw);
                  self->appendToSent(std::string(bytes->begin(), bytes->end()),
                                     [result = *result, done = std::move(done)] {
                                       if (done) done(result);
                                     });
                });
}

// Checks password, encoding, recipients and addresses before a connection is opened. On success
// sentCopyToStore is true, which leaves the Sent copy to the caller. accepted runs on the worker
// as soon as the server has taken the message, and done follows later on the main queue, so a
// record that prevents a second send belongs in accepted.
void IMAPMailProvider::submitMessage(std::string raw, std::optional<std::string> threadId,
                                     std::function<void()> accepted, MailCompletion<SendResult> done) {
  const auto secret = password();
  if (!secret || secret->empty()) {
    deliver(std::move(done), std::unexpected(MailError::notSignedIn()));
    return;
  }
  auto decoded = Base64URL::decodeToString(raw);
  if (!decoded) {
    deliver(std::move(done), std::unexpected(MailError::http(0, "imap send: bad base64url payload")));
    return;
  }
  // One copy of a large message at a time: the text goes as soon as its bytes are there.
  std::string().swap(raw);
  std::string bytes = std::move(*decoded);
  const auto recipients = IMAPSend::recipientAddresses(bytes);
  if (recipients.empty()) {
    deliver(std::move(done), std::unexpected(MailError::http(0, "imap send: no recipients")));
    return;
  }
  // Envelope addresses go inside angle brackets on a command line: nothing may break out.
  const bool safe = posix::SmtpClient::isSafeAddress(email_) &&
                    std::ranges::all_of(recipients, [](const auto& address) {
                      return posix::SmtpClient::isSafeAddress(address);
                    });
  if (!safe) {
    deliver(std::move(done), std::unexpected(MailError::http(0, "imap send: bad address")));
    return;
  }
  posix::SmtpClient::Config config{settings_.smtpHost, portNumber(settings_.smtpPort),
                                   transport(settings_.smtpSecurity)};
  SendResult result{"", threadId.value_or(""), true};
  BackgroundQueue::async(QualityOfService::userInitiated, [config, from = email_, secret = *secret, recipients,
                                                           bytes = std::move(bytes), result, accepted = std::move(accepted),
                                                           done = std::move(done)]() mutable {
    using Outcome = std::expected<void, posix::SmtpError>;
    posix::SmtpClient smtp(config);
    const Outcome outcome = guarded<Outcome>(
        [&]() -> Outcome {
          if (auto connected = smtp.connect(); !connected) return connected;
          if (auto loggedIn = smtp.login(from, secret); !loggedIn) return loggedIn;
          return smtp.send(from, recipients, bytes);
        },
        [](std::string what) -> Outcome {
          return std::unexpected(posix::SmtpError{posix::SmtpError::Kind::protocol, "unexpected failure: " + what});
        });
    // The server has the message: the holder records that before the goodbye, which may stall.
    if (outcome && accepted) ignoringFailure([&] { accepted(); });
    // clear alone keeps the buffer; shrinking asks for its release, so a large message need not
    // stay in memory while the goodbye waits.
    bytes.clear();
    bytes.shrink_to_fit();
    ignoringFailure([&] { smtp.disconnect(); });
    platform::MainQueue::async([outcome, result, done = std::move(done)]() mutable {
      if (!done) return;
      if (!outcome) return done(std::unexpected(mapError(outcome.error())));
      done(result);
    });
  });
}

// Counterpart of submitMessage for a caller that was told to store the copy. Unlike appendToSent
// it passes a failure on, so the caller can retry the copy without sending the mail again.
void IMAPMailProvider::storeSentCopy(std::string raw, MailCompletion<void> done) {
  auto decoded = Base64URL::decodeToString(raw);
  if (!decoded) {
    deliver<void>(std::move(done), std::unexpected(MailError::decode("imap sent copy: bad base64url payload")));
    return;
  }
  std::string().swap(raw);
  fileInSent(std::move(*decoded), std::move(done));
}

// Turns a filing failure into a log line, because the mail has already gone out; done gets no
// error to act on.
void IMAPMailProvider::appendToSent(std::string bytes, Done done) {
  fileInSent(std::move(bytes), [done](MailResult<void> filed) {
    if (!filed) mailLog().notice("Tarnfold: IMAP Sent-copy skipped (message already delivered): " + filed.error().text);
    if (done) done();
  });
}

// Appends to the Sent folder, whose name is looked up on first use and kept in sentFolderName_
// only after an append to it has succeeded. The copy is stored with the \Seen flag, so the user's
// own mail does not show up as unread.
void IMAPMailProvider::fileInSent(std::string bytes, MailCompletion<void> done) {
  std::weak_ptr<IMAPMailProvider> weak = weak_from_this();
  connectedServer([weak, bytes = std::move(bytes), done](MailResult<Client> client) mutable {
    auto self = weak.lock();
    if (!client || !self) {
      if (done) done(std::unexpected(client ? MailError::http(-1, "provider gone") : client.error()));
      return;
    }
    const std::optional<std::string> known = self->sentFolderName_;
    Client used = *client;
    used->perform([weak, used, known, bytes = std::move(bytes), done]() mutable {
      std::string target;
      const auto appended = guardedImap([&]() -> std::expected<void, posix::ImapError> {
        if (known) {
          target = *known;
        } else if (auto listed = used->listMailboxes(); !listed) {
          return std::unexpected(listed.error());
        } else if (auto name = used->mailbox(posix::ImapMailboxRole::sent); !name) {
          return std::unexpected(name.error());
        } else {
          target = *name;
        }
        // The exact bytes that were sent, as a literal: never re-encoded.
        if (auto stored = used->append(target, std::move(bytes), {"\\Seen"}); !stored) return std::unexpected(stored.error());
        return {};
      });
      std::optional<posix::ImapError> failure;
      if (!appended) failure = appended.error();
      platform::MainQueue::async([weak, known, target, failure, done] {
        if (failure) {
          if (done) done(std::unexpected(mapError(*failure)));
          return;
        }
        if (auto self = weak.lock(); self && !known) self->sentFolderName_ = target;
        if (done) done({});
      });
    });
  });
}

// ---- Reading ----------------------------------------------------------------------------

void IMAPMailProvider::fetchFullMessage(std::string id, MailCompletion<GmailFullMessage> done) {
  auto self = shared_from_this();
  uidOperation<GmailFullMessage>(
      id,
      [self, id](posix::ImapClient& client, std::uint32_t uid) -> MailResult<GmailFullMessage> {
        auto summaries = client.fetchSummaries({uid}, "UID ENVELOPE INTERNALDATE FLAGS BODYSTRUCTURE", {}, true);
        if (!summaries) return std::unexpected(mapError(summaries.error()));
        if (summaries->empty()) return std::unexpected(notFound(id));
        const auto& summary = summaries->front();
        const auto isBody = [](const posix::ImapBodyPart& part, std::string_view type) {
          return part.contentType.starts_with(type) && part.disposition.value_or("") != "attachment";
        };
        const posix::ImapBodyPart* html = nullptr;
        const posix::ImapBodyPart* text = nullptr;
        for (const auto& part : summary.parts) {
          if (!html && isBody(part, "text/html")) html = &part;
          if (!text && isBody(part, "text/plain")) text = &part;
        }
        auto bodyOf = [&](const posix::ImapBodyPart* part) -> MailResult<std::optional<std::string>> {
          if (!part) return std::optional<std::string>();
          auto bytes = client.fetchPart(uid, *part);
          if (!bytes) return std::unexpected(mapError(bytes.error()));
          return MailBodyText::decode(*bytes, part->charset);
        };
        auto htmlText = bodyOf(html);
        if (!htmlText) return std::unexpected(htmlText.error());
        auto plainText = bodyOf(text);
        if (!plainText) return std::unexpected(plainText.error());

        // Inline images referenced by the HTML, within the per-image and per-message budget.
        std::optional<std::string> resolved = *htmlText;
        if (resolved && lower(*resolved).find("cid:") != std::string::npos) {
          const std::string search = lower(*resolved);
          std::map<std::string, std::string> images;
          // Each embedded image is charged to the budget in turn. With three images of 4,000,000
          // bytes, the first two leave 2,000,000 and the third is skipped, yet a later one of
          // 1,500,000 still fits.
          std::size_t budget = kImageBudget;
          for (const auto& part : summary.parts) {
            if (!part.contentID || !part.contentType.starts_with("image/")) continue;
            const std::string key = InlineImageRewriter::normalizeID(*part.contentID);
            // Decided before the download: a part is fetched only if the HTML names its id and no
            // image is stored under that id yet.
            if (key.empty() || images.contains(key) || search.find("cid:" + key) == std::string::npos) continue;
            auto bytes = client.fetchPart(uid, part);
            if (!bytes || bytes->empty() || bytes->size() > kImageLimit || bytes->size() > budget) continue;
            images[key] = InlineImageRewriter::dataURI(IMAPMap::cleanMimeType(part.contentType),
                                                       platform::base64Encode(*bytes));
            budget -= bytes->size();
          }
          if (!images.empty()) resolved = InlineImageRewriter::rewrite(*resolved, images);
        }

        GmailFullMessage message;
        message.envelope = self->envelope(summary);
        message.bodyHTML = resolved;
        message.bodyText = *plainText;
        message.fromFull = summary.from;
        message.toLine = IMAPMap::addressLine(summary.to);
        message.ccLine = IMAPMap::addressLine(summary.cc);
        for (const auto& part : summary.parts) {
          if (!isAttachmentPart(part)) continue;
          // The id is the section number, such as 2 or 1.3, by which fetchAttachment finds the
          // part again; the size is left at 0.
          message.attachments.push_back(
              MailAttachment{part.section, suggestedFilename(part), IMAPMap::cleanMimeType(part.contentType), 0, false});
        }
        return message;
      },
      std::move(done));
}

// Most fields come from the envelope and one extra header. Reply-To is read from the full source,
// which is downloaded only for a known size of up to 262,144 bytes. Above that, or if the download
// fails, it stays unset and the other fields are still returned.
void IMAPMailProvider::fetchHeadersForReply(std::string id, MailCompletion<ReplyHeaders> done) {
  uidOperation<ReplyHeaders>(
      id,
      [id](posix::ImapClient& client, std::uint32_t uid) -> MailResult<ReplyHeaders> {
        auto summaries = client.fetchSummaries({uid}, "UID ENVELOPE FLAGS RFC822.SIZE", {"References"});
        if (!summaries) return std::unexpected(mapError(summaries.error()));
        if (summaries->empty()) return std::unexpected(notFound(id));
        const auto& summary = summaries->front();
        ReplyHeaders headers;
        headers.threadId = std::to_string(uid);
        headers.messageID = summary.messageID;
        headers.references = referenceIds(summary.references);
        headers.subject = summary.subject.value_or("");
        headers.from = summary.from.value_or("");
        if (summary.size && *summary.size <= kReplyToSourceLimit) {
          if (auto source = client.fetchSection(uid, ""); source && *source) headers.replyTo = IMAPSend::replyTo(**source);
        }
        headers.to = IMAPMap::addressLine(summary.to);
        headers.cc = IMAPMap::addressLine(summary.cc);
        return headers;
      },
      std::move(done));
}

// An empty section name asks IMAP for the whole message, headers included. A successful answer
// without data is reported as a message that was not found.
void IMAPMailProvider::fetchRawMessage(std::string id, MailCompletion<MessageBytes> done) {
  uidOperation<MessageBytes>(
      id,
      [id](posix::ImapClient& client, std::uint32_t uid) -> MailResult<MessageBytes> {
        auto source = client.fetchSection(uid, "");
        if (!source) return std::unexpected(mapError(source.error()));
        if (!*source) return std::unexpected(notFound(id));
        return MessageBytes((*source)->begin(), (*source)->end());
      },
      std::move(done));
}

// attachmentId is a section number as fetchFullMessage gives it. The structure is read again
// because fetchPart needs the part's description and none is kept between calls. An id that
// matches no section is refused before any content is downloaded.
void IMAPMailProvider::fetchAttachment(std::string messageId, std::string attachmentId,
                                       MailCompletion<MessageBytes> done) {
  uidOperation<MessageBytes>(
      messageId,
      [messageId, attachmentId](posix::ImapClient& client, std::uint32_t uid) -> MailResult<MessageBytes> {
        auto summaries = client.fetchSummaries({uid}, "BODYSTRUCTURE");
        if (!summaries) return std::unexpected(mapError(summaries.error()));
        if (summaries->empty()) return std::unexpected(notFound(messageId));
        const auto& parts = summaries->front().parts;
        const auto part = std::ranges::find(parts, attachmentId, &posix::ImapBodyPart::section);
        if (part == parts.end()) return std::unexpected(MailError::decode("imap: attachment " + attachmentId + " not found"));
        auto bytes = client.fetchPart(uid, *part);
        if (!bytes) return std::unexpected(mapError(bytes.error()));
        return MessageBytes(bytes->begin(), bytes->end());
      },
      std::move(done));
}

// ---- Push -------------------------------------------------------------------------------

void IMAPMailProvider::startInboxWatch(Done onChange, std::function<void(std::shared_ptr<MailboxWatch>)> done) {
  std::weak_ptr<IMAPMailProvider> weak = weak_from_this();
  connectedServer([weak, onChange = std::move(onChange), done = std::move(done)](MailResult<Client> client) mutable {
    if (!client) {
      deliver(std::move(done), nullptr);
      return;
    }
    Client used = *client;
    used->perform([weak, used, onChange = std::move(onChange), done = std::move(done)]() mutable {
      // Cleared by stop before the session ends, so no call comes after stop.
      auto live = std::make_shared<std::atomic<bool>>(true);
      auto onEvent = [live, onChange](const posix::ImapIdleEvent& event) {
        using Kind = posix::ImapIdleEvent::Kind;
        switch (event.kind) {
          // These events mean that messages may have arrived, gone or changed. The kinds further
          // down do not lead to onChange, which spares the caller needless reloads.
          case Kind::exists:
          case Kind::expunge:
          case Kind::vanished:
          case Kind::recent:
          case Kind::fetch:
          case Kind::uidFetch:
            if (*live && onChange) ignoringFailure(onChange);
            break;
          case Kind::flags:
          case Kind::alert:
          case Kind::capability:
          case Kind::bye: break;
        }
      };
      std::optional<std::shared_ptr<posix::ImapIdleSession>> session;
      ignoringFailure([&] {
        if (auto started = used->idle(kInbox, posix::ImapIdleConfig{}, onEvent)) session = *started;
      });
      if (!session) {
        deliver(std::move(done), nullptr);
        return;
      }
      std::shared_ptr<posix::ImapIdleSession> running = *session;
      // Stopping is quick for the caller: the flag is cleared at once, and ending the session,
      // which may have to wait for the server, is left to a background queue. The flag is atomic
      // because events and stop can come from different threads.
      auto watch = std::make_shared<MailboxWatch>([live, running] {
        *live = false;
        BackgroundQueue::async(QualityOfService::utility, [running] { ignoringFailure([&] { running->end(); }); });
      });
      platform::MainQueue::async([weak, running, watch, done = std::move(done)] {
        if (auto self = weak.lock()) self->lastIdleSession_ = running;
        if (done) done(watch);
      });
    });
  });
}

}  // namespace mail
