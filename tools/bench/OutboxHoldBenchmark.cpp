// Six messages with a 20 MB attachment each, as the outbox keeps them on disk, each figure in a
// process of its own:
// - held for undo one after another: the memory the process peaks at and the longest
//   main-thread turn the keeping costs, for the single outbox.json rewritten whole on the main
//   thread at each change (earlier versions) and for the outbox folder;
// - restored and delivered at the next start, through the send family and a provider stand-in
//   that decodes each text as the IMAP provider does: the peak, and how long the record of each
//   delivery takes to be on disk once the server has answered;
// - the earlier versions' outbox.json of six such holds moved into the folder at start: the peak.
// With --before PROGRAM (this benchmark built from an earlier tree) the last two are measured by
// that program too, on the same files, and printed beside ours.
//
//   OutboxHoldBenchmark [--before PROGRAM] [MESSAGES [MEGABYTES]]   (6 and 20 by default)
//
// Bounds: holding under 300 MB with no main-thread turn over 16 ms, restoring and delivering
// under 200 MB, moving outbox.json in under 300 MB; exits 1 past any.

#include "mail/controller/send/MailSending.h"
#include "mail/controller/send/OutboxStore.h"
#include "mail/message/AddressList.h"
#include "mail/message/Base64URL.h"
#include "mail/message/MIMEMessage.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/Uuid.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kMostPeakMegabytes = 300;
constexpr double kMostMainThreadMilliseconds = 16;
constexpr double kMostRestorePeakMegabytes = 200;
constexpr double kMostMigrationPeakMegabytes = 300;
constexpr const char* kAccountKey = "ann@example.com";

struct Figures {
  double peakMegabytes = 0;
  double longestMainMilliseconds = 0;
  double totalSeconds = 0;  // until everything is on disk
  int delivered = 0;        // or moved in
  bool moved = false;
  double shortestAcceptanceMilliseconds = 0;
  double longestAcceptanceMilliseconds = 0;
};

double peakMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One held message as the controller makes it: the draft (kept for Undo) and its text.
mail::PendingUndoSend holdOf(int number, std::size_t bytes) {
  mail::ComposeDraft draft;
  draft.from = "ann@example.com";
  draft.to = "bob@example.com";
  draft.subject = "Held " + std::to_string(number);
  draft.body = "Here it is.";
  std::vector<std::uint8_t> data(bytes);
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  draft.attachments.push_back({"big.bin", "application/octet-stream", std::move(data)});
  mail::MIMEMessage message;
  message.from = draft.from;
  message.to = mail::AddressList::parse(draft.to);
  message.subject = draft.subject;
  message.body = draft.body;
  message.date = platform::Clock::now();
  message.attachments = draft.attachments;
  message.messageID = mail::MIMEMessage::makeMessageID(draft.from, "quorvel.local");
  mail::QueuedSend queued;
  queued.id = platform::Uuid::random();
  queued.accountId = std::string("icloud:") + kAccountKey;
  queued.accountEmail = draft.from;
  queued.raw = mail::Base64URL::encode(message.rfc5322());
  queued.subject = draft.subject;
  return {std::move(draft), std::move(queued), {}};
}

// Earlier versions: every change rewrote outbox.json whole, on the main thread.
Figures singleFile(int count, std::size_t bytes) {
  Figures figures;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::pair<std::string, mail::PendingUndoSend>> holds;
  for (int i = 0; i < count; ++i) {
    holds.emplace_back(platform::Uuid::random().uuidString(), holdOf(i + 1, bytes));
    const auto turn = std::chrono::steady_clock::now();
    mail::OutboxStore::Contents contents;
    for (const auto& [holdId, pending] : holds) contents.holds.push_back({holdId, pending, false});
    const std::string text = mail::OutboxStore::encode(contents);
    (void)platform::Files::writeAtomically(mail::OutboxStore::fileURL(), text, 0600);
    figures.longestMainMilliseconds = std::max(figures.longestMainMilliseconds, millisecondsSince(turn));
  }
  figures.totalSeconds = millisecondsSince(start) / 1000;
  figures.peakMegabytes = peakMegabytes();
  return figures;
}

// Now: the folder, written off the main thread.
Figures folder(int count, std::size_t bytes) {
  Figures figures;
  platform::RunLoop::main().useRealTime();
  const auto start = std::chrono::steady_clock::now();
  mail::OutboxStore store;
  std::vector<std::pair<std::string, mail::PendingUndoSend>> holds;
  holds.reserve(static_cast<std::size_t>(count));
  const auto save = [&] {
    std::vector<mail::OutboxStore::Entry> entries;
    for (const auto& [holdId, pending] : holds) {
      entries.push_back({&pending.queued, &holdId, &pending.draft, false, &pending.attachmentSizes});
    }
    store.save(entries);
  };
  for (int i = 0; i < count; ++i) {
    auto pending = holdOf(i + 1, bytes);
    const auto turn = std::chrono::steady_clock::now();
    holds.emplace_back(platform::Uuid::random().uuidString(), std::move(pending));
    store.adopt(holds.back().second.queued);
    save();
    figures.longestMainMilliseconds = std::max(figures.longestMainMilliseconds, millisecondsSince(turn));
    // As the controller does: the compose window closes once the hold is on disk, and the
    // draft then lets go of its attachments' bytes, which the kept message holds.
    store.whenWritten([] { platform::RunLoop::main().stop(); });
    platform::RunLoop::main().run();
    auto& held = holds.back().second;
    for (auto& attachment : held.draft.attachments) {
      held.attachmentSizes.push_back(attachment.data.size());
      std::vector<std::uint8_t>().swap(attachment.data);
    }
  }
  figures.totalSeconds = millisecondsSince(start) / 1000;
  figures.peakMegabytes = peakMegabytes();
  return figures;
}


// A provider that takes each message as the IMAP provider does (its bytes decoded out of the
// text, the text let go) and sends it nowhere: the server's answer is the moment it is done.
class StandInProvider : public mail::MailProvider {
 public:
  int delivered = 0;
  std::vector<double> acceptanceMilliseconds;

  void submitMessage(std::string raw, std::optional<std::string> threadId, std::function<void()> accepted,
                     mail::MailCompletion<mail::SendResult> done) override {
    auto bytes = mail::Base64URL::decode(raw);
    std::string().swap(raw);
    auto timings = std::make_shared<double>(0);
    platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                     [this, bytes = std::move(bytes), accepted, done, threadId, timings]() mutable {
      std::uint64_t sum = 0;
      if (bytes) {
        for (std::size_t i = 0; i < bytes->size(); i += 4096) sum += (*bytes)[i];
      }
      // The server has answered: the delivery is recorded before anything else.
      const auto answered = std::chrono::steady_clock::now();
      if (accepted) accepted();
      *timings = millisecondsSince(answered);
      bytes.reset();
      platform::MainQueue::async([this, done, threadId, timings, sum] {
        acceptanceMilliseconds.push_back(*timings);
        ++delivered;
        done(mail::SendResult{"", threadId.value_or(""), sum == 0});
      });
    });
  }
  void sendMessage(std::string raw, std::optional<std::string> threadId,
                   mail::MailCompletion<mail::SendResult> done) override {
    submitMessage(std::move(raw), std::move(threadId), nullptr, std::move(done));
  }
  void signIn(mail::MailCompletion<mail::SignInResult>) override {}
  void signOut(mail::Done) override {}
  void getProfile(mail::MailCompletion<mail::GmailProfile>) override {}
  void inboxUnreadCount(mail::MailCompletion<std::int64_t>) override {}
  void listUnread(std::int64_t, mail::MailCompletion<std::vector<mail::Envelope>>) override {}
  void listInbox(std::int64_t, mail::MailCompletion<std::vector<mail::Envelope>>) override {}
  void search(std::string, std::int64_t, mail::MailCompletion<std::vector<mail::Envelope>>) override {}
  void listLabels(mail::MailCompletion<std::vector<mail::GmailLabel>>) override {}
  void fetchFullMessage(std::string, mail::MailCompletion<mail::GmailFullMessage>) override {}
  void fetchHeadersForReply(std::string, mail::MailCompletion<mail::ReplyHeaders>) override {}
  void fetchRawMessage(std::string, mail::MailCompletion<mail::MessageBytes>) override {}
  void fetchAttachment(std::string, std::string, mail::MailCompletion<mail::MessageBytes>) override {}
  void markRead(std::string, mail::MailCompletion<void>) override {}
  void markUnread(std::string, mail::MailCompletion<void>) override {}
  void archive(std::string, mail::MailCompletion<void>) override {}
  void reportSpam(std::string, mail::MailCompletion<void>) override {}
  void trash(std::string, mail::MailCompletion<void>) override {}
};

// The holds a run of the program left behind when it was killed within the undo delay.
void leaveHolds(int count, std::size_t bytes) {
  platform::RunLoop::main().useRealTime();
  mail::OutboxStore store;
  std::vector<std::pair<std::string, mail::PendingUndoSend>> holds;
  holds.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    holds.emplace_back(platform::Uuid::random().uuidString(), holdOf(i + 1, bytes));
    store.adopt(holds.back().second.queued);
    std::vector<mail::OutboxStore::Entry> entries;
    for (const auto& [holdId, pending] : holds) entries.push_back({&pending.queued, &holdId, &pending.draft, false});
    store.save(entries);
    store.whenWritten([] { platform::RunLoop::main().stop(); });
    platform::RunLoop::main().run();
    for (auto& attachment : holds.back().second.draft.attachments) std::vector<std::uint8_t>().swap(attachment.data);
  }
}

// The single file of earlier versions with the same holds, written a message at a time.
void leaveSingleFile(int count, std::size_t bytes) {
  std::ofstream out(mail::OutboxStore::fileURL(), std::ios::binary | std::ios::trunc);
  out << R"({"version":1,"messages":[)";
  for (int i = 0; i < count; ++i) {
    mail::OutboxStore::Contents one;
    one.holds.push_back({platform::Uuid::random().uuidString(), holdOf(i + 1, bytes), false});
    const std::string text = mail::OutboxStore::encode(one);
    const std::size_t open = text.find('[');
    const std::size_t close = text.rfind(']');
    out << (i > 0 ? "," : "") << text.substr(open + 1, close - open - 1);
  }
  out << "]}";
  ::chmod(mail::OutboxStore::fileURL().c_str(), 0600);
}

// A start: the holds on disk go out, each once, until the outbox is empty and all is on disk.
Figures restoreAndDeliver(int count, std::size_t) {
  Figures figures;
  platform::RunLoop::main().useRealTime();
  const auto start = std::chrono::steady_clock::now();
  auto provider = std::make_shared<StandInProvider>();
  std::map<std::string, mail::MailAccountContext> contexts;
  mail::Account account{kAccountKey, kAccountKey, mail::MailProviderKind::icloud, false};
  contexts[account.id()] = mail::MailAccountContext{account, provider};
  auto alive = std::make_shared<bool>(true);
  std::unique_ptr<mail::MailSending> sending;
  const auto settled = [&] {
    if (sending && provider->delivered >= count && sending->outbox().empty()) platform::RunLoop::main().stop();
  };
  sending = std::make_unique<mail::MailSending>(mail::MailSending::Needs{
      alive, [&]() -> const std::map<std::string, mail::MailAccountContext>& { return contexts; }, [] {},
      [&] { platform::MainQueue::async(settled); }, [](mail::ComposeDraft, std::function<void()>) {},
      []() -> platform::StatusButton* { return nullptr; }});
  sending->restore();
  platform::MainQueue::asyncAfter(300, [] { platform::RunLoop::main().stop(); });
  platform::RunLoop::main().run();
  figures.totalSeconds = millisecondsSince(start) / 1000;
  figures.peakMegabytes = peakMegabytes();
  figures.delivered = provider->delivered;
  for (const double ms : provider->acceptanceMilliseconds) {
    figures.longestAcceptanceMilliseconds = std::max(figures.longestAcceptanceMilliseconds, ms);
    figures.shortestAcceptanceMilliseconds =
        figures.shortestAcceptanceMilliseconds == 0 ? ms : std::min(figures.shortestAcceptanceMilliseconds, ms);
  }
  *alive = false;
  return figures;
}

// A start that finds outbox.json: the store moves it into the folder.
Figures migrate(int, std::size_t) {
  Figures figures;
  platform::RunLoop::main().useRealTime();
  const auto start = std::chrono::steady_clock::now();
  {
    mail::OutboxStore store;
    figures.delivered = static_cast<int>(store.loaded().holds.size());
    store.whenWritten([] { platform::RunLoop::main().stop(); });
    platform::RunLoop::main().run();
  }
  figures.totalSeconds = millisecondsSince(start) / 1000;
  figures.peakMegabytes = peakMegabytes();
  figures.moved = !platform::Files::exists(mail::OutboxStore::fileURL());
  return figures;
}

// Runs one way in a child process of its own, so that each peak is its own; with a home, in
// that home (left as it is), otherwise in a fresh one removed afterwards.
Figures measured(Figures (*way)(int, std::size_t), int count, std::size_t bytes, const std::string& in = "") {
  int pipe[2];
  if (::pipe(pipe) != 0) std::exit(2);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    const std::string home =
        in.empty() ? std::string(std::filesystem::temp_directory_path() / ("outbox-bench-" + std::to_string(::getpid()))) : in;
    std::filesystem::create_directories(home);
    ::setenv("QUORVEL_HOME", home.c_str(), 1);
    platform::Paths::resetHomeFromEnvironment();
    const Figures figures = way(count, bytes);
    (void)!::write(pipe[1], &figures, sizeof figures);
    if (in.empty()) std::filesystem::remove_all(home);
    ::_exit(0);
  }
  ::close(pipe[1]);
  Figures figures;
  if (::read(pipe[0], &figures, sizeof figures) != sizeof figures) std::exit(2);
  ::close(pipe[0]);
  ::waitpid(child, nullptr, 0);
  return figures;
}

// A home holding what `leave` writes, made in a process of its own.
std::string prepared(void (*leave)(int, std::size_t), int count, std::size_t bytes) {
  static int made = 0;
  const std::string home = std::filesystem::temp_directory_path() /
                           ("outbox-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
  std::filesystem::create_directories(home);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("QUORVEL_HOME", home.c_str(), 1);
    platform::Paths::resetHomeFromEnvironment();
    (void)platform::Files::createFolders(platform::Paths::dataFolder(), 0700);
    leave(count, bytes);
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
  return home;
}

using Way = Figures (*)(int, std::size_t);
Way wayNamed(const std::string& name) {
  if (name == "restore") return restoreAndDeliver;
  if (name == "migrate") return migrate;
  return nullptr;
}

// The same way measured by another build of this benchmark, in the home given.
std::optional<Figures> measuredBy(const std::string& program, const std::string& way, const std::string& home, int count) {
  const std::string command = program + " --measure " + way + " " + home + " " + std::to_string(count) + " 2>/dev/null";
  FILE* answer = ::popen(command.c_str(), "r");
  if (!answer) return std::nullopt;
  Figures figures;
  const int read = std::fscanf(answer, "figures %lf %lf %d %d %lf %lf", &figures.peakMegabytes, &figures.totalSeconds,
                               &figures.delivered, reinterpret_cast<int*>(&figures.moved),
                               &figures.shortestAcceptanceMilliseconds, &figures.longestAcceptanceMilliseconds);
  ::pclose(answer);
  if (read != 6) return std::nullopt;
  return figures;
}

void printRow(const char* what, const Figures& figures, bool acceptance) {
  std::printf("%-44s %9.0f MB %10.2f s %6d", what, figures.peakMegabytes, figures.totalSeconds, figures.delivered);
  if (acceptance) {
    std::printf("   %.1f-%.1f ms", figures.shortestAcceptanceMilliseconds, figures.longestAcceptanceMilliseconds);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // As the executable does: blocks of a megabyte or more go back to the system when freed.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  if (argc == 5 && std::string(argv[1]) == "--measure") {
    // One way for another build's run: in this home, as it is.
    const Way way = wayNamed(argv[2]);
    if (!way) return 2;
    ::setenv("QUORVEL_HOME", argv[3], 1);
    platform::Paths::resetHomeFromEnvironment();
    const Figures figures = way(std::atoi(argv[4]), 0);
    std::printf("figures %f %f %d %d %f %f\n", figures.peakMegabytes, figures.totalSeconds, figures.delivered,
                figures.moved ? 1 : 0, figures.shortestAcceptanceMilliseconds, figures.longestAcceptanceMilliseconds);
    return 0;
  }
  std::string beforeProgram;
  if (argc > 2 && std::string(argv[1]) == "--before") {
    beforeProgram = argv[2];
    argc -= 2;
    argv += 2;
  }
  const int count = argc > 1 ? std::atoi(argv[1]) : 6;
  const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20;
  const std::size_t bytes = megabytes * 1000 * 1000;

  const Figures before = measured(singleFile, count, bytes);
  const Figures after = measured(folder, count, bytes);
  std::printf("%d held messages of %zu MB\n", count, megabytes);
  std::printf("%-34s %12s %22s %16s\n", "", "peak memory", "longest main turn", "all on disk");
  std::printf("%-34s %9.0f MB %19.1f ms %14.2f s\n", "outbox.json, whole, main thread", before.peakMegabytes,
              before.longestMainMilliseconds, before.totalSeconds);
  std::printf("%-34s %9.0f MB %19.1f ms %14.2f s\n", "outbox folder, background", after.peakMegabytes,
              after.longestMainMilliseconds, after.totalSeconds);

  // The start after: each way on files of its own, made alike.
  std::printf("\nthe next start, %d held messages of %zu MB%s\n", count, megabytes,
              beforeProgram.empty() ? "" : (" (earlier: " + beforeProgram + ")").c_str());
  std::printf("%-44s %12s %12s %6s   %s\n", "", "peak memory", "took", "sent", "answer to record on disk");
  std::optional<Figures> restoredBefore;
  std::optional<Figures> migratedBefore;
  if (!beforeProgram.empty()) {
    const std::string home = prepared(leaveHolds, count, bytes);
    restoredBefore = measuredBy(beforeProgram, "restore", home, count);
    std::filesystem::remove_all(home);
    if (restoredBefore) printRow("restored and delivered, earlier", *restoredBefore, true);
  }
  const std::string restoreHome = prepared(leaveHolds, count, bytes);
  const Figures restored = measured(restoreAndDeliver, count, bytes, restoreHome);
  std::filesystem::remove_all(restoreHome);
  printRow("restored and delivered, now", restored, true);
  if (!beforeProgram.empty()) {
    const std::string home = prepared(leaveSingleFile, count, bytes);
    migratedBefore = measuredBy(beforeProgram, "migrate", home, count);
    std::filesystem::remove_all(home);
    if (migratedBefore) printRow("outbox.json moved into the folder, earlier", *migratedBefore, false);
  }
  const std::string migrateHome = prepared(leaveSingleFile, count, bytes);
  const Figures migrated = measured(migrate, count, bytes, migrateHome);
  std::filesystem::remove_all(migrateHome);
  printRow("outbox.json moved into the folder, now", migrated, false);

  std::printf("bounds: holding under %.0f MB with no main-thread turn over %.0f ms; restoring and delivering under "
              "%.0f MB; moving outbox.json in under %.0f MB\n",
              kMostPeakMegabytes, kMostMainThreadMilliseconds, kMostRestorePeakMegabytes, kMostMigrationPeakMegabytes);
  const bool within = after.peakMegabytes < kMostPeakMegabytes &&
                      after.longestMainMilliseconds <= kMostMainThreadMilliseconds &&
                      restored.peakMegabytes < kMostRestorePeakMegabytes && restored.delivered == count &&
                      migrated.peakMegabytes < kMostMigrationPeakMegabytes && migrated.delivered == count && migrated.moved;
  std::printf("%s\n", within ? "within bounds" : "OVER BOUNDS");
  return within ? 0 : 1;
}
